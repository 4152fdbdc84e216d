#pragma once

#include <QString>

// One phone number of a contact with the label that says its kind ("home phone",
// "business fax", "mobile", ..., or "main" for a card line of no stated kind). Both texts
// are kept exactly as given.
class phoneNumber
{
public:
    phoneNumber() = default;
    phoneNumber(const QString& label, const QString& number)
        : label(label)
        , number(number)
    {
    }

    // True when the label holds "fax" in any letter case.
    bool isFax() const { return label.contains(QLatin1String("fax"), Qt::CaseInsensitive); }

    QString label;
    QString number;
};
