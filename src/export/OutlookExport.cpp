#include "export/OutlookExport.h"

#include "app/Language.h"
#include "contact/Contact.h"
#include "export/ExportRunGuard.h"
#include "export/ExportWindow.h"
#include "import/cEditableListbox.h"
#include "outlook/ContactOutlookExport.h"
#include "outlook/cMSOutlook.h"
#include "outlook/winOutlookExportSettings.h"
#include "platform/base/UiServices.h"

#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>

namespace OutlookExport
{

namespace
{

// Owns the settings dialog of one request: closes and deletes it however the request ends,
// unless closing the main window took it along already.
class SettingsDialog
{
public:
    explicit SettingsDialog(QWidget* parent)
        : mDialog(new winOutlookExportSettings(parent))
    {
    }
    ~SettingsDialog()
    {
        if (mDialog) {
            mDialog->close();
            delete mDialog.data();
        }
    }
    SettingsDialog(const SettingsDialog&) = delete;
    SettingsDialog& operator=(const SettingsDialog&) = delete;

    // Null once the dialog is gone.
    winOutlookExportSettings* get() const { return mDialog; }

private:
    QPointer<winOutlookExportSettings> mDialog;
};

struct Choices {
    bool allowDuplicates = false;
    bool updateMatches = false;
    bool selectedRecordsOnly = false;
    QString categoryName;
};

// Read while the dialog is hidden but open, in the order the dialog's readers expect; the id
// is read with them but the export has no use for it.
Choices readChoices(const winOutlookExportSettings& dialog)
{
    Choices choices;
    choices.allowDuplicates = dialog.cb_AllowDuplicates()->isChecked();
    choices.updateMatches = dialog.cb_UpdateMatches()->isChecked();
    (void)dialog.getCategoryId();
    choices.selectedRecordsOnly = dialog.RB_SelectedRecordsOnly()->isChecked();
    choices.categoryName = dialog.getSelectedOutlookCategoryName();
    return choices;
}

OutlookRowExport::Outcome runRows(
    ExportWindow& window, bool selectedRecordsOnly, const OutlookRowExport::ExportRow& exportRow)
{
    // The grid on show when the export starts is the one exported, whatever shows later.
    const QPointer<cEditableListbox> grid = window.exportGrid();
    return OutlookRowExport::exportRows(grid, selectedRecordsOnly, exportRow);
}

} // namespace

void handleExportToOutlookRequest(ExportWindow& window)
{
    if (ExportRunGuard::isRunning())
        return;
    UiServices& ui = UiServices::instance();
    if (!cMSOutlook::isOutlookInstalled()) {
        ui.showMessage(Language::kOutlookIsNotInstalled());
        return;
    }
    if (!exportRequestCanStart(window))
        return;

    // Filling the categories and the modal display both let events through: the window (and
    // the dialog with it) may be closed meanwhile.
    const QPointer<QWidget> owner = window.exportDialogParent();
    const SettingsDialog dialog(owner);
    dialog.get()->InitForOutlook(window.exportGrid());
    if (!dialog.get() || !owner || dialog.get()->mAborted)
        return;
    ui.runDialog(dialog.get());
    if (!dialog.get() || !owner || dialog.get()->mAborted)
        return;
    const Choices choices = readChoices(*dialog.get());
    exportToOutlook(window, choices.allowDuplicates, choices.updateMatches,
        choices.selectedRecordsOnly, choices.categoryName);
}

void exportToOutlook(ExportWindow& window, bool allowDuplicates, bool updateMatches,
    bool selectedRecordsOnly, const QString& categoryName)
{
    if (ExportRunGuard::isRunning())
        return;
    const ExportRunGuard running;
    const cEditableListbox* grid = window.exportGrid();
    if (!grid || grid->ListCount() == 0)
        return;
    if (window.exportIsNoColumnAssigned()) {
        UiServices::instance().showMessage(Language::kYouNeedToAssignAtLeastOneColumn());
        return;
    }
    const QPointer<QWidget> owner = window.exportDialogParent();
    const OutlookRowExport::Outcome outcome = exportToOutlook_WIN(
        window, allowDuplicates, updateMatches, categoryName, selectedRecordsOnly);
    // Nobody is left to tell when the window was closed while the rows went out.
    if (!owner)
        return;
    const QString text = Language::LoadString(
        Language::kSuccessfullyExported(), { QString::number(outcome.reported()) });
    window.exportSetStatusText(text);
    window.exportNotifyUser(text);
}

OutlookRowExport::Outcome exportToOutlook_WIN(ExportWindow& window, bool allowDuplicates,
    bool updateMatches, const QString& categoryName, bool selectedRecordsOnly)
{
    return runRows(window, selectedRecordsOnly,
        [allowDuplicates, updateMatches, categoryName](Contact& contact) {
            ::exportToOutlook_WIN(contact, allowDuplicates, updateMatches, categoryName);
        });
}

OutlookRowExport::Outcome exportToOutlook_Mac(ExportWindow& window, bool allowDuplicates,
    bool updateMatches, qint64 categoryId, bool selectedRecordsOnly)
{
    return runRows(window, selectedRecordsOnly,
        [allowDuplicates, updateMatches, categoryId](Contact& contact) {
            contact.exportToOutlook_Mac(allowDuplicates, updateMatches, categoryId);
        });
}

} // namespace OutlookExport
