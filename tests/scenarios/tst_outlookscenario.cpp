// Export > Export to Outlook as a user takes it: the real program over the simulated Outlook
// that TOLVANE_OUTLOOK_STORE names, a CSV opened with File > Open, the settings dialog
// answered, and the store's JSON file read back afterwards. Also what a user meets around it:
// a full disk, a second program on the same store, a store that cannot be used, the report,
// the category popup and the progress of a long export.
#include "OutlookStoreFile.h"
#include "ScenarioSupport.h"

#include "AtFirstSync.h"
#include "FileSizeLimit.h"
#include "WriteRecorder.h"
#include "app/Language.h"
#include "export/ExportFiles.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMain.h"
#include "outlook/ContactOutlookExport.h"
#include "outlook/cMSOutlook.h"
#include "outlook/winOutlookExportSettings.h"
#include "platform/base/WriteCalls.h"
#include "platform/ole/OutlookSimulation.h"
#include "platform/ole/OutlookStore.h"
#include "tabs/cPopupWithAddElement.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSysInfo>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Scenario;
using namespace Qt::StringLiterals;

namespace
{

// A store of count contacts ("Person1 Stored" ...) with notes of noteLength characters, and
// the categories named.
QByteArray storeWith(int count, const QStringList& categories = {}, int noteLength = 150)
{
    ole::OutlookStore store;
    for (int i = 1; i <= count; ++i) {
        auto item = std::make_shared<ole::StoredContactItem>();
        item->set(QStringLiteral("FirstName"), ole::Value(QStringLiteral("Person%1").arg(i)));
        item->set(QStringLiteral("LastName"), ole::Value(QStringLiteral("Stored")));
        item->set(QStringLiteral("FullName"), ole::Value(QStringLiteral("Person%1 Stored").arg(i)));
        item->set(QStringLiteral("Email1Address"),
            ole::Value(QStringLiteral("person%1@example.com").arg(i)));
        item->set(QStringLiteral("Body"), ole::Value(QString(noteLength, u'n')));
        store.save(item);
    }
    for (const QString& name : categories)
        store.addCategory(name);
    return store.toJson();
}

// A second program on the store: the helper that exports into it or holds its lock.
class SecondProgram
{
public:
    explicit SecondProgram(const QStringList& arguments)
    {
        mProcess.start(QStringLiteral(TOLVANE_OUTLOOK_WRITER), arguments);
        require(mProcess.waitForStarted(10000), QStringLiteral("the second program did not start"));
    }
    // Its exit code once it ended, with what it printed.
    int finish()
    {
        // It may have ended already, while this program's event loop ran.
        require(mProcess.state() == QProcess::NotRunning || mProcess.waitForFinished(60000),
            QStringLiteral("the second program hangs"));
        require(mProcess.exitStatus() == QProcess::NormalExit,
            QStringLiteral("the second program crashed"));
        mOutput = QString::fromUtf8(mProcess.readAll());
        return mProcess.exitCode();
    }
    const QString& output() const { return mOutput; }

private:
    QProcess mProcess;
    QString mOutput;
};

void waitForFile(const QString& path)
{
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QThread::msleep(10);
    require(QFile::exists(path), QStringLiteral("%1 did not come").arg(path));
}

// Counts the files moved into place under a name in a folder, as a save replaces them. The
// system folds an event into the one before it when both are alike (a name moved to twice in a
// row, unread meanwhile): the temporary files made and moved away between them keep each move
// an event of its own.
class Replacements
{
public:
    explicit Replacements(const QString& folder)
        : mFd(inotify_init1(IN_NONBLOCK))
    {
        inotify_add_watch(
            mFd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE);
    }
    ~Replacements() { ::close(mFd); }
    Replacements(const Replacements&) = delete;
    Replacements& operator=(const Replacements&) = delete;

    int of(const QString& name)
    {
        alignas(inotify_event) char buffer[16384];
        for (ssize_t n; (n = ::read(mFd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0)
                    mNames.append(QString::fromUtf8(event->name));
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return int(mNames.count(name));
    }

private:
    int mFd;
    QStringList mNames;
};

QString peopleCsv(const QString& folder)
{
    return writeFile(folder, QStringLiteral("people.csv"),
        "first name,last name,business phone\r\n"
        "Anna,Berg,555-0101\r\n"
        "Ben,Cole,555-0102\r\n"
        "Cleo,Dahl,555-0103\r\n");
}

// A store (holding json, when given, before the program starts) and the program started on it,
// with the three people of peopleCsv opened by File > Open.
struct PeopleOpened {
    explicit PeopleOpened(const QByteArray& json = {})
        : program(startedOn(store, json))
    {
        program.openByMenu({ peopleCsv(files.path()) });
    }

    static Program startedOn(const StoreFile& store, const QByteArray& json)
    {
        if (!json.isEmpty())
            store.write(json);
        return Program();
    }

    StoreFile store;
    QTemporaryDir files;
    Program program;
};

QString text(const QJsonObject& item, const char* property)
{
    return item.value(QLatin1String(property)).toString();
}

// The report of a run that went to its end.
QString reported(int created, int updated, int leftAlone = 0, const QString& notExported = {})
{
    QString report = created + updated == 0
        ? QStringLiteral("No contact was written into Outlook.")
        : QStringLiteral("%1 rows were exported successfully. New contacts: %2, updated: %3.")
              .arg(created + updated)
              .arg(created)
              .arg(updated);
    if (leftAlone > 0)
        report += QStringLiteral(" Left alone because Outlook has them already: %1 rows.")
                      .arg(leftAlone);
    if (!notExported.isEmpty())
        report += QStringLiteral(" These columns were not exported into Outlook: %1.")
                      .arg(notExported);
    return report;
}

// Exports with OK (matches updated, or left alone); beforeRow runs when the export asks for
// Escape before each row (0 for the first).
void exportWatchingRows(
    Program& program, const std::function<void(int row)>& beforeRow, bool updateMatches = true)
{
    int firstAsk = 0;
    answerOutlookSettings(program, [&](winOutlookExportSettings& settings) {
        if (!updateMatches)
            settings.cb_UpdateMatches()->click();
        settings.PB_OK()->click();
        firstAsk = program.ui().escapeAsks + 1;
        program.ui().whenAsked = [&](int ask) { beforeRow(ask - firstAsk); };
    });
    program.choose(QStringLiteral("MI_ExportToOutlook"));
    program.ui().whenAsked = {};
}

// Exports with OK; the second program runs with these arguments, to its end, when the export
// goes on to the second row (after it saved the first, before it writes the store). Answers
// what the second program printed.
QString exportWhileAnotherProgramWrites(
    Program& program, const QStringList& arguments, bool updateMatches = true)
{
    QString printed;
    exportWatchingRows(
        program,
        [&](int row) {
            if (row != 1)
                return;
            SecondProgram other(arguments);
            require(other.finish() == 0, other.output());
            printed = other.output();
        },
        updateMatches);
    require(!printed.isEmpty(), QStringLiteral("the second program did not run"));
    return printed;
}

// A store holding Ann Lee, as another program saved her.
QByteArray storeWithAnn()
{
    ole::OutlookStore store;
    auto item = std::make_shared<ole::StoredContactItem>();
    for (const auto& [name, value] : QList<std::pair<const char*, const char*>> {
             { "FirstName", "Ann" }, { "LastName", "Lee" }, { "FullName", "Ann Lee" },
             { "Email1Address", "ann@old.example" }, { "JobTitle", "Clerk" } })
        item->set(QLatin1String(name), ole::Value(QLatin1String(value)));
    store.save(item);
    return store.toJson();
}

const char* const kAnnAndBea = "first name,last name,business phone,job title\r\n"
                               "Ann,Lee,555-0199,Manager\r\n"
                               "Bea,Moe,555-0200,Clerk\r\n";

const char* const kFourPeople = "first name,last name,business phone\r\n"
                                "Anna,Berg,555-0101\r\n"
                                "Ben,Cole,555-0102\r\n"
                                "Cleo,Dahl,555-0103\r\n"
                                "Dora,Ek,555-0104\r\n";

// A hand's save of the store as an editor makes it: moved into place over the old file, or
// written into it.
void saveByHand(const QString& path, const QByteArray& bytes, bool inPlace)
{
    const QString target = inPlace ? path : path + QStringLiteral(".saving");
    QFile file(target);
    require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
        QStringLiteral("the hand cannot write the store"));
    file.close();
    if (!inPlace)
        require(std::rename(qPrintable(target), qPrintable(path)) == 0,
            QStringLiteral("the hand cannot move its save into place"));
}

// The store as the file holds it, with one contact more that a hand added.
QByteArray withContactByHand(const QByteArray& json, const QString& firstName)
{
    auto store = ole::OutlookStore::fromJson(json, nullptr);
    require(store.has_value(), QStringLiteral("the store does not parse"));
    auto item = std::make_shared<ole::StoredContactItem>();
    item->set(QStringLiteral("FirstName"), ole::Value(firstName));
    item->set(QStringLiteral("LastName"), ole::Value(QStringLiteral("Hand")));
    store->save(item);
    return store->toJson();
}

// Every row's save is written at the write after it (instead of every two seconds), so what a
// row meets is what the file holds then.
void writeAfterEveryRow()
{
    ole::OutlookSimulation::active()->setRunWriteInterval(0);
}

// Sets the file's change time to now, its bytes as they are (as touch does).
void touch(const QString& path)
{
    require(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0) == 0,
        QStringLiteral("cannot touch the store"));
}

// A hand's edit of the store in place that keeps its length (one property's text for another
// as long), its time of last change put back as it was, as a copy that keeps times does.
void editInPlaceKeepingTime(const QString& path, const QByteArray& from, const QByteArray& to)
{
    struct stat before {
    };
    require(::stat(QFile::encodeName(path).constData(), &before) == 0 && from.size() == to.size(),
        QStringLiteral("no store to edit"));
    QByteArray bytes = readFile(path);
    require(bytes.contains(from), QStringLiteral("the store does not hold ") + from);
    saveByHand(path, bytes.replace(from, to), true);
    const timespec times[2] = { { 0, UTIME_OMIT }, before.st_mtim };
    require(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0,
        QStringLiteral("cannot put the store's time back"));
}

const char* const kPersonAmongThree = "first name,last name,business phone\r\n"
                                      "Anna,Berg,555-0101\r\n"
                                      "Person1,Stored,555-0199\r\n"
                                      "Cleo,Dahl,555-0103\r\n"
                                      "Dora,Ek,555-0104\r\n";

class tst_OutlookScenario : public QObject
{
    Q_OBJECT

private slots:
    void exportsTheOpenedCsvIntoTheStore();
    void createdCategoryFilesEveryItem();
    void cancelLeavesTheStoreAloneAndTheNextRequestStartsAfresh();
    void selectedRecordsOnly();
    void escapeHeldStopsBeforeTheFirstRow();
    void refusals();
    void brokenStoreFileIsKept();

    void fullDiskKeepsTheStore_data();
    void fullDiskKeepsTheStore();
    void folderNotSyncedAfterTheWriteKeepsTheCount();
    void twoProgramsKeepEachOthersContacts();
    void runsOfTwoProgramsGiveUniqueEntryIds();
    void lockOfAnotherProgramIsWaitedFor();
    void storeIsWrittenOncePerExport();
    void unusableStoreIsToldBeforeTheDialog_data();
    void unusableStoreIsToldBeforeTheDialog();
    void readOnlyStoreIsRefusedAsEveryExportRefuses();
    void reportTellsWhatHappened_data();
    void reportTellsWhatHappened();
    void columnsOutlookHasNoFieldForAreNamed();
    void typedNameOfAnExistingCategoryChoosesIt_data();
    void typedNameOfAnExistingCategoryChoosesIt();
    void categoryListOpensUnderItsPopup();
    void categoryTheStoreRefusedIsTold_data();
    void categoryTheStoreRefusedIsTold();
    void longExportShowsItsProgress();

    void twoProgramsChangingOneContactKeepBothChanges_data();
    void twoProgramsChangingOneContactKeepBothChanges();
    void entryIdGivenAgainFollowsOurContact();
    void updateOfAContactDeletedMeanwhileIsNotBroughtBack();
    void staleLockIsTakenOverAtOnce_data();
    void staleLockIsTakenOverAtOnce();
    void entryNumbersNearTheLimitUseFreeOnesBelow();
    void countsShowThousandsSeparators();

    void reportCountsWhatTheStoreHoldsWhenItBreaks_data();
    void reportCountsWhatTheStoreHoldsWhenItBreaks();
    void saveByHandWhileTheStoreIsWrittenIsKept_data();
    void saveByHandWhileTheStoreIsWrittenIsKept();
    void lockAnotherProgramIsTakingIsWaitedFor();
    void twoExportsOfOneListGiveEachContactOnce_data();
    void twoExportsOfOneListGiveEachContactOnce();
    void rowsIntoOneContactAreToldApart_data();
    void rowsIntoOneContactAreToldApart();
    void secondColumnOfOneFieldIsNamed();
    void birthDatesThatAreNotDatesAreNamed_data();
    void birthDatesThatAreNotDatesAreNamed();
    void gendersOutlookCannotHoldAreNamed();
    void outlooksNoDateIsNoBirthDate_data();
    void outlooksNoDateIsNoBirthDate();
    void entryIdsSwappedByHandTakeNoUpdate();
    void contactWhoseNamesBothChangedIsNamed();

    void storeAwayForAMomentIsNoEmptyStore_data();
    void storeAwayForAMomentIsNoEmptyStore();
    void sameBytesAreNoChange_data();
    void sameBytesAreNoChange();
    void editKeepingSizeAndTimeIsKept_data();
    void editKeepingSizeAndTimeIsKept();
    void rowWhoseWriteFailedIsCounted();
    void readOnlyFileSystemIsToldSo_data();
    void readOnlyFileSystemIsToldSo();
    void categoryMadeWhileTheStoreIsAwayIsRefused();
};

void tst_OutlookScenario::exportsTheOpenedCsvIntoTheStore()
{
    run([] {
        PeopleOpened opened;
        auto& [store, files, program] = opened;
        require(program.rowCount() == 3, QStringLiteral("the CSV did not open"));
        auto modal = std::make_shared<bool>(false);
        QPointer<winOutlookExportSettings> shown;
        answerOutlookSettings(
            program,
            [&shown](winOutlookExportSettings& settings) {
                shown = &settings;
                settings.PB_OK()->click();
            },
            modal);
        program.choose(QStringLiteral("MI_ExportToOutlook"));

        QVERIFY(*modal);
        // Closed and gone once the export ended.
        QVERIFY(shown.isNull());
        QCOMPARE(program.statusText(), reported(3, 0));
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(items.size(), 3);
        QCOMPARE(text(items.at(0), "FirstName"), QStringLiteral("Anna"));
        QCOMPARE(text(items.at(0), "LastName"), QStringLiteral("Berg"));
        QCOMPARE(text(items.at(0), "BusinessTelephoneNumber"), QStringLiteral("555-0101"));
        QCOMPARE(text(items.at(2), "FirstName"), QStringLiteral("Cleo"));
        for (const QJsonObject& item : items)
            QVERIFY(text(item, "Categories").isEmpty());

        // Exported again with the default "update matches": the same three items, no more.
        exportToOutlookWithOk(program);
        QCOMPARE(store.contacts().size(), 3);
        QCOMPARE(program.statusText(), reported(0, 3));
    });
}

void tst_OutlookScenario::createdCategoryFilesEveryItem()
{
    run([] {
        PeopleOpened opened;
        auto& [store, files, program] = opened;
        answerOutlookSettings(program, [](winOutlookExportSettings& settings) {
            cPopupWithAddElement* popup = settings.PU_OutlookCategories();
            popup->setListIndex(popup->ListCount() - 1);
            require(popup->IsInEntryMode(), QStringLiteral("no entry mode"));
            popup->TF_newValue()->setText(QStringLiteral("Friends"));
            settings.PB_OK()->click();
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(items.size(), 3);
        for (const QJsonObject& item : items)
            QCOMPARE(text(item, "Categories"), QStringLiteral("Friends"));
        QFile file(store.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray categories = QJsonDocument::fromJson(file.readAll())
                                          .object()
                                          .value(QStringLiteral("categories"))
                                          .toArray();
        QVERIFY2(QJsonDocument(categories).toJson().contains("\"Friends\""),
            QJsonDocument(categories).toJson().constData());
    });
}

void tst_OutlookScenario::cancelLeavesTheStoreAloneAndTheNextRequestStartsAfresh()
{
    run([] {
        PeopleOpened opened;
        auto& [store, files, program] = opened;
        const QString before = program.statusText();
        answerOutlookSettings(program, [](winOutlookExportSettings& settings) {
            settings.RB_SelectedRecordsOnly()->click();
            settings.cb_AllowDuplicates()->click();
            settings.PB_Cancel()->click();
            require(settings.mAborted, QStringLiteral("Cancel did not abort"));
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QVERIFY(!store.exists() || store.contacts().isEmpty());
        QCOMPARE(program.statusText(), before);

        bool fresh = false;
        answerOutlookSettings(program, [&fresh](winOutlookExportSettings& settings) {
            fresh = settings.RB_AllRecords()->isChecked()
                && !settings.cb_AllowDuplicates()->isChecked()
                && settings.cb_UpdateMatches()->isChecked()
                && settings.cb_UpdateMatches()->isEnabled() && !settings.mAborted;
            settings.reject(); // Escape
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QVERIFY(fresh);
        QVERIFY(!store.exists() || store.contacts().isEmpty());
    });
}

// With no row selected "selected records only" cannot be chosen, as in the vCard settings;
// with one selected it exports that one.
void tst_OutlookScenario::selectedRecordsOnly()
{
    run([] {
        PeopleOpened opened;
        auto& [store, files, program] = opened;
        bool choosable = true;
        answerOutlookSettings(program, [&choosable](winOutlookExportSettings& settings) {
            require(settings.RB_SelectedRecordsOnly()->text() == u"selected records only (0)",
                QStringLiteral("the count of selected rows is not shown"));
            choosable = settings.RB_SelectedRecordsOnly()->isEnabled();
            settings.PB_Cancel()->click();
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QVERIFY(!choosable);

        program.grid().setSelected(1, true);
        QString offered;
        answerOutlookSettings(program, [&offered](winOutlookExportSettings& settings) {
            offered = settings.RB_SelectedRecordsOnly()->text();
            settings.RB_SelectedRecordsOnly()->click();
            settings.PB_OK()->click();
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QCOMPARE(offered, QStringLiteral("selected records only (1)"));
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(items.size(), 1);
        QCOMPARE(text(items.at(0), "FirstName"), QStringLiteral("Ben"));
        QCOMPARE(program.statusText(), reported(1, 0));
    });
}

// Escape held down when the export starts: nothing reaches Outlook, and the report says so
// instead of counting rows never handed over.
void tst_OutlookScenario::escapeHeldStopsBeforeTheFirstRow()
{
    run([] {
        PeopleOpened opened;
        auto& [store, files, program] = opened;
        answerOutlookSettings(program, [&program](winOutlookExportSettings& settings) {
            settings.PB_OK()->click();
            program.ui().escape = true;
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        program.ui().escape = false;
        QVERIFY(!store.exists() || store.contacts().isEmpty());
        QCOMPARE(program.statusText(),
            QStringLiteral(
                "You stopped the export after 0 rows. No contact was written into Outlook."));
        QVERIFY(program.windowIsOpen());
    });
}

// No store named: Outlook is not installed, even before anything is open, and no dialog comes.
// With Outlook there: nothing loaded, then nothing assigned, each with its own message.
void tst_OutlookScenario::refusals()
{
    run([] {
        QTemporaryDir files;
        {
            const StoreFile none(false);
            Program program;
            program.window().handleExportToOutlookRequest();
            program.openByMenu({ peopleCsv(files.path()) });
            program.choose(QStringLiteral("MI_ExportToOutlook"));
            QCOMPARE(program.ui().messages(),
                QStringList(2, QStringLiteral("MS Outlook is not installed")));
            QCOMPARE(program.ui().count(QStringLiteral("dialog")), 0);
        }
        {
            const StoreFile store;
            Program program;
            program.window().handleExportToOutlookRequest();
            program.openByMenu(
                { writeFile(files.path(), QStringLiteral("plain.csv"), "x1,x2\r\n1,2\r\n") });
            QVERIFY(!program.isEnabled(QStringLiteral("MI_ExportToOutlook")));
            program.window().handleExportToOutlookRequest();
            QCOMPARE(program.ui().messages(),
                QStringList(
                    { Language::kOpenAFile(), Language::kYouNeedToAssignAtLeastOneColumn() }));
            QCOMPARE(program.ui().count(QStringLiteral("dialog")), 0);
            QVERIFY(!store.exists());
        }
    });
}

// A store file that does not parse: the export fails without a success text and the file is
// left exactly as it was.
void tst_OutlookScenario::brokenStoreFileIsKept()
{
    run([] {
        const StoreFile store;
        const QByteArray broken("{\"contacts\": [ {\"entryID\": ");
        store.write(broken);
        QTemporaryDir files;
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        const QString before = program.statusText();
        answerOutlookSettings(program, [](winOutlookExportSettings& s) { s.PB_OK()->click(); });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QVERIFY(program.windowIsOpen());
        QVERIFY(program.statusText() != QStringLiteral("3 rows were exported successfully."));
        QCOMPARE(program.statusText(), before);
        QCOMPARE(readFile(store.path()), broken);
    });
}

// A full disk while the store is written: the store file stays byte for byte what it was,
// neither its lock nor a temporary is left, the message names the file and the system's reason,
// and the report counts only what the store kept (nothing). Once there is room again, the same
// rows go in as new items. A file-size limit (ulimit -f) makes the system end a process whose
// file grows past it unless the process ignores the signal; the program does so itself at
// start-up, which that row shows in a process of its own, where the signal keeps its default
// until the program starts.
void tst_OutlookScenario::fullDiskKeepsTheStore_data()
{
    QTest::addColumn<QString>("disk");
    QTest::addRow("file size limit") << "limit";
    // As the fault was met: a 728 KB store of 2,000 contacts on a 1 MiB tmpfs.
    QTest::addRow("1 MiB tmpfs") << "tmpfs";
}

void tst_OutlookScenario::fullDiskKeepsTheStore()
{
    QFETCH(QString, disk);
    if (disk == u"limit" && !inChildProcess()) {
        const QString ended = runInChildProcess();
        QVERIFY2(ended.isEmpty(), qPrintable(ended));
        return;
    }
    // As a shell leaves it, whatever the test program that started this one did.
    if (disk == u"limit")
        std::signal(SIGXFSZ, SIG_DFL);
    std::optional<SmallDisk> small;
    if (disk == u"tmpfs") {
        small.emplace(QStringLiteral("1m"));
        if (!small->mounted())
            QSKIP(qPrintable(
                QStringLiteral("mounting a 1 MiB tmpfs needs root here: ") + small->why()));
    }
    run([&] {
        const StoreFile store(small ? small->path() : QString());
        const QByteArray before = small ? storeWith(2000, {}, 140) : storeWith(300);
        store.write(before);
        if (small)
            require(before.size() > 600000 && before.size() < 1000000,
                QStringLiteral("the store of %1 bytes does not fill most of the disk")
                    .arg(before.size()));
        QTemporaryDir files;
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        {
            std::optional<FileSizeLimit> limit;
            if (!small)
                limit.emplace(rlim_t(before.size()) + 200, FileSizeLimit::Signal::AsItIs);
            exportToOutlookWithOk(program);
        }
        const QString reason = qt_error_string(small ? ENOSPC : EFBIG);
        QCOMPARE(program.ui().messages(),
            QStringList { ExportFiles::couldntWriteFileText(store.path(), reason) });
        QCOMPARE(readFile(store.path()), before);
        QCOMPARE(store.folderFiles(), QStringList { QStringLiteral("outlook.json") });
        QCOMPARE(program.statusText(),
            QStringLiteral("The export ended after 3 rows because of an error. No contact was "
                           "written into Outlook. Not written into Outlook, lost with the "
                           "store's failure: 3 rows (\"Anna Berg\", \"Ben Cole\", \"Cleo "
                           "Dahl\")."));

        if (!small) {
            exportToOutlookWithOk(program);
            QCOMPARE(program.statusText(), reported(3, 0));
            QCOMPARE(store.contacts().size(), 303);
            QVERIFY(store.entryIdsAreUnique());
        }
    });
}

// The store's folder cannot be synced after the store took its name (an I/O error): the store
// holds the rows, and the report counts them and says that the folder could not be synced.
void tst_OutlookScenario::folderNotSyncedAfterTheWriteKeepsTheCount()
{
    run([] {
        PeopleOpened opened;
        auto& [store, files, program] = opened;
        {
            WriteRecorder recorder;
            recorder.syncFolderAnswer = EIO;
            exportToOutlookWithOk(program);
        }
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(store.contacts().size(), 3);
        QCOMPARE(program.statusText(),
            reported(3, 0) + u' ' + ExportFiles::folderNotSyncedText(store.folder(), EIO));
    });
}

// Another program exports into the store while this one has it open, and the file is edited
// by hand meanwhile: every saved item of each stays, each under its own entry ID.
void tst_OutlookScenario::twoProgramsKeepEachOthersContacts()
{
    run([] {
        PeopleOpened opened(storeWith(1));
        auto& [store, files, program] = opened;
        exportToOutlookWithOk(program);
        QCOMPARE(store.contacts().size(), 4);

        SecondProgram other({ store.path(), QStringLiteral("export"), QStringLiteral("Helper"),
            QStringLiteral("5") });
        QCOMPARE(other.finish(), 0);
        QCOMPARE(store.contacts().size(), 9);

        // By hand: one more contact in the file, which is replaced.
        QJsonObject document = store.document();
        QJsonArray contacts = document.value(QStringLiteral("contacts")).toArray();
        contacts.append(
            QJsonObject { { QStringLiteral("entryID"), QStringLiteral("00000000000000FF") },
                { QStringLiteral("properties"),
                    QJsonObject { { QStringLiteral("FirstName"), QStringLiteral("ByHand") } } } });
        document.insert(QStringLiteral("contacts"), contacts);
        store.write(QJsonDocument(document).toJson());

        program.openByMenu({ writeFile(files.path(), QStringLiteral("more.csv"),
            "first name,last name\r\nDora,Ek\r\nEmil,Fors\r\n") });
        exportToOutlookWithOk(program);
        QCOMPARE(store.firstNames(),
            (QStringList { "Person1", "Anna", "Ben", "Cleo", "Helper1", "Helper2", "Helper3",
                "Helper4", "Helper5", "ByHand", "Dora", "Emil" }));
        QVERIFY(store.entryIdsAreUnique());
        QCOMPARE(program.statusText(), reported(2, 0));
    });
}

// Both programs give entry IDs from the same counter while neither has written yet: the one
// that writes second takes others for its items, and nothing is lost.
void tst_OutlookScenario::runsOfTwoProgramsGiveUniqueEntryIds()
{
    run([] {
        const StoreFile store;
        QTemporaryDir files;
        const QString go = QDir(files.path()).filePath(QStringLiteral("go"));
        SecondProgram other({ store.path(), QStringLiteral("export"), QStringLiteral("Helper"),
            QStringLiteral("3"), go });
        waitForFile(go + QStringLiteral(".ready"));

        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        exportToOutlookWithOk(program);
        QCOMPARE(store.contacts().size(), 3);
        writeFile(files.path(), QStringLiteral("go"), "");
        QCOMPARE(other.finish(), 0);

        QCOMPARE(store.firstNames(),
            (QStringList { "Anna", "Ben", "Cleo", "Helper1", "Helper2", "Helper3" }));
        QVERIFY(store.entryIdsAreUnique());
        QVERIFY(store.document().value(QStringLiteral("nextEntryNumber")).toInt() >= 7);
        // This program finds its own three again, under the IDs the file gives them.
        exportToOutlookWithOk(program);
        QCOMPARE(program.statusText(), reported(0, 3));
        QCOMPARE(store.contacts().size(), 6);
    });
}

// Another program holding the store's lock is waited for: nothing is written while it holds
// it, and the export goes through once it lets go.
void tst_OutlookScenario::lockOfAnotherProgramIsWaitedFor()
{
    run([] {
        PeopleOpened opened(storeWith(2));
        auto& [store, files, program] = opened;
        const QString ready = QDir(files.path()).filePath(QStringLiteral("locked"));
        SecondProgram other(
            { store.path(), QStringLiteral("lock"), QStringLiteral("1500"), ready });
        waitForFile(ready);
        exportToOutlookWithOk(program);
        QCOMPARE(other.finish(), 0);
        QVERIFY2(other.output().contains(QStringLiteral("untouched")), qPrintable(other.output()));
        QCOMPARE(program.statusText(), reported(3, 0));
        QCOMPARE(store.contacts().size(), 5);
    });
}

// One export, one write of the store, however many rows: the cost of a row does not grow
// with the rows before it. Within the run Outlook still finds what it saved.
void tst_OutlookScenario::storeIsWrittenOncePerExport()
{
    run([] {
        const StoreFile store;
        store.write(storeWith(1));
        QTemporaryDir files;
        QByteArray csv = "first name,last name\r\n";
        for (int i = 0; i < 40; ++i)
            csv += "Same,Name\r\n"; // found again after the first: 1 new, 39 updates
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("same.csv"), csv) });
        Replacements replaced(store.folder());
        exportToOutlookWithOk(program);
        QCOMPARE(replaced.of(QStringLiteral("outlook.json")), 1);
        QCOMPARE(program.statusText(),
            QStringLiteral("40 rows were exported successfully. New contacts: 1, updated: 0. "
                           "Merged with an earlier row of this export: 39 rows."));
        QCOMPARE(store.firstNames(), (QStringList { "Person1", "Same" }));
    });
}

// A store that cannot be used is told before the settings dialog, with the file and the
// reason, and is left as it was.
void tst_OutlookScenario::unusableStoreIsToldBeforeTheDialog_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("reason");
    const QString unreadable = QStringLiteral("The Outlook store couldn't be read.");
    const QString unwritable = ExportFiles::couldntWriteFileText(QString(), QString())
                                   .section(QStringLiteral("\r\n"), 0, 0);
    QTest::addRow("does not parse") << "broken" << unreadable << "it does not parse";
    QTest::addRow("entry ID not 16 hexadecimal digits")
        << "entry id" << unreadable << "\"entryID\" must be 16 hexadecimal digits";
    QTest::addRow("missing folder") << "missing" << unwritable << qt_error_string(ENOENT);
    QTest::addRow("read-only folder") << "read-only" << unwritable << qt_error_string(EACCES);
    QTest::addRow("pipe") << "pipe" << unreadable << "It is a pipe (FIFO), not a regular file.";
}

void tst_OutlookScenario::unusableStoreIsToldBeforeTheDialog()
{
    QFETCH(QString, trouble);
    QFETCH(QString, first);
    QFETCH(QString, reason);
    run([&] {
        QTemporaryDir place;
        const QString folder = trouble == u"missing"
            ? QDir(place.path()).filePath(QStringLiteral("gone"))
            : place.path();
        const StoreFile store(folder);
        QByteArray before;
        if (trouble == u"broken")
            before = "{\"contacts\": [ {\"entryID\": ";
        if (trouble == u"entry id")
            before = R"({"contacts":[{"entryID":"zz","properties":{"FirstName":"Pat"}}]})";
        if (!before.isEmpty())
            store.write(before);
        if (trouble == u"read-only")
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (trouble == u"pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(store.path()).constData(), 0600), 0);
        QTemporaryDir files;
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        const QString status = program.statusText();
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(program.ui().count(QStringLiteral("dialog")), 0);
        QCOMPARE(program.ui().messages().size(), 1);
        const QStringList lines = program.ui().messages().at(0).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), first);
        QCOMPARE(lines.at(1), QDir::toNativeSeparators(store.path()));
        QVERIFY2(lines.at(2).contains(reason), qPrintable(lines.at(2)));
        QCOMPARE(program.statusText(), status);
        if (trouble == u"pipe")
            QVERIFY(QFileInfo::exists(store.path()) && !QFileInfo(store.path()).isFile());
        else if (before.isEmpty())
            QVERIFY(!QFileInfo::exists(store.path()));
        else
            QCOMPARE(readFile(store.path()), before);
        QCOMPARE(QFileInfo::exists(folder), trouble != u"missing");
    });
}

// A store made read-only is refused before the dialog with the message every other export
// gives for a read-only file, also when the program runs as the administrator; it keeps its
// bytes and its mode.
void tst_OutlookScenario::readOnlyStoreIsRefusedAsEveryExportRefuses()
{
    run([] {
        const StoreFile store;
        const QByteArray before = storeWith(2);
        store.write(before);
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(store.path(), readOnly));
        QTemporaryDir files;
        const QString vcf = writeFile(files.path(), QStringLiteral("kept.vcf"), "precious");
        QVERIFY(QFile::setPermissions(vcf, readOnly));
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        program.exportvCards(QStringLiteral("3.0"), true, vcf);
        QCOMPARE(program.ui().count(QStringLiteral("dialog")), 1); // the vCard settings
        const QString reason = qt_error_string(EACCES);
        QCOMPARE(program.ui().messages(),
            (QStringList { ExportFiles::couldntWriteFileText(store.path(), reason),
                ExportFiles::couldntWriteFileText(vcf, reason) }));
        QCOMPARE(readFile(store.path()), before);
        // The bits of owner, group and others; the user's say what this user may do.
        constexpr QFile::Permissions kUser = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        QCOMPARE(QFile::permissions(store.path()) & ~kUser, readOnly);
        QFile::setPermissions(store.path(), readOnly | QFile::WriteOwner);
        QFile::setPermissions(vcf, readOnly | QFile::WriteOwner);
    });
}

// The report says what Outlook got: items created and updated, rows left alone because
// Outlook has them, and that the user stopped the export.
void tst_OutlookScenario::reportTellsWhatHappened_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("fileUnchanged");
    // Nothing changes, so the store is not written at all.
    QTest::addRow("all there, duplicates and updates off")
        << "no updates" << reported(0, 0, 3) << true;
    QTest::addRow("all there, updated") << "ok" << reported(0, 3) << false;
    QTest::addRow("stopped before the second row")
        << "escape"
        << QStringLiteral("You stopped the export after 1 rows. New contacts: 0, updated: 1.")
        << false;
}

void tst_OutlookScenario::reportTellsWhatHappened()
{
    QFETCH(QString, answer);
    QFETCH(QString, report);
    QFETCH(bool, fileUnchanged);
    run([&] {
        const StoreFile store;
        QTemporaryDir files;
        {
            Program first;
            first.openByMenu({ peopleCsv(files.path()) });
            exportToOutlookWithOk(first);
        }
        const QByteArray before = readFile(store.path());
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        answerOutlookSettings(program, [&](winOutlookExportSettings& settings) {
            if (answer == u"no updates")
                settings.cb_UpdateMatches()->click();
            settings.PB_OK()->click();
            // Escape goes down at the second row's ask.
            if (answer == u"escape")
                program.ui().escapeAtAsk = program.ui().escapeAsks + 2;
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QCOMPARE(program.statusText(), report);
        if (fileUnchanged)
            QCOMPARE(readFile(store.path()), before);
        QCOMPARE(store.contacts().size(), 3);
    });
}

// A column Outlook has no field for, such as "title" or "categories", is named in the report.
void tst_OutlookScenario::columnsOutlookHasNoFieldForAreNamed()
{
    run([] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("titles.csv"),
            "first name,last name,title,categories\r\nAnna,Berg,Dr.,Friends\r\n") });
        exportToOutlookWithOk(program);
        QCOMPARE(
            program.statusText(), reported(1, 0, 0, QStringLiteral("\"title\", \"categories\"")));
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(items.size(), 1);
        QVERIFY(text(items.at(0), "Title").isEmpty());
        QVERIFY(text(items.at(0), "Categories").isEmpty());
    });
}

// "create new category..." with the name of a category Outlook has (letter case and blanks
// aside) files the contacts under that category.
void tst_OutlookScenario::typedNameOfAnExistingCategoryChoosesIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addRow("other letter case") << "friends";
    QTest::addRow("blanks around") << " Friends ";
}

void tst_OutlookScenario::typedNameOfAnExistingCategoryChoosesIt()
{
    QFETCH(QString, typed);
    run([&] {
        PeopleOpened opened(
            storeWith(0, { QStringLiteral("Business"), QStringLiteral("Friends") }));
        auto& [store, files, program] = opened;
        answerOutlookSettings(program, [&typed](winOutlookExportSettings& settings) {
            cPopupWithAddElement* popup = settings.PU_OutlookCategories();
            popup->setListIndex(popup->ListCount() - 1);
            require(popup->IsInEntryMode(), QStringLiteral("no entry mode"));
            popup->TF_newValue()->setText(typed);
            settings.PB_OK()->click();
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(items.size(), 3);
        for (const QJsonObject& item : items)
            QCOMPARE(text(item, "Categories"), QStringLiteral("Friends"));
        QCOMPARE(store.document().value(QStringLiteral("categories")).toArray().size(), 2);
    });
}

// A new category the store cannot take (its file read-only meanwhile) is told, naming the
// file, also when the dialog is then cancelled; once the store takes a category again the
// failure is history, and OK exports under the category made then.
void tst_OutlookScenario::categoryTheStoreRefusedIsTold_data()
{
    QTest::addColumn<bool>("retry");
    QTest::addRow("then cancelled") << false;
    QTest::addRow("then made after all") << true;
}

void tst_OutlookScenario::categoryTheStoreRefusedIsTold()
{
    QFETCH(bool, retry);
    run([retry] {
        PeopleOpened opened(storeWith(0));
        auto& [store, files, program] = opened;
        const QString path = store.path();
        answerOutlookSettings(program, [&path, retry](winOutlookExportSettings& settings) {
            cPopupWithAddElement* popup = settings.PU_OutlookCategories();
            const auto create = [popup](const QString& name) {
                popup->setListIndex(popup->ListCount() - 1);
                require(popup->IsInEntryMode(), QStringLiteral("no entry mode"));
                popup->TF_newValue()->setText(name);
                popup->PB_ok()->click();
            };
            const QFileDevice::Permissions writable = QFile::permissions(path);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
            create(QStringLiteral("Friends"));
            QFile::setPermissions(path, writable);
            if (!retry) {
                settings.PB_Cancel()->click();
                return;
            }
            create(QStringLiteral("Family"));
            settings.PB_OK()->click();
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        const QStringList messages = program.ui().messages();
        if (!retry) {
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().contains(QFileInfo(path).fileName()),
                qPrintable(messages.first()));
            QVERIFY(store.contacts().isEmpty());
            return;
        }
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(items.size(), 3);
        for (const QJsonObject& item : items)
            QCOMPARE(text(item, "Categories"), QStringLiteral("Family"));
    });
}

// The category list opens under its popup also while the window system has not yet told Qt
// where it placed the dialog (it then still says the top-left corner of the screen).
void tst_OutlookScenario::categoryListOpensUnderItsPopup()
{
    run([] {
        PeopleOpened opened(
            storeWith(0, { QStringLiteral("Business"), QStringLiteral("Friends") }));
        auto& [store, files, program] = opened;
        program.window().move(300, 200);
        QRect list;
        QRect popupOnScreen;
        answerOutlookSettings(program, [&](winOutlookExportSettings& settings) {
            settings.show();
            require(QTest::qWaitForWindowExposed(&settings), QStringLiteral("not shown"));
            QComboBox* popup = settings.PU_OutlookCategories()->PopupMenu1();
            popupOnScreen = QRect(
                settings.geometry().topLeft() + popup->mapTo(&settings, QPoint()), popup->size());
            // What a window manager's first report leaves behind: the dialog's window at the
            // corner, the dialog itself where it was put.
            settings.windowHandle()->setPosition(QPoint(0, 0));
            popup->showPopup();
            list = popup->view()->window()->geometry();
            popup->hidePopup();
            settings.PB_Cancel()->click();
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QVERIFY(popupOnScreen.left() > 100);
        QCOMPARE(list.left(), popupOnScreen.left());
        QVERIFY2(list.top() >= popupOnScreen.top() - list.height()
                && list.top() <= popupOnScreen.bottom() + 1,
            qPrintable(QStringLiteral("list at %1,%2, popup at %3,%4")
                           .arg(list.left())
                           .arg(list.top())
                           .arg(popupOnScreen.left())
                           .arg(popupOnScreen.top())));
    });
}

// A long export shows its progress in the status bar as the vCard export does, with the hint
// that Escape stops it.
void tst_OutlookScenario::longExportShowsItsProgress()
{
    run([] {
        PeopleOpened opened;
        auto& [store, files, program] = opened;
        QStringList shown;
        exportWatchingRows(program, [&](int row) {
            shown.append(program.statusText());
            // The second row takes over a second.
            if (row == 1)
                QThread::msleep(1100);
        });
        QVERIFY2(shown.contains(QStringLiteral("Exporting: 2 of 3 rows. Press Esc to stop.")),
            qPrintable(shown.join(QStringLiteral(" | "))));
        QCOMPARE(program.statusText(), reported(3, 0));
    });
}

// Another program changes a contact this export updates, after the export found it and
// before it wrote the store: what only the other program changed stays; where both changed a
// field, the export's value stays and the report names the contact.
void tst_OutlookScenario::twoProgramsChangingOneContactKeepBothChanges_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("jobTitle");
    QTest::addColumn<QString>("report");
    const QString counts
        = QStringLiteral("2 rows were exported successfully. New contacts: 1, updated: 1.");
    QTest::addRow("a field the export leaves alone") << "Email1Address"
                                                     << "ann@new.example"
                                                     << "ann@new.example"
                                                     << "Manager" << counts;
    QTest::addRow("a field the export writes") << "JobTitle"
                                               << "Director"
                                               << "ann@old.example"
                                               << "Manager"
                                               << counts
            + QStringLiteral(" Changed by another program as well (this export's values were "
                             "kept): \"Ann Lee\".");
}

void tst_OutlookScenario::twoProgramsChangingOneContactKeepBothChanges()
{
    QFETCH(QString, property);
    QFETCH(QString, value);
    QFETCH(QString, email);
    QFETCH(QString, jobTitle);
    QFETCH(QString, report);
    run([&] {
        const StoreFile store;
        store.write(storeWithAnn());
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("ann.csv"), kAnnAndBea) });
        exportWhileAnotherProgramWrites(program,
            { store.path(), QStringLiteral("set"), QStringLiteral("Ann"), QStringLiteral("Lee"),
                property, value });
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(), report);
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(store.firstNames(), (QStringList { "Ann", "Bea" }));
        QCOMPARE(text(items.at(0), "Email1Address"), email);
        QCOMPARE(text(items.at(0), "JobTitle"), jobTitle);
        QCOMPARE(text(items.at(0), "BusinessTelephoneNumber"), QStringLiteral("555-0199"));
    });
}

// The export saves a new contact; before it writes, another program saves one of its own under
// the same entry ID, and the export then updates that one. The export's contact moves to
// another entry ID and keeps its own fields; the other program's contact keeps its entry ID
// and gets the update.
void tst_OutlookScenario::entryIdGivenAgainFollowsOurContact()
{
    run([] {
        const StoreFile store;
        store.write(storeWith(1));
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("mine.csv"),
            "first name,last name,business phone\r\n"
            "Mine,Ours,555-0001\r\n"
            "Theirs1,Helper,555-0002\r\n") });
        exportWhileAnotherProgramWrites(program,
            { store.path(), QStringLiteral("export"), QStringLiteral("Theirs"),
                QStringLiteral("1") });
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(), reported(1, 1));
        QVERIFY(store.entryIdsAreUnique());
        QMap<QString, QStringList> byId;
        for (const QJsonValue& item :
            store.document().value(QStringLiteral("contacts")).toArray()) {
            const QJsonObject properties = item[QStringLiteral("properties")].toObject();
            byId.insert(item[QStringLiteral("entryID")].toString(),
                { text(properties, "FullName"), text(properties, "BusinessTelephoneNumber") });
        }
        QCOMPARE(byId,
            (QMap<QString, QStringList> { { "0000000000000001", { "Person1 Stored", "" } },
                { "0000000000000002", { "Theirs1 Helper", "555-0002" } },
                { "0000000000000003", { "Mine Ours", "555-0001" } } }));
    });
}

// Another program deletes a contact the export updates, before the export wrote the store: the
// contact is not brought back, and the report counts that row apart.
void tst_OutlookScenario::updateOfAContactDeletedMeanwhileIsNotBroughtBack()
{
    run([] {
        const StoreFile store;
        store.write(storeWithAnn());
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("ann.csv"), kAnnAndBea) });
        exportWhileAnotherProgramWrites(program,
            { store.path(), QStringLiteral("delete"), QStringLiteral("Ann"),
                QStringLiteral("Lee") });
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(),
            QStringLiteral("1 rows were exported successfully. New contacts: 1, updated: 0. Not "
                           "updated, changed or deleted in Outlook meanwhile: 1 rows (\"Ann "
                           "Lee\")."));
        QCOMPARE(store.firstNames(), QStringList { QStringLiteral("Bea") });
    });
}

// A lock file beside the store that names no live process (left by a power cut or a crash) is
// taken over at once: the export goes through without a message, and the lock goes with it.
void tst_OutlookScenario::staleLockIsTakenOverAtOnce_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("not a lock file") << QByteArray("{\"contacts\": []}");
    QTest::addRow("a process that ended")
        << QByteArray("4194302\ntolvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

void tst_OutlookScenario::staleLockIsTakenOverAtOnce()
{
    QFETCH(QByteArray, lock);
    run([&] {
        PeopleOpened opened(storeWith(2));
        auto& [store, files, program] = opened;
        // As a power cut left it a while ago: a lock file that names no process is nobody's
        // only once it is older than a program takes to fill in its name.
        QFile left(writeFile(store.folder(), QStringLiteral("outlook.json.lock"), lock));
        QVERIFY(left.open(QIODevice::ReadWrite)
            && left.setFileTime(
                QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        left.close();
        exportToOutlookWithOk(program);
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(), reported(3, 0));
        QCOMPARE(store.contacts().size(), 5);
        QCOMPARE(store.folderFiles(), QStringList { QStringLiteral("outlook.json") });
    });
}

// A store whose entry counter is near the largest number a reader of the file keeps exactly: the
// contacts get the free numbers below it, and the store stays readable.
void tst_OutlookScenario::entryNumbersNearTheLimitUseFreeOnesBelow()
{
    run([] {
        constexpr qint64 limit = ole::OutlookStore::kEntryNumberLimit;
        ole::OutlookStore nearlyFull = *ole::OutlookStore::fromJson(storeWith(1), nullptr);
        nearlyFull.nextEntryNumber = limit - 2;
        PeopleOpened opened(nearlyFull.toJson());
        auto& [store, files, program] = opened;
        exportToOutlookWithOk(program);
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(), reported(3, 0));
        QString error;
        const auto written = ole::OutlookStore::fromJson(readFile(store.path()), &error);
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(store.firstNames(), (QStringList { "Person1", "Anna", "Ben", "Cleo" }));
        QVERIFY(store.entryIdsAreUnique());
        QCOMPARE(written->nextEntryNumber, limit);
    });
}

// Counts of a thousand and more are told with thousands separators, in the progress and in the
// report.
void tst_OutlookScenario::countsShowThousandsSeparators()
{
    run([] {
        const StoreFile store;
        QTemporaryDir files;
        QByteArray csv = "first name,last name\r\n";
        for (int i = 1; i <= 1200; ++i)
            csv += "Person" + QByteArray::number(i) + ",Many\r\n";
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("many.csv"), csv) });
        QStringList shown;
        exportWatchingRows(program, [&](int row) {
            shown.append(program.statusText());
            // The progress shows after a second, and anew at the row after a pause.
            if (row == 1)
                QThread::msleep(1100);
            if (row == 999)
                QThread::msleep(300);
            // The user stops after 1,100 rows: Escape at the next ask.
            if (row == 1099)
                program.ui().escapeAtAsk = program.ui().escapeAsks + 1;
        });
        QVERIFY2(
            shown.contains(QStringLiteral("Exporting: 1,000 of 1,200 rows. Press Esc to stop.")),
            qPrintable(shown.last()));
        QCOMPARE(program.statusText(),
            QStringLiteral(
                "You stopped the export after 1,100 rows. New contacts: 1,100, updated: 0."));
        QCOMPARE(store.contacts().size(), 1100);
    });
}

// The store breaks while the export runs (a hand saves it with a typo, moved into place or
// written in place, or something that is no file takes its place): the export ends with the
// store's message, the file is left as it is, and the report counts only what the file holds;
// the rows saved since its last write are named as not written. Mended, the file holds exactly
// what the report counted.
void tst_OutlookScenario::reportCountsWhatTheStoreHoldsWhenItBreaks_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<int>("writtenFirst"); // rows written at a checkpoint before it breaks
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("kept");
    const QString nothing = QStringLiteral(
        "The export ended after 1 rows because of an error. No contact was written into "
        "Outlook. Not written into Outlook, lost with the store's failure: 1 rows (\"Anna "
        "Berg\").");
    QTest::addRow("typo moved into place") << "rename" << 0 << nothing << QStringList { "Person1" };
    QTest::addRow("typo written in place")
        << "in place" << 0 << nothing << QStringList { "Person1" };
    QTest::addRow("a folder in its place") << "folder" << 0 << nothing << QStringList { "Person1" };
    QTest::addRow("typo after a write")
        << "rename" << 2
        << QStringLiteral("The export ended after 3 rows because of an error. 2 rows were "
                          "exported successfully. New contacts: 2, updated: 0. Not written into "
                          "Outlook, lost with the store's failure: 1 rows (\"Cleo Dahl\").")
        << QStringList { "Person1", "Anna", "Ben" };
}

void tst_OutlookScenario::reportCountsWhatTheStoreHoldsWhenItBreaks()
{
    QFETCH(QString, trouble);
    QFETCH(int, writtenFirst);
    QFETCH(QString, report);
    QFETCH(QStringList, kept);
    run([&] {
        const StoreFile store;
        store.write(storeWith(1));
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("four.csv"), kFourPeople) });
        QByteArray good;
        exportWatchingRows(program, [&](int row) {
            // The store is written every two seconds: after the row before this one.
            if (writtenFirst > 0 && row == writtenFirst - 1)
                QThread::msleep(2100);
            if (row != writtenFirst + 1)
                return;
            good = readFile(store.path());
            if (trouble == u"folder") {
                require(QFile::remove(store.path()) && QDir().mkdir(store.path()),
                    QStringLiteral("no folder in the store's place"));
                return;
            }
            saveByHand(store.path(), good.first(good.lastIndexOf('}')), trouble == u"in place");
        });
        const QStringList messages = program.ui().messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("The Outlook store couldn't be read.")),
            qPrintable(messages.first()));
        QCOMPARE(program.statusText(), report);
        if (trouble == u"folder")
            QVERIFY(QDir().rmdir(store.path()));
        else
            QCOMPARE(readFile(store.path()), good.first(good.lastIndexOf('}')));
        store.write(good);
        QCOMPARE(store.firstNames(), kept);
    });
}

// A hand's save (an editor takes no lock) lands after the export's last look at the store and
// before its replace, moved into place or written in place: it is merged and the store written
// again, so the file keeps the hand's contact and the export's.
void tst_OutlookScenario::saveByHandWhileTheStoreIsWrittenIsKept_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addRow("moved into place") << false;
    QTest::addRow("written in place") << true;
}

void tst_OutlookScenario::saveByHandWhileTheStoreIsWrittenIsKept()
{
    QFETCH(bool, inPlace);
    run([&] {
        PeopleOpened opened(storeWith(1));
        auto& [store, files, program] = opened;
        const QString path = store.path();
        {
            const AtFirstSync hand(
                [&] { saveByHand(path, withContactByHand(readFile(path), u"ByHand"_s), inPlace); });
            exportToOutlookWithOk(program);
            QVERIFY(hand.happened());
        }
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(), reported(3, 0));
        QCOMPARE(store.firstNames(), (QStringList { "Person1", "ByHand", "Anna", "Ben", "Cleo" }));
        QVERIFY(store.entryIdsAreUnique());
    });
}

// Another program takes the store's lock as Qt's lock file does it (the file made empty, then
// locked, then its name written), slowly, while this export is about to write: the empty lock
// file is not taken for abandoned, the export waits for the other program, and the file keeps
// both programs' contacts.
void tst_OutlookScenario::lockAnotherProgramIsTakingIsWaitedFor()
{
    run([] {
        PeopleOpened opened(storeWith(1));
        auto& [store, files, program] = opened;
        const QString go = QDir(files.path()).filePath(QStringLiteral("go"));
        SecondProgram other(
            { store.path(), QStringLiteral("claim"), go, QStringLiteral("Claimer"), u"Helper"_s });
        waitForFile(go + QStringLiteral(".ready"));
        {
            // Should this export write now, the other program goes on and is done before this
            // export's new file takes the old one's place.
            const AtFirstSync meanwhile([&] {
                writeFile(files.path(), QStringLiteral("go"), "");
                waitForFile(go + QStringLiteral(".done"));
            });
            exportToOutlookWithOk(program);
        }
        QCOMPARE(other.finish(), 0);
        QVERIFY2(other.output().contains(QStringLiteral("its own to the end")),
            qPrintable(other.output()));
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(), reported(3, 0));
        QCOMPARE(store.firstNames(), (QStringList { "Person1", "Claimer", "Anna", "Ben", "Cleo" }));
        QCOMPARE(store.folderFiles(), QStringList { QStringLiteral("outlook.json") });
    });
}

// Two exports of one list at once, both with duplicates off: whichever writes second finds the
// contacts the other added meanwhile and treats them as its settings treat a match (updated, or
// left alone), and its report counts them so. Every contact stands once.
void tst_OutlookScenario::twoExportsOfOneListGiveEachContactOnce_data()
{
    QTest::addColumn<bool>("otherFirst");
    QTest::addColumn<bool>("updateMatches");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("annasPhone");
    QTest::addRow("the other writes first, matches updated")
        << true << true
        << QStringLiteral("3 rows were exported successfully. New contacts: 2, updated: 1.")
        << "555-0101";
    QTest::addRow("the other writes first, matches left alone")
        << true << false
        << QStringLiteral("2 rows were exported successfully. New contacts: 2, updated: 0. "
                          "Left alone because Outlook has them already: 1 rows.")
        << "";
    QTest::addRow("this export writes first") << false << true << reported(3, 0) << "555-0101";
}

void tst_OutlookScenario::twoExportsOfOneListGiveEachContactOnce()
{
    QFETCH(bool, otherFirst);
    QFETCH(bool, updateMatches);
    QFETCH(QString, report);
    QFETCH(QString, annasPhone);
    run([&] {
        PeopleOpened opened;
        auto& [store, files, program] = opened;
        if (otherFirst) {
            // After this export saved Anna, before it writes.
            exportWhileAnotherProgramWrites(program,
                { store.path(), QStringLiteral("add"), QStringLiteral("-"), QStringLiteral("Anna"),
                    QStringLiteral("Berg") },
                updateMatches);
        } else {
            const QString go = QDir(files.path()).filePath(QStringLiteral("go"));
            SecondProgram other({ store.path(), QStringLiteral("add"), go, u"Anna"_s, u"Berg"_s,
                u"Ben"_s, u"Cole"_s, u"Cleo"_s, u"Dahl"_s });
            waitForFile(go + QStringLiteral(".ready"));
            exportToOutlookWithOk(program);
            writeFile(files.path(), QStringLiteral("go"), "");
            QCOMPARE(other.finish(), 0);
            QVERIFY2(other.output().contains(u"the store holds 0 new, 3 updated, 0 left alone"_s),
                qPrintable(other.output()));
        }
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(), report);
        QStringList names = store.firstNames();
        names.sort();
        QCOMPARE(names, (QStringList { "Anna", "Ben", "Cleo" }));
        QVERIFY(store.entryIdsAreUnique());
        for (const QJsonObject& item : store.contacts()) {
            if (text(item, "FirstName") == u"Anna")
                QCOMPARE(text(item, "BusinessTelephoneNumber"), annasPhone);
        }
    });
}

// Rows of one export that meet a contact an earlier row of the same export made or updated are
// told apart from the contacts made and updated: the store holds one contact for them.
void tst_OutlookScenario::rowsIntoOneContactAreToldApart_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("report");
    const QString twice
        = QStringLiteral("2 rows were exported successfully. New contacts: %1, updated: %2. "
                         "Merged with an earlier row of this export: 1 rows.");
    QTest::addRow("a contact this export made") << QByteArray() << twice.arg(1).arg(0);
    QTest::addRow("a contact Outlook had") << storeWith(1) << twice.arg(0).arg(1);
}

void tst_OutlookScenario::rowsIntoOneContactAreToldApart()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, report);
    run([&] {
        const StoreFile store;
        if (!json.isEmpty())
            store.write(json);
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("twice.csv"),
            "first name,last name,job title\r\nPerson1,Stored,Clerk\r\n"
            "Person1,Stored,Manager\r\n") });
        exportToOutlookWithOk(program);
        QCOMPARE(program.statusText(), report);
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(items.size(), 1);
        QCOMPARE(text(items.at(0), "JobTitle"), QStringLiteral("Manager"));
    });
}

// Two columns assigned one phone or e-mail kind, which an Outlook contact holds once: the second
// column, whose text does not reach Outlook (the first one's does), is named with its letter
// among the columns not exported.
void tst_OutlookScenario::secondColumnOfOneFieldIsNamed()
{
    run([] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("twice.csv"),
            "first name,last name,business email,business email,business phone,business phone\r\n"
            "Anna,Berg,anna@work.example,anna@other.example,555-0101,555-0199\r\n") });
        exportToOutlookWithOk(program);
        QCOMPARE(program.statusText(),
            reported(1, 0, 0,
                QStringLiteral("\"business email\" (column D), \"business phone\" (column F)")));
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(items.size(), 1);
        QCOMPARE(text(items.at(0), "Email1Address"), QStringLiteral("anna@work.example"));
        QCOMPARE(text(items.at(0), "BusinessTelephoneNumber"), QStringLiteral("555-0101"));
    });
}

// Birth dates that are not dates (as the reader of the user's locale takes dates) cannot be
// written into Outlook's date property: the report names the contacts (by their names, else
// their row) instead of calling the export a success without a word. Dates are written.
void tst_OutlookScenario::birthDatesThatAreNotDatesAreNamed_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("birthdays");
    QTest::addRow("words and a date without a year")
        << "en_US"
        << QByteArray("first name,last name,birth date\r\nAnna,Berg,unbekannt\r\n"
                      "Ben,Cole,1980-12-24\r\nCleo,Dahl,--0731\r\n,,ask her\r\n")
        << QStringLiteral("4 rows were exported successfully. New contacts: 4, updated: 0. Birth "
                          "dates that are not dates were not written into Outlook: 3 contacts "
                          "(\"Anna Berg\", \"Cleo Dahl\", \"row 4\").")
        << QStringList { "", "1980-12-24", "", "" };
    QTest::addRow("a form the locale does not read")
        << "de_DE"
        << QByteArray("first name,last name,birth date\r\nAnna,Berg,07/31/1990\r\n"
                      "Ben,Cole,24.12.1980\r\n")
        << QStringLiteral("2 rows were exported successfully. New contacts: 2, updated: 0. Birth "
                          "dates that are not dates were not written into Outlook: 1 contacts "
                          "(\"Anna Berg\").")
        << QStringList { "", "1980-12-24" };
}

void tst_OutlookScenario::birthDatesThatAreNotDatesAreNamed()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, csv);
    QFETCH(QString, report);
    QFETCH(QStringList, birthdays);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    run([&] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("born.csv"), csv) });
        exportToOutlookWithOk(program);
        QCOMPARE(program.statusText(), report);
        QStringList written;
        for (const QJsonObject& item : store.contacts())
            written.append(text(item, "Birthday"));
        QCOMPARE(written, birthdays);
    });
    QLocale::setDefault(before);
}

// Outlook holds a gender as female, male or unspecified: the words for a sex go in as that sex,
// and a gender that means neither ("divers", "x") goes in as unspecified with the contacts named,
// instead of a success that says nothing of the words left behind.
void tst_OutlookScenario::gendersOutlookCannotHoldAreNamed()
{
    run([] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("genders.csv"),
            QByteArray("first name,last name,gender\r\nAnna,Berg,weiblich\r\nBen,Cole,divers\r\n"
                       "Kim,Dahl,x\r\nLee,Eck,\r\nMo,Fox,Mr\r\n,,nonbinary\r\n")) });
        exportToOutlookWithOk(program);
        QCOMPARE(program.statusText(),
            QStringLiteral("6 rows were exported successfully. New contacts: 6, updated: 0. "
                           "Genders other than female and male were written into Outlook as "
                           "unspecified, the only other gender it holds: 3 contacts (\"Ben "
                           "Cole\", \"Kim Dahl\", \"row 6\")."));
        QList<int> written;
        for (const QJsonObject& item : store.contacts())
            written.append(item.value(QLatin1String("Gender")).toInt(-1));
        QCOMPARE(written, (QList<int> { 1, 0, 0, -1, 2, 0 })); // -1: none written
    });
}

void tst_OutlookScenario::outlooksNoDateIsNoBirthDate_data()
{
    QTest::addColumn<QString>("target"); // a vCard version, or "outlook"
    for (const char* target : { "2.1", "3.0", "4.0", "outlook" })
        QTest::addRow("%s", target) << QString::fromLatin1(target);
}

// Outlook's CSV export writes "0/0/00" as the birthday of every contact without one, and
// "Unspecified" as the gender: no export writes such a birth date or names it, and no export
// names such a gender as converted or left out. A birth date that is no date and a gender
// Outlook holds only as unspecified are still named.
void tst_OutlookScenario::outlooksNoDateIsNoBirthDate()
{
    QFETCH(QString, target);
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    run([&] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("outlook.csv"),
            QByteArray("\"first name\",\"last name\",\"birth date\",\"gender\"\r\n"
                       "\"Anna\",\"Berg\",\"0/0/00\",\"Unspecified\"\r\n"
                       "\"Ben\",\"Cole\",\"5/1/1980\",\"Male\"\r\n"
                       "\"Cleo\",\"Dahl\",\"0.0.00\",\"Nicht angegeben\"\r\n"
                       "\"Dan\",\"Eck\",\"ask her\",\"divers\"\r\n"
                       "\"Eve\",\"Fox\",\"00/00/0000 00:00:00\",\"Female\"\r\n")) });
        require(program.rowCount() == 5, QStringLiteral("the CSV did not open"));
        // The grid shows the file as it is.
        QCOMPARE(program.row(0).at(2), QStringLiteral("0/0/00"));
        if (target == u"outlook") {
            exportToOutlookWithOk(program);
            QCOMPARE(program.statusText(),
                QStringLiteral("5 rows were exported successfully. New contacts: 5, updated: 0. "
                               "Birth dates that are not dates were not written into Outlook: 1 "
                               "contacts (\"Dan Eck\"). Genders other than female and male were "
                               "written into Outlook as unspecified, the only other gender it "
                               "holds: 1 contacts (\"Dan Eck\")."));
            QStringList birthdays;
            QList<int> genders;
            for (const QJsonObject& item : store.contacts()) {
                birthdays.append(text(item, "Birthday"));
                genders.append(item.value(QLatin1String("Gender")).toInt(-1));
            }
            QCOMPARE(birthdays, (QStringList { "", "1980-05-01", "", "", "" }));
            QCOMPARE(genders, (QList<int> { 0, 2, 0, 0, 1 }));
            return;
        }
        const QString cards = QDir(files.path()).filePath(QStringLiteral("outlook.vcf"));
        program.exportvCards(target, true, cards, QStringLiteral("UTF-8"));
        const QByteArray written = readFile(cards);
        QCOMPARE(written.count("BEGIN:VCARD"), 5);
        const bool v40 = target == u"4.0";
        QByteArrayList birthdays;
        for (const QByteArray& line : written.split('\n'))
            if (line.startsWith("BDAY"))
                birthdays.append(line.trimmed());
        const QByteArrayList expected = v40
            ? QByteArrayList { "BDAY:19800501", "BDAY;VALUE=text:ask her" }
            : QByteArrayList { target == u"3.0" ? "BDAY:1980-05-01" : "BDAY:19800501" };
        QCOMPARE(birthdays, expected);
        if (v40) {
            QVERIFY(written.contains("\r\nGENDER:U;Unspecified\r\n"));
            QCOMPARE(program.ui().messages(), QStringList());
            return;
        }
        QCOMPARE(program.ui().messages(),
            QStringList { QStringLiteral(
                "1 birth date is not a date and was not written, as vCard %1 holds only dates: "
                "\"Dan Eck\" (row 4). vCard 4.0 keeps such a birth date. 3 genders were "
                "not written, as vCard %1 has no gender: \"Ben Cole\" (row 2), \"Dan Eck\" (row "
                "4), \"Eve Fox\" (row 5). vCard 4.0 keeps the gender.")
                              .arg(target) });
    });
}

// A hand swaps the entry IDs of two contacts while the export updates one of them: the update
// does not go to the other contact (whose names both differ), it counts as an update of a
// contact deleted meanwhile, and both contacts stay as the hand left them.
void tst_OutlookScenario::entryIdsSwappedByHandTakeNoUpdate()
{
    run([] {
        const StoreFile store;
        ole::OutlookStore two = *ole::OutlookStore::fromJson(storeWithAnn(), nullptr);
        auto zed = std::make_shared<ole::StoredContactItem>();
        zed->set(QStringLiteral("FirstName"), ole::Value(QStringLiteral("Zed")));
        zed->set(QStringLiteral("LastName"), ole::Value(QStringLiteral("Roe")));
        zed->set(QStringLiteral("JobTitle"), ole::Value(QStringLiteral("Driver")));
        two.save(zed);
        store.write(two.toJson());
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("ann.csv"), kAnnAndBea) });
        QByteArray swapped;
        exportWatchingRows(program, [&](int row) {
            if (row != 1)
                return;
            auto read = ole::OutlookStore::fromJson(readFile(store.path()), nullptr);
            std::swap(read->contacts[0]->entryId, read->contacts[1]->entryId);
            swapped = read->toJson();
            saveByHand(store.path(), swapped, false);
        });
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(),
            QStringLiteral("1 rows were exported successfully. New contacts: 1, updated: 0. Not "
                           "updated, changed or deleted in Outlook meanwhile: 1 rows (\"Ann "
                           "Lee\")."));
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(store.firstNames(), (QStringList { "Ann", "Zed", "Bea" }));
        QCOMPARE(text(items.at(0), "JobTitle"), QStringLiteral("Clerk"));
        QCOMPARE(text(items.at(1), "JobTitle"), QStringLiteral("Driver"));
        QVERIFY(text(items.at(1), "BusinessTelephoneNumber").isEmpty());
    });
}

// A hand gives the contact the export updates other first and last names while the export runs:
// the update does not go to that contact (it may be another person now), and the report names
// the row's contact among those changed or deleted meanwhile.
void tst_OutlookScenario::contactWhoseNamesBothChangedIsNamed()
{
    run([] {
        const StoreFile store;
        store.write(storeWithAnn());
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("ann.csv"), kAnnAndBea) });
        exportWatchingRows(program, [&](int row) {
            if (row != 1)
                return;
            QByteArray bytes = readFile(store.path());
            saveByHand(store.path(),
                bytes.replace("\"Ann\"", "\"Anne\"")
                    .replace("\"Lee\"", "\"Leigh\"")
                    .replace("\"Ann Lee\"", "\"Anne Leigh\""),
                false);
        });
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(),
            QStringLiteral("1 rows were exported successfully. New contacts: 1, updated: 0. Not "
                           "updated, changed or deleted in Outlook meanwhile: 1 rows (\"Ann "
                           "Lee\")."));
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(store.firstNames(), (QStringList { "Anne", "Bea" }));
        QCOMPARE(text(items.at(0), "JobTitle"), QStringLiteral("Clerk"));
        QVERIFY(text(items.at(0), "BusinessTelephoneNumber").isEmpty());
    });
}

// The store goes away while the export runs and comes back, as a backup or sync tool that
// moves it away (or deletes it and makes it again) does: it is not taken for an empty store, no
// store is made in its place meanwhile, and the rows saved while it was away (an update of a
// contact it holds among them) wait and are written once it is back. Back as an older copy, it
// lacks a contact the export wrote before: that one is not brought back, and the report names
// it instead of counting it as new. Still away when the export ends, it gets no file in its
// place, and the rows it was owed are named as not written; put back, it holds what the report
// counted.
void tst_OutlookScenario::storeAwayForAMomentIsNoEmptyStore_data()
{
    QTest::addColumn<QString>("away");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("personsPhone");
    const QString all
        = QStringLiteral("4 rows were exported successfully. New contacts: 3, updated: 1.");
    const QStringList everyone { "Person1", "Anna", "Cleo", "Dora" };
    QTest::addRow("moved away and back") << "moved" << all << everyone << "555-0199";
    QTest::addRow("deleted and made again") << "made again" << all << everyone << "555-0199";
    QTest::addRow("back as an older copy")
        << "older"
        << QStringLiteral("3 rows were exported successfully. New contacts: 2, updated: 1. Not "
                          "updated, changed or deleted in Outlook meanwhile: 1 rows (\"Anna "
                          "Berg\").")
        << QStringList { "Person1", "Cleo", "Dora" } << "555-0199";
    QTest::addRow("still away when the export ends")
        << "gone"
        << QStringLiteral("The export ended after 4 rows because of an error. 1 rows were "
                          "exported successfully. New contacts: 1, updated: 0. Not written into "
                          "Outlook, lost with the store's failure: 3 rows (\"Person1 Stored\", "
                          "\"Cleo Dahl\", \"Dora Ek\").")
        << QStringList { "Person1", "Anna" } << "";
}

void tst_OutlookScenario::storeAwayForAMomentIsNoEmptyStore()
{
    QFETCH(QString, away);
    QFETCH(QString, report);
    QFETCH(QStringList, kept);
    QFETCH(QString, personsPhone);
    run([&] {
        const StoreFile store;
        const QByteArray older = storeWith(1);
        store.write(older);
        QTemporaryDir files;
        Program program;
        program.openByMenu(
            { writeFile(files.path(), QStringLiteral("people.csv"), kPersonAmongThree) });
        writeAfterEveryRow();
        const QString movedTo = QDir(files.path()).filePath(QStringLiteral("outlook.json"));
        QByteArray held;
        exportWatchingRows(program, [&](int row) {
            // Anna is in the file; the store goes before Person1's update.
            if (row == 1) {
                held = readFile(store.path());
                require(away == u"made again" ? QFile::remove(store.path())
                                              : QFile::rename(store.path(), movedTo),
                    QStringLiteral("the store cannot be moved away"));
            }
            if (row == 2 || row == 3)
                require(!store.exists(),
                    QStringLiteral("a store was made in the place of the "
                                   "one away"));
            if (row != 3 || away == u"gone")
                return;
            if (away == u"made again" || away == u"older")
                store.write(away == u"older" ? older : held);
            else
                require(QFile::rename(movedTo, store.path()),
                    QStringLiteral("the store cannot be moved back"));
        });
        if (away == u"gone") {
            QCOMPARE(program.ui().messages(),
                QStringList { Language::kOutlookStoreUnreadable() + QStringLiteral("\r\n")
                    + QDir::toNativeSeparators(store.path()) + QStringLiteral("\r\n")
                    + QStringLiteral("it was moved or deleted since it was last read (%1)")
                          .arg(qt_error_string(ENOENT)) });
            QVERIFY(!store.exists());
            QVERIFY(QFile::rename(movedTo, store.path()));
        } else {
            QCOMPARE(program.ui().messages(), QStringList());
        }
        QCOMPARE(program.statusText(), report);
        QCOMPARE(store.firstNames(), kept);
        QCOMPARE(text(store.contacts().at(0), "BusinessTelephoneNumber"), personsPhone);
        QVERIFY(store.entryIdsAreUnique());
        QCOMPARE(store.folderFiles(), QStringList { QStringLiteral("outlook.json") });
    });
}

// Another program saves the store again and again while the export writes it: a save of the
// same bytes (a touch, an editor's autosave, a sync client) is no change and costs no write; one
// that changes it every time the export is about to replace it keeps the export's rows waiting
// for the next write instead of ending the export, and one that never stops ends it with a
// message saying so, the rows named as not written. The file holds what the report counted.
void tst_OutlookScenario::sameBytesAreNoChange_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("changes"); // of the other program's saves, those that change bytes
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("ours");
    QTest::addRow("touched at every write")
        << "touch" << 0 << reported(3, 0) << QStringList { "Anna", "Ben", "Cleo" };
    QTest::addRow("changed at every write of one, then left alone")
        << "change" << 8 << reported(3, 0) << QStringList { "Anna", "Ben", "Cleo" };
    QTest::addRow("changed at every write")
        << "change" << 1000
        << QStringLiteral("The export ended after 3 rows because of an error. No contact was "
                          "written into Outlook. Not written into Outlook, lost with the "
                          "store's failure: 3 rows (\"Anna Berg\", \"Ben Cole\", \"Cleo Dahl\").")
        << QStringList();
}

void tst_OutlookScenario::sameBytesAreNoChange()
{
    QFETCH(QString, other);
    QFETCH(int, changes);
    QFETCH(QString, report);
    QFETCH(QStringList, ours);
    run([&] {
        PeopleOpened opened(storeWith(1));
        auto& [store, files, program] = opened;
        writeAfterEveryRow();
        const QString path = store.path();
        int saves = 0;
        // Right before each write's new file takes the store's place.
        WriteCalls calls = WriteCalls::system();
        calls.syncFile = [sync = calls.syncFile, &saves, path, other, changes](int handle) {
            if (WriteRecorder::nameOf(handle).startsWith(QStringLiteral(".outlook.json."))) {
                if (other == u"touch")
                    touch(path);
                else if (saves < changes)
                    saveByHand(path,
                        withContactByHand(readFile(path), QStringLiteral("Hand%1").arg(saves + 1)),
                        true);
                ++saves;
            }
            return sync(handle);
        };
        {
            const WriteCalls::Override saving(std::move(calls));
            exportWatchingRows(program, [&](int) { touch(path); });
        }
        QVERIFY(saves > 0);
        if (changes > saves) {
            QCOMPARE(program.ui().messages(),
                QStringList { Language::kOutlookStoreKeptChanging() + QStringLiteral("\r\n")
                    + QDir::toNativeSeparators(path) + QStringLiteral("\r\n")
                    + QStringLiteral("another program changed it again each of the 8 times it "
                                     "was about to be written (a sync client, or an editor that "
                                     "saves it again and again)") });
        } else {
            QCOMPARE(program.ui().messages(), QStringList());
        }
        QCOMPARE(program.statusText(), report);
        QStringList expected { "Person1" };
        for (int hand = 1; hand <= std::min(saves, changes); ++hand)
            expected << QStringLiteral("Hand%1").arg(hand);
        QCOMPARE(store.firstNames(), expected + ours);
        QVERIFY(store.entryIdsAreUnique());
    });
}

// A hand edits the store in place while the export runs, keeping its length, and the file's
// times do not tell: its time of last change is put back (as a copy that keeps times does), or
// the file system keeps times in two-second slots and the edit falls in the slot of the export's
// last write. The content tells: the hand's edit is merged, not written over.
void tst_OutlookScenario::editKeepingSizeAndTimeIsKept_data()
{
    QTest::addColumn<bool>("twoSecondTimes");
    QTest::addRow("time put back") << false;
    QTest::addRow("two-second times") << true;
}

void tst_OutlookScenario::editKeepingSizeAndTimeIsKept()
{
    QFETCH(bool, twoSecondTimes);
    run([&] {
        const StoreFile store;
        store.write(storeWith(1));
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("four.csv"), kFourPeople) });
        writeAfterEveryRow();
        WriteCalls calls = WriteCalls::system();
        if (twoSecondTimes) {
            // Every file's times stand in one two-second slot that is not over yet (the share's
            // clock runs ahead of this computer's), so no change within it shows in them.
            const time_t slot = (time(nullptr) + 3600) / 2 * 2;
            calls.lookAt = [look = calls.lookAt, slot](
                               const QByteArray& path, int handle, struct stat& info) {
                const int answer = look(path, handle, info);
                info.st_mtim = info.st_ctim = { slot, 0 };
                return answer;
            };
        }
        {
            const WriteCalls::Override looking(std::move(calls));
            exportWatchingRows(program, [&](int row) {
                // Anna and Ben are in the file.
                if (row == 2)
                    editInPlaceKeepingTime(
                        store.path(), "person1@example.com", "person1@example.org");
            });
        }
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(), reported(4, 0));
        QCOMPARE(store.firstNames(), (QStringList { "Person1", "Anna", "Ben", "Cleo", "Dora" }));
        QCOMPARE(
            text(store.contacts().at(0), "Email1Address"), QStringLiteral("person1@example.org"));
    });
}

// A write of the store fails after a row (here a file-size limit, as a full disk): the row whose
// save was written then is one of the rows the export went through, and one of those named as
// not written.
void tst_OutlookScenario::rowWhoseWriteFailedIsCounted()
{
    run([] {
        const StoreFile store;
        store.write(storeWith(1));
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("four.csv"), kFourPeople) });
        writeAfterEveryRow();
        std::optional<FileSizeLimit> limit;
        QByteArray written;
        exportWatchingRows(program, [&](int row) {
            if (row != 2)
                return;
            written = readFile(store.path());
            limit.emplace(rlim_t(written.size()) + 16);
        });
        limit.reset();
        QCOMPARE(program.ui().messages(),
            QStringList {
                ExportFiles::couldntWriteFileText(store.path(), qt_error_string(EFBIG)) });
        QCOMPARE(program.statusText(),
            QStringLiteral("The export ended after 3 rows because of an error. 2 rows were "
                           "exported successfully. New contacts: 2, updated: 0. Not written into "
                           "Outlook, lost with the store's failure: 1 rows (\"Cleo Dahl\")."));
        QCOMPARE(readFile(store.path()), written);
        QCOMPARE(store.firstNames(), (QStringList { "Person1", "Anna", "Ben" }));
    });
}

// The store's file system is read-only, from the start or from the middle of the export on (a
// disk that the system turned read-only after an error): the message gives that reason, not
// "Permission denied".
void tst_OutlookScenario::readOnlyFileSystemIsToldSo_data()
{
    QTest::addColumn<int>("fromRow"); // -1: before the export
    QTest::addColumn<QString>("report");
    QTest::addRow("before the export") << -1 << QString();
    QTest::addRow("during the export")
        << 1
        << QStringLiteral("The export ended after 2 rows because of an error. 1 rows were "
                          "exported successfully. New contacts: 1, updated: 0. Not written into "
                          "Outlook, lost with the store's failure: 1 rows (\"Ben Cole\").");
}

void tst_OutlookScenario::readOnlyFileSystemIsToldSo()
{
    QFETCH(int, fromRow);
    QFETCH(QString, report);
    run([&] {
        PeopleOpened opened(storeWith(1));
        auto& [store, files, program] = opened;
        writeAfterEveryRow();
        auto readOnly = std::make_shared<bool>(fromRow < 0);
        const QByteArray folder = QFile::encodeName(store.folder());
        WriteCalls calls = WriteCalls::system();
        calls.fileSystemOf = [of = calls.fileSystemOf, readOnly, folder](
                                 const QByteArray& path, struct statvfs& info) {
            const int answer = of(path, info);
            if (*readOnly && path.startsWith(folder))
                info.f_flag |= ST_RDONLY;
            return answer;
        };
        const QByteArray before = readFile(store.path());
        {
            const WriteCalls::Override mounted(std::move(calls));
            if (fromRow < 0)
                program.choose(QStringLiteral("MI_ExportToOutlook"));
            else
                exportWatchingRows(
                    program, [&](int row) { *readOnly = *readOnly || row == fromRow; });
        }
        QCOMPARE(program.ui().messages(),
            QStringList {
                ExportFiles::couldntWriteFileText(store.path(), qt_error_string(EROFS)) });
        if (fromRow < 0) {
            QCOMPARE(program.ui().count(QStringLiteral("dialog")), 0);
            QCOMPARE(readFile(store.path()), before);
        } else {
            QCOMPARE(program.statusText(), report);
            QCOMPARE(store.firstNames(), (QStringList { "Person1", "Anna" }));
        }
    });
}

// The store goes away while the settings dialog is open, and a category is created there: the
// store is not taken for an empty one, no file holding only the category is made in its place,
// and the message says why the store cannot be used.
void tst_OutlookScenario::categoryMadeWhileTheStoreIsAwayIsRefused()
{
    run([] {
        PeopleOpened opened(storeWith(1));
        auto& [store, files, program] = opened;
        const QByteArray before = readFile(store.path());
        const QString movedTo = QDir(files.path()).filePath(QStringLiteral("outlook.json"));
        answerOutlookSettings(program, [&](winOutlookExportSettings& settings) {
            require(QFile::rename(store.path(), movedTo),
                QStringLiteral("the store cannot be moved away"));
            cPopupWithAddElement* popup = settings.PU_OutlookCategories();
            popup->setListIndex(popup->ListCount() - 1);
            require(popup->IsInEntryMode(), QStringLiteral("no entry mode"));
            popup->TF_newValue()->setText(QStringLiteral("Friends"));
            popup->PB_ok()->click();
            settings.PB_OK()->click();
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QCOMPARE(program.ui().messages(),
            QStringList { Language::kOutlookStoreUnreadable() + QStringLiteral("\r\n")
                + QDir::toNativeSeparators(store.path()) + QStringLiteral("\r\n")
                + QStringLiteral("it was moved or deleted since it was last read (%1)")
                      .arg(qt_error_string(ENOENT)) });
        QVERIFY(!store.exists());
        QCOMPARE(store.folderFiles(), QStringList());
        QCOMPARE(readFile(movedTo), before);
    });
}

} // namespace

QTEST_MAIN(tst_OutlookScenario)
#include "tst_outlookscenario.moc"
