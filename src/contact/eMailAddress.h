#pragma once

#include <QString>

// One e-mail address of a contact with the label that says its kind ("home email",
// "business email", "other email", or "main"). Both texts are kept exactly as given.
class eMailAddress
{
public:
    eMailAddress() = default;
    eMailAddress(const QString& label, const QString& address)
        : label(label)
        , address(address)
    {
    }

    QString label;
    QString address;
};
