#pragma once

#include <QString>

#include "platform/contacts/NSObject.h"

// One instant-messaging account of an address-book record.
class CNInstantMessageAddress : public NSObject
{
public:
    static constexpr const char* kClassName = "CNInstantMessageAddress";
    const char* className() const override;

    QString username;
    QString service;
};
