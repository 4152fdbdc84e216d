#pragma once

#include <QString>

#include "platform/contacts/NSObject.h"

// One postal address of an address-book record; a part the address lacks is empty.
class CNPostalAddress : public NSObject
{
public:
    static constexpr const char* kClassName = "CNPostalAddress";
    const char* className() const override;

    QString Street;
    QString PostalCode;
    QString City;
    QString State;
    QString Country;
};
