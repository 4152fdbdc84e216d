#pragma once

#include <QList>
#include <QtGlobal>

namespace ArrayExtensions
{

// The sum of the elements; a missing (null) or empty array gives 0.
inline qint64 Sum(const QList<qint64>* values)
{
    qint64 total = 0;
    if (values)
        for (qint64 v : *values)
            total += v;
    return total;
}

inline qint64 Sum(const QList<qint64>& values)
{
    return Sum(&values);
}

} // namespace ArrayExtensions
