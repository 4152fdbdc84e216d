#pragma once

#include <QString>

#include "platform/contacts/NSObject.h"

// One phone number of an address-book record, as the user typed it.
class CNPhoneNumber : public NSObject
{
public:
    CNPhoneNumber() = default;
    explicit CNPhoneNumber(const QString& number)
        : stringValue(number)
    {
    }

    static constexpr const char* kClassName = "CNPhoneNumber";
    const char* className() const override;

    QString stringValue;
};
