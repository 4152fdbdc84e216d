#include "export/ExcelExport.h"

#include "app/IntegerExtensions.h"
#include "app/Language.h"
#include "export/ExportFiles.h"
#include "export/ExportProgress.h"
#include "export/ExportRunGuard.h"
#include "export/ExportWindow.h"
#include "import/FileTypes1.h"
#include "import/cEditableListbox.h"
#include "platform/base/UiServices.h"
#include "platform/xl/Sheet.h"
#include "platform/xl/XlsxWriter.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <vector>

namespace ExcelExport
{

namespace
{

// "1 row", "2 rows" and the like, the number in English as the limits beside it are.
QString counted(qint64 count, QString (*one)(const QString&), QString (*many)(const QString&))
{
    if (count == 1)
        return one(QString());
    return Language::LoadString(many(QString()), { QLocale(QLocale::English).toString(count) });
}

QString sizeRefusal(const cEditableListbox& grid)
{
    // Below the heading row.
    const qint64 rows = qint64(grid.ListCount()) + 1;
    if (xl::XlsxWriter::fitsASheet(rows, grid.ColumnCount()))
        return {};
    const QLocale english(QLocale::English);
    return Language::LoadString(Language::kGridTooLargeForExcel(),
        { english.toString(xl::Sheet::kMaxRows), english.toString(xl::Sheet::kMaxCols),
            counted(grid.ListCount(), &Language::kOneRow, &Language::kRowCount),
            counted(grid.ColumnCount(), &Language::kOneColumn, &Language::kColumnCount) });
}

QString cutCellsText(const QString& path, qint64 cut,
    const std::vector<xl::XlsxWriter::CellPlace>& first, const cEditableListbox& grid)
{
    QStringList places;
    for (const xl::XlsxWriter::CellPlace& place : first)
        places << Language::LoadString(Language::kCutCellPlace(),
            { QString::number(place.row + 1),
                place.column < grid.ColumnCount() ? grid.HeaderAt(place.column) : QString() });
    const QString file = QDir::toNativeSeparators(path);
    const QString list = Language::listWithMore(places, cut - qint64(first.size()));
    return cut == 1 ? Language::LoadString(Language::kCellCutForExcel(), { file, list })
                    : Language::LoadString(Language::kCellsCutForExcel(),
                        { IntegerExtensions::toGroupedText(cut), file, list });
}

} // namespace

SaveBook defaultSave()
{
    return [](const QString& path, const std::function<bool(xl::XlsxWriter&)>& fill, QString* error,
               int* folderSyncError) {
        xl::XlsxWriter writer;
        if (writer.begin(path) && fill(writer) && writer.finish()) {
            if (folderSyncError)
                *folderSyncError = writer.folderSyncError();
            return true;
        }
        if (error)
            *error = writer.errorMessage();
        return false;
    };
}

void exportToExcel(ExportWindow& window, const SaveBook& save)
{
    if (ExportRunGuard::isRunning())
        return;
    const ExportRunGuard running;
    UiServices& ui = UiServices::instance();

    // The page on show when the command came decides the grid, not the one on show later.
    const QPointer<cEditableListbox> grid = window.exportGrid();
    const FileTypePtr type = FileTypes1::ExcelXLSX();
    const QString path = ui.chooseSaveFile(
        QString(), QStringLiteral("Export"), type ? type->nameFilter() : QString());
    if (path.isEmpty()) {
        qDebug().noquote() << "User aborted savefile-dialog";
        return;
    }
    // The dialog added the suffix and asked before a file is replaced; the name stands as given.
    const QString target = ExportFiles::writeTarget(path);
    if (const QString refusal = ExportFiles::refusalReason(target); !refusal.isEmpty()) {
        ui.showMessage(ExportFiles::couldntWriteFileText(path, refusal));
        window.exportSetStatusText(ExportProgress::failedText(path, refusal));
        return;
    }
    if (!grid)
        return;
    // Refused before anything is written: a workbook cut off at Excel's last row or column
    // would look whole.
    if (const QString refusal = sizeRefusal(*grid); !refusal.isEmpty()) {
        ui.showMessage(ExportFiles::couldntWriteFileText(path, refusal));
        window.exportSetStatusText(ExportProgress::failedText(path, refusal));
        return;
    }

    ExportProgress progress(window, grid->ListCount(), &ExportProgress::progressTextWithStopHint);
    qint64 written = 0;
    int stoppedAt = -1;
    QString cutCells;
    // A text longer than a cell holds keeps what fits, and the user is told afterwards. The
    // window stays live between rows, and an Escape abandons the workbook, leaving the target
    // as it was.
    const auto fill = [&](xl::XlsxWriter& writer) {
        const int columns = grid->ColumnCount();
        // A failed write ends the fill at once; the writer holds the message.
        if (!writer.beginSheet(QStringLiteral("sheet1"), grid->ListCount() + 1, columns))
            return false;
        for (int c = 0; c < columns; ++c)
            if (!writer.addCell(0, c, grid->HeaderAt(c)))
                return false;
        QString scratch;
        for (int k = 0; k < grid->ListCount(); ++k) {
            if (grid->hasContact(k)) {
                for (int c = 0; c < columns; ++c)
                    if (!writer.addCell(k + 1, c, grid->CellView(k, c, scratch)))
                        return false;
                ++written;
            }
            if (!progress.step(k + 1)) {
                stoppedAt = k + 1;
                return false;
            }
            // A grid closed meanwhile leaves no half-written workbook.
            if (!grid)
                return false;
        }
        // Told with the grid's headings, while the grid is known to be there.
        if (writer.cutCells() > 0)
            cutCells = cutCellsText(path, writer.cutCells(), writer.firstCutCells(), *grid);
        return true;
    };
    QString error;
    int folderSyncError = 0;
    if (!save(target, fill, &error, &folderSyncError)) {
        if (stoppedAt >= 0) {
            progress.reportStopped(stoppedAt, true);
        } else if (grid) {
            ui.showMessage(ExportFiles::couldntWriteFileText(path, error));
            // Not the progress of a run that has ended: what failed.
            progress.reportFailed(path, error);
        }
        return;
    }
    QString text = ExportProgress::exportedText(written);
    // The workbook is in place, but its name may not be on the disk yet.
    if (folderSyncError != 0)
        text += u' '
            + ExportFiles::folderNotSyncedText(QFileInfo(target).absolutePath(), folderSyncError);
    window.exportNotifyUser(text);
    if (!cutCells.isEmpty())
        ui.showMessage(cutCells);
}

} // namespace ExcelExport
