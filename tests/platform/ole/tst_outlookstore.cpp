// The simulated Outlook's JSON store: the documented layout read and written, documents that
// are refused and why, and the store behind TOLVANE_OUTLOOK_STORE (loaded at first use,
// written on every save, a file that does not parse left alone).

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/base/Exceptions.h"
#include "platform/ole/Object.h"
#include "platform/ole/OutlookSimulation.h"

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

Object items()
{
    return Object::create(QStringLiteral("Outlook.Application"))
        .get(QStringLiteral("GetNamespace"), { QStringLiteral("MAPI") })
        .toObject()
        .get(QStringLiteral("GetDefaultFolder"), { Value::fromInt64(10) })
        .toObject()
        .get(QStringLiteral("Items"))
        .toObject();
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
    QTest::addRow("same-entry-id")
        << seed(QStringLiteral("duplicates.json")) << "contacts[1]: entry ID \"1\" stands twice";
    QTest::addRow("same-category") << QByteArray(R"({"categories":[{"name":"A","categoryID":"1"},
                                          {"name":"a","categoryID":"2"}]})")
                                   << "categories[1]: category \"a\" stands twice";
    QTest::addRow("no-entry-id") << QByteArray(R"({"contacts":[{"properties":{}}]})")
                                 << "contacts[0]: \"entryID\" must be a text";
    QTest::addRow("entry-id-as-property")
        << QByteArray(R"({"contacts":[{"entryID":"1","properties":{"EntryID":"2"}}]})")
        << "the entry ID is given as";
    QTest::addRow("gender-word") << QByteArray(
        R"({"contacts":[{"entryID":"1","properties":{"Gender":"F"}}]})")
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

QTEST_GUILESS_MAIN(TestOutlookStore)
#include "tst_outlookstore.moc"
