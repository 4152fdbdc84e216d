/*
 * Checks in order that data is loaded and that some column is assigned, showing a message and
 * stopping at the first check that fails; only then does it run the export settings dialog modally
 * over the main window and dispose of it afterwards.
 */
#include "export/CSVExportRequest.h"

#include "app/Language.h"
#include "export/winCSVExportSettings.h"
#include "platform/base/UiServices.h"

#include <QPointer>

namespace CSVExportRequest
{

void handleExportToCSVRequest(QWidget* mainWindow, const std::function<bool()>& isDataLoaded,
    const std::function<bool()>& isNoColumnAssigned)
{
    UiServices& ui = UiServices::instance();
    if (!isDataLoaded()) {
        ui.showMessage(Language::kOpenAFile());
        return;
    }
    // Asked only after the data check passed, so it is never consulted while no grid holds a row.
    if (isNoColumnAssigned()) {
        ui.showMessage(Language::kYouNeedToAssignAtLeastOneColumn());
        return;
    }

    // Held by a guard: closing the main window during the modal display may destroy it.
    QPointer<winCSVExportSettings> dialog = new winCSVExportSettings(mainWindow);
    ui.runDialog(dialog);
    // The guard is null when the dialog was destroyed during the modal run; nothing is then left
    // to read or delete.
    if (!dialog)
        return;
    if (!dialog->mAborted)
        ui.showMessage(QStringLiteral("please implment"));
    if (dialog) {
        dialog->close();
        delete dialog.data();
    }
}

} // namespace CSVExportRequest
