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
#include <QMap>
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
        case ole::StoreException::Kind::Away:
            return place(Language::kOutlookStoreUnreadable(), store->path(), store->reason());
        case ole::StoreException::Kind::InUse:
            return place(Language::kOutlookStoreInUse(), store->path(), store->reason());
        case ole::StoreException::Kind::Changing:
            return place(Language::kOutlookStoreKeptChanging(), store->path(), store->reason());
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
// in the status text; afterRow as exportRows() has it.
void runRows(ExportWindow& window, bool selectedRecordsOnly,
    const OutlookRowExport::ExportRow& exportRow, Outcome& outcome,
    const std::function<void()>& afterRow = {})
{
    const QPointer<cEditableListbox> grid = window.exportGrid();
    const qint64 total = grid ? OutlookRowExport::rowsInScope(*grid, selectedRecordsOnly) : 0;
    ExportProgress progress(window, total, &ExportProgress::progressTextWithStopHint);
    OutlookRowExport::exportRows(grid, selectedRecordsOnly, exportRow, progress, outcome, afterRow);
}

// The quoted headings of the assigned columns whose cells do not reach Outlook: fields the export
// writes into no property of a contact item, custom fields, and of several columns of one field
// (Outlook holds each once) all but the one that goes: the first of a phone or e-mail kind, whose
// first entry is written, the last of any other field, whose text is the last one set.
QStringList columnsNotExported(const cEditableListbox& grid)
{
    QMap<eNums::eFieldName, QList<int>> byField;
    QList<bool> left(grid.ColumnCount(), false);
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        const QString heading = grid.Heading(c);
        const eNums::eFieldName field = eNums::geteFieldNameForUserFriendlyString(heading);
        if (field == eNums::eFieldName::unassigned)
            left[c] = heading.compare(cEditableListbox::getExcelLikeHeaderForColumnIndex(c),
                          Qt::CaseInsensitive)
                != 0;
        else if (!OutlookFieldMapping::reachesOutlook(field))
            left[c] = true;
        else
            byField[field].append(c);
    }
    for (auto it = byField.cbegin(); it != byField.cend(); ++it) {
        const int goes = eNums::isListField(it.key()) ? it->first() : it->last();
        for (const int c : *it)
            left[c] = c != goes;
    }
    // A heading that stands on several columns is told with the column meant.
    QStringList named;
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        if (!left.at(c))
            continue;
        QString text = u'"' + grid.Heading(c) + u'"';
        const eNums::eFieldName field = eNums::geteFieldNameForUserFriendlyString(grid.Heading(c));
        if (byField.value(field).size() > 1)
            text = Language::LoadString(Language::kOutlookColumnOfField(),
                { text, cEditableListbox::getExcelLikeHeaderForColumnIndex(c) });
        named.append(text);
    }
    return named;
}

// The names, the first few of them: a long run may hold thousands.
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

// How the report names a row's contact: by its names, else its company, else its row.
QString contactName(const Contact& contact, int row)
{
    const QString name = ExportProgress::contactName(contact);
    return name.isEmpty() ? ExportProgress::rowText(row) : name;
}

// What a run came to: its rows, what the store holds of them and what it found there, the
// contacts whose birth dates were not written, and the columns that did not go.
struct Report {
    Outcome outcome;
    bool failed = false;
    ole::WriteRun::Findings found;
    QStringList birthdaysNotDates;
    QStringList gendersUnspecified;
    QStringList notExported;
};

// The report of a run: how it ended, what Outlook holds of it, the rows that went into a
// contact an earlier row made, the rows lost with a failure of the store, the updates of
// contacts another program deleted meanwhile, the contacts both changed, what was left alone,
// the birth dates that are not dates, and the columns that did not go.
QString reportText(const Report& report)
{
    const auto number = [](qint64 n) { return IntegerExtensions::toGroupedText(n); };
    const Outcome& outcome = report.outcome;
    const ole::RunTally::Counts& counts = report.found.counts;
    const qint64 written = counts.created + counts.updated + counts.savedAgain;
    QStringList parts;
    if (report.failed)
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
        parts << Language::LoadString(Language::kOutlookNewAndUpdated(),
            { number(counts.created), number(counts.updated) });
    }
    if (counts.savedAgain > 0)
        parts << Language::LoadString(Language::kOutlookSavedAgain(), { number(counts.savedAgain) });
    if (counts.notWritten > 0)
        parts << Language::LoadString(Language::kOutlookRowsNotWritten(),
            { number(counts.notWritten), namesOf(counts.notWrittenNames) });
    if (counts.deleted > 0)
        parts << Language::LoadString(Language::kOutlookDeletedMeanwhile(),
            { number(counts.deleted), namesOf(counts.deletedNames) });
    if (!report.found.changedByBoth.isEmpty())
        parts << Language::LoadString(
            Language::kOutlookChangedByBoth(), { namesOf(report.found.changedByBoth) });
    if (const qint64 leftAlone = outcome.leftAlone + counts.leftAlone; leftAlone > 0)
        parts << Language::LoadString(Language::kOutlookRowsLeftAlone(), { number(leftAlone) });
    if (!report.birthdaysNotDates.isEmpty())
        parts << Language::LoadString(Language::kOutlookBirthdaysNotDates(),
            { number(report.birthdaysNotDates.size()), namesOf(report.birthdaysNotDates) });
    if (!report.gendersUnspecified.isEmpty())
        parts << Language::LoadString(Language::kOutlookGendersUnspecified(),
            { number(report.gendersUnspecified.size()), namesOf(report.gendersUnspecified) });
    if (!report.notExported.isEmpty())
        parts << Language::LoadString(Language::kOutlookColumnsNotExported(),
            { report.notExported.join(QStringLiteral(", ")) });
    return parts.join(u' ');
}

// What the store does with a new contact of the run when another program saved one of the same
// names meanwhile: what the settings do with a match.
ole::SameNames sameNamesRule(bool allowDuplicates, bool updateMatches)
{
    if (allowDuplicates)
        return ole::SameNames::KeepBoth;
    return updateMatches ? ole::SameNames::Update : ole::SameNames::LeaveAlone;
}

// Whether the row's contact went into Outlook without the field's text as the grid showed it: a
// birth date that reads as no date, a gender neither female nor male.
bool notTaken(const Contact& contact, RowResult result, eNums::eFieldName field)
{
    if (result != RowResult::Created && result != RowResult::Updated)
        return false;
    const QString text = fieldValueToText(contact.getFieldValue(field));
    return !text.isEmpty() && !OutlookFieldMapping::takesText(field, text);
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
    Report report;
    report.notExported = columnsNotExported(*grid);
    std::optional<QString> failure;
    const auto fail = [&](const RuntimeException& e) {
        if (!failure)
            failure = failureText(e);
    };
    {
        // Outlook's store is written at the end and every few seconds, not at every item; what
        // the writes put into the file is what the report counts.
        ole::WriteRun saves(OutlookRowExport::rowsInScope(*grid, selectedRecordsOnly),
            sameNamesRule(allowDuplicates, updateMatches));
        const OutlookRowExport::ExportRow writer
            = windowsWriter(allowDuplicates, updateMatches, categoryName);
        Outcome& outcome = report.outcome;
        try {
            // The write after a row comes once the row is counted: a row saved and then lost
            // with a failed write is one of the rows the run handed over.
            runRows(
                window, selectedRecordsOnly,
                [&](Contact& contact) {
                    const RowResult result = writer(contact);
                    if (notTaken(contact, result, eNums::eFieldName::birthdate))
                        report.birthdaysNotDates.append(contactName(contact, outcome.row));
                    if (notTaken(contact, result, eNums::eFieldName::gender))
                        report.gendersUnspecified.append(contactName(contact, outcome.row));
                    return result;
                },
                outcome, [&saves] { saves.checkpoint(); });
        } catch (const RuntimeException& e) {
            fail(e);
        }
        try {
            saves.finish();
        } catch (const RuntimeException& e) {
            fail(e);
        }
        report.found = saves.findings();
    }
    report.failed = failure.has_value();
    // Nobody is left to tell when the window was closed while the rows went out.
    if (!owner)
        return;
    QString text = reportText(report);
    // What was written is in the store, but its name may not be on the disk yet.
    if (report.found.folderSyncError != 0)
        text += u' '
            + ExportFiles::folderNotSyncedText(
                report.found.storeFolder, report.found.folderSyncError);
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
