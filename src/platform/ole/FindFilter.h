#pragma once

#include <QList>
#include <QString>

#include "platform/ole/OutlookStore.h"

namespace ole
{

// A search of the simulated contacts folder: clauses [Field]='value' joined by " AND ", a
// doubled quote standing for one quote inside a value. An item matches when every clause's
// property reads as its value, letter case ignored.
class FindFilter
{
public:
    // Raises OLEException for a filter of another form or a field no contact item has.
    explicit FindFilter(const QString& filter);
    // The search for an item of that first and last name.
    static FindFilter ofNames(const QString& firstName, const QString& lastName);

    bool matches(const StoredContactItem& item) const;

    struct Clause {
        QString property; // canonical name
        QString value;
    };
    const QList<Clause>& clauses() const { return mClauses; }

private:
    QList<Clause> mClauses;
};

} // namespace ole
