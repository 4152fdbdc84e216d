// The recent-files list: its order and limit, its byte form, the file "RecentItems2" that
// carries it between runs, and its entries in File > Open recent.
#include "app/App.h"
#include "app/DocumentWindow.h"
#include "menus/MainMenuBar.h"
#include "menus/RecentItemsManager.h"
#include "menus/RecentItemsMenuItem.h"
#include "menus/RecentItemsStuff.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/ScriptedUiServices.h"

#include "FileSizeLimit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace
{
// Builds one record: a 4-byte little-endian signed length, then the bytes, the same layout Data()
// produces. For example, "abc" becomes 03 00 00 00 61 62 63.
QByteArray record(const QByteArray& text)
{
    char length[4];
    qToLittleEndian<qint32>(qint32(text.size()), length);
    return QByteArray(length, 4) + text;
}

// Only the length prefix, used to build damaged records whose length does not match the bytes that
// follow.
QByteArray rawLength(qint32 value)
{
    char length[4];
    qToLittleEndian<qint32>(value, length);
    return QByteArray(length, 4);
}

// The texts of a menu's actions, separators as "-".
QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// A document window that records each path it is asked to check and accepts it, opens nothing, and
// counts how often it shows data.
class RecordingWindow : public DocumentWindow
{
public:
    QStringList checked;
    int shown = 0;
    bool checkFile(const QString& path) override
    {
        checked << path;
        return true;
    }
    void openCSVFile(const QString&) override { }
    void openvCardFile(const QString&) override { }
    void showData() override { ++shown; }
};
} // namespace

class TestRecentItems : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir mFiles;
    // Holds the current submenu. freshMenu replaces it, which destroys the one before;
    // listOutlivesItsSubmenu relies on that.
    std::unique_ptr<QMenu> mMenu;

    // Creates any missing parent folders and writes one byte. A file that cannot be made aborts
    // the run, since every later comparison would be meaningless.
    QString makeFile(const QString& name)
    {
        const QString path = mFiles.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(path));
        file.write("x");
        return path;
    }

    // A submenu as the File menu builds it: separator and "clear".
    QMenu* freshMenu()
    {
        mMenu = std::make_unique<QMenu>();
        auto* separator = mMenu->addSeparator();
        separator->setObjectName(QStringLiteral("UntitledItem1"));
        mMenu->addAction(QStringLiteral("clear"))
            ->setObjectName(QStringLiteral("MI_clearRecentItems"));
        return mMenu.get();
    }

    // File names of the list's entries, newest first, as item(0) is the top entry.
    static QStringList aliases(const RecentItemsManager& list)
    {
        QStringList paths;
        for (qsizetype i = 0; i < list.Count(); ++i)
            paths << QFileInfo(list.item(i)->Alias()).fileName();
        return paths;
    }

    QString recentItemsPath() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Tolvane/RecentItems2");
    }

    // Drops the stored list and replaces the menu bar, so the next Init behaves as at a fresh
    // start.
    void restartWithBar()
    {
        RecentItemsStuff::resetForTesting();
        delete MainMenuBar::current();
        MainMenuBar::instance();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mFiles.isValid());
        // Each run starts from its own empty data folder.
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tolvane")
            .removeRecursively();
    }

    // limit is set before adds and laterLimit after them; afterAdds follow the change. expected
    // lists file names newest first.
    void addAndLimit_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QStringList>("adds");
        QTest::addColumn<qint64>("laterLimit");
        QTest::addColumn<QStringList>("afterAdds");
        QTest::addColumn<QStringList>("expected");

        QTest::addRow("six-files-limit-5")
            << qint64(5) << QStringList { "a", "b", "c", "d", "e", "f" } << qint64(5)
            << QStringList {} << QStringList { "f", "e", "d", "c", "b" };
        // Re-adding b moves it to the top; the count stays 5, so nothing is dropped.
        QTest::addRow("re-add-moves-to-top-none-dropped")
            << qint64(5) << QStringList { "a", "b", "c", "d", "e", "b" } << qint64(5)
            << QStringList {} << QStringList { "b", "e", "d", "c", "a" };
        QTest::addRow("re-add-top-keeps-order")
            << qint64(5) << QStringList { "a", "b", "b" } << qint64(5) << QStringList {}
            << QStringList { "b", "a" };
        // Names differing only in case count as two entries.
        QTest::addRow("case-differs-two-entries")
            << qint64(5) << QStringList { "Case", "case" } << qint64(5) << QStringList {}
            << QStringList { "case", "Case" };
        // A negative limit is kept as 0 (checked at 317) and keeps no entries.
        QTest::addRow("negative-limit-keeps-none")
            << qint64(-3) << QStringList { "a" } << qint64(-3) << QStringList {} << QStringList {};
        // Lowering the limit alone trims nothing: all five stay.
        QTest::addRow("lowered-limit-waits-for-add")
            << qint64(5) << QStringList { "a", "b", "c", "d", "e" } << qint64(3) << QStringList {}
            << QStringList { "e", "d", "c", "b", "a" };
        // The next add applies the lowered limit: f goes on top and only f, e, d are kept.
        QTest::addRow("lowered-limit-trims-at-add")
            << qint64(5) << QStringList { "a", "b", "c", "d", "e" } << qint64(3)
            << QStringList { "f" } << QStringList { "f", "e", "d" };
    }

    void addAndLimit()
    {
        QFETCH(qint64, limit);
        QFETCH(QStringList, adds);
        QFETCH(qint64, laterLimit);
        QFETCH(QStringList, afterAdds);
        QFETCH(QStringList, expected);

        QMenu* menu = freshMenu();
        RecentItemsManager list(menu);
        list.setLimit(limit);
        QCOMPARE(list.Limit(), std::max<qint64>(limit, 0));
        for (const QString& name : std::as_const(adds))
            list.Add(makeFile(name));
        list.setLimit(laterLimit);
        for (const QString& name : std::as_const(afterAdds))
            list.Add(makeFile(name));

        QCOMPARE(aliases(list), expected);
        QCOMPARE(list.Count(), expected.size());
        // The submenu shows the same entries, then its own separator and "clear".
        const QList<QAction*> actions = menu->actions();
        // The submenu holds the entries in list order, each the list's own item, followed by the
        // separator and "clear".
        QCOMPARE(actions.size(), expected.size() + 2);
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(actions.at(i), list.item(i));
        QCOMPARE(actions.at(expected.size())->objectName(), QStringLiteral("UntitledItem1"));
        QCOMPARE(actions.last()->objectName(), QStringLiteral("MI_clearRecentItems"));
    }

    void clearKeepsSeparatorAndClear()
    {
        QMenu* menu = freshMenu();
        RecentItemsManager list(menu);
        list.setLimit(5);
        list.Add(makeFile("a"));
        list.Add(makeFile("b"));
        // Clear removes the entries but keeps the limit and the submenu's separator and "clear".
        list.Clear();
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.Limit(), 5);
        QCOMPARE(menuTexts(menu), (QStringList { "-", "clear" }));
        list.Add(makeFile("c"));
        QCOMPARE(aliases(list), QStringList { "c" });
    }

    void addWithoutFileChangesNothing()
    {
        QMenu* menu = freshMenu();
        RecentItemsManager list(menu);
        list.setLimit(5);
        // A null path throws NilObjectException and leaves both the list and the submenu
        // unchanged.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, list.Add(QString()));
        QCOMPARE(list.Count(), 0);
        QCOMPARE(menu->actions().size(), 2);
    }

    void dataIsRecordsOldestFirst()
    {
        QMenu* menu = freshMenu();
        RecentItemsManager list(menu);
        list.setLimit(5);
        // An empty list gives empty bytes, with no header.
        QCOMPARE(list.Data(), QByteArray());

        const QString a = makeFile("older.xlsx");
        const QString b = makeFile("sub dir/newer ä.xlsx");
        list.Add(a);
        list.Add(b);
        // Data writes the oldest entry first, as absolute paths in UTF-8, spaces and non-ASCII
        // letters included. Reading it back gives newest first.
        const QByteArray expected = record(QFileInfo(a).absoluteFilePath().toUtf8())
            + record(QFileInfo(b).absoluteFilePath().toUtf8());
        QCOMPARE(list.Data(), expected);

        std::unique_ptr<QMenu> other(new QMenu);
        RecentItemsManager readBack(other.get());
        readBack.setLimit(5);
        readBack.setData(expected);
        QCOMPARE(aliases(readBack), (QStringList { "newer ä.xlsx", "older.xlsx" }));
    }

    void dataSkipsEntryWhoseFolderIsGone()
    {
        QMenu* menu = freshMenu();
        RecentItemsManager list(menu);
        list.setLimit(5);
        const QString a = makeFile("keep1.xlsx");
        const QString gone = makeFile("gone/lost.xlsx");
        const QString b = makeFile("keep2.xlsx");
        list.Add(a);
        list.Add(gone);
        list.Add(b);
        QVERIFY(QDir(QFileInfo(gone).absolutePath()).removeRecursively());
        // An entry whose folder is gone is left out of Data, and the others keep their order.
        QCOMPARE(list.Data(), record(a.toUtf8()) + record(b.toUtf8()));
    }

    void readDamagedData_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected");

        // The good records point to files that exist. The deleted record's file is never created,
        // though its folder exists.
        const QByteArray good1 = record(makeFile("good1.xlsx").toUtf8());
        const QByteArray good2 = record(makeFile("good2.xlsx").toUtf8());
        const QByteArray deleted = record(mFiles.filePath("deleted.xlsx").toUtf8());

        QTest::addRow("empty") << QByteArray() << QStringList {};
        // One byte is too short for a length, so nothing is read.
        QTest::addRow("one-byte") << QByteArray("\x05", 1) << QStringList {};
        // One to three bytes after a good record are too few for a length prefix; they are ignored
        // and the good record stays.
        QTest::addRow("one-trailing-byte")
            << good1 + QByteArray("\x01", 1) << QStringList { "good1.xlsx" };
        QTest::addRow("two-trailing-bytes")
            << good1 + QByteArray("\x7f\x7f", 2) << QStringList { "good1.xlsx" };
        QTest::addRow("three-trailing-bytes")
            << good1 + QByteArray("\xff\xff\xff", 3) << QStringList { "good1.xlsx" };
        // A length of 0x7fffffff with only three bytes after it drops that record and keeps the
        // earlier one.
        QTest::addRow("oversized-length")
            << good1 + rawLength(0x7fffffff) + "abc" << QStringList { "good1.xlsx" };
        // A negative length takes no bytes, and reading goes on with the record right after the
        // prefix.
        QTest::addRow("negative-length-takes-nothing")
            << rawLength(-8) + good1 + good2 << QStringList { "good2.xlsx", "good1.xlsx" };
        // A record whose file is missing is skipped even though its folder exists.
        QTest::addRow("deleted-file-amid-good")
            << good1 + deleted + good2 << QStringList { "good2.xlsx", "good1.xlsx" };
        // A relative path is rejected.
        QTest::addRow("relative-path")
            << record("good1.xlsx") + good2 << QStringList { "good2.xlsx" };
        QTest::addRow("embedded-nul")
            << record(mFiles.filePath("good1.xlsx").toUtf8() + '\0' + "x") << QStringList {};
        // A folder is not accepted as a file.
        QTest::addRow("folder-is-no-file") << record(mFiles.path().toUtf8()) << QStringList {};
        // Bytes that are not valid UTF-8 reject only their own record; reading goes on.
        QTest::addRow("invalid-utf8")
            << record("/\xff\xfe/x") + good1 << QStringList { "good1.xlsx" };
        // Only the newest records are looked up: four times what the menu shows (limit 5).
        QTest::addRow("gone-among-the-newest-skipped")
            << good1 + deleted.repeated(3) + good2 << QStringList { "good2.xlsx", "good1.xlsx" };
        // With twenty deleted records after it, good1 lies outside the newest twenty and is never
        // looked up.
        QTest::addRow("older-than-the-newest-twenty-ignored")
            << good1 + deleted.repeated(20) << QStringList {};
        // After 100000 deleted records come good2 and three good1 records. The repeated good1
        // collapses to one entry on top, and good2 is found among the newest.
        QTest::addRow("huge-list-reads-its-end") << good1 + deleted.repeated(100000) + good2
                + good1.repeated(3) << QStringList { "good1.xlsx", "good2.xlsx" };
    }

    void readDamagedData()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        RecentItemsManager list(freshMenu());
        list.setLimit(5);
        list.setData(data);
        QCOMPARE(aliases(list), expected);
    }

    void readAddsOnTopOfExisting()
    {
        RecentItemsManager list(freshMenu());
        list.setLimit(3);
        const QString a = makeFile("r-a"), b = makeFile("r-b"), c = makeFile("r-c");
        list.Add(a);
        list.Add(b);
        list.setData(record(c.toUtf8()) + record(a.toUtf8()));
        // setData adds on top of existing entries. Starting from [r-b, r-a], reading c gives [r-c,
        // r-b, r-a]; reading a moves it up to [r-a, r-c, r-b] within the limit of 3.
        QCOMPARE(aliases(list), (QStringList { "r-a", "r-c", "r-b" }));
    }

    // Every seed of the fuzz target reads without harm.
    void fuzzSeedsReplay()
    {
        const QDir seeds(QStringLiteral(TOLVANE_TEST_DATA_DIR "/../../fuzz/seeds/recentitems"));
        const QStringList names = seeds.entryList(QDir::Files);
        // An empty or missing seed folder fails the test rather than passing with nothing read.
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            QFile file(seeds.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            RecentItemsManager list(freshMenu());
            list.setLimit(5);
            list.setData(file.readAll());
            // Whatever the bytes, the list never holds more entries than its limit.
            QVERIFY2(list.Count() <= 5, qPrintable(name));
        }
    }

    void entryShowsNameAndOpensOnce()
    {
        QMenu* menu = freshMenu();
        RecentItemsManager list(menu);
        list.setLimit(5);
        const QString a = makeFile("entry/first.xlsx");
        const QString b = makeFile("entry/Tom & Jerry.xlsx");
        list.Add(a);
        list.Add(b);
        // Captions stay empty until EnableMenus. Then the file name is shown with its ampersand
        // doubled, so the menu shows a single "&".
        QVERIFY(list.item(0)->text().isEmpty());
        list.EnableMenus();
        QCOMPARE(list.item(0)->text(), QStringLiteral("Tom && Jerry.xlsx"));
        QCOMPARE(list.item(1)->text(), QStringLiteral("first.xlsx"));
        QVERIFY(list.item(0)->isEnabled());

        RecordingWindow window;
        // Window access returns the recording window during the trigger and is cleared right
        // after, so later tests cannot reach this local.
        App::instance().setWindowAccess([&window] { return &window; });
        RecentItemsMenuItem* entry = list.item(1);
        entry->trigger();
        App::instance().setWindowAccess({});
        // Triggering the older entry checks its absolute path once and shows data once. The entry
        // is not moved to the top.
        QCOMPARE(window.checked, QStringList { QFileInfo(a).absoluteFilePath() });
        QCOMPARE(window.shown, 1);
        QCOMPARE(aliases(list), (QStringList { "Tom & Jerry.xlsx", "first.xlsx" }));
        QCOMPARE(entry->Action(), false);

        // Once its folder is gone the entry is disabled and keeps its caption.
        QVERIFY(QDir(QFileInfo(a).absolutePath()).removeRecursively());
        list.EnableMenus();
        // With its folder gone, EnableMenus disables the entry and File() gives nothing, but the
        // caption stays.
        QVERIFY(!list.item(1)->isEnabled());
        QCOMPARE(list.item(1)->text(), QStringLiteral("first.xlsx"));
        QVERIFY(!list.item(1)->File().has_value());
    }

    // resolve needs only an absolute path whose folder exists; the file itself may be missing.
    void resolve_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("resolves");
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("relative") << QStringLiteral("some/file.xlsx") << false;
        QTest::addRow("missing-folder") << QStringLiteral("/no/such/folder/file.xlsx") << false;
        QTest::addRow("missing-file-existing-folder") << mFiles.filePath("nothing.xlsx") << true;
    }

    void resolve()
    {
        QFETCH(QString, text);
        QFETCH(bool, resolves);
        QCOMPARE(RecentItemsMenuItem::resolve(text).has_value(), resolves);
    }

    // --- the file "RecentItems2" ---------------------------------------------------------

    void firstStartQuitWritesEmptyFileThenRestores()
    {
        // Messages raised during the test are collected in ui and compared below.
        ScopedScriptedUi ui;
        restartWithBar();
        QFile::remove(recentItemsPath());
        RecentItemsStuff::InitRecentItemsStuff();
        QVERIFY(RecentItemsStuff::RecentItems());
        // With no file, the list starts empty with a limit of 5.
        QCOMPARE(RecentItemsStuff::RecentItems()->Limit(), 5);
        QCOMPARE(menuTexts(FileOpenRecent()), (QStringList { "-", "clear" }));
        RecentItemsStuff::SaveRecentItemsStuff();
        // Saving an empty list writes a zero-length file.
        QCOMPARE(QFileInfo(recentItemsPath()).size(), 0);

        // A second Init in the same run leaves the list alone.
        RecentItemsManager* first = RecentItemsStuff::RecentItems();
        RecentItemsStuff::RecentItems()->Add(makeFile("run/one.xlsx"));
        RecentItemsStuff::RecentItems()->Add(makeFile("run/two.xlsx"));
        // The second Init keeps the same list object and its two entries.
        RecentItemsStuff::InitRecentItemsStuff();
        QCOMPARE(RecentItemsStuff::RecentItems(), first);
        QCOMPARE(first->Count(), 2);
        RecentItemsStuff::SaveRecentItemsStuff();

        restartWithBar();
        RecentItemsStuff::InitRecentItemsStuff();
        QCOMPARE(
            aliases(*RecentItemsStuff::RecentItems()), (QStringList { "two.xlsx", "one.xlsx" }));
        QCOMPARE(ui->messages(), QStringList {});
        // Opening the submenu gives the entries their file names.
        QCOMPARE(menuTexts(FileOpenRecent()), (QStringList { "", "", "-", "clear" }));
        emit FileOpenRecent()->aboutToShow();
        QCOMPARE(
            menuTexts(FileOpenRecent()), (QStringList { "two.xlsx", "one.xlsx", "-", "clear" }));
        // Only one file remains in the folder, so saving leaves no temporary file.
        QVERIFY(QDir(QFileInfo(recentItemsPath()).absolutePath())
                    .entryList(QDir::Files | QDir::Hidden)
                    .size()
            == 1);
    }

    void savedListKeepsOthersWhenAFolderWentAway()
    {
        ScopedScriptedUi ui;
        restartWithBar();
        RecentItemsStuff::InitRecentItemsStuff();
        RecentItemsManager* list = RecentItemsStuff::RecentItems();
        list->Clear();
        list->Add(makeFile("stay1.xlsx"));
        list->Add(makeFile("doomed/x.xlsx"));
        list->Add(makeFile("stay2.xlsx"));
        // The folder of the middle entry is removed before the save. The save writes the others
        // and raises no message.
        QVERIFY(QDir(mFiles.filePath("doomed")).removeRecursively());
        RecentItemsStuff::SaveRecentItemsStuff();
        QCOMPARE(ui->messages(), QStringList {});

        restartWithBar();
        RecentItemsStuff::InitRecentItemsStuff();
        QCOMPARE(aliases(*RecentItemsStuff::RecentItems()),
            (QStringList { "stay2.xlsx", "stay1.xlsx" }));
    }

    // A list that cannot be written whole (a full disk, a file made read-only, also for the
    // administrator) leaves the old list byte for byte, and the message names the file and
    // the system's reason.
    void writeFailureKeepsTheOldList_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("reason");
        // The full-disk row expects the file-too-large error from the size limit; the read-only
        // row expects permission denied.
        QTest::addRow("full disk") << false << qt_error_string(EFBIG);
        QTest::addRow("read-only file") << true << qt_error_string(EACCES);
    }

    void writeFailureKeepsTheOldList()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        ScopedScriptedUi ui;
        restartWithBar();
        QFile::remove(recentItemsPath());
        RecentItemsStuff::InitRecentItemsStuff();
        RecentItemsStuff::RecentItems()->Add(makeFile("old/kept.xlsx"));
        RecentItemsStuff::SaveRecentItemsStuff();
        QFile file(recentItemsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QVERIFY(!before.isEmpty());
        if (readOnly)
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QStringList added;
        // Four paths of over 150 characters each make the new list larger than the old file plus
        // 64 bytes.
        for (int i = 0; i < 4; ++i)
            added << makeFile(QStringLiteral("new/%1-%2.xlsx").arg(i).arg(QString(150, u'n')));
        {
            // Each change is saved at once, and once more at the end.
            const FileSizeLimit limit(rlim_t(before.size()) + 64);
            for (const QString& path : std::as_const(added))
                RecentItemsStuff::RecentItems()->Add(path);
            RecentItemsStuff::SaveRecentItemsStuff();
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The old file is still there byte for byte.
        QCOMPARE(file.readAll(), before);
        file.close();
        // Write permission is restored so later tests can replace or remove the file.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // Every failed save (each add and the final one) leads to this single message.
        QCOMPARE(ui->messages(), QStringList { "I couldn't save the Recent Items menu." });
        const QString detail = ui->calls.last().detail;
        QVERIFY2(detail.contains(QDir::toNativeSeparators(recentItemsPath())), qPrintable(detail));
        // The detail names the file with native separators and ends with the system's reason for
        // the row.
        QVERIFY2(detail.endsWith(reason), qPrintable(detail));
        QCOMPARE(
            QDir(QFileInfo(recentItemsPath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList { "RecentItems2" });
    }

    void folderInPlaceOfTheFile()
    {
        ScopedScriptedUi ui;
        restartWithBar();
        QFile::remove(recentItemsPath());
        // A folder now sits where the file belongs.
        QVERIFY(QDir().mkpath(recentItemsPath()));
        RecentItemsStuff::InitRecentItemsStuff();
        // Reading fails with the build message and leaves an empty list.
        QCOMPARE(ui->messages(), QStringList { "I couldn't build the Recent Items menu." });
        QCOMPARE(RecentItemsStuff::RecentItems()->Count(), 0);

        // Saving, at the change and again at quit, cannot replace a folder: the message shows
        // once and no temporary file is left.
        RecentItemsStuff::RecentItems()->Add(makeFile("blocked.xlsx"));
        RecentItemsStuff::SaveRecentItemsStuff();
        QCOMPARE(ui->messages(),
            (QStringList { "I couldn't build the Recent Items menu.",
                "I couldn't save the Recent Items menu." }));
        const QDir folder(QFileInfo(recentItemsPath()).absolutePath());
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { "RecentItems2" });
        // The folder is still in place; it is removed so later tests can write the file.
        QVERIFY(QFileInfo(recentItemsPath()).isDir());
        QVERIFY(QDir(recentItemsPath()).removeRecursively());
    }

    // The list is its files, not its submenu's entries: a submenu that goes with its window
    // leaves the list whole, and the next submenu shows it.
    void listOutlivesItsSubmenu()
    {
        auto list = std::make_unique<RecentItemsManager>(freshMenu());
        list->setLimit(5);
        const QString a = makeFile("keep/a.xlsx"), b = makeFile("keep/b.xlsx");
        list->Add(a);
        list->Add(b);
        // Destroying the submenu keeps both entries in the list: item(0) becomes null, and Data
        // still holds both records.
        mMenu.reset();
        QCOMPARE(list->Count(), 2);
        QVERIFY(!list->item(0));
        QCOMPARE(list->Data(), record(a.toUtf8()) + record(b.toUtf8()));
        const QString c = makeFile("keep/c.xlsx");
        // Entries can still be added while the list has no submenu.
        list->Add(c);

        QMenu* next = freshMenu();
        // Setting a new submenu and running EnableMenus puts all three entries into it, newest
        // first.
        list->setMenu(next);
        list->EnableMenus();
        QCOMPARE(menuTexts(next), (QStringList { "c.xlsx", "b.xlsx", "a.xlsx", "-", "clear" }));
        QCOMPARE(aliases(*list), (QStringList { "c.xlsx", "b.xlsx", "a.xlsx" }));
        // The list goes before its submenu: its entries leave with it.
        list.reset();
        // Only the separator and "clear" are left.
        QCOMPARE(menuTexts(next), (QStringList { "-", "clear" }));
    }

    void changesAreReportedButNotTheReadingIn()
    {
        // Static, so the captureless lambda can reach it; it is reset to 0 at the start of each
        // run.
        static int changes = 0;
        changes = 0;
        RecentItemsManager list(freshMenu());
        list.setLimit(5);
        list.Changed = [] { ++changes; };
        const QString a = makeFile("count/a.xlsx");
        // Reading, even a duplicate record, reports no change. Add and Clear each report one.
        list.setData(record(a.toUtf8()) + record(a.toUtf8()));
        QCOMPARE(changes, 0);
        list.Add(makeFile("count/b.xlsx"));
        QCOMPARE(changes, 1);
        list.Clear();
        QCOMPARE(changes, 2);
    }

    // Written whenever it changes: a killed program, or one ended by its window's close box,
    // leaves the file as the list was.
    void fileFollowsEveryChange()
    {
        ScopedScriptedUi ui;
        restartWithBar();
        QFile::remove(recentItemsPath());
        RecentItemsStuff::InitRecentItemsStuff();
        const QString one = makeFile("follow/one.xlsx");
        RecentItemsStuff::RecentItems()->Add(one);
        QFile file(recentItemsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), record(one.toUtf8()));
        file.close();

        // The window and its menu bar close; the list and the file stay.
        delete MainMenuBar::current();
        // Saving works with no menu bar, and the file keeps the list.
        RecentItemsStuff::SaveRecentItemsStuff();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), record(one.toUtf8()));
        file.close();
        // A new bar shows the existing list once its submenu is about to show.
        MainMenuBar::instance();
        emit FileOpenRecent()->aboutToShow();
        QCOMPARE(menuTexts(FileOpenRecent()), (QStringList { "one.xlsx", "-", "clear" }));

        RecentItemsStuff::RecentItems()->Clear();
        // Clear is written at once, leaving an empty file.
        QCOMPARE(QFileInfo(recentItemsPath()).size(), 0);
        QCOMPARE(ui->messages(), QStringList {});

        // Reading the list in writes nothing: a record whose file went stays on disk.
        const QString gone = mFiles.filePath("follow/gone.xlsx");
        const QByteArray stored = record(gone.toUtf8()) + record(one.toUtf8());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
        file.close();
        restartWithBar();
        RecentItemsStuff::InitRecentItemsStuff();
        // The gone record is skipped in memory, but since reading saves nothing, the file keeps
        // both records.
        QCOMPARE(aliases(*RecentItemsStuff::RecentItems()), QStringList { "one.xlsx" });
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), stored);
    }

    void saveWithoutListRaises()
    {
        RecentItemsStuff::resetForTesting();
        // With no list present, saving throws NilObjectException.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, RecentItemsStuff::SaveRecentItemsStuff());
    }

    void cleanupTestCase()
    {
        // Leaves no list or menu bar behind after the last test.
        RecentItemsStuff::resetForTesting();
        delete MainMenuBar::current();
    }
};

QTEST_MAIN(TestRecentItems)
#include "tst_recentitems.moc"
