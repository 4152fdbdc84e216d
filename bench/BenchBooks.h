#pragma once

// Generated workbooks of benchdata::rowCell cells, made by our own writer.

#include "BenchData.h"
#include "platform/xl/Book.h"
#include "platform/xl/Sheet.h"

namespace benchdata
{

inline QString makeRowsBook(int rows, int columns, const QString& dir)
{
    const QString path = inputPath(dir, rowsFileName(rows, columns, "xlsx"));
    if (QFileInfo(path).size() > 0)
        return {};
    auto book = xl::Book::create(true);
    xl::Sheet* sheet = book->addSheet(QStringLiteral("Sheet1"));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            sheet->writeString(r, c, rowCell(r, c));
    return book->save(path) ? QString() : book->errorMessage();
}

inline QString makeRowsCsv(int rows, int columns, const QString& dir)
{
    return makeOnce(
        inputPath(dir, rowsFileName(rows, columns, "csv")), [=] { return csvFile(rows, columns); });
}

} // namespace benchdata
