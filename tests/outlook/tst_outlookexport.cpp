// The export of one contact into Outlook: the match by name and what each setting does with
// it, the full name and the category, every mapped property with its conversion, the photo,
// Outlook refusing a property, missing objects, and the store file a user can read back.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtTest>

#include "OutlookFixture.h"
#include "app/Language.h"
#include "contact/eNums.h"
#include "outlook/OutlookFieldMapping.h"
#include "platform/base/Exceptions.h"

using ole::Object;
using ole::OutlookSimulation;
using ole::OutlookStore;
using ole::StoredContactItem;
using ole::Value;
using Op = ole::CallLogEntry::Operation;

// Registers Value with the meta-type system so properties_data can carry it as a column.
Q_DECLARE_METATYPE(ole::Value)

namespace
{

QByteArray pngOf(QColor colour)
{
    // An 8 by 6 image of one colour, as PNG bytes. The photo tests later check that size and the
    // colour at the centre.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A contact with a value in every field the export maps, and a photo.
ContactPtr fullContact()
{
    // The data holds a second business e-mail and a second mobile number, and it mixes CR/LF, CR
    // and LF inside address lines. This lets the tests see which entry of a kind is used and how
    // each line break is treated.
    auto c = std::make_shared<Contact>();
    c->firstName = QStringLiteral("Pat");
    c->lastName = QStringLiteral("O'Brien");
    c->jobtitle = QStringLiteral("Engineer");
    c->businessName = QStringLiteral("Acme");
    c->compartment = QStringLiteral("R&D");
    c->rareForWriting().gender = QStringLiteral("F");
    c->businessStreet = QStringLiteral("Dock Rd\r\nUnit 4");
    // The city mixes all three kinds of line break. Each becomes one space in the written value,
    // giving Dublin North side End.
    c->businessCity = QStringLiteral("Dublin\r\nNorth\rside\nEnd");
    c->businessZip = QStringLiteral("D01");
    c->businessProvince = QStringLiteral("Leinster");
    c->businessCountry = QStringLiteral("Ireland");
    c->businessURL = QStringLiteral("https://acme.example");
    c->homeStreet = QStringLiteral("1 Main St\r\nFlat 2");
    c->homeCity = QStringLiteral("Cork\r\nCentre");
    c->homeZip = QStringLiteral("T12");
    c->homeProvince = QStringLiteral("Munster");
    c->homeCountry = QStringLiteral("Eire");
    c->homePage = QStringLiteral("https://pat.example");
    c->birthdate = QStringLiteral("1980-12-24");
    c->rareForWriting().skypeAddress = QStringLiteral("pat.obrien");
    c->notes = QStringLiteral("line 1\r\nline 2");
    c->title = QStringLiteral("Dr.");
    c->rareForWriting().facebookURL = QStringLiteral("https://facebook.example/pat");
    c->eMailAddresses = { { Language::kBusinessEmail(), QStringLiteral("pat@work.example") },
        { Language::kHomeEmail(), QStringLiteral("pat@home.example") },
        { Language::kOtherEmail(), QStringLiteral("pat@other.example") },
        { Language::kBusinessEmail(), QStringLiteral("second@work.example") } };
    c->phoneNumbers = { { Language::kBusinessPhone(), QStringLiteral("01 1") },
        { Language::kBusinessFax(), QStringLiteral("01 2") },
        { Language::kHomePhone(), QStringLiteral("021 3") },
        { Language::kHomeFax(), QStringLiteral("021 4") },
        { Language::kMobile(), QStringLiteral("087 5") },
        { Language::kMobile(), QStringLiteral("087 6") },
        { Language::kOtherPhone(), QStringLiteral("099 7") } };
    c->photoBinaryString = pngOf(Qt::red);
    return c;
}

ContactPtr named(const QString& first, const QString& last)
{
    auto c = std::make_shared<Contact>();
    c->firstName = first;
    c->lastName = last;
    return c;
}

// What the program did to contact items, user properties and pictures: sets and calls, and
// the gets of user properties.
QStringList writes(const OutlookScope& outlook)
{
    // Keeps the contact item's sets and calls and its UserProperties gets. It also keeps every
    // entry whose kind starts with UserPropert, which covers both UserProperties and UserProperty.
    QStringList lines;
    for (const auto& entry : outlook->callLog()) {
        const bool item = entry.kind == QLatin1String("ContactItem")
            && (entry.operation != Op::Get || entry.member == QLatin1String("UserProperties"));
        if (item || entry.kind.startsWith(QLatin1String("UserPropert")))
            lines << entry.text();
    }
    return lines;
}

int count(const OutlookScope& outlook, const QString& fragment)
{
    return int(outlook.logLines(fragment).size());
}

StoredContactItem& onlyItem(const OutlookScope& outlook)
{
    // The first saved item; tests use it where the store holds a single item.
    return *outlook.store().contacts.at(0);
}

} // namespace

class TestOutlookExport : public QObject
{
    Q_OBJECT

private slots:
    // Dates such as 12/24/1980 in birthday_data are read with this locale in force.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // No store file is named for any test, so each OutlookScope is the only Outlook.
    void init() { qunsetenv("TOLVANE_OUTLOOK_STORE"); }

    void everyMappedFieldInListOrder();
    void properties_data();
    void properties();
    void listFieldsWriteTheirFirstEntryOnly();
    void gender_data();
    void gender();
    void birthday_data();
    void birthday();
    void category_data();
    void category();

    void matchWithoutUpdateIsSkipped();
    void matchWithUpdateIsOverwritten();
    void duplicatesAllowedMeansNoLookup();
    void namelessContactsAreNeverMatched();
    void refusedSearchCreatesANewItem();

    void refusedPropertyCostsOnlyThatField();
    void missingObjectEndsTheContactUnsaved();
    void noContactsFolderWritesNothing();
    void withoutOutlookTheCreationFails();

    void photoGoesThroughAPrivateFileThatIsRemoved();
    void refusedPictureStillSaves();

    void reachesOutlookTellsWhatIsWritten_data();
    void reachesOutlookTellsWhatIsWritten();
    void storeFileHoldsTheExportedItems();
    void storeFileThatDoesNotParseIsKept();
};

void TestOutlookExport::everyMappedFieldInListOrder()
{
    // The photo goes through a temporary file, kept here inside the test's own folder.
    ScopedTemporaryFolder temp;
    OutlookScope outlook;
    ContactPtr contact = fullContact();
    // For this and later calls: a true second argument skips the name lookup, a true third
    // argument overwrites a match, and the fourth names a category. A created item returns 1.
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QString()), QStringLiteral("1"));
    QStringList lines = writes(outlook);
    // The picture's path is the program's own; the line is checked on its own below.
    const qsizetype picture
        = lines.indexOf(QRegularExpression(QStringLiteral("ContactItem.call AddPicture.*")));
    // The picture line is never the first one; it is replaced by a fixed text before the
    // comparison.
    QVERIFY(picture > 0);
    lines[picture] = QStringLiteral("ContactItem.call AddPicture(...)");
    auto set = [](const char* property, const QString& value) {
        return QStringLiteral("ContactItem.set %1() = %2").arg(QLatin1String(property), value);
    };
    auto text = [](const char* value) { return u'"' + QString::fromUtf8(value) + u'"'; };
    // FullName comes first and joins the names with a space, and F is written as Int64(1). The
    // business street keeps its CR/LF while the business city is flattened; the home street is
    // flattened while the home city keeps its break. Only the first business e-mail and the first
    // mobile number appear, Title and the Facebook URL write nothing, and Save comes last.
    const QStringList expected = { set("FullName", text("Pat O'Brien")),
        set("FirstName", text("Pat")), set("LastName", text("O'Brien")), set("gender", "Int64(1)"),
        set("CompanyName", text("Acme")), set("Department", text("R&D")),
        set("JobTitle", text("Engineer")), set("BusinessaddressStreet", text("Dock Rd\r\nUnit 4")),
        set("BusinessaddressCity", text("Dublin North side End")),
        set("BusinessaddressPostalCode", text("D01")),
        set("BusinessaddressState", text("Leinster")),
        set("BusinessaddressCountry", text("Ireland")),
        set("Email1Address", text("pat@work.example")),
        set("Email3Address", text("pat@other.example")), set("BusinessFaxNumber", text("01 2")),
        set("BusinessTelephoneNumber", text("01 1")), set("OtherTelephoneNumber", text("099 7")),
        set("BusinessHomepage", text("https://acme.example")),
        set("HomeaddressStreet", text("1 Main St Flat 2")),
        set("Homeaddresscity", text("Cork\r\nCentre")), set("HomeaddressPostalCode", text("T12")),
        set("HomeaddressState", text("Munster")), set("HomeaddressCountry", text("Eire")),
        set("Email2Address", text("pat@home.example")), set("HomeFaxNumber", text("021 4")),
        set("HomeTelephoneNumber", text("021 3")), set("Webpage", text("https://pat.example")),
        set("Birthday", "Date(1980-12-24)"), set("MobileTelephoneNumber", text("087 5")),
        "ContactItem.get UserProperties()", "UserProperties.get Find(\"Skype\")",
        "ContactItem.get UserProperties()", "UserProperties.get Add(\"Skype\", Int32(1))",
        "UserProperty.set value() = \"pat.obrien\"", set("body", text("line 1\r\nline 2")),
        "ContactItem.call AddPicture(...)", "ContactItem.call Save()" };
    // The Skype name becomes a user property. UserProperties is fetched and searched, then fetched
    // again for Add with Int32(1), and only then is the property's value set.
    QCOMPARE(lines, expected);
    QCOMPARE(outlook.store().contacts.size(), 1);
    QCOMPARE(onlyItem(outlook).userProperty(QStringLiteral("Skype"))->value,
        QStringLiteral("pat.obrien"));
}

void TestOutlookExport::properties_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<Value>("value");
    // Rows read properties under their usual spelling, while the export writes names such as
    // BusinessaddressStreet. The store's lookup must therefore ignore case for these rows to pass.
    auto row = [](const char* property, const char* value) {
        QTest::addRow("%s", property)
            << QString::fromLatin1(property) << Value(QString::fromUtf8(value));
    };
    row("FullName", "Pat O'Brien");
    row("FirstName", "Pat");
    row("LastName", "O'Brien");
    row("JobTitle", "Engineer");
    row("CompanyName", "Acme");
    row("Department", "R&D");
    row("BusinessAddressStreet", "Dock Rd\r\nUnit 4");
    row("BusinessAddressCity", "Dublin North side End");
    row("BusinessAddressPostalCode", "D01");
    row("BusinessAddressState", "Leinster");
    row("BusinessAddressCountry", "Ireland");
    row("Email1Address", "pat@work.example");
    row("Email2Address", "pat@home.example");
    row("Email3Address", "pat@other.example");
    row("BusinessFaxNumber", "01 2");
    row("BusinessTelephoneNumber", "01 1");
    row("OtherTelephoneNumber", "099 7");
    row("HomeTelephoneNumber", "021 3");
    row("HomeFaxNumber", "021 4");
    row("MobileTelephoneNumber", "087 5");
    row("BusinessHomePage", "https://acme.example");
    row("WebPage", "https://pat.example");
    row("HomeAddressStreet", "1 Main St Flat 2");
    row("HomeAddressCity", "Cork\r\nCentre");
    row("HomeAddressPostalCode", "T12");
    row("HomeAddressState", "Munster");
    row("HomeAddressCountry", "Eire");
    row("Body", "line 1\r\nline 2");
    // Fields without a property write nothing.
    row("Title", "");
    row("PersonalHomePage", "");
    row("Categories", "");
    // Birthday is a date value at midnight and Gender is a number, not text. properties() compares
    // whole values, so the type matters.
    QTest::addRow("Birthday") << "Birthday"
                              << Value::fromDate(QDateTime(QDate(1980, 12, 24), QTime(0, 0)));
    QTest::addRow("Gender") << "Gender" << Value::fromInt64(1);
}

void TestOutlookExport::properties()
{
    QFETCH(QString, property);
    QFETCH(Value, value);
    ScopedTemporaryFolder temp;
    OutlookScope outlook;
    ContactPtr contact = fullContact();
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QString()), QStringLiteral("1"));
    QCOMPARE(onlyItem(outlook).get(property), value);
}

void TestOutlookExport::listFieldsWriteTheirFirstEntryOnly()
{
    OutlookScope outlook;
    ContactPtr contact = named(QStringLiteral("Pat"), QStringLiteral("Murphy"));
    // Only the first entry of each kind counts. The first mobile number and the first home e-mail
    // are empty, so the later non-empty ones are not written either; the home phone writes 021 1,
    // once.
    contact->phoneNumbers
        = { { Language::kMobile(), QString() }, { Language::kMobile(), QStringLiteral("087 1") },
              { Language::kHomePhone(), QStringLiteral("021 1") },
              { Language::kHomePhone(), QStringLiteral("021 2") } };
    contact->eMailAddresses = { { Language::kHomeEmail(), QString() },
        { Language::kHomeEmail(), QStringLiteral("later@home.example") } };
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QString()), QStringLiteral("1"));
    QCOMPARE(count(outlook, QStringLiteral("MobileTelephoneNumber")), 0);
    QCOMPARE(count(outlook, QStringLiteral("Email2Address")), 0);
    QCOMPARE(onlyItem(outlook).get(QStringLiteral("HomeTelephoneNumber")).toText(),
        QStringLiteral("021 1"));
    QCOMPARE(count(outlook, QStringLiteral("HomeTelephoneNumber")), 1);
}

void TestOutlookExport::gender_data()
{
    QTest::addColumn<QString>("gender");
    QTest::addColumn<int>("written"); // -1: nothing set
    // Whether Outlook holds the gender as the text means it: unspecified is one of its own.
    QTest::addColumn<bool>("taken");
    QTest::addRow("F") << "F" << 1 << true;
    QTest::addRow("f") << "f" << 1 << true;
    QTest::addRow("M") << "M" << 2 << true;
    QTest::addRow("m") << "m" << 2 << true;
    QTest::addRow("female") << "female" << 1 << true;
    QTest::addRow("weiblich") << "weiblich" << 1 << true;
    // M;male writes 2, and a blank before F is ignored.
    QTest::addRow("male-in-4.0-form") << "M;male" << 2 << true;
    QTest::addRow("space-F") << " F" << 1 << true;
    QTest::addRow("O") << "O" << 0 << false;
    QTest::addRow("divers") << "divers" << 0 << false;
    // O, divers, Mister and none still write 0, but takesText answers false for them. Outlook's
    // own words for unspecified, unknown and U answer true.
    QTest::addRow("mister-is-no-word-for-male") << "Mister" << 0 << false;
    QTest::addRow("outlook-unspecified") << "Unspecified" << 0 << true;
    QTest::addRow("outlook-unspecified-german") << "Nicht angegeben" << 0 << true;
    QTest::addRow("unknown") << "unknown" << 0 << true;
    QTest::addRow("U") << "U" << 0 << true;
    QTest::addRow("none-is-not-unspecified") << "none" << 0 << false;
    QTest::addRow("empty") << "" << -1 << true;
}

void TestOutlookExport::gender()
{
    QFETCH(QString, gender);
    QFETCH(int, written);
    QFETCH(bool, taken);
    OutlookScope outlook;
    ContactPtr contact = named(QStringLiteral("Pat"), QString());
    contact->rareForWriting().gender = gender;
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QString()), QStringLiteral("1"));
    const QStringList sets = outlook.logLines(QStringLiteral("ContactItem.set gender"));
    // An empty gender sets nothing, and takesText is not asked.
    if (written < 0) {
        QVERIFY(sets.isEmpty());
        return;
    }
    QCOMPARE(
        sets, QStringList { QStringLiteral("ContactItem.set gender() = Int64(%1)").arg(written) });
    QCOMPARE(OutlookFieldMapping::takesText(eNums::eFieldName::gender, gender), taken);
}

void TestOutlookExport::birthday_data()
{
    QTest::addColumn<QString>("birthdate");
    QTest::addColumn<QDate>("written"); // null: nothing set
    QTest::addRow("iso") << "1980-12-24" << QDate(1980, 12, 24);
    QTest::addRow("us") << "12/24/1980" << QDate(1980, 12, 24);
    QTest::addRow("database-midnight") << "1980-12-24 00:00:00" << QDate(1980, 12, 24);
    QTest::addRow("iso-t-time-offset") << "1980-12-24T10:00:00+02:00" << QDate(1980, 12, 24);
    // Date text with a time part, an offset or AM still writes only the date, at midnight.
    QTest::addRow("us-seconds-am") << "12/24/1980 12:00:00 AM" << QDate(1980, 12, 24);
    QTest::addRow("not-a-date") << "not a date" << QDate();
    // Text that does not parse, Outlook's 0/0/00 included, sets no birthday.
    QTest::addRow("outlook-no-date") << "0/0/00" << QDate();
    QTest::addRow("empty") << "" << QDate();
}

void TestOutlookExport::birthday()
{
    QFETCH(QString, birthdate);
    QFETCH(QDate, written);
    OutlookScope outlook;
    ContactPtr contact = named(QStringLiteral("Pat"), QString());
    // As the export fills it from a grid row.
    contact->setFieldValue(eNums::eFieldName::birthdate, birthdate);
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QString()), QStringLiteral("1"));
    // The item is saved whether or not a birthday was set.
    QCOMPARE(count(outlook, QStringLiteral("ContactItem.call Save()")), 1);
    const QStringList sets = outlook.logLines(QStringLiteral("ContactItem.set Birthday"));
    if (written.isNull()) {
        QVERIFY(sets.isEmpty());
        return;
    }
    QCOMPARE(sets.size(), 1);
    QCOMPARE(onlyItem(outlook).get(QStringLiteral("Birthday")),
        Value::fromDate(QDateTime(written, QTime(0, 0))));
}

void TestOutlookExport::category_data()
{
    QTest::addColumn<QString>("categories");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("written"); // "-": nothing set
    QTest::addRow("first") << ""
                           << "Friends" << true << "Friends";
    QTest::addRow("appended") << "Business"
                              << "Friends" << true << "Business,Friends";
    // Existing entries are compared trimmed and without regard to case. So friends after a blank
    // already counts as Friends, and nothing is written; the same goes for a category name padded
    // with blanks.
    QTest::addRow("there-with-blank-and-case") << "Business, friends"
                                               << "Friends" << true << "-";
    QTest::addRow("name-with-blanks") << "Friends"
                                      << " Friends " << true << "-";
    // Appending keeps the existing text exactly, odd blanks and empty elements included, and adds
    // a comma and the name.
    QTest::addRow("elements-kept") << "A, B ,,C"
                                   << "D" << true << "A, B ,,C,D";
    // An empty or blank category means the item's categories are not even read.
    QTest::addRow("no-category") << "Business"
                                 << "" << false << "-";
    QTest::addRow("blank-category") << "Business"
                                    << "  " << false << "-";
}

void TestOutlookExport::category()
{
    QFETCH(QString, categories);
    QFETCH(QString, category);
    QFETCH(bool, read);
    QFETCH(QString, written);
    OutlookStore store;
    // The stored contact matches by name and the third argument is true, so the existing item is
    // updated.
    addContact(
        store, { { "FirstName", "Pat" }, { "LastName", "Murphy" }, { "Categories", categories } });
    OutlookScope outlook(store);
    ContactPtr contact = named(QStringLiteral("Pat"), QStringLiteral("Murphy"));
    // The contact's own categories are not written; only the fourth argument counts.
    contact->categories = QStringLiteral("Ignored");
    QCOMPARE(exportToOutlook_WIN(*contact, false, true, category), QStringLiteral("1"));
    QCOMPARE(count(outlook, QStringLiteral("ContactItem.get Categories()")), read ? 1 : 0);
    const QStringList sets = outlook.logLines(QStringLiteral("ContactItem.set Categories"));
    if (written == QLatin1String("-")) {
        QVERIFY(sets.isEmpty());
        QCOMPARE(onlyItem(outlook).get(QStringLiteral("Categories")).toText(), categories);
        return;
    }
    QCOMPARE(sets.size(), 1);
    QCOMPARE(onlyItem(outlook).get(QStringLiteral("Categories")).toText(), written);
}

void TestOutlookExport::matchWithoutUpdateIsSkipped()
{
    OutlookStore store;
    addContact(
        store, { { "FirstName", "Pat" }, { "LastName", "O'Brien" }, { "JobTitle", "Chef" } });
    OutlookScope outlook(store);
    ContactPtr contact = named(QStringLiteral("Pat"), QStringLiteral("O'Brien"));
    contact->jobtitle = QStringLiteral("Engineer");
    // A match without update returns an empty string and leaves the item untouched, with no set
    // and no Save.
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QStringLiteral("Friends")), QString());
    QVERIFY(outlook.logLines(QStringLiteral(".set ")).isEmpty());
    QVERIFY(outlook.logLines(QStringLiteral(".call Save")).isEmpty());
    QCOMPARE(outlook.logLines(QStringLiteral("Items.get Find")),
        QStringList {
            QStringLiteral("Items.get Find(\"[FirstName]='Pat' AND [LastName]='O''Brien'\")") });
    // The search's own folder only: the export's folder step did not run.
    QCOMPARE(count(outlook, QStringLiteral("GetDefaultFolder")), 1);
    // The contact keeps what the search found, converted to a Contact: the stored job title Chef
    // and the uid of the first saved item.
    QVERIFY(contact->rare().searchedInOutlookByName);
    QVERIFY(contact->rare().mOutlookRecordfoundInOutlookByName);
    QCOMPARE(contact->rare().mOutlookRecordfoundInOutlookByName->jobtitle, QStringLiteral("Chef"));
    QCOMPARE(contact->rare().mOutlookRecordfoundInOutlookByName->uid,
        QStringLiteral("0000000000000001"));
    QCOMPARE(onlyItem(outlook).get(QStringLiteral("JobTitle")).toText(), QStringLiteral("Chef"));
}

void TestOutlookExport::matchWithUpdateIsOverwritten()
{
    OutlookStore store;
    auto stored = addContact(store,
        { { "FirstName", "Pat" }, { "LastName", "O'Brien" }, { "JobTitle", "Chef" },
            { "HomeAddressCity", "Cork" } });
    stored->userProperties << std::make_shared<ole::StoredUserProperty>(
        ole::StoredUserProperty { QStringLiteral("Skype"), 1, QStringLiteral("old.name") });
    OutlookScope outlook(store);
    // Lower-case names still match the stored item. The item takes the contact's own spelling for
    // FullName and keeps HomeAddressCity, which the contact leaves empty. The Skype property is
    // updated in place, with no Add and no new item.
    ContactPtr contact = named(QStringLiteral("pat"), QStringLiteral("o'brien"));
    contact->jobtitle = QStringLiteral("Engineer");
    contact->rareForWriting().skypeAddress = QStringLiteral("new.name");
    QCOMPARE(exportToOutlook_WIN(*contact, false, true, QString()), QStringLiteral("1"));
    QCOMPARE(outlook.store().contacts.size(), 1);
    const StoredContactItem& item = onlyItem(outlook);
    QCOMPARE(item.get(QStringLiteral("JobTitle")).toText(), QStringLiteral("Engineer"));
    QCOMPARE(item.get(QStringLiteral("FullName")).toText(), QStringLiteral("pat o'brien"));
    QCOMPARE(item.get(QStringLiteral("HomeAddressCity")).toText(), QStringLiteral("Cork"));
    QCOMPARE(item.userProperties.size(), 1);
    QCOMPARE(item.userProperties.at(0)->value, QStringLiteral("new.name"));
    QVERIFY(outlook.logLines(QStringLiteral("UserProperties.get Add")).isEmpty());
    QVERIFY(outlook.logLines(QStringLiteral("CreateItem")).isEmpty());
}

void TestOutlookExport::duplicatesAllowedMeansNoLookup()
{
    OutlookStore store;
    addContact(store, { { "FirstName", "Pat" }, { "LastName", "O'Brien" } });
    OutlookScope outlook(store);
    ContactPtr contact = named(QStringLiteral("Pat"), QStringLiteral("O'Brien"));
    // With duplicates allowed, both exports create an item next to the stored one, 3 in all,
    // whatever the update flag. No Find runs, and the contact is never marked as searched.
    QCOMPARE(exportToOutlook_WIN(*contact, true, false, QString()), QStringLiteral("1"));
    QCOMPARE(exportToOutlook_WIN(*contact, true, true, QString()), QStringLiteral("1"));
    QCOMPARE(outlook.store().contacts.size(), 3);
    QVERIFY(outlook.logLines(QStringLiteral("Find")).isEmpty());
    QVERIFY(!contact->rare().searchedInOutlookByName);
}

void TestOutlookExport::namelessContactsAreNeverMatched()
{
    OutlookScope outlook;
    for (const QString& company : { QStringLiteral("Acme"), QStringLiteral("Globex") }) {
        // A first name of a single blank and no last name counts as nameless. No search runs, so
        // both exports create items even with update on.
        ContactPtr contact = named(QStringLiteral(" "), QString());
        contact->businessName = company;
        QCOMPARE(exportToOutlook_WIN(*contact, false, true, QString()), QStringLiteral("1"));
        QVERIFY(!contact->rare().mOutlookRecordfoundInOutlookByName);
    }
    QCOMPARE(outlook.store().contacts.size(), 2);
    QVERIFY(outlook.logLines(QStringLiteral("Find")).isEmpty());
    QCOMPARE(outlook.store().contacts.at(1)->get(QStringLiteral("CompanyName")).toText(),
        QStringLiteral("Globex"));
}

void TestOutlookExport::refusedSearchCreatesANewItem()
{
    OutlookStore store;
    addContact(store, { { "FirstName", "Pat" }, { "LastName", "Murphy" } });
    OutlookScope outlook(store);
    // A refused Find logs its filter and counts as no match, so a second item with the same names
    // is created.
    outlook->addFault({ QStringLiteral("Items"), Op::Get, QStringLiteral("Find") });
    QTest::ignoreMessage(QtDebugMsg,
        "OLEException incontacts.Find(Filter) with Filter [FirstName]='Pat' AND "
        "[LastName]='Murphy'");
    ContactPtr contact = named(QStringLiteral("Pat"), QStringLiteral("Murphy"));
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QString()), QStringLiteral("1"));
    QCOMPARE(outlook.store().contacts.size(), 2);
}

void TestOutlookExport::refusedPropertyCostsOnlyThatField()
{
    OutlookScope outlook;
    // Each fault costs only its own field: Email1Address stays empty while the other e-mail and
    // the body arrive.
    outlook->addFault({ QStringLiteral("ContactItem"), Op::Set, QStringLiteral("Email1Address") });
    outlook->addFault({ QStringLiteral("UserProperties"), Op::Get, QStringLiteral("Find") });
    ScopedTemporaryFolder temp;
    ContactPtr contact = fullContact();
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QString()), QStringLiteral("1"));
    const StoredContactItem& item = onlyItem(outlook);
    QCOMPARE(item.get(QStringLiteral("Email1Address")).toText(), QString());
    QCOMPARE(
        item.get(QStringLiteral("Email3Address")).toText(), QStringLiteral("pat@other.example"));
    QCOMPARE(item.get(QStringLiteral("Body")).toText(), QStringLiteral("line 1\r\nline 2"));
    // The user property was refused; the picture still came.
    QVERIFY(item.userProperties.isEmpty());
    QCOMPARE(item.attachments.size(), 1);
}

void TestOutlookExport::missingObjectEndsTheContactUnsaved()
{
    OutlookScope outlook;
    // UserProperties answering nil throws NilObjectException out of the export before the body,
    // the picture and Save. The unsaved item never reaches the store.
    outlook->addFault({ QStringLiteral("ContactItem"), Op::Get, QStringLiteral("UserProperties"), 0,
        OutlookSimulation::Fault::Effect::AnswerNil });
    ContactPtr contact = fullContact();
    QVERIFY_THROWS_EXCEPTION(
        NilObjectException, exportToOutlook_WIN(*contact, false, false, QString()));
    QVERIFY(outlook.logLines(QStringLiteral("Save")).isEmpty());
    QVERIFY(outlook.logLines(QStringLiteral("set body")).isEmpty());
    QVERIFY(outlook.logLines(QStringLiteral("AddPicture")).isEmpty());
    QVERIFY(outlook.store().contacts.isEmpty());

    // The categories read answering nil is the same error.
    outlook->clearFaults();
    outlook->addFault({ QStringLiteral("ContactItem"), Op::Get, QStringLiteral("Categories"), 0,
        OutlookSimulation::Fault::Effect::AnswerNil });
    // Naming the category X makes the export read the item's categories, which is the read that
    // answers nil.
    QVERIFY_THROWS_EXCEPTION(NilObjectException,
        exportToOutlook_WIN(
            *named(QStringLiteral("Ann"), QString()), false, false, QStringLiteral("X")));
    QVERIFY(outlook.store().contacts.isEmpty());
}

void TestOutlookExport::noContactsFolderWritesNothing()
{
    OutlookScope outlook;
    outlook->answerNilForDefaultFolder();
    ContactPtr contact = named(QStringLiteral("Pat"), QStringLiteral("Murphy"));
    // A nil contacts folder gives an empty result without touching any contact item. The next
    // export asks for the folder again rather than keeping the nil.
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QString()), QString());
    QVERIFY(outlook.logLines(QStringLiteral("ContactItem")).isEmpty());
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QString()), QString());
    // Asked again for the next contact; once there, kept for the run.
    outlook->clearFaults();
    outlook->clearCallLog();
    QCOMPARE(exportToOutlook_WIN(*contact, true, false, QString()), QStringLiteral("1"));
    // Duplicates are allowed here, so no search adds a folder request of its own. The single
    // GetDefaultFolder is the export's, and the next export uses the folder it kept.
    QCOMPARE(count(outlook, QStringLiteral("GetDefaultFolder")), 1);
    outlook->clearCallLog();
    QCOMPARE(exportToOutlook_WIN(*contact, true, false, QString()), QStringLiteral("1"));
    QCOMPARE(count(outlook, QStringLiteral("GetDefaultFolder")), 0);
}

void TestOutlookExport::withoutOutlookTheCreationFails()
{
    // There is no OutlookScope and both caches are cleared, so the installation check sees no
    // Outlook.
    cMSOutlook::resetInstalledCache();
    resetOutlookExportCaches();
    ContactPtr contact = named(QStringLiteral("Pat"), QStringLiteral("Murphy"));
    QVERIFY_THROWS_EXCEPTION(OLEException, exportToOutlook_WIN(*contact, false, false, QString()));
    // The creation fails and the contact is not marked as searched; both lookups then answer nil
    // instead of throwing.
    QVERIFY(!contact->rare().searchedInOutlookByName);
    QVERIFY(findInOutlook_WIN(*contact, nullptr).isNil());
    QVERIFY(findInOutlookByName_WIN(*contact, nullptr).isNil());
    // Clears the cached not-installed answer so it does not reach later tests.
    cMSOutlook::resetInstalledCache();
}

void TestOutlookExport::photoGoesThroughAPrivateFileThatIsRemoved()
{
    ScopedTemporaryFolder temp;
    OutlookScope outlook;
    QStringList paths;
    const QList<QColor> colours = { Qt::red, Qt::blue };
    for (const QColor& colour : colours) {
        // Different last names keep the second contact from matching the first, so each export
        // creates its own item with its own picture.
        ContactPtr contact = named(QStringLiteral("Pat"), colour.name());
        contact->photoBinaryString = pngOf(colour);
        QCOMPARE(exportToOutlook_WIN(*contact, false, false, QString()), QStringLiteral("1"));
        const auto& log = outlook->callLog();
        for (const auto& entry : log) {
            if (entry.member == QLatin1String("AddPicture"))
                paths << entry.arguments.at(0).toText();
        }
        outlook->clearCallLog();
    }
    QCOMPARE(paths.size(), 2);
    QVERIFY(paths.at(0) != paths.at(1));
    for (const QString& path : paths) {
        // Each picture went through its own .jpg file in the test's temporary folder, and every
        // such file is gone once the exports are done.
        QVERIFY2(path.startsWith(temp.path() + u'/') && path.endsWith(QLatin1String(".jpg")),
            qPrintable(path));
        QVERIFY(!QFile::exists(path));
    }
    QVERIFY(temp.files().isEmpty());
    for (int i = 0; i < 2; ++i) {
        const auto& item = *outlook.store().contacts.at(i);
        QCOMPARE(item.attachments.size(), 1);
        QCOMPARE(item.attachments.at(0)->fileName, QStringLiteral("ContactPicture.jpg"));
        QImage picture;
        // The attachment decodes as a JPEG of the original 8 by 6 size. Because JPEG is lossy, the
        // centre colour is only required within 40 of the original's red and blue.
        QVERIFY(picture.loadFromData(item.attachments.at(0)->data, "JPG"));
        QCOMPARE(picture.size(), QSize(8, 6));
        const QColor seen = picture.pixelColor(4, 3);
        QVERIFY2(qAbs(seen.red() - colours.at(i).red()) < 40
                && qAbs(seen.blue() - colours.at(i).blue()) < 40,
            qPrintable(seen.name()));
    }
    // A Skype name without a photo adds no picture.
    ContactPtr skypeOnly = named(QStringLiteral("Ann"), QString());
    skypeOnly->rareForWriting().skypeAddress = QStringLiteral("ann");
    QCOMPARE(exportToOutlook_WIN(*skypeOnly, false, false, QString()), QStringLiteral("1"));
    QVERIFY(outlook.logLines(QStringLiteral("AddPicture")).isEmpty());
}

void TestOutlookExport::refusedPictureStillSaves()
{
    ScopedTemporaryFolder temp;
    OutlookScope outlook;
    // When AddPicture is refused, the export still returns 1, the item is saved without an
    // attachment, and the temporary file is removed anyway.
    outlook->addFault({ QStringLiteral("ContactItem"), Op::Call, QStringLiteral("AddPicture") });
    ContactPtr contact = named(QStringLiteral("Pat"), QString());
    contact->photoBinaryString = pngOf(Qt::green);
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QString()), QStringLiteral("1"));
    QCOMPARE(count(outlook, QStringLiteral("AddPicture")), 1);
    QVERIFY(onlyItem(outlook).attachments.isEmpty());
    QVERIFY(temp.files().isEmpty());
    // Bytes that are no picture give no picture and no file.
    ContactPtr broken = named(QStringLiteral("Ann"), QString());
    broken->photoBinaryString = QByteArray("not an image");
    QCOMPARE(exportToOutlook_WIN(*broken, false, false, QString()), QStringLiteral("1"));
    // The count stays 1, so the broken bytes brought no AddPicture call.
    QCOMPARE(count(outlook, QStringLiteral("AddPicture")), 1);
}

// The report names the columns whose field does not reach Outlook: a column of each field,
// written alone, leaves a trace in the item exactly when reachesOutlook says so.
void TestOutlookExport::reachesOutlookTellsWhatIsWritten_data()
{
    QTest::addColumn<qint64>("field");
    // Every field value from 0 to 51 is tried, skipping those without a user-friendly name; that
    // name also labels the row.
    for (qint64 value = 0; value <= 51; ++value) {
        const auto field = eNums::eFieldName(value);
        // The picture fields need a download or picture bytes; the addPicture tests have them.
        if (field == eNums::eFieldName::pictureURL || field == eNums::eFieldName::photoBinaryString
            || eNums::getUserFriendlyFieldName(field).isEmpty())
            continue;
        QTest::addRow("%s", qPrintable(eNums::getUserFriendlyFieldName(field))) << value;
    }
}

void TestOutlookExport::reachesOutlookTellsWhatIsWritten()
{
    QFETCH(qint64, field);
    OutlookScope outlook;
    Contact contact;
    const auto which = eNums::eFieldName(field);
    // Birthdate and gender get text their conversions accept; every other field gets a plain name.
    const QString text = which == eNums::eFieldName::birthdate ? QStringLiteral("1980-12-24")
        : which == eNums::eFieldName::gender                   ? QStringLiteral("F")
                                                               : QStringLiteral("Alex Smith");
    contact.setFieldValue(which, text);
    // A true second argument means no search, so each row starts from a new item.
    QCOMPARE(writeToOutlook(contact, true, false, QString()), OutlookWrite::Created);
    const ole::StoredContactItem& item = *outlook.store().contacts.at(0);
    // FullName is left out because it is composed from the name fields, as
    // matchWithUpdateIsOverwritten shows, rather than carrying one field. Any other non-empty
    // property, a user property or an attachment counts as a trace.
    bool traced = !item.userProperties.isEmpty() || !item.attachments.isEmpty();
    for (auto it = item.properties.cbegin(); it != item.properties.cend(); ++it)
        traced = traced || (it.key() != u"FullName" && !it->toText().isEmpty());
    QCOMPARE(traced, OutlookFieldMapping::reachesOutlook(which));
}

void TestOutlookExport::storeFileHoldsTheExportedItems()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("outlook.json"));
    qputenv("TOLVANE_OUTLOOK_STORE", QFile::encodeName(path));
    // With nothing installed and the file instance and caches reset, the check and the exports
    // below go through the store file named in TOLVANE_OUTLOOK_STORE.
    OutlookSimulation::install(nullptr);
    OutlookSimulation::resetFileInstance();
    cMSOutlook::resetInstalledCache();
    resetOutlookExportCaches();
    QVERIFY(cMSOutlook::isOutlookInstalled());
    ContactPtr contact = named(QStringLiteral("Pat"), QStringLiteral("O'Brien"));
    contact->rareForWriting().skypeAddress = QStringLiteral("pat.obrien");
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QStringLiteral("Friends")),
        QStringLiteral("1"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray json = file.readAll();
    // The file is plain JSON a user can read: the last name, the category, and the user property's
    // name and value all appear as quoted strings.
    for (const char* fragment : { "\"O'Brien\"", "\"Friends\"", "\"Skype\"", "\"pat.obrien\"" })
        QVERIFY2(json.contains(fragment), fragment);

    // Resetting the file instance makes the lookup read the file afresh, where the item holds its
    // category.
    OutlookSimulation::resetFileInstance();
    const Object found
        = cMSOutlook().findContactByName(QStringLiteral("Pat"), QStringLiteral("O'Brien"));
    QVERIFY(!found.isNil());
    QCOMPARE(found.get(QStringLiteral("Categories")).toText(), QStringLiteral("Friends"));
    // A second export of the same contact finds it and leaves it alone.
    resetOutlookExportCaches();
    // With the export caches cleared, the second export finds the item by name and, without
    // update, returns empty.
    QCOMPARE(exportToOutlook_WIN(*contact, false, false, QString()), QString());
    // These resets run only when every check above passed; init still unsets the variable before
    // the next test.
    qunsetenv("TOLVANE_OUTLOOK_STORE");
    OutlookSimulation::resetFileInstance();
    cMSOutlook::resetInstalledCache();
    resetOutlookExportCaches();
}

void TestOutlookExport::storeFileThatDoesNotParseIsKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("outlook.json"));
    // JSON cut off in the middle, which cannot parse.
    const QByteArray bytes("{\"contacts\": [ {\"entryID\": \"1\", ");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    qputenv("TOLVANE_OUTLOOK_STORE", QFile::encodeName(path));
    OutlookSimulation::install(nullptr);
    OutlookSimulation::resetFileInstance();
    cMSOutlook::resetInstalledCache();
    resetOutlookExportCaches();
    ContactPtr contact = named(QStringLiteral("Pat"), QStringLiteral("Murphy"));
    try {
        exportToOutlook_WIN(*contact, false, false, QString());
        QFAIL("the export should fail");
    } catch (const OLEException& e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The unreadable file is left exactly as it was, not overwritten.
    QCOMPARE(file.readAll(), bytes);
    qunsetenv("TOLVANE_OUTLOOK_STORE");
    OutlookSimulation::resetFileInstance();
    cMSOutlook::resetInstalledCache();
    resetOutlookExportCaches();
}

QTEST_MAIN(TestOutlookExport)
#include "tst_outlookexport.moc"
