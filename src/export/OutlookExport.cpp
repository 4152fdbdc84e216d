#include "export/OutlookExport.h"

#include "app/IntegerExtensions.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "contact/eNums.h"
#include "export/ExportFiles.h"
#include "export/ExportProgress.h"
#include "export/ExportRunGuard.h"
#include "export/ExportWindow.h"
#include "import/cEditableListbox.h"
#include "outlook/ContactOutlookExport.h"
#include "outlook/OutlookFieldMapping.h"
#include "outlook/cMSOutlook.h"
#include "outlook/winOutlookExportSettings.h"
#include "platform/base/LineEnd.h"
#include "platform/base/UiServices.h"
#include "platform/ole/StoreException.h"
#include "platform/ole/WriteRun.h"

#include <QCheckBox>
#include <QDir>
#include <QPointer>
#include <QRadioButton>

namespace OutlookExport
{

namespace
{

using OutlookRowExport::Outcome;
using OutlookRowExport::RowResult;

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

// A request under way from its first check to the end of its export: reading a large store
// and the dialog both let events through, and a second request must not start inside.
using RequestGuard = RunGuard<struct OutlookRequestTag>;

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

// The message for a failure of Outlook or of its store: the file and the system's reason where
// a file is to blame, Outlook's own words otherwise. A store that cannot be written is refused
// in the words of every other export.
QString failureText(const RuntimeException& failure)
{
    const auto place = [](const QString& text, const QString& path, const QString& reason) {
        return text + LineEnd::text() + QDir::toNativeSeparators(path) + LineEnd::text() + reason;
    };
    if (const auto* store = dynamic_cast<const ole::StoreException*>(&failure)) {
        switch (store->kind()) {
        case ole::StoreException::Kind::Write:
            return ExportFiles::couldntWriteFileText(store->path(), store->reason());
        case ole::StoreException::Kind::Read:
            return place(Language::kOutlookStoreUnreadable(), store->path(), store->reason());
        case ole::StoreException::Kind::InUse:
            return place(Language::kOutlookStoreInUse(), store->path(), store->reason());
        case ole::StoreException::Kind::Full:
            return place(Language::kOutlookStoreFull(), store->path(), store->reason());
        }
    }
    return Language::kOutlookExportFailed() + LineEnd::text() + failure.message();
}

RowResult rowResultOf(OutlookWrite written)
{
    switch (written) {
    case OutlookWrite::Created:
        return RowResult::Created;
    case OutlookWrite::Updated:
        return RowResult::Updated;
    case OutlookWrite::LeftAlone:
        return RowResult::LeftAlone;
    case OutlookWrite::NoFolder:
        break;
    }
    return RowResult::NotWritten;
}

OutlookRowExport::ExportRow windowsWriter(
    bool allowDuplicates, bool updateMatches, const QString& categoryName)
{
    return [allowDuplicates, updateMatches, categoryName](Contact& contact) {
        return rowResultOf(writeToOutlook(contact, allowDuplicates, updateMatches, categoryName));
    };
}

// The row loop over the grid on show when it starts, whatever shows later, with the progress
// in the status text.
void runRows(ExportWindow& window, bool selectedRecordsOnly,
    const OutlookRowExport::ExportRow& exportRow, Outcome& outcome)
{
    const QPointer<cEditableListbox> grid = window.exportGrid();
    const qint64 total = grid ? OutlookRowExport::rowsInScope(*grid, selectedRecordsOnly) : 0;
    ExportProgress progress(window, total, &ExportProgress::progressTextWithStopHint);
    OutlookRowExport::exportRows(grid, selectedRecordsOnly, exportRow, progress, outcome);
}

// The headings of the assigned columns whose cells do not reach Outlook: fields the export
// writes into no property of a contact item, and custom fields.
QStringList columnsNotExported(const cEditableListbox& grid)
{
    QStringList headings;
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        const QString heading = grid.Heading(c);
        const eNums::eFieldName field = eNums::geteFieldNameForUserFriendlyString(heading);
        if (field == eNums::eFieldName::unassigned) {
            if (heading.compare(
                    cEditableListbox::getExcelLikeHeaderForColumnIndex(c), Qt::CaseInsensitive)
                != 0)
                headings.append(heading);
        } else if (!OutlookFieldMapping::reachesOutlook(field)) {
            headings.append(heading);
        }
    }
    return headings;
}

struct Kept {
    qint64 created = 0;
    qint64 updated = 0;
};

// The names of the contacts both changed, the first few of them: a long run may hold thousands.
QString namesOf(const QStringList& names)
{
    constexpr qsizetype kShown = 10;
    QStringList quoted;
    for (const QString& name : names.first(std::min(names.size(), kShown)))
        quoted << u'"' + name + u'"';
    QString text = quoted.join(QStringLiteral(", "));
    if (names.size() > kShown)
        text += u' '
            + Language::LoadString(Language::kOutlookAndMore(),
                { IntegerExtensions::toGroupedText(names.size() - kShown) });
    return text;
}

// The report of a run: how it ended, what Outlook holds of it, the updates of contacts another
// program deleted meanwhile, the contacts both changed, what was left alone, and the columns
// that did not go.
QString reportText(const Outcome& outcome, const Kept& kept, bool failed,
    const ole::WriteRun::Findings& found, const QStringList& notExported)
{
    const auto number = [](qint64 n) { return IntegerExtensions::toGroupedText(n); };
    const qint64 written = kept.created + kept.updated;
    QStringList parts;
    if (failed)
        parts << Language::LoadString(
            Language::kOutlookExportEndedByError(), { number(outcome.handed) });
    else if (outcome.stopped)
        parts << Language::LoadString(
            Language::kOutlookExportStoppedByUser(), { number(outcome.handed) });
    if (written == 0) {
        parts << Language::kOutlookNothingExported();
    } else {
        // The count of the ending says it already when every row it counts was written.
        if (parts.isEmpty() || written != outcome.handed)
            parts << Language::LoadString(Language::kSuccessfullyExported(), { number(written) });
        parts << Language::LoadString(
            Language::kOutlookNewAndUpdated(), { number(kept.created), number(kept.updated) });
    }
    if (found.deletedMeanwhile > 0)
        parts << Language::LoadString(
            Language::kOutlookDeletedMeanwhile(), { number(found.deletedMeanwhile) });
    if (!found.changedByBoth.isEmpty())
        parts << Language::LoadString(
            Language::kOutlookChangedByBoth(), { namesOf(found.changedByBoth) });
    if (outcome.leftAlone > 0)
        parts << Language::LoadString(
            Language::kOutlookRowsLeftAlone(), { number(outcome.leftAlone) });
    if (!notExported.isEmpty()) {
        QStringList quoted;
        for (const QString& heading : notExported)
            quoted << u'"' + heading + u'"';
        parts << Language::LoadString(
            Language::kOutlookColumnsNotExported(), { quoted.join(QStringLiteral(", ")) });
    }
    return parts.join(u' ');
}

} // namespace

void handleExportToOutlookRequest(ExportWindow& window)
{
    if (ExportRunGuard::isRunning() || RequestGuard::isRunning())
        return;
    const RequestGuard requesting;
    UiServices& ui = UiServices::instance();
    if (!cMSOutlook::isOutlookInstalled()) {
        ui.showMessage(Language::kOutlookIsNotInstalled());
        return;
    }
    if (!exportRequestCanStart(window))
        return;
    // Reading Outlook's store (a large one takes a while, the window stays live) and whether
    // it can be written are known before the dialog: a store that cannot be used is told now
    // and left untouched, not after the user chose.
    const QPointer<QWidget> owner = window.exportDialogParent();
    try {
        cMSOutlook::checkWritable();
    } catch (const RuntimeException& failure) {
        if (owner)
            ui.showMessage(failureText(failure));
        return;
    }
    if (!owner)
        return;

    // Filling the categories and the modal display both let events through: the window (and
    // the dialog with it) may be closed meanwhile.
    const SettingsDialog dialog(owner);
    dialog.get()->InitForOutlook(window.exportGrid());
    if (!dialog.get() || !owner || dialog.get()->mAborted)
        return;
    ui.runDialog(dialog.get());
    if (!dialog.get() || !owner)
        return;
    // A category the store refused is told, also when the dialog was cancelled after it.
    if (const auto& failure = dialog.get()->storeFailure()) {
        ui.showMessage(failureText(*failure));
        return;
    }
    if (dialog.get()->mAborted)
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
    const QStringList notExported = columnsNotExported(*grid);

    Outcome outcome;
    Kept kept;
    ole::WriteRun::Findings found;
    std::optional<QString> failure;
    // A write of the store failed: what it was to write is gone from the store as well.
    bool writeFailed = false;
    const auto fail = [&](const RuntimeException& e) {
        if (!failure)
            failure = failureText(e);
    };
    {
        // Outlook's store is written at the end and every few seconds, not at every item; what
        // a write put into the file is what the report counts.
        ole::WriteRun saves(OutlookRowExport::rowsInScope(*grid, selectedRecordsOnly));
        const OutlookRowExport::ExportRow writer
            = windowsWriter(allowDuplicates, updateMatches, categoryName);
        try {
            runRows(
                window, selectedRecordsOnly,
                [&](Contact& contact) {
                    const RowResult result = writer(contact);
                    bool inFile = false;
                    try {
                        inFile = saves.checkpoint();
                    } catch (const RuntimeException&) {
                        writeFailed = true;
                        throw;
                    }
                    if (inFile)
                        kept = { outcome.created + (result == RowResult::Created ? 1 : 0),
                            outcome.updated + (result == RowResult::Updated ? 1 : 0) };
                    return result;
                },
                outcome);
        } catch (const RuntimeException& e) {
            fail(e);
        }
        try {
            saves.finish();
            if (!writeFailed)
                kept = { outcome.created, outcome.updated };
        } catch (const RuntimeException& e) {
            fail(e);
        }
        // An update of a contact another program deleted meanwhile is not in the store.
        found = saves.findings();
        kept.updated = std::max<qint64>(0, kept.updated - found.deletedMeanwhile);
    }
    // Nobody is left to tell when the window was closed while the rows went out.
    if (!owner)
        return;
    QString text = reportText(outcome, kept, failure.has_value(), found, notExported);
    // What was written is in the store, but its name may not be on the disk yet.
    if (found.folderSyncError != 0)
        text += u' ' + ExportFiles::folderNotSyncedText(found.storeFolder, found.folderSyncError);
    window.exportSetStatusText(text);
    if (failure)
        UiServices::instance().showMessage(*failure);
    else
        window.exportNotifyUser(text);
}

OutlookRowExport::Outcome exportToOutlook_WIN(ExportWindow& window, bool allowDuplicates,
    bool updateMatches, const QString& categoryName, bool selectedRecordsOnly)
{
    Outcome outcome;
    runRows(window, selectedRecordsOnly,
        windowsWriter(allowDuplicates, updateMatches, categoryName), outcome);
    return outcome;
}

OutlookRowExport::Outcome exportToOutlook_Mac(ExportWindow& window, bool allowDuplicates,
    bool updateMatches, qint64 categoryId, bool selectedRecordsOnly)
{
    Outcome outcome;
    runRows(
        window, selectedRecordsOnly,
        [allowDuplicates, updateMatches, categoryId](Contact& contact) {
            contact.exportToOutlook_Mac(allowDuplicates, updateMatches, categoryId);
            return RowResult::NotWritten;
        },
        outcome);
    return outcome;
}

} // namespace OutlookExport
