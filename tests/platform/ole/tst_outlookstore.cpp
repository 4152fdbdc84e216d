// The simulated Outlook's JSON store: the documented layout read and written, documents that
// are refused and why, and the store behind TOLVANE_OUTLOOK_STORE (loaded at first use,
// written on every save, a file that does not parse left alone).

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "AnotherUser.h"
#include "AtFirstSync.h"
#include "FileSizeLimit.h"
#include "platform/base/ContentHash.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileCommit.h"
#include "platform/base/WriteCalls.h"
#include "platform/ole/FindFilter.h"
#include "platform/ole/Object.h"
#include "platform/ole/OutlookSimulation.h"
#include "platform/ole/ScopedOutlookSimulation.h"
#include "platform/ole/StoreException.h"
#include "platform/ole/StoreFile.h"
#include "platform/ole/StoreJsonReader.h"

#include <QBuffer>

#include <QElapsedTimer>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using ole::Object;
using ole::OutlookSimulation;
using ole::OutlookStore;
using ole::Value;

namespace
{

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray seed(const QString& name)
{
    return readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/fuzz/seeds/outlookstore/") + name);
}

Object itemsOf(const Object& application)
{
    return application.get(QStringLiteral("GetNamespace"), { QStringLiteral("MAPI") })
        .toObject()
        .get(QStringLiteral("GetDefaultFolder"), { Value::fromInt64(10) })
        .toObject()
        .get(QStringLiteral("Items"))
        .toObject();
}

Object items()
{
    return itemsOf(Object::create(QStringLiteral("Outlook.Application")));
}

// One program's session on a simulation of its own.
Object sessionOf(OutlookSimulation& simulation)
{
    return simulation.createApplication(QStringLiteral("Outlook.Application"));
}

// Saves a new item with that first and last name through the automation objects.
void saveNew(const Object& application, const QString& first, const QString& last = QString())
{
    const Object item
        = application.get(QStringLiteral("CreateItem"), { Value::fromInt64(2) }).toObject();
    item.set(QStringLiteral("FirstName"), {}, Value(first));
    item.set(QStringLiteral("LastName"), {}, Value(last));
    item.call(QStringLiteral("Save"));
}

Object find(const Object& application, const QString& filter)
{
    return itemsOf(application).get(QStringLiteral("Find"), { filter }).toObject();
}

// The first names of the items in the file, in folder order.
QStringList firstNamesIn(const QString& path)
{
    const auto store = OutlookStore::fromJson(readFile(path), nullptr);
    QStringList names;
    if (store) {
        for (const auto& item : store->contacts)
            names.append(item->get(QStringLiteral("FirstName")).toText());
    }
    return names;
}

// The first item the filter matches, walking the folder from its start.
std::shared_ptr<ole::StoredContactItem> firstMatchWalking(
    const OutlookStore& store, const ole::FindFilter& filter)
{
    for (const auto& item : store.contacts) {
        if (filter.matches(*item))
            return item;
    }
    return nullptr;
}

} // namespace

class TestOutlookStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsTheDocumentedLayout();
    void writesWhatItReads();
    void refuses_data();
    void refuses();

    void fileStoreStartsEmptyAndKeepsSavedItems();
    void fileThatDoesNotParseIsLeftAlone();

    void findGivesTheFirstMatchInFolderOrder_data();
    void findGivesTheFirstMatchInFolderOrder();
    void unsavedChangesAreDropped();
    void callLogIsForTestsOnly();
    void runWritesAtItsEndAndEveryFewSeconds();
    void fileChangedOnDiskIsReadAgain();
    void twoProgramsOnOneFileKeepEachOthersItems_data();
    void twoProgramsOnOneFileKeepEachOthersItems();
    void failedWriteLeavesFileAndStoreAsTheyWere();
    void savesChangeOnlyWhatTheyChanged_data();
    void savesChangeOnlyWhatTheyChanged();
    void entryIdGivenAgainFollowsItsItem();
    void updateOfAnItemDeletedMeanwhileIsNotBroughtBack_data();
    void updateOfAnItemDeletedMeanwhileIsNotBroughtBack();
    void staleLockIsTakenOverAtOnce_data();
    void staleLockIsTakenOverAtOnce();
    void storeIsRefusedWhileItsFileIsWritten();
    void entryNumbersBelowTheLimitAreGivenOnceItIsReached();
    void writesWithoutIndentation();
    void namesStandOnceAmongTensOfThousands_data();
    void namesStandOnceAmongTensOfThousands();
    void datesAreWholeDatesOnly_data();
    void datesAreWholeDatesOnly();
    void runCountsOnlyWhatTheFileHolds_data();
    void runCountsOnlyWhatTheFileHolds();
    void saveByHandBeforeTheReplaceIsKept_data();
    void saveByHandBeforeTheReplaceIsKept();
    void lockFileBeingMadeIsNotTakenOver();
    void lockHeldElsewhereIsToldWithWhatToDo_data();
    void lockHeldElsewhereIsToldWithWhatToDo();
    void sameNamesSavedMeanwhileAreOneContact_data();
    void sameNamesSavedMeanwhileAreOneContact();
    void savesIntoAnItemOfTheRunAreCountedApart();
    void entryIdOfAnotherContactTakesNoUpdate();
    void readsAPieceAtATime_data();
    void readsAPieceAtATime();
    void readsWhatTheDocumentReaderRead();
    void changeIsInTheBytes_data();
    void changeIsInTheBytes();
    void contentHashIsTheSameHoweverTheBytesAreCut();

private:
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestOutlookStore::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    OutlookSimulation::install(nullptr);
    OutlookSimulation::resetFileInstance();
}

void TestOutlookStore::cleanup()
{
    qunsetenv("TOLVANE_OUTLOOK_STORE");
    OutlookSimulation::resetFileInstance();
}

void TestOutlookStore::readsTheDocumentedLayout()
{
    QString error;
    const auto store = OutlookStore::fromJson(seed(QStringLiteral("two-contacts.json")), &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(store->contacts.size(), 2);
    const auto& pat = *store->contacts.at(0);
    QCOMPARE(pat.entryId, QStringLiteral("0000000000000001"));
    QCOMPARE(pat.get(QStringLiteral("lastname")).toText(), QStringLiteral("O'Brien"));
    QCOMPARE(pat.get(QStringLiteral("HomeaddressStreet")).toText(),
        QStringLiteral("1 Main Street\r\nFlat 2"));
    QCOMPARE(pat.get(QStringLiteral("Birthday")),
        Value::fromDate(QDateTime(QDate(1980, 12, 24), QTime(0, 0))));
    QCOMPARE(pat.get(QStringLiteral("Gender")), Value::fromInt64(1));
    QCOMPARE(pat.userProperty(QStringLiteral("skype"))->value, QStringLiteral("pat.obrien"));
    QCOMPARE(pat.attachments.at(0)->fileName, QStringLiteral("ContactPicture.jpg"));
    QCOMPARE(pat.attachments.at(0)->data, QByteArray::fromHex("ffd8ffe000104a464946"));
    // Property names of any case land on the canonical property.
    QCOMPARE(
        store->contacts.at(1)->get(QStringLiteral("CompanyName")).toText(), QStringLiteral("Acme"));
    QCOMPARE(store->categories.size(), 2);
    QCOMPARE(store->categories.at(1)->categoryId, QStringLiteral("2"));
    QCOMPARE(store->accounts.at(0)->name, QStringLiteral("pat@example.com"));
    // The counter skips identifiers in use.
    OutlookStore copy = *store;
    auto item = std::make_shared<ole::StoredContactItem>();
    copy.save(item);
    QCOMPARE(item->entryId, QStringLiteral("0000000000000002"));
}

void TestOutlookStore::writesWhatItReads()
{
    const auto store = OutlookStore::fromJson(seed(QStringLiteral("two-contacts.json")), nullptr);
    QVERIFY(store);
    const QByteArray written = store->toJson();
    const auto again = OutlookStore::fromJson(written, nullptr);
    QVERIFY(again);
    QCOMPARE(again->toJson(), written);
    const QJsonObject root = QJsonDocument::fromJson(written).object();
    const QJsonObject first = root.value(QStringLiteral("contacts")).toArray().at(0).toObject();
    const QJsonObject properties = first.value(QStringLiteral("properties")).toObject();
    QCOMPARE(properties.value(QStringLiteral("Birthday")).toString(), QStringLiteral("1980-12-24"));
    QCOMPARE(properties.value(QStringLiteral("Gender")).toInt(), 1);
    QCOMPARE(first.value(QStringLiteral("attachments"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("data")),
        QJsonValue(QStringLiteral("/9j/4AAQSkZJRg==")));
}

void TestOutlookStore::refuses_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::addRow("truncated") << seed(QStringLiteral("truncated.json")) << "not JSON at offset";
    QTest::addRow("list") << seed(QStringLiteral("not-an-object.json")) << "must be an object";
    QTest::addRow("unknown-property") << seed(QStringLiteral("unknown-property.json"))
                                      << "contacts[0].properties.Fristname: no contact item";
    QTest::addRow("bad-base64") << seed(QStringLiteral("bad-base64.json"))
                                << "contacts[0].attachments[0]: \"data\" is not Base64";
    QTest::addRow("bad-date") << seed(QStringLiteral("bad-values.json"))
                              << "contacts[0].properties.Birthday: must be a date";
    QTest::addRow("same-entry-id") << seed(QStringLiteral("duplicates.json"))
                                   << "contacts[1]: entry ID \"0000000000000001\" stands twice";
    QTest::addRow("same-entry-id-other-case")
        << QByteArray(R"({"contacts":[{"entryID":"00000000000000ab"},
                        {"entryID":"00000000000000AB"}]})")
        << "contacts[1]: entry ID \"00000000000000AB\" stands twice";
    QTest::addRow("entry-id-not-hex") << seed(QStringLiteral("bad-entry-id.json"))
                                      << "contacts[0]: \"entryID\" must be 16 hexadecimal digits";
    QTest::addRow("entry-id-short") << QByteArray(R"({"contacts":[{"entryID":"00AB"}]})")
                                    << "contacts[0]: \"entryID\" must be 16 hexadecimal digits";
    QTest::addRow("same-category") << QByteArray(R"({"categories":[{"name":"A","categoryID":"1"},
                                          {"name":"a","categoryID":"2"}]})")
                                   << "categories[1]: category \"a\" stands twice";
    QTest::addRow("no-entry-id") << QByteArray(R"({"contacts":[{"properties":{}}]})")
                                 << "contacts[0]: \"entryID\" must be a text";
    QTest::addRow("entry-id-as-property") << QByteArray(
        R"({"contacts":[{"entryID":"0000000000000001","properties":{"EntryID":"2"}}]})")
                                          << "the entry ID is given as";
    QTest::addRow("gender-word") << QByteArray(
        R"({"contacts":[{"entryID":"0000000000000001","properties":{"Gender":"F"}}]})")
                                 << "Gender: must be 0, 1 or 2";
    QTest::addRow("unknown-key") << QByteArray(R"({"contact":[]})") << "unknown key \"contact\"";
    QTest::addRow("counter") << QByteArray(R"({"nextEntryNumber":0.5})") << "nextEntryNumber";
}

void TestOutlookStore::refuses()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!OutlookStore::fromJson(json, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestOutlookStore::fileStoreStartsEmptyAndKeepsSavedItems()
{
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    qputenv("TOLVANE_OUTLOOK_STORE", QFile::encodeName(path));
    ole::openServerRegistration(QStringLiteral("Outlook.Application"));
    QCOMPARE(items().get(QStringLiteral("Count")), Value::fromInt32(0));
    // Nothing is written before a save.
    QVERIFY(!QFile::exists(path));
    const Object item = Object::create(QStringLiteral("Outlook.Application"))
                            .get(QStringLiteral("CreateItem"), { Value::fromInt64(2) })
                            .toObject();
    item.set(QStringLiteral("LastName"), {}, Value(QStringLiteral("O'Brien")));
    item.call(QStringLiteral("Save"));
    QVERIFY(readFile(path).contains("\"O'Brien\""));
    QCOMPARE(
        QDir(mDir->path()).entryList(QDir::Files), QStringList { QStringLiteral("outlook.json") });

    OutlookSimulation::resetFileInstance();
    const Value found
        = items().get(QStringLiteral("Find"), { QStringLiteral("[LastName]='o''brien'") });
    QVERIFY(found.isObject());
    QCOMPARE(found.toObject().get(QStringLiteral("EntryID")).toText(),
        QStringLiteral("0000000000000001"));
}

void TestOutlookStore::fileThatDoesNotParseIsLeftAlone()
{
    const QString path = mDir->filePath(QStringLiteral("broken.json"));
    const QByteArray bytes = seed(QStringLiteral("truncated.json"));
    writeFile(path, bytes);
    qputenv("TOLVANE_OUTLOOK_STORE", QFile::encodeName(path));
    // The server is there; the store behind it is not usable.
    ole::openServerRegistration(QStringLiteral("Outlook.Application"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Object::create(QStringLiteral("Outlook.Application"));
            QFAIL("creation should fail");
        } catch (const OLEException& e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        }
    }
    QCOMPARE(readFile(path), bytes);
    // Mended by hand, it is read at the next use.
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    QCOMPARE(items().get(QStringLiteral("Count")), Value::fromInt32(2));
}

// Searches go through the store's index; they answer what a walk through the folder finds
// first, also for names whose letters fold in special ways.
void TestOutlookStore::findGivesTheFirstMatchInFolderOrder_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addRow("both names") << "[FirstName]='anna' AND [LastName]='BERG'";
    QTest::addRow("sharp s") << "[LastName]='STRASSE'";
    QTest::addRow("sharp s written so") << "[LastName]='straße'";
    QTest::addRow("final sigma") << "[LastName]='ΟΔΥΣΣΕΥΣ'";
    QTest::addRow("dotted I") << "[FirstName]='i̇lkay'";
    QTest::addRow("empty names") << "[FirstName]='' AND [LastName]=''";
    QTest::addRow("no match") << "[FirstName]='nobody'";
}

void TestOutlookStore::findGivesTheFirstMatchInFolderOrder()
{
    QFETCH(QString, filter);
    OutlookStore store;
    const QList<std::pair<QString, QString>> names { { "Ben", "Cole" }, { "Anna", "Berg" },
        { "", "" }, { "Jo", "Straße" }, { "Anna", "berg" }, { "Al", "Strasse" },
        { "Odysseus", "Οδυσσευς" }, { "Odysseus", "ΟΔΥΣΣΕΥΣ" }, { "İlkay", "Kaya" }, { "", "" } };
    for (const auto& [first, last] : names) {
        auto item = std::make_shared<ole::StoredContactItem>();
        item->set(QStringLiteral("FirstName"), Value(first));
        item->set(QStringLiteral("LastName"), Value(last));
        store.save(item);
    }
    const ole::FindFilter search(filter);
    QCOMPARE(store.find(search), firstMatchWalking(store, search));
    // And again after an item changed its name in a save.
    auto renamed = store.contacts.at(1)->clone();
    renamed->set(QStringLiteral("FirstName"), Value(QStringLiteral("Hanna")));
    store.save(renamed);
    QCOMPARE(store.find(search), firstMatchWalking(store, search));
}

// An item changed and let go without "Save" leaves the store as it was, as Outlook drops the
// unsaved changes of a released item; a save of another item does not carry them along.
void TestOutlookStore::unsavedChangesAreDropped()
{
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const auto simulation = OutlookSimulation::forFile(path);
    const Object application = sessionOf(*simulation);
    {
        const Object pat = find(application, QStringLiteral("[LastName]='O''Brien'"));
        QVERIFY(!pat.isNil());
        pat.set(QStringLiteral("LastName"), {}, Value(QStringLiteral("Changed")));
        pat.get(QStringLiteral("UserProperties"))
            .toObject()
            .get(QStringLiteral("Find"), { QStringLiteral("Skype") })
            .toObject()
            .set(QStringLiteral("Value"), {}, Value(QStringLiteral("changed.too")));
    }
    saveNew(application, QStringLiteral("Other"));
    QVERIFY(find(application, QStringLiteral("[LastName]='Changed'")).isNil());
    const QByteArray written = readFile(path);
    QVERIFY(written.contains("\"O'Brien\"") && written.contains("\"pat.obrien\""));
    QVERIFY(!written.contains("Changed") && !written.contains("changed.too"));

    // Saved, the change goes in.
    const Object pat = find(application, QStringLiteral("[LastName]='O''Brien'"));
    pat.set(QStringLiteral("LastName"), {}, Value(QStringLiteral("Murphy")));
    pat.call(QStringLiteral("Save"));
    QVERIFY(!find(application, QStringLiteral("[LastName]='Murphy'")).isNil());
    QVERIFY(readFile(path).contains("\"Murphy\""));
}

// The call log grows with every call: only the tests' simulations keep one.
void TestOutlookStore::callLogIsForTestsOnly()
{
    const auto simulation = OutlookSimulation::forFile(mDir->filePath(QStringLiteral("o.json")));
    saveNew(sessionOf(*simulation), QStringLiteral("Ann"));
    QVERIFY(simulation->callLog().isEmpty());
    simulation->setCallLogEnabled(true);
    saveNew(sessionOf(*simulation), QStringLiteral("Ben"));
    QVERIFY(simulation->callLogText().contains(QStringLiteral("ContactItem.call Save()")));
    const ole::ScopedOutlookSimulation scoped;
    Object::create(QStringLiteral("Outlook.Application"));
    QCOMPARE(scoped->callLogText(), QStringList { QStringLiteral("create Outlook.Application") });
}

// In a run the file is written at its end and every few seconds, not at every save; within
// the run Outlook finds what was saved. A crash in a run loses at most what came after the
// last write, never what the file held.
void TestOutlookStore::runWritesAtItsEndAndEveryFewSeconds()
{
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const QByteArray before = readFile(path);
    const auto simulation = OutlookSimulation::forFile(path);
    const Object application = sessionOf(*simulation);
    simulation->beginRun();
    saveNew(application, QStringLiteral("Ann"), QStringLiteral("Lee"));
    saveNew(application, QStringLiteral("Ben"), QStringLiteral("Lee"));
    QVERIFY(!find(application, QStringLiteral("[FirstName]='ben' AND [LastName]='lee'")).isNil());
    QVERIFY(!simulation->writeIfDue());
    QCOMPARE(readFile(path), before);

    simulation->setRunWriteInterval(0);
    QVERIFY(simulation->writeIfDue());
    QCOMPARE(firstNamesIn(path), (QStringList { "Pat", "", "Ann", "Ben" }));
    saveNew(application, QStringLiteral("Cleo"), QStringLiteral("Lee"));
    QCOMPARE(firstNamesIn(path), (QStringList { "Pat", "", "Ann", "Ben" }));
    simulation->endRun();
    QCOMPARE(firstNamesIn(path), (QStringList { "Pat", "", "Ann", "Ben", "Cleo" }));
    // Outside a run every save is written at once.
    saveNew(application, QStringLiteral("Dora"));
    QCOMPARE(firstNamesIn(path).size(), 6);
}

// A file replaced or edited by another program is read again at the next session.
void TestOutlookStore::fileChangedOnDiskIsReadAgain()
{
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    const auto simulation = OutlookSimulation::forFile(path);
    QCOMPARE(itemsOf(sessionOf(*simulation)).get(QStringLiteral("Count")), Value::fromInt32(0));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    QCOMPARE(itemsOf(sessionOf(*simulation)).get(QStringLiteral("Count")), Value::fromInt32(2));
    // Broken meanwhile: the next session fails naming the file, and nothing is written over it.
    writeFile(path, seed(QStringLiteral("truncated.json")));
    QVERIFY_THROWS_EXCEPTION(ole::StoreException, sessionOf(*simulation));
    QCOMPARE(readFile(path), seed(QStringLiteral("truncated.json")));
}

// Two programs on one file, each with its own copy in memory: whatever each saved is kept,
// the entry IDs stay unique, and the later save of an item wins.
void TestOutlookStore::twoProgramsOnOneFileKeepEachOthersItems_data()
{
    QTest::addColumn<bool>("inRuns");
    QTest::addRow("saves written at once") << false;
    QTest::addRow("runs written at their ends") << true;
}

void TestOutlookStore::twoProgramsOnOneFileKeepEachOthersItems()
{
    QFETCH(bool, inRuns);
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const auto first = OutlookSimulation::forFile(path);
    const auto second = OutlookSimulation::forFile(path);
    const Object one = sessionOf(*first);
    const Object two = sessionOf(*second);
    if (inRuns) {
        first->beginRun();
        second->beginRun();
    }
    saveNew(one, QStringLiteral("One-A"));
    saveNew(two, QStringLiteral("Two-A"));
    // Both change the item they found; the later save is what stays.
    const Object patOne = find(one, QStringLiteral("[FirstName]='Pat'"));
    const Object patTwo = find(two, QStringLiteral("[FirstName]='Pat'"));
    patOne.set(QStringLiteral("JobTitle"), {}, Value(QStringLiteral("first")));
    patOne.call(QStringLiteral("Save"));
    patTwo.set(QStringLiteral("JobTitle"), {}, Value(QStringLiteral("second")));
    patTwo.call(QStringLiteral("Save"));
    first->addCategory(QStringLiteral("Team"));
    second->addCategory(QStringLiteral("team"));
    if (inRuns) {
        first->endRun();
        second->endRun();
    }
    saveNew(one, QStringLiteral("One-B"));

    QString error;
    const auto written = OutlookStore::fromJson(readFile(path), &error);
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(firstNamesIn(path), (QStringList { "Pat", "", "One-A", "Two-A", "One-B" }));
    QCOMPARE(written->contacts.at(0)->get(QStringLiteral("JobTitle")).toText(),
        QStringLiteral("second"));
    QSet<QString> ids;
    for (const auto& item : written->contacts)
        ids.insert(item->entryId);
    QCOMPARE(ids.size(), 5);
    QCOMPARE(written->categories.size(), 3);
    // The counter is past every number it gave.
    for (const auto& item : written->contacts) {
        const qint64 number = item->entryId.toLongLong(nullptr, 16);
        QVERIFY(number == 0xAB || number < written->nextEntryNumber);
    }
    // A new session of each program finds the other's items.
    QVERIFY(!find(sessionOf(*second), QStringLiteral("[FirstName]='One-B'")).isNil());
    QVERIFY(!find(sessionOf(*first), QStringLiteral("[FirstName]='Two-A'")).isNil());
}

// A write cut short by a full disk leaves the file byte for byte, raises the failure with the
// file and the system's reason, and takes what it would have written out of the store too.
void TestOutlookStore::failedWriteLeavesFileAndStoreAsTheyWere()
{
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const QByteArray before = readFile(path);
    const auto simulation = OutlookSimulation::forFile(path);
    const Object application = sessionOf(*simulation);
    simulation->beginRun();
    saveNew(application, QStringLiteral("Ann"), QString(4096, u'x'));
    try {
        const FileSizeLimit limit(rlim_t(before.size()) + 64);
        simulation->endRun();
        QFAIL("the write should fail");
    } catch (const ole::StoreException& e) {
        QCOMPARE(e.kind(), ole::StoreException::Kind::Write);
        QCOMPARE(e.path(), path);
        QCOMPARE(e.reason(), qt_error_string(EFBIG));
    }
    QCOMPARE(readFile(path), before);
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("outlook.json") });
    QVERIFY(find(application, QStringLiteral("[FirstName]='Ann'")).isNil());
    QCOMPARE(itemsOf(application).get(QStringLiteral("Count")), Value::fromInt32(2));
}

// Two programs change one item, each from the item as it read it: what only one of them
// changed keeps its value; where both changed a property, the later save wins and is told.
void TestOutlookStore::savesChangeOnlyWhatTheyChanged_data()
{
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QStringList>("expected"); // JobTitle, Email1Address, Skype, the picture
    QTest::addColumn<bool>("changedByBoth");
    const QStringList before { "", "", "pat.obrien", "ffd8ffe000104a464946" };
    QTest::addRow("different properties")
        << "JobTitle=Ours"
        << "Email1Address=ann@new.example"
        << QStringList { "Ours", "ann@new.example", "pat.obrien", "ffd8ffe000104a464946" } << false;
    QTest::addRow("one property, two values")
        << "JobTitle=Ours"
        << "JobTitle=Theirs" << QStringList { "Ours", "", "pat.obrien", "ffd8ffe000104a464946" }
        << true;
    QTest::addRow("one property, one value")
        << "JobTitle=Same"
        << "JobTitle=Same" << QStringList { "Same", "", "pat.obrien", "ffd8ffe000104a464946" }
        << false;
    QTest::addRow("user property and property")
        << "Skype=pat.new"
        << "JobTitle=Theirs" << QStringList { "Theirs", "", "pat.new", "ffd8ffe000104a464946" }
        << false;
    QTest::addRow("user property by both")
        << "Skype=pat.ours"
        << "Skype=pat.theirs" << QStringList { "", "", "pat.ours", "ffd8ffe000104a464946" } << true;
    QTest::addRow("picture and property")
        << "picture=0102"
        << "Email1Address=ann@new.example"
        << QStringList { "", "ann@new.example", "pat.obrien", "0102" } << false;
    QTest::addRow("nothing of ours")
        << ""
        << "JobTitle=Theirs" << QStringList { "Theirs", "", "pat.obrien", "ffd8ffe000104a464946" }
        << false;
}

void TestOutlookStore::savesChangeOnlyWhatTheyChanged()
{
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QStringList, expected);
    QFETCH(bool, changedByBoth);
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const auto first = OutlookSimulation::forFile(path);
    const auto second = OutlookSimulation::forFile(path);
    const QString pat = QStringLiteral("[FirstName]='Pat'");
    const Object mine = find(sessionOf(*first), pat);
    const Object other = find(sessionOf(*second), pat);
    const auto change = [this](const Object& item, const QString& what) {
        const QString name = what.section(u'=', 0, 0);
        const QString value = what.section(u'=', 1);
        if (name == u"Skype") {
            item.get(QStringLiteral("UserProperties"))
                .toObject()
                .get(QStringLiteral("Find"), { name })
                .toObject()
                .set(QStringLiteral("Value"), {}, Value(value));
        } else if (name == u"picture") {
            const QString file = mDir->filePath(QStringLiteral("picture.jpg"));
            writeFile(file, QByteArray::fromHex(value.toLatin1()));
            item.call(QStringLiteral("AddPicture"), { file });
        } else if (!name.isEmpty()) {
            item.set(name, {}, Value(value));
        }
    };
    change(mine, ours);
    change(other, theirs);
    other.call(QStringLiteral("Save"));
    mine.call(QStringLiteral("Save"));

    const auto written = OutlookStore::fromJson(readFile(path), nullptr);
    QVERIFY(written);
    const auto& item = *written->contacts.at(0);
    QCOMPARE((QStringList { item.get(QStringLiteral("JobTitle")).toText(),
                 item.get(QStringLiteral("Email1Address")).toText(),
                 item.userProperty(QStringLiteral("Skype"))->value,
                 QString::fromLatin1(item.attachments.value(0)->data.toHex()) }),
        expected);
    QCOMPARE(item.get(QStringLiteral("LastName")).toText(), QStringLiteral("O'Brien"));
    QCOMPARE(item.attachments.size(), 1);
    QCOMPARE(written->contacts.size(), 2);
    const QStringList told = first->takeMergeFindings().changedByBoth.values();
    QCOMPARE(told, changedByBoth ? QStringList { QStringLiteral("Pat O'Brien") } : QStringList());
}

// An item saved here whose entry ID another program gave meanwhile takes another: the object
// that saved it follows it there (what it answers and where its next save goes), while the
// other program's item keeps the entry ID, and an update of it found later reaches it.
void TestOutlookStore::entryIdGivenAgainFollowsItsItem()
{
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    const auto first = OutlookSimulation::forFile(path);
    const auto second = OutlookSimulation::forFile(path);
    const Object one = sessionOf(*first);
    first->beginRun();
    const Object mine = one.get(QStringLiteral("CreateItem"), { Value::fromInt64(2) }).toObject();
    mine.set(QStringLiteral("FirstName"), {}, Value(QStringLiteral("Mine")));
    mine.call(QStringLiteral("Save"));
    const QString told = mine.get(QStringLiteral("EntryID")).toText();
    QCOMPARE(told, QStringLiteral("0000000000000001"));
    saveNew(sessionOf(*second), QStringLiteral("Theirs"));

    // The next session reads the other program's item; ours takes the next free number.
    const Object theirs = find(sessionOf(*first), QStringLiteral("[FirstName]='Theirs'"));
    QCOMPARE(theirs.get(QStringLiteral("EntryID")).toText(), told);
    QCOMPARE(mine.get(QStringLiteral("EntryID")).toText(), QStringLiteral("0000000000000002"));
    QCOMPARE(
        find(one, QStringLiteral("[FirstName]='Mine'")).get(QStringLiteral("EntryID")).toText(),
        QStringLiteral("0000000000000002"));
    theirs.set(QStringLiteral("JobTitle"), {}, Value(QStringLiteral("updated here")));
    theirs.call(QStringLiteral("Save"));
    mine.set(QStringLiteral("JobTitle"), {}, Value(QStringLiteral("mine again")));
    mine.call(QStringLiteral("Save"));
    first->endRun();

    const auto written = OutlookStore::fromJson(readFile(path), nullptr);
    QVERIFY(written);
    QCOMPARE(written->contacts.size(), 2);
    const auto byId = [&](const QString& id) { return written->findByEntryId(id); };
    QCOMPARE(byId(QStringLiteral("0000000000000001"))->get(QStringLiteral("FirstName")).toText(),
        QStringLiteral("Theirs"));
    QCOMPARE(byId(QStringLiteral("0000000000000001"))->get(QStringLiteral("JobTitle")).toText(),
        QStringLiteral("updated here"));
    QCOMPARE(byId(QStringLiteral("0000000000000002"))->get(QStringLiteral("FirstName")).toText(),
        QStringLiteral("Mine"));
    QCOMPARE(byId(QStringLiteral("0000000000000002"))->get(QStringLiteral("JobTitle")).toText(),
        QStringLiteral("mine again"));
}

// An item deleted in the file after it was read here: saving it does not bring it back, and
// the write tells that an update was left out, whether the deletion was read before the save
// or only when the save was written.
void TestOutlookStore::updateOfAnItemDeletedMeanwhileIsNotBroughtBack_data()
{
    QTest::addColumn<bool>("readBeforeTheSave");
    QTest::addRow("read when the save is written") << false;
    QTest::addRow("read before the save") << true;
}

void TestOutlookStore::updateOfAnItemDeletedMeanwhileIsNotBroughtBack()
{
    QFETCH(bool, readBeforeTheSave);
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const auto simulation = OutlookSimulation::forFile(path);
    const Object pat = find(sessionOf(*simulation), QStringLiteral("[FirstName]='Pat'"));
    auto store = OutlookStore::fromJson(readFile(path), nullptr);
    QVERIFY(store);
    store->contacts.removeFirst();
    writeFile(path, store->toJson());
    if (readBeforeTheSave)
        QCOMPARE(itemsOf(sessionOf(*simulation)).get(QStringLiteral("Count")), Value::fromInt32(1));
    pat.set(QStringLiteral("JobTitle"), {}, Value(QStringLiteral("gone")));
    pat.call(QStringLiteral("Save"));
    simulation->persist();

    QVERIFY(firstNamesIn(path) == QStringList { QString() });
    QVERIFY(!readFile(path).contains("gone"));
    QCOMPARE(simulation->takeMergeFindings().deleted, 1);
}

// A lock file beside the store that names no live process is nobody's: a save takes it over
// at once instead of waiting for it. One that names no process at all is so once it is older than
// a program takes to fill in its name (a power cut right after it was made leaves it so).
void TestOutlookStore::staleLockIsTakenOverAtOnce_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("not a lock file") << QByteArray("\x00\x01 nothing of a lock\n");
    QTest::addRow("a process that ended")
        << QByteArray("4194302\ntolvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

void TestOutlookStore::staleLockIsTakenOverAtOnce()
{
    QFETCH(QByteArray, lock);
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path + QStringLiteral(".lock"), lock);
    {
        QFile made(path + QStringLiteral(".lock"));
        QVERIFY(made.open(QIODevice::ReadWrite));
        QVERIFY(made.setFileTime(QDateTime::currentDateTime().addSecs(-60),
            QFileDevice::FileModificationTime));
    }
    const auto simulation = OutlookSimulation::forFile(path);
    QElapsedTimer saving;
    saving.start();
    saveNew(sessionOf(*simulation), QStringLiteral("Ann"));
    // Not the wait for a program that holds its lock.
    QVERIFY2(saving.elapsed() < ole::StoreFile::Lock::kWaitMs / 3,
        qPrintable(QString::number(saving.elapsed())));
    QCOMPARE(firstNamesIn(path), QStringList { QStringLiteral("Ann") });
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
}

// Events run while a save is written (here it waits for another program's lock): what they ask
// of the store is refused, since the thread doing the write may be merging the store meanwhile.
void TestOutlookStore::storeIsRefusedWhileItsFileIsWritten()
{
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const auto simulation = OutlookSimulation::forFile(path);
    const Object application = sessionOf(*simulation);
    QLockFile other(path + QStringLiteral(".lock"));
    QVERIFY(other.tryLock(0));
    QString answer;
    QTimer::singleShot(50, [&] {
        try {
            answer = itemsOf(application).get(QStringLiteral("Count")).toText();
        } catch (const OLEException& e) {
            answer = e.message();
        }
        other.unlock();
    });
    saveNew(application, QStringLiteral("Ann"));
    QCOMPARE(answer, QStringLiteral("The Outlook store \"%1\" is being read or written").arg(path));
    QCOMPARE(firstNamesIn(path), (QStringList { "Pat", "", "Ann" }));
}

// Entry numbers stay below what a reader of the file takes: once the counter reaches it, the
// numbers below that no item has are given, and the file written reads again.
void TestOutlookStore::entryNumbersBelowTheLimitAreGivenOnceItIsReached()
{
    constexpr qint64 limit = OutlookStore::kEntryNumberLimit;
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    OutlookStore start;
    for (const qint64 number : { qint64(1), qint64(2), limit - 2 }) {
        auto taken = std::make_shared<ole::StoredContactItem>();
        taken->entryId = QStringLiteral("%1").arg(number, 16, 16, QChar(u'0')).toUpper();
        start.save(taken);
    }
    start.nextEntryNumber = limit - 3;
    writeFile(path, start.toJson());
    const auto simulation = OutlookSimulation::forFile(path);
    const Object application = sessionOf(*simulation);
    simulation->beginRun();
    for (const char* name : { "Ann", "Ben", "Cleo", "Dora" })
        saveNew(application, QLatin1String(name));
    simulation->endRun();
    QString error;
    const auto written = OutlookStore::fromJson(readFile(path), &error);
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(firstNamesIn(path), (QStringList { "", "", "", "Ann", "Ben", "Cleo", "Dora" }));
    QList<qint64> numbers;
    for (const auto& item : written->contacts.sliced(3))
        numbers.append(item->entryId.toLongLong(nullptr, 16));
    QCOMPARE(numbers, (QList<qint64> { limit - 3, limit - 1, 3, 4 }));
    QCOMPARE(written->nextEntryNumber, limit);
}

// A contact with tens of thousands of user properties, or a store of tens of thousands of
// categories, reads with each name checked against the ones before (letter case aside) in time
// that grows with the names, not with their square (the figures are bench_outlookexport's).
void TestOutlookStore::namesStandOnceAmongTensOfThousands_data()
{
    QTest::addColumn<bool>("categories");
    QTest::addColumn<QString>("again"); // a name that stands twice, or none
    QTest::addColumn<QString>("message");
    QTest::addRow("user properties") << false << "" << "";
    QTest::addRow("user property twice")
        << false << "name0" << "contacts[0].userProperties[40000]: user property \"name0\" "
                                "stands twice";
    QTest::addRow("categories") << true << "" << "";
    QTest::addRow("category twice")
        << true << "NAME39999" << "categories[40000]: category \"NAME39999\" stands twice";
}

void TestOutlookStore::namesStandOnceAmongTensOfThousands()
{
    QFETCH(bool, categories);
    QFETCH(QString, again);
    QFETCH(QString, message);
    constexpr int count = 40000;
    QByteArray list;
    for (int i = 0; i <= count; ++i) {
        const QByteArray name = i < count ? "Name" + QByteArray::number(i) : again.toUtf8();
        if (name.isEmpty())
            break;
        list += i == 0 ? "" : ",";
        list += categories ? R"({"name":")" + name + R"(","categoryID":")" + QByteArray::number(i)
                + "\"}"
                           : R"({"name":")" + name + R"(","value":"v"})";
    }
    const QByteArray json = categories
        ? R"({"categories":[)" + list + "]}"
        : R"({"contacts":[{"entryID":"0000000000000001","userProperties":[)" + list + "]}]}";
    QString error;
    const auto store = OutlookStore::fromJson(json, &error);
    if (!message.isEmpty()) {
        QVERIFY(!store);
        QCOMPARE(error, message);
        return;
    }
    QVERIFY2(store, qPrintable(error));
    if (categories) {
        QCOMPARE(store->categories.size(), count);
        QCOMPARE(store->category(QStringLiteral("name39999"))->categoryId, u"39999");
    } else {
        QCOMPARE(store->contacts.at(0)->userProperties.size(), count);
        QCOMPARE(store->contacts.at(0)->userProperty(QStringLiteral("NAME123"))->name, u"Name123");
    }
}

// A date property holds a date and nothing else: a text that only begins with one is refused
// with its path, as a value of the wrong kind is, instead of losing its rest at the next write.
void TestOutlookStore::datesAreWholeDatesOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // empty: refused
    QTest::addRow("date") << "1980-12-24" << "1980-12-24";
    QTest::addRow("date and time") << "1980-12-24T10:30:00" << "1980-12-24T10:30:00";
    QTest::addRow("date and more") << "1980-12-24 approx." << "";
    QTest::addRow("date and a word") << "1980-12-24x" << "";
    QTest::addRow("no year") << "--12-24" << "";
    QTest::addRow("no such day") << "1980-02-30" << "";
}

void TestOutlookStore::datesAreWholeDatesOnly()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    const QByteArray json = R"({"contacts":[{"entryID":"0000000000000001","properties":{)"
                            R"("Birthday":")"
        + text.toUtf8() + "\"}}]}";
    QString error;
    const auto store = OutlookStore::fromJson(json, &error);
    if (written.isEmpty()) {
        QVERIFY(!store);
        QCOMPARE(error,
            QStringLiteral("contacts[0].properties.Birthday: must be a date as yyyy-MM-dd"));
        return;
    }
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(store->contacts.at(0)->get(QStringLiteral("Birthday")).toText(), written);
    QVERIFY(store->toJson().contains("\"Birthday\":\"" + written.toUtf8() + '"'));
}

// Saves of a run that a failed read or write of the file takes away are counted as not written,
// with their names; what the file held before stays, and what the run wrote earlier counts as
// written. A file broken by a hand (moved into place or written in place), one that cannot be
// read at all, and a write cut short all take the same road.
void TestOutlookStore::runCountsOnlyWhatTheFileHolds_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addRow("typo moved into place") << "rename";
    QTest::addRow("typo written in place") << "in place";
    QTest::addRow("a folder in its place") << "folder";
    QTest::addRow("a full disk") << "full";
}

void TestOutlookStore::runCountsOnlyWhatTheFileHolds()
{
    QFETCH(QString, trouble);
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const auto simulation = OutlookSimulation::forFile(path);
    simulation->setRunWriteInterval(0);
    const Object application = sessionOf(*simulation);
    simulation->beginRun();
    saveNew(application, QStringLiteral("Ann"), QStringLiteral("Lee"));
    QVERIFY(simulation->writeIfDue());
    simulation->setRunWriteInterval(60000);
    saveNew(application, QStringLiteral("Ben"), QStringLiteral("Lee"));
    saveNew(application, QStringLiteral("Cleo"), QStringLiteral("Lee"));
    const QByteArray good = readFile(path);
    // Saved by an editor without the closing brace.
    const QByteArray broken = good.first(good.lastIndexOf('}'));
    if (trouble == u"rename") {
        const QString typo = path + QStringLiteral(".edited");
        writeFile(typo, broken);
        QCOMPARE(std::rename(qPrintable(typo), qPrintable(path)), 0);
    } else if (trouble == u"in place") {
        writeFile(path, broken);
    } else if (trouble == u"folder") {
        QVERIFY(QFile::remove(path) && QDir().mkdir(path));
    }
    try {
        if (trouble == u"full") {
            const FileSizeLimit limit(rlim_t(good.size()) + 16);
            simulation->endRun();
        } else {
            // The next session reads the file again.
            sessionOf(*simulation);
        }
        QFAIL("the store should fail");
    } catch (const ole::StoreException& e) {
        QCOMPARE(e.path(), path);
    }
    simulation->endRun();
    const ole::RunTally::Counts counts = simulation->runCounts();
    QCOMPARE(counts.created, 1);
    QCOMPARE(counts.notWritten, 2);
    QCOMPARE(counts.notWrittenNames, (QStringList { "Ben Lee", "Cleo Lee" }));
    if (trouble == u"folder")
        QVERIFY(QDir().rmdir(path));
    else if (trouble != u"full")
        QCOMPARE(readFile(path), broken);
    // Mended, the file holds what the run counted as written.
    writeFile(path, good);
    QCOMPARE(firstNamesIn(path), (QStringList { "Pat", "", "Ann" }));
}

// A hand's save (an editor takes no lock) that lands after the last look at the file and before
// the replace, moved into place or written in place, is merged and the write made again.
void TestOutlookStore::saveByHandBeforeTheReplaceIsKept_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addRow("moved into place") << false;
    QTest::addRow("written in place") << true;
}

void TestOutlookStore::saveByHandBeforeTheReplaceIsKept()
{
    QFETCH(bool, inPlace);
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const auto simulation = OutlookSimulation::forFile(path);
    const Object application = sessionOf(*simulation);
    simulation->beginRun();
    saveNew(application, QStringLiteral("Ann"), QStringLiteral("Lee"));
    const AtFirstSync hand([&] {
        auto edited = OutlookStore::fromJson(readFile(path), nullptr);
        auto item = std::make_shared<ole::StoredContactItem>();
        item->set(QStringLiteral("FirstName"), Value(QStringLiteral("ByHand")));
        edited->save(item);
        if (inPlace) {
            writeFile(path, edited->toJson());
            return;
        }
        const QString saved = path + QStringLiteral("~");
        writeFile(saved, edited->toJson());
        std::rename(qPrintable(saved), qPrintable(path));
    });
    simulation->endRun();
    QVERIFY(hand.happened());
    QCOMPARE(firstNamesIn(path), (QStringList { "Pat", "", "ByHand", "Ann" }));
    QCOMPARE(simulation->runCounts().created, 1);
    const auto written = OutlookStore::fromJson(readFile(path), nullptr);
    QVERIFY(written);
    QVERIFY(written->contacts.at(2)->entryId != written->contacts.at(3)->entryId);
}

// A lock file another program has just made (QLockFile makes it empty, then locks it, then
// writes its name) is not taken for abandoned: the save waits for that program, and what it
// wrote meanwhile stays. Here the other program takes a while between making the file and
// locking it, and this save takes a while to bring its file to the disk.
void TestOutlookStore::lockFileBeingMadeIsNotTakenOver()
{
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
    const int other = ::open(lockPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    QVERIFY(other >= 0);
    bool ownToTheEnd = false;
    // The other program's steps, while this one's save waits (or, taking the lock over, writes).
    QTimer::singleShot(200, [&] {
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
        const QByteArray name = QByteArray::number(QCoreApplication::applicationPid())
            + "\nother\n" + QSysInfo::machineHostName().toUtf8() + "\n";
        QCOMPARE(::write(other, name.constData(), size_t(name.size())), name.size());
        auto store = OutlookStore::fromJson(readFile(path), nullptr);
        QTimer::singleShot(400, [&, store]() mutable {
            auto item = std::make_shared<ole::StoredContactItem>();
            item->set(QStringLiteral("FirstName"), Value(QStringLiteral("Other")));
            store->save(item);
            QVERIFY(FileCommit::replaceFile(path, store->toJson()).ok);
            struct stat now {
            };
            ownToTheEnd = ::stat(lockPath.constData(), &now) == 0;
            if (ownToTheEnd)
                ::unlink(lockPath.constData());
            ::close(other);
        });
    });
    const auto simulation = OutlookSimulation::forFile(path);
    const Object application = sessionOf(*simulation);
    simulation->beginRun();
    saveNew(application, QStringLiteral("Ann"));
    {
        const AtFirstSync slowDisk([] { QThread::msleep(500); });
        simulation->endRun();
    }
    QTRY_VERIFY(!QFile::exists(path + QStringLiteral(".lock")));
    QVERIFY(ownToTheEnd);
    QCOMPARE(firstNamesIn(path), (QStringList { "Pat", "", "Other", "Ann" }));
}

// A lock that another computer's program holds, or that cannot be read, is told once the wait
// is over: who holds it and where, or that the lock file cannot be read, and what to do.
void TestOutlookStore::lockHeldElsewhereIsToldWithWhatToDo_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QString>("told");
    QTest::addRow("another computer")
        << QByteArray("4711\ntolvane\nfar-away-host\n") << false
        << "\"tolvane\" (process 4711 on the computer \"far-away-host\") holds its lock. If that "
           "program no longer runs there, delete the lock file \"%1\" and try again.";
    QTest::addRow("another user's, unreadable")
        << QByteArray("4711\ntolvane\nfar-away-host\n") << true
        << "Its lock file \"%1\" cannot be read (it belongs to user %2). If no program uses "
           "the store, delete the lock file and try again.";
}

void TestOutlookStore::lockHeldElsewhereIsToldWithWhatToDo()
{
    QFETCH(QByteArray, lock);
    QFETCH(bool, unreadable);
    QFETCH(QString, told);
    std::optional<AnotherUser> user;
    if (unreadable) {
        user.emplace(QStringList { mDir->path() });
        QVERIFY2(user->problem().isEmpty(), qPrintable(user->problem()));
    }
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    const QString lockPath = path + QStringLiteral(".lock");
    writeFile(lockPath, lock);
    if (unreadable) {
        QVERIFY(QFile::setPermissions(lockPath, QFileDevice::Permissions()));
        QVERIFY2(!QFile(lockPath).open(QIODevice::ReadOnly), "permissions do not bind this user");
        // Its owner by name, or by number where the user has no account here.
        const QFileInfo info(lockPath);
        told = told.arg(QStringLiteral("%1"),
            info.owner().isEmpty() ? QString::number(info.ownerId()) : info.owner());
    }
    const auto simulation = OutlookSimulation::forFile(path);
    simulation->setLockWait(300);
    try {
        saveNew(sessionOf(*simulation), QStringLiteral("Ann"));
        QFAIL("the save should wait in vain");
    } catch (const ole::StoreException& e) {
        QCOMPARE(e.kind(), ole::StoreException::Kind::InUse);
        QCOMPARE(e.reason(), told.arg(QDir::toNativeSeparators(lockPath)));
    }
    QVERIFY(!QFile::exists(path));
}

// Two programs each save a new contact of the same names while neither has written: the one
// that writes second finds the other's and treats it as its rule says (duplicates allowed, or a
// match updated or left alone), and its run counts it so.
void TestOutlookStore::sameNamesSavedMeanwhileAreOneContact_data()
{
    QTest::addColumn<int>("rule"); // ole::SameNames
    QTest::addColumn<QStringList>("jobTitles");
    QTest::addColumn<QList<qint64>>("counts"); // created, updated, left alone
    QTest::addRow("duplicates allowed")
        << int(ole::SameNames::KeepBoth) << QStringList { "theirs", "ours" }
        << QList<qint64> { 1, 0, 0 };
    QTest::addRow("match updated") << int(ole::SameNames::Update) << QStringList { "ours" }
                                   << QList<qint64> { 0, 1, 0 };
    QTest::addRow("match left alone") << int(ole::SameNames::LeaveAlone)
                                      << QStringList { "theirs" } << QList<qint64> { 0, 0, 1 };
}

void TestOutlookStore::sameNamesSavedMeanwhileAreOneContact()
{
    QFETCH(int, rule);
    QFETCH(QStringList, jobTitles);
    QFETCH(QList<qint64>, counts);
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    const auto first = OutlookSimulation::forFile(path);
    const auto second = OutlookSimulation::forFile(path);
    const Object one = sessionOf(*first);
    const Object two = sessionOf(*second);
    first->beginRun(0, ole::SameNames::Update);
    second->beginRun(0, ole::SameNames(rule));
    const auto save = [](const Object& application, const char* jobTitle) {
        const Object item
            = application.get(QStringLiteral("CreateItem"), { Value::fromInt64(2) }).toObject();
        item.set(QStringLiteral("FirstName"), {}, Value(QStringLiteral("Ann")));
        item.set(QStringLiteral("LastName"), {}, Value(QStringLiteral("Lee")));
        item.set(QStringLiteral("JobTitle"), {}, Value(QLatin1String(jobTitle)));
        item.call(QStringLiteral("Save"));
        return item;
    };
    save(one, "theirs");
    const Object ours = save(two, "ours");
    first->endRun();
    second->endRun();

    const auto written = OutlookStore::fromJson(readFile(path), nullptr);
    QVERIFY(written);
    QStringList titles;
    for (const auto& item : written->contacts)
        titles.append(item->get(QStringLiteral("JobTitle")).toText());
    QCOMPARE(titles, jobTitles);
    const ole::RunTally::Counts tally = second->runCounts();
    QCOMPARE((QList<qint64> { tally.created, tally.updated, tally.leftAlone }), counts);
    // The item this program saved answers the entry ID of the contact it is now.
    QCOMPARE(ours.get(QStringLiteral("EntryID")).toText(),
        written->contacts.at(titles.indexOf(jobTitles.last()))->entryId);
}

// Saves of one run into an item the run made or updated already are counted apart from the
// items made and updated: the file holds one contact for them.
void TestOutlookStore::savesIntoAnItemOfTheRunAreCountedApart()
{
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const auto simulation = OutlookSimulation::forFile(path);
    const Object application = sessionOf(*simulation);
    simulation->beginRun();
    for (int i = 0; i < 3; ++i) {
        saveNew(application, QStringLiteral("Ann"), QStringLiteral("Lee"));
        const Object found = find(application, QStringLiteral("[FirstName]='Ann'"));
        found.set(QStringLiteral("JobTitle"), {}, Value(QString::number(i)));
        found.call(QStringLiteral("Save"));
        const Object pat = find(application, QStringLiteral("[FirstName]='Pat'"));
        pat.set(QStringLiteral("JobTitle"), {}, Value(QString::number(i)));
        pat.call(QStringLiteral("Save"));
    }
    simulation->endRun();
    const ole::RunTally::Counts counts = simulation->runCounts();
    QCOMPARE(counts.created, 3);
    QCOMPARE(counts.updated, 1);
    QCOMPARE(counts.savedAgain, 5);
    QCOMPARE(firstNamesIn(path), (QStringList { "Pat", "", "Ann", "Ann", "Ann" }));
}

// A hand swapped the entry IDs of two contacts after this program read them: an update of one
// does not go to the other (both names differ), it counts as an update of a contact deleted
// meanwhile, and the file's two contacts stay as the hand left them.
void TestOutlookStore::entryIdOfAnotherContactTakesNoUpdate()
{
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const auto simulation = OutlookSimulation::forFile(path);
    simulation->beginRun();
    const Object pat = find(sessionOf(*simulation), QStringLiteral("[FirstName]='Pat'"));
    pat.set(QStringLiteral("JobTitle"), {}, Value(QStringLiteral("updated")));
    pat.call(QStringLiteral("Save"));
    auto swapped = OutlookStore::fromJson(readFile(path), nullptr);
    QVERIFY(swapped);
    swapped->contacts.at(1)->set(QStringLiteral("FirstName"), Value(QStringLiteral("Zed")));
    std::swap(swapped->contacts[0]->entryId, swapped->contacts[1]->entryId);
    const QByteArray byHand = swapped->toJson();
    writeFile(path, byHand);
    simulation->endRun();
    QCOMPARE(readFile(path), byHand);
    QCOMPARE(simulation->runCounts().updated, 0);
    QCOMPARE(simulation->runCounts().deleted, 1);
}

// The file is written without indentation (a large store is read again at every write of
// another program), and an indented one, as older versions wrote it, reads the same.
void TestOutlookStore::writesWithoutIndentation()
{
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    writeFile(path, seed(QStringLiteral("two-contacts.json")));
    const auto simulation = OutlookSimulation::forFile(path);
    saveNew(sessionOf(*simulation), QStringLiteral("Ann"), QStringLiteral("Lee"));
    const QByteArray written = readFile(path);
    QVERIFY2(written.startsWith("{\"contacts\":[{\"entryID\":\"0000000000000001\","),
        written.left(80).constData());
    QCOMPARE(written.count('\n'), 1);
    QVERIFY(written.endsWith("}\n"));
    QVERIFY(!written.contains(": ") && !written.contains(", "));
    const auto again = OutlookStore::fromJson(written, nullptr);
    const auto indented
        = OutlookStore::fromJson(seed(QStringLiteral("two-contacts.json")), nullptr);
    QVERIFY(again && indented);
    QCOMPARE(again->contacts.size(), 3);
    QCOMPARE(again->contacts.at(0)->properties, indented->contacts.at(0)->properties);
}

// The file is read as it comes, a piece at a time: a text, an escape, a character of several
// bytes or a number cut by the end of a piece reads as it does whole, and a file cut short
// anywhere is refused with a reason.
void TestOutlookStore::readsAPieceAtATime_data()
{
    QTest::addColumn<int>("piece");
    for (const int piece : { 1, 2, 3, 5, 7, 64, 4096 })
        QTest::addRow("%d bytes", piece) << piece;
}

void TestOutlookStore::readsAPieceAtATime()
{
    QFETCH(int, piece);
    QByteArray json = seed(QStringLiteral("two-contacts.json"));
    json.replace("\"nextEntryNumber\": 2",
        "\"nextEntryNumber\": 1700e-2, \"accounts\" : [ { \"name\" : \"\\u00e9t\u00e9 "
        "\\ud83d\\ude00 "
        "\\\"q\\\" \\\\ \\/ \\t\\n \xe2\x82\xac \xf0\x9f\x98\x80\" } ]");
    json.replace("\"accounts\": [ { \"name\": \"pat@example.com\" } ],", "");
    QString error;
    const auto whole = OutlookStore::fromJson(json, &error);
    QVERIFY2(whole, qPrintable(error));
    QCOMPARE(whole->accounts.at(0)->name,
        QStringLiteral("\u00e9t\u00e9 \U0001F600 \"q\" \\ / \t\n \u20ac \U0001F600"));
    QCOMPARE(whole->nextEntryNumber, 17);

    // With the byte-order mark an editor may put first.
    QByteArray marked = "\xEF\xBB\xBF" + json;
    QBuffer device(&marked);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const auto inPieces = ole::StoreJsonReader(device, piece).read(&error);
    QVERIFY2(inPieces, qPrintable(error));
    QCOMPARE(inPieces->toJson(), whole->toJson());

    for (qsizetype cut = 0; cut < json.trimmed().size(); cut += piece == 1 ? 1 : 37) {
        QByteArray start = json.left(cut);
        QBuffer shorter(&start);
        QVERIFY(shorter.open(QIODevice::ReadOnly));
        error.clear();
        QVERIFY2(!ole::StoreJsonReader(shorter, piece).read(&error), qPrintable(start));
        QVERIFY2(error.startsWith(QStringLiteral("not JSON at offset")), qPrintable(error));
    }
}

// Files edited by hand that the reader of whole documents took are taken as it took them: a
// key that stands twice in one object counts with its last value, a tab stands in a text as it
// is, an escape JSON does not know stands for its character, and the byte-order mark goes; the
// same property in another letter case is still refused.
void TestOutlookStore::readsWhatTheDocumentReaderRead()
{
    QString error;
    const auto store
        = OutlookStore::fromJson("\xEF\xBB\xBF"
                                 R"({"contacts":[{"entryID":"0000000000000001",)"
                                 R"("properties":{"FirstName":"Ann","FirstName":"Bea",)"
                                 "\"LastName\":\"Lee\tJr \\q\"},"
                                 R"("userProperties":[{"name":"A","value":"1"}],)"
                                 R"("userProperties":[{"name":"B","value":"2"}]}],)"
                                 R"("nextEntryNumber":2,"nextEntryNumber":3,)"
                                 R"("accounts":[{"name":"x"}],"accounts":[{"name":"y"}]})",
            &error);
    QVERIFY2(store, qPrintable(error));
    const auto& item = *store->contacts.at(0);
    QCOMPARE(item.get(QStringLiteral("FirstName")).toText(), u"Bea");
    QCOMPARE(item.get(QStringLiteral("LastName")).toText(), u"Lee\tJr q");
    QCOMPARE(item.userProperties.size(), 1);
    QCOMPARE(item.userProperties.at(0)->name, u"B");
    QCOMPARE(store->nextEntryNumber, 3);
    QCOMPARE(store->accounts.size(), 1);
    QCOMPARE(store->accounts.at(0)->name, u"y");
    QVERIFY(!OutlookStore::fromJson(
        R"({"contacts":[{"entryID":"0000000000000001","properties":{"FirstName":"Ann",)"
        R"("firstname":"Bea"}}]})",
        &error));
    QVERIFY2(error.endsWith(QStringLiteral("firstname: stands twice")), qPrintable(error));
}

// What the store file knows of the bytes it last read tells a change from a look that only
// differs: a touch, the same bytes saved under a new inode, or a file moved away and back is no
// change; one byte other (its time put back, or on a file system whose times cannot tell it) or
// a byte more is one; a file that was there and is missing now is away, not empty.
void TestOutlookStore::changeIsInTheBytes_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("looked"); // changed() as a row's look finds it
    QTest::addColumn<bool>("beforeWrite"); // changed() as the look before a write finds it
    QTest::addRow("touched") << "touch" << false << false;
    QTest::addRow("same bytes saved anew") << "anew" << false << false;
    QTest::addRow("moved away and back") << "back" << false << false;
    QTest::addRow("a byte other, its time put back") << "time put back" << true << true;
    QTest::addRow("a byte other, times that cannot tell") << "two-second times" << false << true;
    QTest::addRow("a byte more") << "more" << true << true;
    QTest::addRow("moved away") << "away" << true << true;
}

void TestOutlookStore::changeIsInTheBytes()
{
    QFETCH(QString, what);
    QFETCH(bool, looked);
    QFETCH(bool, beforeWrite);
    const QString path = mDir->filePath(QStringLiteral("outlook.json"));
    const QByteArray bytes = seed(QStringLiteral("two-contacts.json"));
    writeFile(path, bytes);
    const QByteArray name = QFile::encodeName(path);
    WriteCalls calls = WriteCalls::system();
    if (what == u"two-second times")
        // Every time stands in one two-second slot that is not over yet (a share whose clock
        // runs ahead), so no change within it shows in the times.
        calls.lookAt = [look = calls.lookAt, slot = (time(nullptr) + 3600) / 2 * 2](
                           const QByteArray& at, int handle, struct stat& info) {
            const int answer = look(at, handle, info);
            info.st_mtim = info.st_ctim = { slot, 0 };
            return answer;
        };
    const WriteCalls::Override looking(std::move(calls));
    ole::StoreFile file(path);
    QCOMPARE(file.read().contacts.size(), 2);
    QVERIFY(!file.changed(ole::StoreFile::Look::Thorough));
    struct stat before {
    };
    QCOMPARE(::stat(name.constData(), &before), 0);
    const QString aside = mDir->filePath(QStringLiteral("aside.json"));
    if (what == u"touch") {
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), nullptr, 0), 0);
    } else if (what == u"anew") {
        QVERIFY(QFile::remove(path));
        writeFile(path, bytes);
    } else if (what == u"back" || what == u"away") {
        QVERIFY(QFile::rename(path, aside));
        if (what == u"back")
            QVERIFY(QFile::rename(aside, path));
    } else if (what == u"more") {
        writeFile(path, bytes + ' ');
    } else {
        QByteArray other = bytes;
        other[other.indexOf("Pat") + 2] = 'x';
        writeFile(path, other);
        const timespec times[2] = { { 0, UTIME_OMIT }, before.st_mtim };
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    }
    QCOMPARE(file.lookChanged() && file.changed(), looked);
    QCOMPARE(file.changed(ole::StoreFile::Look::Thorough), beforeWrite);
    QCOMPARE(file.away(), what == u"away");
    if (what == u"away") {
        try {
            file.read();
            QFAIL("a store that was there and is missing now was read as one");
        } catch (const ole::StoreException& e) {
            QCOMPARE(e.kind(), ole::StoreException::Kind::Away);
        }
        QCOMPARE(file.read({}, {}, ole::StoreFile::Missing::Empty).contacts.size(), 0);
        QVERIFY(!QFile::exists(path));
    }
}

// The same bytes give the same hash however they come in pieces, and one byte other gives
// another.
void TestOutlookStore::contentHashIsTheSameHoweverTheBytesAreCut()
{
    QByteArray bytes(300000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 251);
    const quint64 whole = ContentHash::of(bytes);
    for (const qsizetype piece :
        { qsizetype(1), qsizetype(1000), qsizetype(65536), qsizetype(70001) }) {
        ContentHash cut;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            cut.add(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        QCOMPARE(cut.result(), whole);
    }
    for (const qsizetype at :
        { qsizetype(0), qsizetype(65535), qsizetype(65536), bytes.size() - 1 }) {
        QByteArray other = bytes;
        other[at] = char(other[at] ^ 1);
        QVERIFY2(ContentHash::of(other) != whole, qPrintable(QString::number(at)));
    }
    QVERIFY(ContentHash::of(bytes.first(bytes.size() - 1)) != whole);
}

QTEST_GUILESS_MAIN(TestOutlookStore)
#include "tst_outlookstore.moc"
