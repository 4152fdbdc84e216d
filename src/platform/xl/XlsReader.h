#pragma once

#include <QString>

namespace xl
{

class Book;

// Reads a binary .xls workbook (BIFF) through FreeXL, which opens by path only.
//
// What FreeXL cannot tell, and so this reader cannot either: formulas (a formula cell reads
// as empty, neither the formula nor its cached result is seen), the format id or custom format text
// of a cell (every cell gets format 0; dates are recognised by FreeXL and flagged as dates),
// booleans and errors (they read as numbers). A sheet holds at most 65,536 rows.
class XlsReader
{
public:
    explicit XlsReader(Book& book)
        : mBook(book)
    {
    }
    bool loadFile(const QString& path);

private:
    bool fail(const QString& message);
    bool build(const QByteArray& stream, const QString& path);
    Book& mBook;
};

} // namespace xl
