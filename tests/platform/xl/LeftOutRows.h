#pragma once

#include "platform/xl/Book.h"

#include <QStringList>

// What the read-on tests compare: the first row of each sheet ("A1|B1|C1") and what the book
// left out ("sheet:cells", 0 cells for the whole sheet).
namespace LeftOutRows
{

inline QStringList firstRows(const xl::Book& book)
{
    QStringList rows;
    for (const xl::Sheet* sheet : book.sheets())
        rows << QStringList { sheet->readString(0, 0), sheet->readString(0, 1),
            sheet->readString(0, 2) }
                    .join(u'|');
    return rows;
}

inline QStringList leftOut(const xl::Book& book)
{
    QStringList noted;
    for (const xl::Book::LeftOut& entry : book.leftOut())
        noted << QStringLiteral("%1:%2").arg(entry.sheet).arg(entry.cells);
    return noted;
}

} // namespace LeftOutRows
