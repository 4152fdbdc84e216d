#include "export/ExcelExport.h"

#include "app/Language.h"
#include "export/ExportFiles.h"
#include "export/ExportProgress.h"
#include "export/ExportRunGuard.h"
#include "export/ExportWindow.h"
#include "import/FileTypes1.h"
#include "import/cEditableListbox.h"
#include "platform/base/UiServices.h"
#include "platform/xl/Book.h"
#include "platform/xl/Sheet.h"

#include <QDebug>
#include <QPointer>

namespace ExcelExport
{

SaveBook defaultSave()
{
    return [](xl::Book& book, const QString& path, const std::function<bool()>& keepGoing,
               QString* error) {
        const bool saved = book.save(path, keepGoing);
        if (!saved && error)
            *error = book.errorMessage();
        return saved;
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

    const std::shared_ptr<xl::Book> book = xl::Book::create(true);
    xl::Sheet* sheet = book->addSheet(QStringLiteral("sheet1"));
    if (!sheet) {
        qDebug().noquote() << "Excel export: no sheet:" << book->errorMessage();
        return;
    }
    if (!grid)
        return;

    // A cell the writer refuses (too long for a cell) is left empty; the rest still goes out.
    for (int c = 0; c < grid->ColumnCount(); ++c)
        sheet->writeString(0, c, grid->HeaderAt(c));
    ExportProgress progress(window, grid->ListCount());
    qint64 written = 0;
    for (int k = 0; grid && k < grid->ListCount(); ++k) {
        if (grid->getContact(k)) {
            for (int c = 0; c < grid->ColumnCount(); ++c)
                sheet->writeString(k + 1, c, grid->Cell(k, c));
            ++written;
        }
        if (!progress.step(k + 1)) {
            progress.reportStopped(k + 1, true);
            return;
        }
    }
    // A grid closed meanwhile leaves no half-written workbook.
    if (!grid)
        return;

    // Writing the package takes seconds for a large grid: the window stays live meanwhile and
    // an Escape abandons it, leaving the target as it was.
    const qint64 rows = grid->ListCount();
    QString error;
    if (!save(
            *book, target, [&progress, rows] { return progress.step(rows); }, &error)) {
        if (progress.stopped()) {
            progress.reportStopped(rows, true);
        } else {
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
