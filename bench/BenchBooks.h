/*
 * Writes the spreadsheet and CSV inputs for the benchmarks into the data folder, but only when
 * that file is missing or empty. Each function answers an empty string when the file is there or
 * was written, and otherwise the reason it failed. The rows files hold a rows × columns grid of
 * rowCell values with no heading row. The people files have one heading row, then one row from
 * personRow for each person.
 */
#pragma once

// Generated workbooks of benchdata::rowCell cells, and the people list (a heading row of field
// names, a person a row) as a workbook and as CSV, made by our own writers.

#include "BenchData.h"
#include "app/Language.h"
#include "platform/xl/Book.h"
#include "platform/xl/Sheet.h"

namespace benchdata
{

inline QString makeRowsBook(int rows, int columns, const QString& dir)
{
    const QString path = inputPath(dir, rowsFileName(rows, columns, "xlsx"));
    // A zero-byte file counts as missing and is written again, just as makeOnce does for the CSV
    // files.
    if (QFileInfo(path).size() > 0)
        return {};
    auto book = xl::Book::create(true);
    xl::Sheet* sheet = book->addSheet(QStringLiteral("Sheet1"));
    // Rows and columns start at zero, so cell (0,0) holds rowCell(0, 0).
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

// The people list: names, company, phones, e-mail, home address and a note.
inline const QStringList& peopleHeadings()
{
    // The list is built once, on the first call. Its nine headings must stay in the same order as
    // the nine cells of personRow.
    static const QStringList headings { Language::kFirstName(), Language::kLastName(),
        Language::kbusiness(), Language::kBusinessPhone(), Language::kMobile(),
        Language::kBusinessEmail(), Language::kHomeStreet(), Language::kHomeCity(),
        Language::kNotes() };
    return headings;
}

inline QStringList personRow(int i)
{
    const QString n = QString::number(i);
    // Only the names, phones, e-mail and street carry the row number, so the rows differ from one
    // another; the company, city and note are the same in every row.
    return { QStringLiteral("J\u00f6rg") + n, QStringLiteral("M\u00fcller") + n,
        QStringLiteral("Acme Stra\u00dfenbau"), QStringLiteral("+49 30 1234") + n,
        QStringLiteral("+49 170 55") + n, QStringLiteral("j%1@acme.example").arg(i),
        QStringLiteral("Hauptstra\u00dfe ") + n, QStringLiteral("K\u00f6ln"),
        QStringLiteral("R\u00fcckruf nach 17 Uhr, bitte") };
}

inline QString peopleName(int rows, const char* extension)
{
    // For example, peopleName(500, "csv") gives "people-500.csv".
    return QStringLiteral("people-%1.%2").arg(rows).arg(QLatin1String(extension));
}

inline QString makePeopleBook(int rows, const QString& dir)
{
    const QString target = inputPath(dir, peopleName(rows, "xlsx"));
    if (QFileInfo(target).size() > 0)
        return {};
    auto book = xl::Book::create(true);
    xl::Sheet* sheet = book->addSheet(QStringLiteral("Contacts"));
    for (int c = 0; c < peopleHeadings().size(); ++c)
        sheet->writeString(0, c, peopleHeadings().at(c));
    // Row 0 holds the headings, so person i goes to row i + 1; with rows = 3 the sheet uses rows 0
    // to 3.
    for (int i = 0; i < rows; ++i) {
        const QStringList cells = personRow(i);
        for (int c = 0; c < cells.size(); ++c)
            sheet->writeString(i + 1, c, cells.at(c));
    }
    return book->save(target) ? QString() : book->errorMessage();
}

inline QString makePeopleCsv(int rows, const QString& dir)
{
    return makeOnce(inputPath(dir, peopleName(rows, "csv")), [rows] {
        // Lines end in CR LF and the text is written as UTF-8.
        QByteArray out = peopleHeadings().join(QLatin1Char(',')).toUtf8() + "\r\n";
        for (int i = 0; i < rows; ++i)
            out += personRow(i).join(QLatin1Char(',')).toUtf8() + "\r\n";
        return out;
    });
}

} // namespace benchdata
