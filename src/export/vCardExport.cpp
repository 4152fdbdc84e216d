#include "export/vCardExport.h"

#include "app/App.h"
#include "app/AppStrings.h"
#include "app/IntegerExtensions.h"
#include "app/Language.h"
#include "app/cPrefs.h"
#include "contact/Contact.h"
#include "contact/cBoolean.h"
#include "export/CardBlocks.h"
#include "export/CardFileBatch.h"
#include "export/ExportFiles.h"
#include "export/ExportProgress.h"
#include "export/ExportRunGuard.h"
#include "export/ExportWindow.h"
#include "export/FieldNameSet.h"
#include "export/winvCardSettings.h"
#include "import/FileTypes1.h"
#include "import/cEditableListbox.h"
#include "platform/base/BulkHeap.h"
#include "platform/base/InterruptedWrites.h"
#include "platform/base/LineEnd.h"
#include "platform/base/PendingFile.h"
#include "platform/base/UiServices.h"
#include "platform/ui/DialogFolders.h"
#include "tabs/UIStuff.h"
#include "vcard/vCardCardLosses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>

namespace vCardExport
{

namespace
{

const QString kSelectedOnlyPref = QStringLiteral("UserWantsToExportSelectedRecordsOnly");

struct BuiltCards {
    CardBlocks cards; // each followed by the line end
    QStringList names;
    bool stopped = false; // by Escape, after `rows` rows
    qint64 rows = 0;
    // The contacts whose cards lost characters to the encoding, and those whose birth dates
    // are no dates and were left out, as the report names them, by their cards.
    struct Loss {
        qsizetype card = 0;
        QString name;
    };
    QList<Loss> charactersLost;
    QList<Loss> birthdaysLeftOut;
    QList<Loss> gendersLeftOut;
};

// How the report names a row's contact: by its names, else its company, and its row.
QString contactName(const Contact& contact, qint64 row)
{
    const QString name = ExportProgress::contactName(contact);
    if (name.isEmpty())
        return ExportProgress::rowText(row);
    return Language::LoadString(
        Language::kContactInRow(), { name, IntegerExtensions::toGroupedText(row + 1) });
}

// The first few of a list of contacts: a large grid may hold thousands.
QString someOf(const QStringList& names)
{
    constexpr qsizetype kShown = 10;
    return Language::listWithMore(
        names.first(std::min(names.size(), kShown)), names.size() - kShown);
}

// What the cards written could not hold of the grid: the contacts whose characters the encoding
// lacks (with the advice of UTF-8), and those whose birth dates or genders were left out. Empty
// when nothing.
QString lossesText(const BuiltCards& built, const std::function<bool(qsizetype card)>& written,
    const TextEncoding& encoding, SystemInformation::evCardFormatVersion version)
{
    const auto namesWritten = [&written](const QList<BuiltCards::Loss>& losses) {
        QStringList names;
        for (const BuiltCards::Loss& loss : losses)
            if (written(loss.card))
                names << loss.name;
        return names;
    };
    QStringList parts;
    // One contact's loss, or how many and some of them; what names the target (the encoding,
    // the version) fills the first blank.
    const auto lossOf = [&](const QList<BuiltCards::Loss>& losses, const QString& target,
                            const QString& one, const QString& many) {
        const QStringList names = namesWritten(losses);
        if (names.isEmpty())
            return;
        parts << (names.size() == 1
                ? Language::LoadString(one, { target, someOf(names) })
                : Language::LoadString(many,
                    { IntegerExtensions::toGroupedText(names.size()), target, someOf(names) }));
    };
    lossOf(built.charactersLost, encoding.internetName(), Language::kvCardCharactersLostOne(),
        Language::kvCardCharactersLost());
    const QString versionName = version == SystemInformation::evCardFormatVersion::version21
        ? QStringLiteral("2.1")
        : QStringLiteral("3.0");
    lossOf(built.birthdaysLeftOut, versionName, Language::kvCardBirthdayNotDateOne(),
        Language::kvCardBirthdaysNotDates());
    lossOf(built.gendersLeftOut, versionName, Language::kvCardGenderNotWrittenOne(),
        Language::kvCardGendersNotWritten());
    return parts.join(u' ');
}

// Base names within one run: the plain name, then the one with the company, then the plain
// name with the row index. The "taken" test is a hash of case-folded names so that large
// grids stay linear.
QString chooseBaseName(Contact& contact, qint64 row, QSet<QString>& taken)
{
    QString name = contact.getvCardFileName();
    if (taken.contains(name.toCaseFolded())) {
        const QString withBusiness = contact.getvCardFileNameWithBusiness();
        name = taken.contains(withBusiness.toCaseFolded())
            ? name + QLatin1Char('_') + QString::number(row)
            : withBusiness;
    }
    taken.insert(name.toCaseFolded());
    return name;
}

// Builds every card before any dialog. Nothing when the grid went away meanwhile.
std::optional<BuiltCards> buildCards(ExportWindow& window, const QPointer<cEditableListbox>& grid,
    bool perContactNames, const QByteArray& lineEnd, ExportProgress& progress)
{
    App& app = App::instance();
    const SystemInformation::evCardFormatVersion version = app.getPreferredExportFormat();
    const bool selectedOnly = app.Prefs().getBooleanValue(kSelectedOnlyPref, false);
    // Read once for the whole run: the dialogs are modal, so nothing can change them meanwhile,
    // and a preference read per row would cost more than the card itself.
    const TextEncoding encoding = getPreferredTextEncoding(window);
    const cBooleanPtr customToNotes
        = std::make_shared<cBoolean>(app.getUserWantsCustomFieldsExportedToNotesField());
    const FieldNameSet fieldList(window.exportFieldList());
    GridColumnFields columns(&fieldList);

    const eNums::FieldNameLookup kindFields;
    BuiltCards built;
    QSet<QString> taken;
    // The cards and their names outlive the loop: the heap they grow comes in huge pages.
    BulkHeap heap;
    for (qint64 i = 0; grid && i < grid->ListCount(); ++i) {
        if (selectedOnly && !grid->Selected(int(i)))
            continue;
        // Every card is the row as the grid shows it: a contact made afresh from the row's
        // cells, an emptied cell and a column no longer assigned included, and given only what
        // no column shows from the contact the row holds (the one read from a file). That
        // contact stays as it was read, so no export changes what a later one writes. Held
        // here: a picture download lets events through, and the row may go meanwhile.
        std::shared_ptr<Contact> read;
        if (!grid->hasContact(int(i), read))
            continue;
        Contact contact;
        contact.initWithListboxData(*grid, i, columns);
        if (read)
            contact.takeWhatNoColumnShows(*read, kindFields);
        vCardCardLosses losses;
        built.cards.append(
            contact.tovCardString(customToNotes, version, encoding, &losses), lineEnd);
        const qsizetype card = built.cards.size() - 1;
        if (losses.characters) [[unlikely]]
            built.charactersLost.append({ card, contactName(contact, i) });
        if (losses.birthday) [[unlikely]]
            built.birthdaysLeftOut.append({ card, contactName(contact, i) });
        if (losses.gender) [[unlikely]]
            built.gendersLeftOut.append({ card, contactName(contact, i) });
        built.names.append(perContactNames ? chooseBaseName(contact, i, taken) : QString());
        built.rows = i + 1;
        heap.follow();
        if (!progress.step(built.rows)) {
            built.stopped = true;
            break;
        }
    }
    if (!grid)
        return std::nullopt;
    return built;
}

enum class WriteEnd { Done, Failed, Stopped };

struct WriteOutcome {
    WriteOutcome(WriteEnd end = WriteEnd::Done, qint64 written = 0, QString failedPath = {},
        QString reason = {})
        : end(end)
        , written(written)
        , failedPath(std::move(failedPath))
        , reason(std::move(reason))
    {
    }
    WriteEnd end;
    qint64 written; // cards in files that stay
    // Failed: the file that could not be written and why (none when the grid went away).
    QString failedPath;
    QString reason;
    // Why the folder could not be synced after files took their names there; 0 when it was.
    int folderSyncError = 0;
    // Of a run of one file per card: which cards were written, by index.
    std::vector<bool> cardWritten;
};

// Where the folder dialog of a per-contact export starts: where the user last chose a file or
// folder, as the program's other file dialogs do; the first time the desktop, or the home
// folder where there is none.
QString perContactStartFolder()
{
    if (const QString last = DialogFolders::lastChoice(); !last.isEmpty())
        return last;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

WriteOutcome writeSingleFile(const QString& path, const CardBlocks& cards,
    const QPointer<cEditableListbox>& grid, ExportProgress& progress)
{
    UiServices& ui = UiServices::instance();
    const QString target = ExportFiles::writeTarget(path);
    if (const QString refusal = ExportFiles::refusalReason(target); !refusal.isEmpty()) {
        ui.showMessage(ExportFiles::couldntWriteFileText(path, refusal));
        return { WriteEnd::Failed, 0, path, refusal };
    }
    // Written beside the target (a link's target: the link stays) and moved over it only when
    // complete and on the disk, so a stop or a failure leaves the chosen file as it was.
    PendingFile file;
    if (!file.create(target)) {
        ui.showMessage(ExportFiles::couldntWriteFileText(path, file.errorString()));
        return { WriteEnd::Failed, 0, path, file.errorString() };
    }
    // The cards lie side by side with their line ends: they go out a large run at a time,
    // counted card by card.
    constexpr qsizetype kRunBytes = qsizetype(1) << 20;
    qint64 done = 0;
    while (done < cards.size()) {
        qsizetype count = 0;
        if (!file.write(cards.run(done, kRunBytes, count)))
            break;
        for (const qint64 end = done + count; done < end;) {
            if (!progress.step(++done) || !grid)
                return { grid ? WriteEnd::Stopped : WriteEnd::Failed, done };
        }
    }
    if (!grid)
        return { WriteEnd::Failed };
    if (file.errorNumber() != 0 || !file.commit()) {
        const QString error = file.errorString();
        ui.showMessage(ExportFiles::couldntWriteFileText(path, error));
        return { WriteEnd::Failed, 0, path, error };
    }
    WriteOutcome outcome { WriteEnd::Done, done };
    outcome.folderSyncError = file.folderSyncError();
    return outcome;
}

// Asks whether to go on after a card that could not be written: false when the user aborts.
bool goOnAfter(const ExportFiles::WriteResult& result)
{
    const QString message
        = QStringLiteral("coudn't create file ") + QDir::toNativeSeparators(result.path);
    const QString explanation = QStringLiteral("Please report this to ") + AppStrings::AppEmail()
        + QStringLiteral(", ideally with a screenshot of this message. Thanks! Error:")
        + QString::number(result.errorNumber) + LineEnd::text() + result.error;
    if (!UIStuff::gConfirm(
            message, explanation, false, QStringLiteral("continue"), QStringLiteral("abort")))
        return false;
    // The Escape that may have closed the question does not stop the rest.
    UiServices::instance().forgetEscape();
    return true;
}

// told: the message for a failure no later card can escape (the folder's), shown by the caller
// once the cards still in the batch are gone.
WriteOutcome writeCards(CardFileBatch& batch, const BuiltCards& built, const QByteArray& lineEnd,
    const QPointer<cEditableListbox>& grid, ExportProgress& progress, std::vector<bool>& written,
    QString& told)
{
    WriteOutcome outcome;
    const auto count = [&](const ExportFiles::WriteResult& result) {
        ++outcome.written;
        if (result.card >= 0 && size_t(result.card) < written.size())
            written[size_t(result.card)] = true;
    };
    // The cards written so far get their names; false when the run ends after one that could
    // not be written: the user aborted, or the folder takes no more files, which is said once
    // instead of being asked about for every card left.
    const auto settle = [&](const ExportFiles::WriteResult& result) {
        if (result.ok) {
            count(result);
            return true;
        }
        if (result.noLaterCard)
            told = ExportFiles::couldntWriteFileText(result.path, result.error);
        else if (goOnAfter(result))
            return true;
        outcome = { WriteEnd::Failed, outcome.written, result.path, result.error };
        return false;
    };
    const auto flush = [&] {
        while (!batch.isEmpty())
            for (const ExportFiles::WriteResult& result : batch.flush())
                if (!settle(result))
                    return false;
        return true;
    };
    // After the run ended otherwise: the cards already written keep their names, and nothing
    // more is asked.
    const auto flushQuietly = [&] {
        while (!batch.isEmpty())
            for (const ExportFiles::WriteResult& result : batch.flush())
                if (result.ok)
                    count(result);
    };
    for (qsizetype k = 0; k < built.cards.size(); ++k) {
        if (!grid) {
            flushQuietly();
            return { WriteEnd::Failed, outcome.written };
        }
        const QByteArrayView card = built.cards.card(k);
        const QByteArray bytes = QByteArray::fromRawData(card.data(), card.size());
        ExportFiles::WriteResult result = batch.add(built.names.at(k), k, bytes, lineEnd);
        // Out of file handles (a low limit on open files): the cards held open go to the disk
        // and their names, and the card is tried again.
        const auto outOfHandles = [&result] {
            return !result.ok && (result.errorNumber == EMFILE || result.errorNumber == ENFILE);
        };
        if (outOfHandles() && !batch.isEmpty()) {
            if (!flush())
                return outcome;
            result = batch.add(built.names.at(k), k, bytes, lineEnd);
        }
        // Without a single handle to spare, no card can be written.
        result.noLaterCard = result.noLaterCard || outOfHandles();
        if (!result.ok && !settle(result)) {
            flushQuietly();
            return outcome;
        }
        if (batch.full() && !flush())
            return outcome;
        if (!progress.step(k + 1)) {
            if (!flush())
                return outcome;
            return { WriteEnd::Stopped, outcome.written };
        }
    }
    flush();
    return outcome;
}

WriteOutcome writePerContact(const QString& folder, const BuiltCards& built,
    const QByteArray& lineEnd, const QPointer<cEditableListbox>& grid, ExportProgress& progress)
{
    InterruptedWrites::removeLeftovers(folder);
    std::vector<bool> written(size_t(built.cards.size()), false);
    QString told;
    WriteOutcome outcome;
    {
        CardFileBatch batch(folder);
        outcome = writeCards(batch, built, lineEnd, grid, progress, written, told);
        outcome.folderSyncError = batch.folderSyncError();
    }
    // The cards that did not get their names are gone with the batch (wherever their folder
    // went) before the user hears why.
    if (!told.isEmpty())
        UiServices::instance().showMessage(told);
    outcome.cardWritten = std::move(written);
    return outcome;
}

} // namespace

TextEncoding getPreferredTextEncoding(ExportWindow& window)
{
    const std::optional<TextEncoding>& chosen = window.exportSelected21Encoding();
    if (!chosen || chosen->isNull())
        return TextEncoding::utf8();
    if (App::instance().getPreferredExportFormat()
        == SystemInformation::evCardFormatVersion::version21)
        return *chosen;
    return TextEncoding::utf8();
}

void handleExportTovCardRequest(ExportWindow& window)
{
    if (ExportRunGuard::isRunning() || !exportRequestCanStart(window))
        return;
    if (!showvCardSettings(window))
        return;
    exportTovCard(window);
}

bool showvCardSettings(ExportWindow& window)
{
    cEditableListbox* grid = window.exportGrid();
    const int rows = grid ? grid->ListCount() : 0;
    const int selected = grid ? grid->SelCount() : 0;
    // Held by a guard: closing the main window during the modal display may destroy it.
    QPointer<winvCardSettings> dialog = new winvCardSettings(window.exportDialogParent());
    dialog->Event_Open(rows, selected);
    UiServices::instance().runDialog(dialog);
    if (!dialog)
        return false;
    const std::unique_ptr<winvCardSettings> owned(dialog.data());
    if (owned->mAborted)
        return false;

    cPrefs& prefs = App::instance().Prefs();
    prefs.setBooleanValue(
        QStringLiteral("exportToSingleFile"), owned->RB_singleVcard()->isChecked());
    if (owned->RB_Format21()->isChecked()) {
        prefs.setStringValue(QStringLiteral("exportFormat"), QStringLiteral("2.1"));
        window.exportSelected21Encoding() = owned->getSelected21Encoding();
        prefs.setStringValue(QStringLiteral("21Encoding"), owned->PU_21Encoding()->currentText());
    } else if (owned->RB_Format30()->isChecked()) {
        prefs.setStringValue(QStringLiteral("exportFormat"), QStringLiteral("3.0"));
    } else if (owned->RB_Format40()->isChecked()) {
        prefs.setStringValue(QStringLiteral("exportFormat"), QStringLiteral("4.0"));
    }
    prefs.setBooleanValue(QStringLiteral("UserWantsCustomFieldsExportedToNotesField"),
        owned->cb_exportCustomFieldToNotesField()->isChecked());
    prefs.setBooleanValue(kSelectedOnlyPref, owned->RB_SelectedRecordsOnly()->isChecked());
    return true;
}

void exportTovCard(ExportWindow& window)
{
    if (ExportRunGuard::isRunning())
        return;
    const ExportRunGuard running;
    UiServices& ui = UiServices::instance();

    const QPointer<cEditableListbox> grid = window.exportGrid();
    if (!grid || grid->ListCount() == 0)
        return;
    if (window.exportIsNoColumnAssigned()) {
        ui.showMessage(Language::kYouNeedToAssignAtLeastOneColumn());
        return;
    }

    const bool singleFile = App::instance().getIsSingleFileExportPreferred();
    // The line after each card is in the cards' encoding, two bytes a character in UTF-16.
    const QByteArray lineEnd = getPreferredTextEncoding(window).encode(LineEnd::text());
    ExportProgress progress(window, grid->ListCount(), &ExportProgress::progressTextWithStopHint);
    const std::optional<BuiltCards> built
        = buildCards(window, grid, !singleFile, lineEnd, progress);
    if (!built)
        return;
    if (built->stopped) {
        progress.reportStopped(built->rows, true);
        return;
    }

    WriteOutcome outcome;
    QString target; // the folder written into
    if (singleFile) {
        const FileTypePtr type = FileTypes1::VCard();
        // The dialog added the suffix and asked before a file is replaced; the name stands.
        const QString path = ui.chooseSaveFile(
            QString(), QStringLiteral("vCard.vcf"), type ? type->nameFilter() : QString());
        if (path.isEmpty())
            return;
        progress.restart(built->cards.size());
        outcome = writeSingleFile(path, built->cards, grid, progress);
        target = QFileInfo(ExportFiles::writeTarget(path)).absolutePath();
    } else {
        const QString folder = ui.chooseFolder(Language::kTargetFolder(),
            Language::kPleaseSelectFolderToImportvCardsTo(), Language::kSelect(),
            perContactStartFolder());
        if (folder.isEmpty())
            return;
        // Told once before the first card, not asked about for each.
        if (const QString refusal = ExportFiles::folderRefusal(folder); !refusal.isEmpty()) {
            ui.showMessage(ExportFiles::couldntWriteIntoFolderText(folder, refusal));
            window.exportSetStatusText(Language::LoadString(
                Language::kExportFailedInFolder(), { QDir(folder).dirName(), refusal }));
            return;
        }
        progress.restart(built->cards.size());
        outcome = writePerContact(folder, *built, lineEnd, grid, progress);
        target = folder;
    }
    // What the cards written could not hold, once, after the run however it ended: a single
    // file is written whole or not at all.
    const QString lost = lossesText(
        *built,
        [&outcome, singleFile](qsizetype card) {
            if (singleFile)
                return outcome.end == WriteEnd::Done;
            return size_t(card) < outcome.cardWritten.size() && outcome.cardWritten[size_t(card)];
        },
        getPreferredTextEncoding(window), App::instance().getPreferredExportFormat());
    const auto tellLosses = [&lost, &ui] {
        if (!lost.isEmpty())
            ui.showMessage(lost);
    };
    if (outcome.end == WriteEnd::Stopped)
        progress.reportStopped(outcome.written, singleFile);
    // Not the progress of a run that has ended: what failed.
    if (outcome.end == WriteEnd::Failed && !outcome.failedPath.isEmpty())
        progress.reportFailed(
            outcome.failedPath, outcome.reason, singleFile ? -1 : outcome.written);
    if (outcome.end != WriteEnd::Done) {
        tellLosses();
        return;
    }
    // Every card was let go by after it failed: nothing was exported (and nothing lost).
    if (!singleFile && outcome.written == 0 && built->cards.size() > 0) {
        window.exportSetStatusText(Language::LoadString(Language::kExportNoCardWritten(),
            { IntegerExtensions::toGroupedText(built->cards.size()), QDir(target).dirName() }));
        return;
    }

    // Cards the user let go by after they failed are not counted.
    QString text = ExportProgress::exportedText(outcome.written);
    if (outcome.folderSyncError != 0)
        text += u' ' + ExportFiles::folderNotSyncedText(target, outcome.folderSyncError);
    window.exportNotifyUser(text);
    window.exportSetStatusText(text);
    tellLosses();
}

bool isExportRunning()
{
    return ExportRunGuard::isRunning();
}

} // namespace vCardExport
