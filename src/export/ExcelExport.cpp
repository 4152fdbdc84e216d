#include "export/ExcelExport.h"

#include "app/Language.h"
#include "export/ExportFiles.h"
#include "export/ExportProgress.h"
#include "export/ExportRunGuard.h"
#include "export/ExportWindow.h"
#include "import/FileTypes1.h"
#include "import/cEditableListbox.h"
#include "platform/base/UiServices.h"
#include "platform/xl/XlsxWriter.h"

#include <QDebug>
#include <QPointer>

namespace ExcelExport
{

SaveBook defaultSave()
{
    return
        [](const QString& path, const std::function<bool(xl::XlsxWriter&)>& fill, QString* error) {
            xl::XlsxWriter writer;
            if (writer.begin(path) && fill(writer) && writer.finish())
                return true;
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

    ExportProgress progress(window, grid->ListCount());
    qint64 written = 0;
    int stoppedAt = -1;
    // A cell the writer refuses (too long for a cell) is left empty; the rest still goes out.
    // The window stays live between rows, and an Escape abandons the workbook, leaving the
    // target as it was.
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
        return true;
    };
    QString error;
    if (!save(target, fill, &error)) {
        if (stoppedAt >= 0) {
            progress.reportStopped(stoppedAt, true);
        } else if (grid) {
            ui.showMessage(ExportFiles::couldntWriteFileText(path, error));
            // Not the progress of a run that has ended: what failed.
            progress.reportFailed(path, error);
        }
        return;
    }
    window.exportNotifyUser(
        Language::LoadString(Language::kSuccessfullyExported(), { QString::number(written) }));
}

} // namespace ExcelExport
