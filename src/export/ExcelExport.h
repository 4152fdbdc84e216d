#pragma once

#include <QString>
#include <functional>

class ExportWindow;
namespace xl
{
class XlsxWriter;
}

// The Excel export of the main window: the grid on show, cell texts as they stand, into a new
// .xlsx with one sheet "sheet1" under a heading row. The rows go into the workbook one by one as
// they are read from the grid, so the export needs no copy of the grid.
namespace ExcelExport
{

// Saves a workbook at path whose sheets fill(writer) writes; fill answers false when the
// export was stopped, and the save then leaves the target as it was. False with error set
// when the workbook was not written; true with folderSyncError set (errno) when it was, but
// its folder could not be synced after.
using SaveBook = std::function<bool(const QString& path,
    const std::function<bool(xl::XlsxWriter&)>& fill, QString* error, int* folderSyncError)>;

// The workbook writer's save.
SaveBook defaultSave();

void exportToExcel(ExportWindow& window, const SaveBook& save = defaultSave());

} // namespace ExcelExport
