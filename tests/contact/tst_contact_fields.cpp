// Reading and writing contact fields by enumeration value, with the normalisation of names,
// gender, birth and creation dates.

#include <QLocale>
#include <QtTest>

#include "contact/Contact.h"

using eNums::eFieldName;

// Registered with Qt's meta-type system, while the data tables below still pass raw qint64 values
// and convert them with F.
Q_DECLARE_METATYPE(eFieldName)

namespace
{

// The variant alternative a field read returns, stored as an int in data rows so QTest can compare
// it.
enum class Kind { Empty, Text, List, Bytes };

// Checks text, list and bytes in turn; any other alternative, including the empty one, counts as
// Empty.
Kind kindOf(const FieldValue& value)
{
    if (std::holds_alternative<QString>(value))
        return Kind::Text;
    if (std::holds_alternative<QStringList>(value))
        return Kind::List;
    if (std::holds_alternative<QByteArray>(value))
        return Kind::Bytes;
    return Kind::Empty;
}

// Casts without a range check, so tests can pass numbers below or above every enumerator, such as
// -1 and 1000, and see how reads and writes treat them.
eFieldName F(qint64 value)
{
    return static_cast<eFieldName>(value);
}

// Every text property set to a text naming it, so a read of the wrong property shows.
void fillTexts(Contact& c)
{
    c.firstName = "first";
    c.lastName = "last";
    c.jobtitle = "job";
    c.businessName = "company";
    c.businessStreet = "bstreet";
    c.businessCity = "bcity";
    c.businessZip = "bzip";
    c.businessCountry = "bcountry";
    c.businessURL = "burl";
    c.businessProvince = "bprov";
    c.homeStreet = "hstreet";
    c.homeCity = "hcity";
    c.homeZip = "hzip";
    c.homeCountry = "hcountry";
    c.homePage = "hpage";
    c.homeProvince = "hprov";
    c.birthdate = "bday";
    c.rareForWriting().photoURL = "purl";
    c.rareForWriting().skypeAddress = "skype";
    c.notes = "notes";
    c.categories = "cats";
    c.rareForWriting().gender = "gender";
    c.compartment = "dept";
    c.rareForWriting().officeDescription = "unit";
    c.title = "title";
    c.rareForWriting().suffix = "suffix";
    c.additionalNames = "middle";
    c.rareForWriting().facebookURL = "fb";
    c.rareForWriting().LinkedInURL = "li";
    c.rareForWriting().XINGURL = "xing";
    c.rareForWriting().twitterURL = "tw";
    c.rareForWriting().geoData = "geo";
}

} // namespace

// Each slot with a _data partner runs once for every row that partner adds.
class TestContactFields : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default locale to US English so readCreated's expected text such as "3/9/24" does
    // not depend on the machine; created switches locale per row and returns to this one.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void readKinds_data();
    void readKinds();
    void readListsInStoredOrder();
    void readPhotoBytesAreTheContactsOwn();
    void readCombinedNames_data();
    void readCombinedNames();
    void readCreated();

    void write_data();
    void write();
    void writeIgnoredFieldsChangeNothing_data();
    void writeIgnoredFieldsChangeNothing();
    void writeListsKeepCallOrder();
    void writeWholeAddressLeavesParts();
    void writeLaterTitleColumnOverwrites();

    void gender_data();
    void gender();

    void birthdate_data();
    void birthdate();

    void created_data();
    void created();
};

void TestContactFields::readKinds_data()
{
    QTest::addColumn<qint64>("field");
    QTest::addColumn<int>("kindOnNew");
    QTest::addColumn<QString>("textOnFilled");

    // Expected text per raw field value after fillTexts; 46 and 47 expect the joined forms "first
    // last" and "last, first" rather than a single stored property.
    const QHash<qint64, QString> texts {
        { 0, "first" },
        { 1, "last" },
        { 2, "job" },
        { 3, "company" },
        { 4, "bstreet" },
        { 5, "bcity" },
        { 6, "bzip" },
        { 7, "bcountry" },
        { 10, "burl" },
        { 12, "bprov" },
        { 13, "hstreet" },
        { 14, "hcity" },
        { 15, "hzip" },
        { 16, "hcountry" },
        { 19, "hpage" },
        { 21, "hprov" },
        { 22, "bday" },
        { 23, "purl" },
        { 24, "skype" },
        { 28, "notes" },
        { 33, "cats" },
        { 34, "gender" },
        { 35, "dept" },
        { 36, "unit" },
        { 37, "title" },
        { 38, "suffix" },
        { 39, "middle" },
        { 42, "fb" },
        { 43, "li" },
        { 44, "xing" },
        { 45, "tw" },
        { 46, "first last" },
        { 47, "last, first" },
        { 48, "geo" },
    };
    // Values that read as a string list even on a fresh contact; they are checked for kind only,
    // since fillTexts sets no list.
    const QList<qint64> lists { 8, 9, 11, 17, 18, 20, 26, 40, 41 };
    // Runs one past each end of the readable range, so -1 and 52, like gaps such as 25, expect the
    // empty kind on both contacts.
    for (qint64 value = -1; value <= 52; ++value) {
        Kind kind = Kind::Empty;
        QString text;
        if (lists.contains(value)) {
            kind = Kind::List;
        } else if (texts.contains(value)) {
            kind = Kind::Text;
            text = texts.value(value);
        } else if (value == 49 || value == 50 || value == 51) {
            kind = Kind::Text; // whole addresses, checked with the address tests
        }
        // Each row is named after its raw value, so a failure points straight at the number.
        QTest::addRow("field-%lld", value) << value << int(kind) << text;
    }
}

void TestContactFields::readKinds()
{
    QFETCH(qint64, field);
    QFETCH(int, kindOnNew);
    QFETCH(QString, textOnFilled);

    Contact empty;
    // A fresh contact must return the same alternative as a filled one, so text fields give a
    // string even when nothing was set.
    const FieldValue value = empty.getFieldValue(F(field));
    QCOMPARE(int(kindOf(value)), kindOnNew);
    // List fields must also hold no entries on a fresh contact.
    if (kindOnNew == int(Kind::List))
        QVERIFY(std::get<QStringList>(value).isEmpty());

    Contact filled;
    fillTexts(filled);
    const FieldValue filledValue = filled.getFieldValue(F(field));
    QCOMPARE(int(kindOf(filledValue)), kindOnNew);
    // Rows with no expected text, the lists and whole addresses, compare only the kind.
    if (!textOnFilled.isEmpty())
        QCOMPARE(std::get<QString>(filledValue), textOnFilled);
}

void TestContactFields::readListsInStoredOrder()
{
    Contact c;
    // Labels differ in case and one number is empty: the mobile read expects both "mobile"
    // entries, the empty one included, in stored order.
    c.phoneNumbers = { phoneNumber("mobile", "m1"), phoneNumber("home phone", "h1"),
        phoneNumber("MOBILE", ""), phoneNumber("business fax", "f1") };
    c.eMailAddresses = { eMailAddress("other email", "o1"), eMailAddress("main", "x"),
        eMailAddress("other email", "o2") };
    QCOMPARE(std::get<QStringList>(c.getFieldValue(eFieldName::mobile)), QStringList({ "m1", "" }));
    QCOMPARE(std::get<QStringList>(c.getFieldValue(eFieldName::homePhone)), QStringList { "h1" });
    QCOMPARE(std::get<QStringList>(c.getFieldValue(eFieldName::businessFax)), QStringList { "f1" });
    // An address of no stated kind shows as an other one, in its place among them.
    QCOMPARE(std::get<QStringList>(c.getFieldValue(eFieldName::otherEmail)),
        QStringList({ "o1", "x", "o2" }));
    // No address carries a business label, so that list is empty rather than absent.
    QVERIFY(std::get<QStringList>(c.getFieldValue(eFieldName::businessEmail)).isEmpty());
    // fieldValueToText joins a list with a comma and a blank.
    QCOMPARE(fieldValueToText(c.getFieldValue(eFieldName::otherEmail)), QString("o1, x, o2"));
}

void TestContactFields::readPhotoBytesAreTheContactsOwn()
{
    Contact c;
    // The explicit length keeps the embedded zero byte; built from the plain literal, the array
    // would stop before it.
    c.photoBinaryString = QByteArray("\x89PNG\0bytes", 10);
    const FieldValue value = c.getFieldValue(eFieldName::photoBinaryString);
    QVERIFY(std::holds_alternative<QByteArray>(value));
    QCOMPARE(std::get<QByteArray>(value), *c.photoBinaryString);
    // Equal data pointers show the returned array shares the contact's buffer instead of holding a
    // deep copy.
    QCOMPARE(std::get<QByteArray>(value).constData(), c.photoBinaryString->constData());

    // Empty bytes are still bytes: absent and empty differ.
    c.photoBinaryString = QByteArray();
    QVERIFY(std::holds_alternative<QByteArray>(c.getFieldValue(eFieldName::photoBinaryString)));
}

void TestContactFields::readCombinedNames_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("firstLast");
    QTest::addColumn<QString>("lastCommaFirst");
    // The expected texts show no trimming: first-last is first, blank, last, and the other is
    // last, comma, blank, first, so empty parts leave bare separators.
    QTest::addRow("both-empty") << ""
                                << ""
                                << " "
                                << ", ";
    QTest::addRow("only-last") << ""
                               << "Meier"
                               << " Meier"
                               << "Meier, ";
    QTest::addRow("only-first") << "Anna"
                                << ""
                                << "Anna "
                                << ", Anna";
    // Traced: "Meier " plus ", " plus " Anna" gives "Meier ,  Anna", keeping both stray blanks.
    QTest::addRow("untrimmed") << " Anna"
                               << "Meier "
                               << " Anna Meier "
                               << "Meier ,  Anna";
}

void TestContactFields::readCombinedNames()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    Contact c;
    c.firstName = first;
    c.lastName = last;
    // QTEST fetches the expected value by column name from the current data row.
    QTEST(std::get<QString>(c.getFieldValue(eFieldName::firstNameLastName)), "firstLast");
    QTEST(std::get<QString>(c.getFieldValue(eFieldName::lastNameCommaFirstName)), "lastCommaFirst");
}

void TestContactFields::readCreated()
{
    Contact c;
    // A fresh contact has no creation or modification time, so both read as the empty kind, not as
    // an empty string.
    QVERIFY(fieldValueIsEmptyKind(c.getFieldValue(eFieldName::created)));
    QVERIFY(fieldValueIsEmptyKind(c.getFieldValue(eFieldName::modified)));
    const QDateTime moment(QDate(2024, 3, 9), QTime(14, 5));
    c.rareForWriting().created = moment;
    const QLocale locale;
    // Built with the same default locale the reader is expected to use: short date, one blank,
    // short time.
    const QString expected = locale.toString(moment.date(), QLocale::ShortFormat) + " "
        + locale.toString(moment.time(), QLocale::ShortFormat);
    QCOMPARE(std::get<QString>(c.getFieldValue(eFieldName::created)), expected);
    // Guards the expectation itself, so a default locale other than US English fails here with the
    // built text shown.
    QVERIFY2(expected.startsWith("3/9/24 ") && expected.contains("2:05"), qPrintable(expected));
}

void TestContactFields::write_data()
{
    // Each row gives a raw field value, the text written, and the expected first name, last name
    // and title afterwards; "keep" is what write() stores first, so it marks a name left
    // untouched.
    QTest::addColumn<qint64>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("title");

    // The last word becomes the last name and the words before it the first name.
    QTest::addRow("first-last-three-words") << 46LL << "Anna Maria Schmidt"
                                            << "Anna Maria"
                                            << "Schmidt"
                                            << "";
    // The double blank yields no empty name part.
    QTest::addRow("first-last-double-blank") << 46LL << "Anna  Schmidt"
                                             << "Anna"
                                             << "Schmidt"
                                             << "";
    // A single word fills the first name only.
    QTest::addRow("first-last-one-word") << 46LL << "Madonna"
                                         << "Madonna"
                                         << "keep"
                                         << "";
    // A leading "Dr." moves to the title; "Dr." alone sets only the title and "keep" survives in
    // both names.
    QTest::addRow("first-last-with-title") << 46LL << "Dr. Anna Schmidt"
                                           << "Anna"
                                           << "Schmidt"
                                           << "Dr.";
    QTest::addRow("first-last-only-title") << 46LL << "Dr."
                                           << "keep"
                                           << "keep"
                                           << "Dr.";
    // Empty input changes nothing; the title stays the empty text of a fresh contact.
    QTest::addRow("first-last-empty") << 46LL << ""
                                      << "keep"
                                      << "keep"
                                      << "";
    QTest::addRow("last-comma-first") << 47LL << "Schmidt, Anna"
                                      << "Anna"
                                      << "Schmidt"
                                      << "";
    // Text after the first comma loses its commas and outer blanks, so " Anna, Maria" becomes
    // "Anna Maria" and, written tight, "Anna,Maria" becomes "AnnaMaria".
    QTest::addRow("last-comma-first-three") << 47LL << "Schmidt, Anna, Maria"
                                            << "Anna Maria"
                                            << "Schmidt"
                                            << "";
    QTest::addRow("last-comma-first-tight") << 47LL << "Schmidt,Anna,Maria"
                                            << "AnnaMaria"
                                            << "Schmidt"
                                            << "";
    // Without a comma the whole text goes to the first name, not the last.
    QTest::addRow("last-comma-first-one") << 47LL << "Schmidt"
                                          << "Schmidt"
                                          << "keep"
                                          << "";
    // A single name field also gives up a leading title, here the two words "Dr. med.".
    QTest::addRow("first-with-title") << 0LL << "Dr. med. Anna"
                                      << "Anna"
                                      << "keep"
                                      << "Dr. med.";
    // Only surrounding blanks are removed from a plain last name.
    QTest::addRow("last-without-title") << 1LL << "  Meier "
                                        << "keep"
                                        << "Meier"
                                        << "";
}

void TestContactFields::write()
{
    QFETCH(qint64, field);
    QFETCH(QString, value);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, title);
    Contact c;
    // Both names start as "keep" so the rows can tell an untouched name from a cleared one.
    c.firstName = "keep";
    c.lastName = "keep";
    c.setFieldValue(F(field), value);
    QCOMPARE(c.firstName, first);
    QCOMPARE(c.lastName, last);
    QCOMPARE(c.title, title);
}

void TestContactFields::writeIgnoredFieldsChangeNothing_data()
{
    QTest::addColumn<qint64>("field");
    QTest::addColumn<QString>("value");
    // A date-time text, so a field that parses dates would show a change; -1 and 1000 lie outside
    // the enumeration.
    for (qint64 field : { 27LL, 30LL, 31LL, 32LL, 52LL, -1LL, 1000LL })
        QTest::addRow("field-%lld", field) << field << "12.05.1980 10:00";
}

void TestContactFields::writeIgnoredFieldsChangeNothing()
{
    QFETCH(qint64, field);
    QFETCH(QString, value);
    Contact c;
    c.setFieldValue(F(field), value);
    // Every readable field, compared as text, must match a brand-new contact's.
    for (qint64 read = -1; read <= 52; ++read)
        QCOMPARE(fieldValueToText(c.getFieldValue(F(read))),
            fieldValueToText(Contact().getFieldValue(F(read))));
    // Reads alone miss these stores, so custom fields, the modification time and the photo bytes
    // are checked directly.
    QVERIFY(c.customFieldValues().isEmpty());
    QVERIFY(!c.rare().Modified.has_value());
    QVERIFY(!c.photoBinaryString.has_value());
}

void TestContactFields::writeListsKeepCallOrder()
{
    Contact c;
    // Each write appends an entry labelled by its field: the second business phone adds a third
    // entry instead of replacing the first, and an empty number still adds one.
    c.setFieldValue(eFieldName::businessPhone, "1");
    c.setFieldValue(eFieldName::mobile, "m");
    c.setFieldValue(eFieldName::businessPhone, "2");
    c.setFieldValue(eFieldName::otherPhone, "");
    // The semicolon is no separator here, so "a;b" stays one address.
    c.setFieldValue(eFieldName::homeEmail, "a;b");
    // Plain text fields keep their blanks, unlike the name fields in write_data.
    c.setFieldValue(eFieldName::homeCity, " City ");
    QCOMPARE(c.phoneNumbers.size(), 4);
    QCOMPARE(c.phoneNumbers.at(0).label, QString("business phone"));
    QCOMPARE(c.phoneNumbers.at(0).number, QString("1"));
    QCOMPARE(c.phoneNumbers.at(1).label, QString("mobile"));
    QCOMPARE(c.phoneNumbers.at(2).number, QString("2"));
    QCOMPARE(c.phoneNumbers.at(3).label, QString("other phone"));
    QCOMPARE(c.phoneNumbers.at(3).number, QString());
    QCOMPARE(c.eMailAddresses.size(), 1);
    QCOMPARE(c.eMailAddresses.at(0).address, QString("a;b"));
    QCOMPARE(c.eMailAddresses.at(0).label, QString("home email"));
    QCOMPARE(c.homeCity, QString(" City "));
    // Reading collects the business entries in insertion order, skipping the mobile one between
    // them.
    QCOMPARE(std::get<QStringList>(c.getFieldValue(eFieldName::businessPhone)),
        QStringList({ "1", "2" }));
}

void TestContactFields::writeWholeAddressLeavesParts()
{
    Contact c;
    c.businessStreet = "S";
    c.businessCity = "C";
    c.businessZip = "Z";
    c.businessProvince = "P";
    c.businessCountry = "K";
    // The whole address is kept as its own text, carriage return included, and the five parts set
    // above must survive it.
    c.setFieldValue(eFieldName::businessAddress, "Whole\r\nText");
    QCOMPARE(c.businessStreet, QString("S"));
    QCOMPARE(c.businessCity, QString("C"));
    QCOMPARE(c.businessZip, QString("Z"));
    QCOMPARE(c.businessProvince, QString("P"));
    QCOMPARE(c.businessCountry, QString("K"));
    QCOMPARE(c.businessAddress(), QString("Whole\r\nText"));
    // The other address is read back both through its accessor and through getFieldValue.
    c.setFieldValue(eFieldName::otherAddress, "Other");
    QCOMPARE(c.otherAddress(), QString("Other"));
    QCOMPARE(std::get<QString>(c.getFieldValue(eFieldName::otherAddress)), QString("Other"));
}

void TestContactFields::writeLaterTitleColumnOverwrites()
{
    Contact c;
    // The last title write wins: the title split off "Prof. Hans" replaces "Mag.", and writing
    // "Mag." again replaces it back.
    c.setFieldValue(eFieldName::title, "Mag.");
    c.setFieldValue(eFieldName::firstName, "Prof. Hans");
    QCOMPARE(c.title, QString("Prof."));
    QCOMPARE(c.firstName, QString("Hans"));
    c.setFieldValue(eFieldName::title, "Mag.");
    QCOMPARE(c.title, QString("Mag."));
}

void TestContactFields::gender_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // Empty and blank input must leave this earlier value in place.
    const QString unchanged = "previous";
    // Salutation words map to M or F regardless of case, also when embedded in a longer greeting.
    QTest::addRow("Herr") << "Herr"
                          << "M";
    QTest::addRow("herr") << "herr"
                          << "M";
    QTest::addRow("salutation") << "Sehr geehrter Herr Meier"
                                << "M";
    QTest::addRow("Mr.") << "Mr."
                         << "M";
    QTest::addRow("Mrs") << "Mrs"
                         << "F";
    QTest::addRow("Mrs-Miller") << "Mrs Miller"
                                << "F";
    QTest::addRow("mrs-lower") << "mrs. miller"
                               << "F";
    QTest::addRow("Frau") << "Frau"
                          << "F";
    // Single letters count too: "w" in either case gives F.
    QTest::addRow("w") << "w"
                       << "F";
    QTest::addRow("W") << "W"
                       << "F";
    QTest::addRow("Ms.") << "Ms."
                         << "F";
    // With both words present the row expects M.
    QTest::addRow("both-Herr-and-Frau") << "Frau und Herr Meier"
                                        << "M";
    // The full English words are kept as written, not shortened to a letter.
    QTest::addRow("female") << "female"
                            << "female";
    QTest::addRow("male") << "male"
                          << "male";
    QTest::addRow("Other") << "Other"
                           << "Other";
    QTest::addRow("n/a") << "n/a"
                         << "n/a";
    QTest::addRow("undisclosed") << "undisclosed"
                                 << "undisclosed";
    // Words no test above knows are the person's own and are kept, never dropped.
    QTest::addRow("weiblich") << "weiblich"
                              << "weiblich";
    QTest::addRow("divers") << "divers"
                            << "divers";
    QTest::addRow("x") << "x"
                       << "x";
    QTest::addRow("empty") << "" << unchanged;
    QTest::addRow("blanks") << "  " << unchanged;
    // Surrounding blanks are removed before a kept value is stored.
    QTest::addRow("leading-blank") << " M"
                                   << "M";
}

void TestContactFields::gender()
{
    QFETCH(QString, value);
    Contact c;
    // Set first so the empty and blank rows can show the old value staying.
    c.rareForWriting().gender = "previous";
    c.setFieldValue(eFieldName::gender, value);
    QTEST(c.rare().gender, "expected");
}

void TestContactFields::birthdate_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // A time part, at midnight or not, with or without seconds, is dropped and the date kept as
    // written.
    QTest::addRow("midnight") << "12.05.1980 00:00"
                              << "12.05.1980";
    QTest::addRow("midnight-seconds") << "12.05.1980 00:00:00"
                                      << "12.05.1980";
    QTest::addRow("database-midnight") << "1980-05-17 00:00:00"
                                       << "1980-05-17";
    // T-separated times, with or without a zone, likewise leave only the date.
    QTest::addRow("iso-t-time") << "1980-05-17T10:00:00"
                                << "1980-05-17";
    QTest::addRow("iso-t-time-zulu") << "1980-05-17T00:00:00Z"
                                     << "1980-05-17";
    QTest::addRow("iso-t-time-offset") << "1980-05-17T00:00:00+02:00"
                                       << "1980-05-17";
    QTest::addRow("time-not-midnight") << "12.05.1980 10:30"
                                       << "12.05.1980";
    QTest::addRow("two-digit-year-and-seconds") << "01.02.85 00:00:00"
                                                << "01.02.1985";
    QTest::addRow("us-seconds-am") << "5/17/1980 12:00:00 AM"
                                   << "5/17/1980";
    // No date in this locale: kept whole for the export to name, not cut into "17/05/1980 :00".
    QTest::addRow("no-date-here-with-seconds") << "17/05/1980 00:00:00"
                                               << "17/05/1980 00:00:00";
    QTest::addRow("day-first-slashes-midnight") << "17/05/1980 00:00"
                                                << "17/05/1980";
    // The compact form loses its T and its time.
    QTest::addRow("basic-t-time") << "19800517T000000"
                                  << "19800517";
    // Four bare digits after the date are not taken as a time, so nothing is cut.
    QTest::addRow("number-after-date-is-no-time") << "12.05.1980 1230"
                                                  << "12.05.1980 1230";
    // Only one midnight is removed.
    QTest::addRow("two-midnights") << "00:00 00:00"
                                   << "00:00";
    // With today fixed, "85" expands to 1985 while "25" stays two digits, so this expansion
    // depends on that date.
    QTest::addRow("two-digit-year") << "01.02.85"
                                    << "01.02.1985";
    QTest::addRow("two-digit-year-this-century") << "01.02.25"
                                                 << "01.02.25";
    QTest::addRow("iso-stays") << "1980-05-27"
                               << "1980-05-27";
    // Outer blanks are trimmed.
    QTest::addRow("trimmed") << "  5/17/1980 "
                             << "5/17/1980";
    // Empty input stores empty text, replacing "before".
    QTest::addRow("empty") << ""
                           << "";
    // Outlook's "no birthday": no birth date at all.
    QTest::addRow("outlook-no-date") << "0/0/00"
                                     << "";
    QTest::addRow("outlook-no-date-dots") << " 0.0.00 "
                                          << "";
    // An all-zero date with a time also counts as no date.
    QTest::addRow("no-date-with-time") << "00.00.0000 00:00:00"
                                       << "";
    // A birthday without a year, in the one form every road gives it.
    QTest::addRow("no-year") << "--0615"
                             << "--06-15";
    QTest::addRow("no-year-hyphens") << " --06-15 "
                                     << "--06-15";
    // An impossible month-day, or a one-digit month, is kept as given instead of rewritten.
    QTest::addRow("no-year-no-such-day") << "--0230"
                                         << "--0230";
    QTest::addRow("no-year-one-digit") << "--6-15"
                                       << "--6-15";
}

void TestContactFields::birthdate()
{
    QFETCH(QString, value);
    // Today is pinned so the two-digit year rows give the same result in any year; it is reset
    // before QTEST, whose failure would return and leave it set for later rows.
    Contact::setTodayOverride(QDate(2026, 6, 1));
    Contact c;
    // Preset so the empty rows prove the old text is replaced, not kept.
    c.birthdate = "before";
    c.setFieldValue(eFieldName::birthdate, value);
    Contact::setTodayOverride(std::nullopt);
    QTEST(c.birthdate, "expected");
}

void TestContactFields::created_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QDateTime>("expected");
    // Rows whose text cannot be read expect this earlier value, which created() stores first.
    const QDateTime earlier(QDate(2000, 1, 1), QTime(8, 0));
    // Parsing follows the row's locale: US month-first with an optional AM/PM time, German
    // day-first, and ISO under either.
    QTest::addRow("us-short") << "en_US"
                              << "5/17/1980" << QDateTime(QDate(1980, 5, 17), QTime(0, 0));
    QTest::addRow("us-short-time")
        << "en_US"
        << "5/17/80 10:30 AM" << QDateTime(QDate(1980, 5, 17), QTime(10, 30));
    QTest::addRow("de-short-time")
        << "de_DE"
        << "17.05.1980 10:30" << QDateTime(QDate(1980, 5, 17), QTime(10, 30));
    QTest::addRow("iso") << "de_DE"
                         << "1980-05-17" << QDateTime(QDate(1980, 5, 17), QTime(0, 0));
    QTest::addRow("rejected-keeps-earlier") << "en_US"
                                            << "soon" << earlier;
    QTest::addRow("empty-keeps-earlier") << "en_US"
                                         << "" << earlier;
    // 31 February fails the German format, so the earlier time stays.
    QTest::addRow("impossible-day-keeps-earlier") << "de_DE"
                                                  << "31.02.1980" << earlier;
}

void TestContactFields::created()
{
    QFETCH(QString, locale);
    QFETCH(QString, value);
    QFETCH(QDateTime, expected);
    // Set before the write, since parsing uses the default locale; reset before the checks so a
    // failing check cannot leave German in force.
    QLocale::setDefault(QLocale(locale));
    Contact c;
    c.rareForWriting().created = QDateTime(QDate(2000, 1, 1), QTime(8, 0));
    c.setFieldValue(eFieldName::created, value);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A rejected text must not clear the creation time either.
    QVERIFY(c.rare().created.has_value());
    QCOMPARE(*c.rare().created, expected);
}

QTEST_GUILESS_MAIN(TestContactFields)
#include "tst_contact_fields.moc"
