#pragma once

#include <QString>
#include <functional>

class ExportWindow;
namespace xl
{
class Book;
}

// The Excel export of the main window: the grid on show, cell texts as they stand, into a new
// .xlsx with one sheet "sheet1" under a heading row.
namespace ExcelExport
{

// Saves the book to path; false with error set when nothing could be written. keepGoing is
// asked now and then while the save runs; at a false answer the save is abandoned.
using SaveBook = std::function<bool(
    xl::Book& book, const QString& path, const std::function<bool()>& keepGoing, QString* error)>;

// The book's own save.
SaveBook defaultSave();

void exportToExcel(ExportWindow& window, const SaveBook& save = defaultSave());

} // namespace ExcelExport
