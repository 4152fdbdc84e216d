#pragma once

#include <QtGlobal>
#include <limits>

#include "platform/contacts/NSObject.h"

// A calendar date given by its parts, any of which may be unset (a birthday without a year).
class NSDateComponents : public NSObject
{
public:
    // What an unset part reads as.
    static constexpr qint64 NSDateComponentUndefined = std::numeric_limits<qint64>::max();

    NSDateComponents() = default;
    NSDateComponents(qint64 day, qint64 month, qint64 year = NSDateComponentUndefined)
        : day(day)
        , month(month)
        , year(year)
    {
    }

    static constexpr const char* kClassName = "NSDateComponents";
    const char* className() const override;

    qint64 day = NSDateComponentUndefined;
    qint64 month = NSDateComponentUndefined;
    qint64 year = NSDateComponentUndefined;
};
