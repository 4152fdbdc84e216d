#pragma once

#include <QString>
#include <atomic>
#include <functional>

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
    // keepGoing, when given, is asked on the calling thread every few milliseconds while a
    // worker thread writes the package (the library writes it in one blocking call); at a false
    // answer the writing is abandoned, nothing is renamed into place and the temporary goes.
    // The book must not change meanwhile.
    bool save(const QString& path, QString* error, const std::function<bool()>& keepGoing = {});

private:
    using Work = std::function<bool(QString* error, const std::atomic<bool>& cancel)>;
    bool write(const QString& tempPath, QString* error, const std::atomic<bool>& cancel);
    // work on a worker thread, watched by keepGoing on this one; on this one without it.
    static bool runWatched(
        const Work& work, QString* error, const std::function<bool()>& keepGoing);
    Book& mBook;
};

} // namespace xl
