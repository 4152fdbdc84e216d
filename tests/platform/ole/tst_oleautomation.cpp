// Automation values and objects, and the simulated Outlook behind "Outlook.Application":
// member names, typed properties, searches, user properties, pictures, saving, categories,
// injected faults and the call log.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/base/Exceptions.h"
#include "platform/ole/Object.h"
#include "platform/ole/ScopedOutlookSimulation.h"

using ole::Args;
using ole::Object;
using ole::OutlookSimulation;
using ole::OutlookStore;
using ole::ScopedOutlookSimulation;
using ole::Value;
using Op = ole::CallLogEntry::Operation;

// Registers Value as a metatype, so it can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(ole::Value)

namespace
{

// Stores each pair as a text Value and saves the item into the store. Entry IDs follow save order,
// so in find() the three contacts get 0000000000000001 to 0000000000000003 in call order.
std::shared_ptr<ole::StoredContactItem> addContact(
    OutlookStore& store, const QList<std::pair<QString, QString>>& properties)
{
    auto item = std::make_shared<ole::StoredContactItem>();
    for (const auto& [name, value] : properties)
        item->set(name, Value(value));
    store.save(item);
    return item;
}

Object application()
{
    // Succeeds only while a ScopedOutlookSimulation is active and registered.
    // withoutServerNothingIsRegistered shows it raising OLEException otherwise.
    return Object::create(QStringLiteral("Outlook.Application"));
}

Object nameSpace()
{
    // Each call creates a fresh application and asks it for the "MAPI" namespace.
    // argumentsAreChecked shows any other name, or a number, being refused.
    return application().get(QStringLiteral("GetNamespace"), { QStringLiteral("MAPI") }).toObject();
}

Object contactItems()
{
    // Folder number 10 leads to the contact items. argumentsAreChecked shows that 6 is refused.
    return nameSpace()
        .get(QStringLiteral("GetDefaultFolder"), { Value::fromInt64(10) })
        .toObject()
        .get(QStringLiteral("items"))
        .toObject();
}

Object newItem()
{
    // CreateItem with 2 yields a "ContactItem", while 1 is refused. The item stays out of the
    // folder until Save is called on it.
    return application().get(QStringLiteral("CreateItem"), { Value::fromInt64(2) }).toObject();
}

// Returns true only if body throws Exception or a subclass of it, and false if nothing is thrown.
// Any other exception escapes and fails the calling test.
template <typename Exception, typename Body> bool raises(Body body)
{
    try {
        body();
    } catch (const Exception&) {
        return true;
    }
    return false;
}

} // namespace

class TestOleAutomation : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so no test sees the variable, whether it came from the
    // environment or from an earlier test.
    void init() { qunsetenv("TOLVANE_OUTLOOK_STORE"); }

    void valueText_data();
    void valueText();
    void valueCompare_data();
    void valueCompare();
    void objectsHaveNoTextAndDoNotCompare();

    void nilObjectAndOLEFailuresAreToldApart();
    void withoutServerNothingIsRegistered();

    void memberNamesIgnoreCase();
    void typedProperties_data();
    void typedProperties();

    void find_data();
    void find();

    void userProperties();
    void pictureAndAttachments();
    void saveGivesEntryIdsAndFilesTheItem();
    void categoriesAndAccounts();
    void argumentsAreChecked_data();
    void argumentsAreChecked();

    void faults_data();
    void faults();
    void registrationFaults();
    void callLogRecordsTypedCalls();
    void simulationGoesWithItsLastUser();
};

void TestOleAutomation::valueText_data()
{
    // A number of -999 marks the rows where toInt64() must raise TypeMismatchException. Nil reads
    // as "" and 0. Text keeps its blanks but " 42 " still converts to 42. The double 2.5 gives 3,
    // and 1e300 lies outside the 64-bit range, so it raises. true reads "True" and 1. A date at
    // midnight prints without a time, and any other time adds T09:30:00 style.
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number"); // -999 when there is no integer
    QTest::addRow("nil") << Value() << "" << qint64(0);
    QTest::addRow("text") << Value(QStringLiteral("Pat")) << "Pat" << qint64(-999);
    QTest::addRow("digits") << Value(QStringLiteral(" 42 ")) << " 42 " << qint64(42);
    QTest::addRow("int32") << Value::fromInt32(-7) << "-7" << qint64(-7);
    QTest::addRow("int64") << Value::fromInt64(Q_INT64_C(9000000000)) << "9000000000"
                           << Q_INT64_C(9000000000);
    QTest::addRow("double") << Value::fromDouble(2.5) << "2.5" << qint64(3);
    QTest::addRow("huge-double") << Value::fromDouble(1e300) << "1e+300" << qint64(-999);
    QTest::addRow("bool") << Value::fromBool(true) << "True" << qint64(1);
    QTest::addRow("date") << Value::fromDate(QDateTime(QDate(1980, 12, 24), QTime(0, 0)))
                          << "1980-12-24" << qint64(-999);
    QTest::addRow("date-time") << Value::fromDate(QDateTime(QDate(1980, 12, 24), QTime(9, 30)))
                               << "1980-12-24T09:30:00" << qint64(-999);
}

void TestOleAutomation::valueText()
{
    QFETCH(Value, value);
    QFETCH(QString, text);
    QFETCH(qint64, number);
    QCOMPARE(value.toText(), text);
    if (number == -999)
        QVERIFY(raises<TypeMismatchException>([&] { value.toInt64(); }));
    else
        QCOMPARE(value.toInt64(), number);
}

void TestOleAutomation::valueCompare_data()
{
    QTest::addColumn<Value>("left");
    QTest::addColumn<Value>("right");
    QTest::addColumn<int>("order");
    // Each order is the sign of compare(). Int32 and Int64 compare by value. The wide row uses
    // 2^53+1 against 2^53: both would turn into the same double, yet they must still order. Nil
    // equals both empty text and zero. Text compares with case, and "c" orders after "C". The text
    // "10" compares above the number 9 as a number, whereas as text it would come before "9".
    QTest::addRow("count-below") << Value::fromInt32(3) << Value::fromInt64(4) << -1;
    QTest::addRow("count-equal") << Value::fromInt32(4) << Value::fromInt64(4) << 0;
    QTest::addRow("count-above") << Value::fromInt32(5) << Value::fromInt64(4) << 1;
    QTest::addRow("wide-integers") << Value::fromInt64(Q_INT64_C(9007199254740993))
                                   << Value::fromInt64(Q_INT64_C(9007199254740992)) << 1;
    QTest::addRow("empty-text") << Value(QString()) << Value(QString()) << 0;
    QTest::addRow("nil-as-empty") << Value() << Value(QString()) << 0;
    QTest::addRow("nil-as-zero") << Value() << Value::fromInt64(0) << 0;
    QTest::addRow("text-not-empty") << Value(QStringLiteral("555")) << Value(QString()) << 1;
    QTest::addRow("text-case-counts") << Value(QStringLiteral("contactpicture.jpg"))
                                      << Value(QStringLiteral("ContactPicture.jpg")) << 1;
    QTest::addRow("text-equal") << Value(QStringLiteral("ContactPicture.jpg"))
                                << Value(QStringLiteral("ContactPicture.jpg")) << 0;
    QTest::addRow("number-in-text") << Value(QStringLiteral("10")) << Value::fromInt64(9) << 1;
    QTest::addRow("dates") << Value::fromDate(QDateTime(QDate(2000, 1, 1), QTime(0, 0)))
                           << Value::fromDate(QDateTime(QDate(2001, 1, 1), QTime(0, 0))) << -1;
}

void TestOleAutomation::valueCompare()
{
    QFETCH(Value, left);
    QFETCH(Value, right);
    QFETCH(int, order);
    QCOMPARE(left.compare(right), order);
    // Swapping the sides must negate the order, and rows that compare equal must give 0 both ways.
    QCOMPARE(right.compare(left), -order);
}

void TestOleAutomation::objectsHaveNoTextAndDoNotCompare()
{
    ScopedOutlookSimulation simulation;
    const Value app(application());
    QVERIFY(app.isObject());
    // An object Value prints its kind for debugging, but it has no text and cannot be compared,
    // even with nil.
    QCOMPARE(app.debugText(), QStringLiteral("Object(Application)"));
    QVERIFY(raises<TypeMismatchException>([&] { app.toText(); }));
    QVERIFY(raises<TypeMismatchException>([&] { app.compare(Value()); }));
    // A nil object is no object: it becomes the nil value.
    QVERIFY(Value(Object()).isNil());
    QVERIFY(!Value(QStringLiteral("x")).isObject());
    QVERIFY(Value(QStringLiteral("x")).toObject().isNil());
}

void TestOleAutomation::nilObjectAndOLEFailuresAreToldApart()
{
    const Object nil;
    // Reports which catch clause caught and the exception's typeName(). The OLEException clause
    // comes first, so if NilObjectException derived from it the nil rows would read "OLE:". The
    // nil rows therefore prove the two are separate classes.
    auto classOf = [](auto body) -> QString {
        try {
            body();
        } catch (const OLEException& e) {
            return QStringLiteral("OLE:") + QLatin1String(e.typeName());
        } catch (const NilObjectException& e) {
            return QStringLiteral("nil:") + QLatin1String(e.typeName());
        }
        return QStringLiteral("none");
    };
    QCOMPARE(classOf([&] { nil.get(QStringLiteral("FirstName")); }),
        QStringLiteral("nil:NilObjectException"));
    QCOMPARE(classOf([&] { nil.set(QStringLiteral("FirstName"), {}, Value()); }),
        QStringLiteral("nil:NilObjectException"));
    QCOMPARE(classOf([&] { nil.call(QStringLiteral("Save")); }),
        QStringLiteral("nil:NilObjectException"));
    ScopedOutlookSimulation simulation;
    QCOMPARE(classOf([&] { newItem().get(QStringLiteral("NoSuchProperty")); }),
        QStringLiteral("OLE:OLEException"));
    // Both belong to the program's one hierarchy.
    QVERIFY(raises<RuntimeException>([&] { nil.get(QStringLiteral("x")); }));
    QVERIFY(raises<RuntimeException>([&] { newItem().get(QStringLiteral("x")); }));
}

void TestOleAutomation::withoutServerNothingIsRegistered()
{
    QVERIFY(!OutlookSimulation::active());
    QVERIFY(raises<OLEException>([] { application(); }));
    QVERIFY(raises<RegistryAccessErrorException>(
        [] { ole::openServerRegistration(QStringLiteral("Outlook.Application")); }));
    ScopedOutlookSimulation simulation;
    // The ProgID lookup ignores letter case: lower-case "outlook.application" opens the
    // registration.
    ole::openServerRegistration(QStringLiteral("outlook.application"));
    QVERIFY(!application().isNil());
    // Only Outlook is simulated.
    QVERIFY(raises<OLEException>([] { Object::create(QStringLiteral("Excel.Application")); }));
    QVERIFY(raises<RegistryAccessErrorException>(
        [] { ole::openServerRegistration(QStringLiteral("Excel.Application")); }));
    // Unregistering while the simulation is still active makes both creation and the registration
    // lookup fail again.
    simulation->setRegistered(false);
    QVERIFY(raises<OLEException>([] { application(); }));
    QVERIFY(raises<RegistryAccessErrorException>(
        [] { ole::openServerRegistration(QStringLiteral("Outlook.Application")); }));
}

void TestOleAutomation::memberNamesIgnoreCase()
{
    ScopedOutlookSimulation simulation;
    const Object item = newItem();
    QCOMPARE(item.kind(), QStringLiteral("ContactItem"));
    // Unset texts read empty.
    QCOMPARE(item.get(QStringLiteral("HomeAddressCity")), Value(QString()));
    item.set(QStringLiteral("Homeaddresscity"), {}, Value(QStringLiteral("Cork")));
    QCOMPARE(item.get(QStringLiteral("HomeAddressCity")).toText(), QStringLiteral("Cork"));
    QCOMPARE(item.get(QStringLiteral("HOMEADDRESSCITY")).toText(), QStringLiteral("Cork"));
    // Two properties, not one under two names.
    item.set(QStringLiteral("Webpage"), {}, Value(QStringLiteral("http://a.example")));
    QCOMPARE(item.get(QStringLiteral("PersonalHomePage")).toText(), QString());
    item.set(QStringLiteral("PersonalHomePage"), {}, Value(QStringLiteral("http://b.example")));
    QCOMPARE(item.get(QStringLiteral("WebPage")).toText(), QStringLiteral("http://a.example"));
    // A misspelt name raises for get, set and call alike. call() also refuses a property name, so
    // properties and methods are looked up apart.
    QVERIFY(raises<OLEException>([&] { item.get(QStringLiteral("Homeaddresscty")); }));
    QVERIFY(raises<OLEException>([&] { item.set(QStringLiteral("Homeaddresscty"), {}, Value()); }));
    QVERIFY(raises<OLEException>([&] { item.call(QStringLiteral("Homeaddresscity")); }));
}

void TestOleAutomation::typedProperties_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<Value>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("readBack");
    const Value day = Value::fromDate(QDateTime(QDate(1980, 12, 24), QTime(0, 0)));
    // readBack is the text read after the set was tried. A refused set leaves the default: empty
    // for Birthday and EntryID, "0" for gender. Birthday takes only a date, not date-like text.
    // Gender accepts 1 and 2 as either integer width, but refuses 3 and the text "1". The text
    // property User4 takes a number and reads it back as "12". The names vary in case on purpose.
    QTest::addRow("birthday-date") << "Birthday" << day << true << "1980-12-24";
    QTest::addRow("birthday-text")
        << "Birthday" << Value(QStringLiteral("1980-12-24")) << false << "";
    QTest::addRow("gender-female") << "gender" << Value::fromInt64(1) << true << "1";
    QTest::addRow("gender-int32") << "Gender" << Value::fromInt32(2) << true << "2";
    QTest::addRow("gender-out-of-range") << "gender" << Value::fromInt64(3) << false << "0";
    QTest::addRow("gender-text") << "gender" << Value(QStringLiteral("1")) << false << "0";
    QTest::addRow("text-from-number") << "User4" << Value::fromInt64(12) << true << "12";
    QTest::addRow("entry-id-read-only")
        << "EntryID" << Value(QStringLiteral("00AB")) << false << "";
}

void TestOleAutomation::typedProperties()
{
    QFETCH(QString, property);
    QFETCH(Value, value);
    QFETCH(bool, accepted);
    QFETCH(QString, readBack);
    ScopedOutlookSimulation simulation;
    const Object item = newItem();
    const bool refused = raises<OLEException>([&] { item.set(property, {}, value); });
    QCOMPARE(!refused, accepted);
    QCOMPARE(item.get(property).toText(), readBack);
}

void TestOleAutomation::find_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("found"); // entry ID, "" for nil, "error" for OLEException
    // The filter grammar is a bracketed field name, '=' and a single-quoted value with '' for a
    // quote, joined by AND. Names and values match without regard to case. OR, bare names,
    // unquoted values, a dangling AND, an empty filter and an unclosed quote all raise. When
    // several items match, the one saved first wins. For example, [User4]='' matches contacts 1
    // and 2 and returns 1.
    QTest::addRow("both-names") << "[FirstName]='Pat' AND [LastName]='O''Brien'"
                                << "0000000000000002";
    QTest::addRow("case-ignored") << "[firstname]='PAT' and [LASTNAME]='o''brien'"
                                  << "0000000000000002";
    QTest::addRow("first-of-two") << "[FirstName]='Pat'"
                                  << "0000000000000001";
    QTest::addRow("blanks-around-equals") << "[FirstName] = 'Ann'"
                                          << "0000000000000003";
    QTest::addRow("no-match") << "[FirstName]='Pat' AND [LastName]='OBrien'"
                              << "";
    QTest::addRow("unset-reads-empty") << "[User4]=''"
                                       << "0000000000000001";
    QTest::addRow("user4") << "[User4]='id-7'"
                           << "0000000000000003";
    QTest::addRow("quote-inside-value") << "[LastName]='O'Brien'"
                                        << "error";
    QTest::addRow("unknown-field") << "[Surname]='Pat'"
                                   << "error";
    QTest::addRow("no-brackets") << "FirstName='Pat'"
                                 << "error";
    QTest::addRow("unquoted") << "[FirstName]=Pat"
                              << "error";
    QTest::addRow("dangling-and") << "[FirstName]='Pat' AND "
                                  << "error";
    QTest::addRow("or") << "[FirstName]='Pat' OR [FirstName]='Ann'"
                        << "error";
    QTest::addRow("empty") << ""
                           << "error";
    QTest::addRow("unterminated") << "[FirstName]='Pat"
                                  << "error";
}

void TestOleAutomation::find()
{
    QFETCH(QString, filter);
    QFETCH(QString, found);
    OutlookStore store;
    addContact(store, { { "FirstName", "Pat" }, { "LastName", "Murphy" } });
    addContact(store, { { "FirstName", "Pat" }, { "LastName", "O'Brien" } });
    addContact(store, { { "FirstName", "Ann" }, { "User4", "id-7" } });
    // An unsaved item is not in the folder.
    ScopedOutlookSimulation simulation(store);
    newItem().set(QStringLiteral("FirstName"), {}, Value(QStringLiteral("Ann")));
    const Object items = contactItems();
    if (found == QLatin1String("error")) {
        QVERIFY(raises<OLEException>([&] { items.get(QStringLiteral("Find"), { filter }); }));
        return;
    }
    // A filter that parses but matches nothing answers nil rather than raising.
    const Value result = items.get(QStringLiteral("Find"), { filter });
    if (found.isEmpty()) {
        QVERIFY(result.isNil());
        return;
    }
    QVERIFY(result.isObject());
    QCOMPARE(result.toObject().get(QStringLiteral("EntryID")).toText(), found);
}

void TestOleAutomation::userProperties()
{
    ScopedOutlookSimulation simulation;
    const Object item = newItem();
    const Object properties = item.get(QStringLiteral("UserProperties")).toObject();
    QCOMPARE(properties.kind(), QStringLiteral("UserProperties"));
    // Find on a name that was never added answers nil. Add returns the new property object, so a
    // value set through it is stored on the item.
    QVERIFY(properties.get(QStringLiteral("Find"), { QStringLiteral("Skype") }).isNil());
    const Object skype
        = properties.get(QStringLiteral("Add"), { QStringLiteral("Skype"), Value::fromInt32(1) })
              .toObject();
    skype.set(QStringLiteral("value"), {}, Value(QStringLiteral("pat.obrien")));
    // A fresh UserProperties collection finds the value by its lower-case name. Type reads back as
    // the Int32 that Add was given.
    const Object again = item.get(QStringLiteral("UserProperties"))
                             .toObject()
                             .get(QStringLiteral("Find"), { QStringLiteral("skype") })
                             .toObject();
    QCOMPARE(again.get(QStringLiteral("Value")).toText(), QStringLiteral("pat.obrien"));
    QCOMPARE(again.get(QStringLiteral("Type")), Value::fromInt32(1));
    // One property per name.
    QVERIFY(raises<OLEException>([&] {
        properties.get(QStringLiteral("Add"), { QStringLiteral("SKYPE"), Value::fromInt32(1) });
    }));
    // The refused duplicate added nothing, so there is still one property.
    QCOMPARE(properties.get(QStringLiteral("Count")), Value::fromInt32(1));
}

void TestOleAutomation::pictureAndAttachments()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("a.jpg"));
    const QString second = dir.filePath(QStringLiteral("b.jpg"));
    // The two files differ in content, so the saved copy shows which picture was kept. Each QFile
    // closes when its loop pass ends, before AddPicture reads the file.
    for (const auto& [path, bytes] : { std::pair { first, QByteArray("first picture") },
             std::pair { second, QByteArray("second picture") } }) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ScopedOutlookSimulation simulation;
    const Object item = newItem();
    item.call(QStringLiteral("AddPicture"), { first });
    // The contact has one picture: a second one replaces it.
    item.call(QStringLiteral("AddPicture"), { second });
    QVERIFY(raises<OLEException>([&] {
        // A path to a file that does not exist raises, and the picture already there stays in
        // place.
        item.call(QStringLiteral("AddPicture"), { dir.filePath(QStringLiteral("none.jpg")) });
    }));
    const Object attachments = item.get(QStringLiteral("Attachments")).toObject();
    QCOMPARE(attachments.get(QStringLiteral("count")), Value::fromInt32(1));
    // Attachment positions start at 1, and position 2 raises because there is only one attachment.
    // The attachment's file name is always "ContactPicture.jpg", whatever the source file was
    // called.
    const Object picture
        = attachments.get(QStringLiteral("item"), { Value::fromInt64(1) }).toObject();
    QCOMPARE(
        picture.get(QStringLiteral("FileName")).toText(), QStringLiteral("ContactPicture.jpg"));
    const QString saved = dir.filePath(QStringLiteral("saved.jpg"));
    picture.call(QStringLiteral("SaveAsFile"), { saved });
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("second picture"));
    QVERIFY(raises<OLEException>([&] {
        // Saving into a folder that does not exist raises instead of creating it.
        picture.call(QStringLiteral("SaveAsFile"), { dir.filePath(QStringLiteral("no/such/x")) });
    }));
    QVERIFY(raises<OLEException>(
        [&] { attachments.get(QStringLiteral("item"), { Value::fromInt64(2) }); }));
}

void TestOleAutomation::saveGivesEntryIdsAndFilesTheItem()
{
    ScopedOutlookSimulation simulation;
    const Object items = contactItems();
    const Object first = newItem();
    // Before its first Save an item has no entry ID and the folder holds nothing. Saving the same
    // item again keeps its ID. A second item gets the next number and is reachable by position 2.
    QCOMPARE(first.get(QStringLiteral("EntryID")).toText(), QString());
    QCOMPARE(items.get(QStringLiteral("Count")), Value::fromInt32(0));
    first.call(QStringLiteral("Save"));
    QCOMPARE(first.get(QStringLiteral("EntryId")).toText(), QStringLiteral("0000000000000001"));
    first.call(QStringLiteral("Save"));
    QCOMPARE(first.get(QStringLiteral("EntryId")).toText(), QStringLiteral("0000000000000001"));
    const Object second = newItem();
    second.call(QStringLiteral("save"));
    QCOMPARE(second.get(QStringLiteral("EntryID")).toText(), QStringLiteral("0000000000000002"));
    QCOMPARE(items.get(QStringLiteral("count")), Value::fromInt32(2));
    QCOMPARE(items.get(QStringLiteral("item"), { Value::fromInt32(2) })
                 .toObject()
                 .get(QStringLiteral("EntryID"))
                 .toText(),
        QStringLiteral("0000000000000002"));
    // An identifier in use is skipped, also when the counter says otherwise.
    simulation->store().nextEntryNumber = 1;
    // After the counter is reset to 1, IDs 1 and 2 are taken, so the third item gets
    // 0000000000000003.
    const Object third = newItem();
    third.call(QStringLiteral("Save"));
    QCOMPARE(third.get(QStringLiteral("EntryID")).toText(), QStringLiteral("0000000000000003"));
}

void TestOleAutomation::categoriesAndAccounts()
{
    // The store is seeded with one category whose ID is "1" and one account, before the simulation
    // is built over it.
    OutlookStore store;
    store.categories << std::make_shared<ole::StoredCategory>(
        ole::StoredCategory { QStringLiteral("Business"), QStringLiteral("1") });
    store.accounts << std::make_shared<ole::StoredAccount>(
        ole::StoredAccount { QStringLiteral("pat@example.com") });
    ScopedOutlookSimulation simulation(store);
    const Object categories = nameSpace().get(QStringLiteral("Categories")).toObject();
    QCOMPARE(categories.get(QStringLiteral("Count")), Value::fromInt32(1));
    const Object business
        = categories.get(QStringLiteral("item"), { Value::fromInt64(1) }).toObject();
    QCOMPARE(business.get(QStringLiteral("Name")).toText(), QStringLiteral("Business"));
    QCOMPARE(business.get(QStringLiteral("CategoryID")).toText(), QStringLiteral("1"));
    // Names compare ignoring letter case, and nothing else.
    QVERIFY(raises<OLEException>(
        [&] { categories.get(QStringLiteral("add"), { QStringLiteral("BUSINESS") }); }));
    // "BUSINESS" is refused as a duplicate, but " Business" with a leading blank counts as a new
    // name and gets ID "2". Friends then gets "3". The additions reach the store, which grows to 3
    // categories.
    const Object spaced
        = categories.get(QStringLiteral("add"), { QStringLiteral(" Business") }).toObject();
    QCOMPARE(spaced.get(QStringLiteral("CategoryID")).toText(), QStringLiteral("2"));
    const Object friends
        = categories.get(QStringLiteral("add"), { QStringLiteral("Friends") }).toObject();
    QCOMPARE(friends.get(QStringLiteral("CategoryID")).toText(), QStringLiteral("3"));
    QCOMPARE(simulation->store().categories.size(), 3);
    const Object accounts = nameSpace().get(QStringLiteral("Accounts")).toObject();
    const Object account = accounts.get(QStringLiteral("Item"), { Value::fromInt64(1) }).toObject();
    QCOMPARE(account.get(QStringLiteral("Name")).toText(), QStringLiteral("pat@example.com"));
    // An account has a Name but no CategoryID property.
    QVERIFY(raises<OLEException>([&] { account.get(QStringLiteral("CategoryID")); }));
}

void TestOleAutomation::argumentsAreChecked_data()
{
    // Each row names a key in the table of calls in argumentsAreChecked, and every one of those
    // calls must raise OLEException.
    QTest::addColumn<QString>("call");
    QTest::addRow("other-namespace") << "GetNamespace-X";
    QTest::addRow("namespace-not-text") << "GetNamespace-number";
    QTest::addRow("appointment-item") << "CreateItem-1";
    QTest::addRow("inbox") << "GetDefaultFolder-6";
    QTest::addRow("item-zero") << "item-0";
    QTest::addRow("item-text") << "item-text";
    QTest::addRow("property-with-argument") << "FirstName-arg";
}

void TestOleAutomation::argumentsAreChecked()
{
    QFETCH(QString, call);
    OutlookStore store;
    addContact(store, { { "FirstName", "Pat" } });
    ScopedOutlookSimulation simulation(store);
    const Object app = application();
    // Each lambda builds its own chain of objects from the simulation. A row name missing from the
    // table would give an empty std::function. Calling that throws std::bad_function_call, which
    // escapes raises() and fails the test.
    const QHash<QString, std::function<void()>> calls {
        { "GetNamespace-X",
            [&] { app.get(QStringLiteral("GetNamespace"), { QStringLiteral("X") }); } },
        { "GetNamespace-number",
            [&] { app.get(QStringLiteral("GetNamespace"), { Value::fromInt32(1) }); } },
        { "CreateItem-1", [&] { app.get(QStringLiteral("CreateItem"), { Value::fromInt64(1) }); } },
        { "GetDefaultFolder-6",
            [&] { nameSpace().get(QStringLiteral("GetDefaultFolder"), { Value::fromInt64(6) }); } },
        { "item-0", [&] { contactItems().get(QStringLiteral("item"), { Value::fromInt64(0) }); } },
        { "item-text",
            [&] { contactItems().get(QStringLiteral("item"), { QStringLiteral("1") }); } },
        { "FirstName-arg",
            [&] { newItem().get(QStringLiteral("FirstName"), { Value::fromInt64(1) }); } },
    };
    QVERIFY(raises<OLEException>(calls.value(call)));
}

void TestOleAutomation::faults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("nth");
    QTest::addColumn<bool>("nil");
    // In outcomes, v means a value, n means nil and E means OLEException for each of the three
    // gets. nth 0 hits every matching call, and 2 or 3 hits only that call. The member name
    // matches without regard to case, and an empty kind still matches the ContactItem. A different
    // kind, member or operation never fires.
    QTest::addColumn<QString>("outcomes"); // per attempt of three gets of "FirstName": v, n, E
    QTest::addRow("every-get") << "ContactItem" << int(Op::Get) << "firstname" << 0 << false
                               << "EEE";
    QTest::addRow("second-get") << "ContactItem" << int(Op::Get) << "FirstName" << 2 << false
                                << "vEv";
    QTest::addRow("third-answers-nil") << "" << int(Op::Get) << "FirstName" << 3 << true << "vvn";
    QTest::addRow("every-answers-nil") << "" << int(Op::Get) << "FirstName" << 0 << true << "nnn";
    QTest::addRow("other-kind") << "Items" << int(Op::Get) << "FirstName" << 0 << false << "vvv";
    QTest::addRow("other-member") << "ContactItem" << int(Op::Get) << "LastName" << 0 << false
                                  << "vvv";
    QTest::addRow("other-operation")
        << "ContactItem" << int(Op::Set) << "FirstName" << 0 << false << "vvv";
}

void TestOleAutomation::faults()
{
    QFETCH(QString, kind);
    QFETCH(int, operation);
    QFETCH(QString, member);
    QFETCH(int, nth);
    QFETCH(bool, nil);
    QFETCH(QString, outcomes);
    ScopedOutlookSimulation simulation;
    const Object item = newItem();
    // The fault is added after newItem(), so creating the application and the item does not count
    // towards nth.
    simulation->addFault({ kind, Op(operation), member, nth,
        nil ? OutlookSimulation::Fault::Effect::AnswerNil
            : OutlookSimulation::Fault::Effect::RaiseOLEException });
    QString seen;
    for (int i = 0; i < 3; ++i) {
        try {
            seen += item.get(QStringLiteral("FirstName")).isNil() ? u'n' : u'v';
        } catch (const OLEException&) {
            seen += u'E';
        }
    }
    QCOMPARE(seen, outcomes);
    // Failed calls are in the log too.
    QCOMPARE(simulation->callLog().size(), 5);
}

// A stored registration fault is rethrown with its own type, here IOException, and nullptr clears
// it. A Create fault with an empty kind, keyed by the ProgID, makes creation raise until
// clearFaults. failLogon makes Logon raise, and answerNilForDefaultFolder makes GetDefaultFolder
// answer nil.
void TestOleAutomation::registrationFaults()
{
    ScopedOutlookSimulation simulation;
    simulation->setRegistrationFault(std::make_exception_ptr(IOException(QStringLiteral("disk"))));
    QVERIFY(raises<IOException>(
        [] { ole::openServerRegistration(QStringLiteral("Outlook.Application")); }));
    simulation->setRegistrationFault(nullptr);
    ole::openServerRegistration(QStringLiteral("Outlook.Application"));
    simulation->addFault({ QString(), Op::Create, QStringLiteral("Outlook.Application") });
    QVERIFY(raises<OLEException>([] { application(); }));
    simulation->clearFaults();
    simulation->failLogon();
    QVERIFY(raises<OLEException>([] { nameSpace().call(QStringLiteral("Logon")); }));
    simulation->answerNilForDefaultFolder();
    QVERIFY(nameSpace().get(QStringLiteral("GetDefaultFolder"), { Value::fromInt64(10) }).isNil());
}

void TestOleAutomation::callLogRecordsTypedCalls()
{
    ScopedOutlookSimulation simulation;
    const Object app = application();
    const Object ns
        = app.get(QStringLiteral("GetNamespace"), { QStringLiteral("MAPI") }).toObject();
    ns.call(QStringLiteral("Logon"),
        { QString(), QString(), QStringLiteral("False"), QStringLiteral("False") });
    const Object item = app.get(QStringLiteral("CreateItem"), { Value::fromInt64(2) }).toObject();
    item.set(QStringLiteral("gender"), {}, Value::fromInt64(1));
    item.get(QStringLiteral("Firstname"));
    // Each line shows the kind, the operation and the member as the caller spelt it, followed by
    // the arguments. Text arguments are quoted and integers are written as Int64(2). A set shows
    // the assigned value after " = ".
    QCOMPARE(simulation->callLogText(),
        QStringList({ "create Outlook.Application", "Application.get GetNamespace(\"MAPI\")",
            "NameSpace.call Logon(\"\", \"\", \"False\", \"False\")",
            "Application.get CreateItem(Int64(2))", "ContactItem.set gender() = Int64(1)",
            "ContactItem.get Firstname()" }));
    const auto& log = simulation->callLog();
    // The logged result is an object of kind NameSpace, but not the one the caller got, and any
    // member call on it raises OLEException.
    QCOMPARE(log.at(1).value.debugText(), QStringLiteral("Object(NameSpace)"));
    QVERIFY(log.at(1).value.toObject() != ns);
    QVERIFY(raises<OLEException>(
        [&] { log.at(1).value.toObject().get(QStringLiteral("Categories")); }));
    // Arguments keep their type: "False" stays text and is not turned into a bool.
    QCOMPARE(log.at(2).arguments.at(2).type(), Value::Type::Text);
    // The unset Firstname was logged as the empty text it returned.
    QCOMPARE(log.at(5).value, Value(QString()));
    simulation->clearCallLog();
    QVERIFY(simulation->callLog().isEmpty());
}

void TestOleAutomation::simulationGoesWithItsLastUser()
{
    std::weak_ptr<OutlookSimulation> weak;
    {
        ScopedOutlookSimulation simulation;
        // simulation.get() yields a shared pointer, and the weak pointer expires only once nothing
        // holds the simulation. The item is saved with a user property, so both the call log and
        // the store hold objects from the simulation.
        weak = simulation.get();
        const Object item = newItem();
        item.get(QStringLiteral("UserProperties"))
            .toObject()
            .get(QStringLiteral("Add"), { QStringLiteral("Skype"), Value::fromInt32(1) });
        item.call(QStringLiteral("Save"));
        QVERIFY(!weak.expired());
    }
    // Neither the call log nor the store keeps an object of the simulation alive.
    QVERIFY(weak.expired());
}

QTEST_GUILESS_MAIN(TestOleAutomation)
#include "tst_oleautomation.moc"
