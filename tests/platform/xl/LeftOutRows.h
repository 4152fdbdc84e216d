#pragma once

#include "platform/xl/Book.h"

#include <QStringList>

// What the read-on tests compare: the first row of each sheet ("A1|B1|C1") and what the book
// left out ("sheet:cells", 0 cells for the whole sheet; "sheet:from row N" for the rows from
// N on).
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
        noted << (entry.fromRow > 0
                ? QStringLiteral("%1:from row %2").arg(entry.sheet).arg(entry.fromRow)
                : QStringLiteral("%1:%2").arg(entry.sheet).arg(entry.cells));
    return noted;
}

// Every row of the sheet as "A|B|C" (its first three columns, numbers as numbers), from the
// first.
inline QStringList rowsOf(const xl::Sheet& sheet)
{
    const auto cell = [&sheet](int row, int col) {
        return sheet.cellType(row, col) == xl::CellNumber
            ? QString::number(sheet.readNumber(row, col))
            : sheet.readString(row, col);
    };
    QStringList rows;
    for (int row = 0; row < sheet.lastRow(); ++row)
        rows << QStringList { cell(row, 0), cell(row, 1), cell(row, 2) }.join(u'|');
    return rows;
}

// Every row of every sheet as "sheet: A|B|C".
inline QStringList rowsOf(const xl::Book& book)
{
    QStringList rows;
    for (const xl::Sheet* sheet : book.sheets())
        for (const QString& row : rowsOf(*sheet))
            rows << sheet->name() + QStringLiteral(": ") + row;
    return rows;
}

} // namespace LeftOutRows
