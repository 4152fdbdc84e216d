#pragma once

#include <QString>

namespace xl
{

class Book;

// Writes a Book's sheets as an .xlsx workbook through libxlsxwriter: every cell a text cell in
// the default format. The file is written under a temporary name in the target folder and
// renamed into place only when complete, so a failed save leaves an existing file untouched.
class XlsxWriter
{
public:
    explicit XlsxWriter(Book& book)
        : mBook(book)
    {
    }
    bool save(const QString& path, QString* error);

private:
    bool write(const QString& tempPath, QString* error);
    Book& mBook;
};

} // namespace xl
