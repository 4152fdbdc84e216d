#pragma once

#include "platform/xl/Book.h"

#include <algorithm>

// Reads every cell of a loaded book the way the grid import does, bounded so that a sheet
// claiming a huge used range does not turn one input into minutes of work.
inline void fuzzReadEveryCell(const xl::Book& book)
{
    for (xl::Sheet* sheet : book.sheets()) {
        const int lastRow = std::min(sheet->lastRow(), sheet->firstRow() + 300);
        const int lastCol = std::min(sheet->lastCol(), sheet->firstCol() + 255);
        for (int r = sheet->firstRow(); r < lastRow; ++r)
            for (int c = sheet->firstCol(); c < lastCol; ++c) {
                (void)sheet->isFormula(r, c);
                (void)sheet->cellType(r, c);
                (void)sheet->readString(r, c);
                (void)sheet->readNumber(r, c);
                (void)sheet->readBoolean(r, c);
                (void)sheet->readError(r, c);
                if (sheet->isDate(r, c))
                    (void)book.unpackDate(sheet->readNumber(r, c));
                if (const xl::Format* f = sheet->cellFormat(r, c)) {
                    (void)book.customNumFormat(f->numFormat());
                    // The number formats come from the file: shown as the grid shows them.
                    const xl::NumberFormat& format = book.numberFormat(f->numFormat());
                    const double x = sheet->readNumber(r, c);
                    (void)format.format(x, QLocale::c());
                    (void)xl::formatGeneral(x, QLocale::c());
                    if (format.dateKind() == xl::DateKind::Duration)
                        (void)xl::formatDuration(x, format.code());
                }
            }
        (void)sheet->readString(sheet->lastRow() - 1, sheet->lastCol() - 1);
    }
}
