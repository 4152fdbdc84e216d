// The contact record itself: a new contact, custom fields, labelled lists, whole addresses,
// title extraction, the gender check, building from a grid row, finding a contact's row and
// the delimited renderings.

#include <QLocale>
#include <QTextStream>
#include <QtTest>

#include "GridDouble.h"
#include "contact/Contact.h"
#include "platform/base/Exceptions.h"

using eNums::eFieldName;

class TestContactRecord : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test slot and sets the default locale to US English. Address
    // composition and date reading both follow the default locale. addressText changes it for some
    // rows and sets it back to this value.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void newContact();
    void customFieldDictionary();
    void customFieldDictionaryLong();

    void phoneQueries();
    void emailQueries();
    void isFax_data();
    void isFax();

    void addressText_data();
    void addressText();
    void addressComposedOnEveryRead();
    void addressSetTextWins();
    void hasAddressData();

    void extractTitle_data();
    void extractTitle();
    void genderValueLooksValid_data();
    void genderValueLooksValid();

    void initWithListboxData();
    void initFromManyRowsOfOneGrid();
    void rowsTakeTheirOwnTexts();
    void initKeepsCustomValueOfEmptiedCell();
    void initWithoutFieldList();
    void takesOnlyWhatNoColumnShows();
    void customFieldsData();

    void findInListbox();

    void csvEmptyContact();
    void csvHeader();
    void csvValues();
    void tabDelimited();
    void emptyOperations();
};

// A default contact starts with empty phone and e-mail lists, no photo bytes, no created or
// modified time, a null photo, and empty address and custom-field texts.
void TestContactRecord::newContact()
{
    Contact c;
    QVERIFY(c.phoneNumbers.isEmpty());
    QVERIFY(c.eMailAddresses.isEmpty());
    QVERIFY(!c.photoBinaryString.has_value());
    QVERIFY(!c.rare().created.has_value());
    QVERIFY(!c.rare().Modified.has_value());
    QVERIFY(c.Photo().isNull());
    QCOMPARE(c.homeAddress(), QString());
    QCOMPARE(c.getCustomFieldsData(), QString());
}

// Custom-field keys are matched without regard to case, but each key keeps the spelling and
// position it had when first set. The dictionary is held inside the contact: the const and
// non-const accessors both hand back the same object, as the address comparisons show.
void TestContactRecord::customFieldDictionary()
{
    Contact c;
    const Contact& readOnly = c;
    QVERIFY(readOnly.customFieldValues().isEmpty());
    CustomFieldDictionary& first = c.customFieldValues();
    QCOMPARE(&c.customFieldValues(), &first);
    QVERIFY(first.isEmpty());

    first.setValue("Shoe size", "42");
    first.setValue("Hobby", "chess");
    // "SHOE SIZE" matches "Shoe size", so this replaces the value with "43" and adds no fourth
    // entry. The count stays 3 and the key list still shows "Shoe size" first.
    first.setValue("SHOE SIZE", "43");
    first.setValue("Allergy", "none");
    QCOMPARE(c.customFieldValues().count(), 3);
    QCOMPARE(c.customFieldValues().keys(), QStringList({ "Shoe size", "Hobby", "Allergy" }));
    QCOMPARE(c.customFieldValues().value("shoe SIZE"), QString("43"));
    QVERIFY(c.customFieldValues().hasKey("hobby"));
    // Indexes follow insertion order, so index 2 is "Allergy". An index equal to the count (3)
    // throws OutOfBoundsException instead of returning an empty text.
    QCOMPARE(c.customFieldValues().valueAt(2), QString("none"));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, c.customFieldValues().keyAt(3));

    QCOMPARE(&readOnly.customFieldValues(), &first);
    // Removal matches without regard to case and returns true only when an entry was found. Later
    // entries move up one place, and a second removal of the same key returns false.
    QVERIFY(first.remove("HOBBY"));
    QCOMPARE(first.keys(), QStringList({ "Shoe size", "Allergy" }));
    QCOMPARE(first.value("allergy"), QString("none"));
    QVERIFY(!first.remove("Hobby"));
}

void TestContactRecord::customFieldDictionaryLong()
{
    // Past a couple of dozen entries lookups go through an index; it must agree with the scan.
    CustomFieldDictionary fields;
    // Forty entries push the dictionary past the size where lookups switch from a scan to an
    // index.
    for (int i = 0; i < 40; ++i)
        fields.setValue(QString("Field %1").arg(i), QString::number(i));
    // The upper-case keys match the existing ones, so every value is replaced and the count stays
    // 40. For example, "FIELD 39" sets "Field 39" to 78, which is 39 × 2.
    for (int i = 0; i < 40; ++i)
        fields.setValue(QString("FIELD %1").arg(i), QString::number(i * 2));
    QCOMPARE(fields.count(), 40);
    QCOMPARE(fields.keyAt(39), QString("Field 39"));
    QCOMPARE(fields.value("field 39"), QString("78"));
    // After the first entry is removed, positions shift down: "Field 1" becomes index 0, and the
    // index must still find "FIELD 1" with value 2.
    QVERIFY(fields.remove("field 0"));
    QCOMPARE(fields.count(), 39);
    QCOMPARE(fields.value("FIELD 1"), QString("2"));
    QCOMPARE(fields.keyAt(0), QString("Field 1"));
    // Removing fields 1 to 29 leaves ten entries, "Field 30" to "Field 39", in their original
    // order.
    for (int i = 1; i < 30; ++i)
        QVERIFY(fields.remove(QString("field %1").arg(i)));
    QCOMPARE(fields.keys().first(), QString("Field 30"));
    QCOMPARE(fields.value("FIELD 35"), QString("70"));
    QVERIFY(!fields.hasKey("Field 2"));
    // A key set again after its removal counts as new and is appended at the end, not put back in
    // its old place.
    fields.setValue("Field 2", "back");
    QCOMPARE(fields.keys().last(), QString("Field 2"));
}

void TestContactRecord::phoneQueries()
{
    Contact c;
    // Labels are matched without regard to case but are not trimmed. "HOME PHONE" counts as a home
    // number, while "home phone " with a trailing blank does not. A mobile entry with an empty
    // number is still returned.
    c.phoneNumbers = { phoneNumber("home phone", "h1"), phoneNumber("home phone", "h2"),
        phoneNumber("mobile", "m1"), phoneNumber("HOME PHONE", "h3"),
        phoneNumber("home phone ", "spaced"), phoneNumber("", "nolabel"),
        phoneNumber("main", "main1"), phoneNumber("mobile", "") };
    QCOMPARE(c.getHomePhoneNumbers(), QStringList({ "h1", "h2", "h3" }));
    QCOMPARE(c.getMobilePhoneNumbers(), QStringList({ "m1", "" }));
    // getPhoneNumbers("") returns only numbers whose label is empty. It does not return every
    // number.
    QCOMPARE(c.getPhoneNumbers(""), QStringList { "nolabel" });
    QCOMPARE(c.getPhoneNumbers("main"), QStringList { "main1" });
    // A number of no stated kind would otherwise show in no field.
    QCOMPARE(c.getOtherPhoneNumbers(), QStringList { "main1" });
    QVERIFY(c.getBusinessFaxNumbers().isEmpty());
    QVERIFY(Contact().getHomePhoneNumbers().isEmpty());
}

void TestContactRecord::emailQueries()
{
    Contact c;
    c.eMailAddresses = { eMailAddress("home email", "a"), eMailAddress("weird", "b"),
        eMailAddress("Business Email", "c"), eMailAddress("", " d "), eMailAddress("MAIN", "e") };
    // getEMailAddressesAsStrings("") returns every address, in list order and untrimmed. This is
    // unlike getPhoneNumbers(""), which filters on an empty label.
    QCOMPARE(c.getEMailAddressesAsStrings(""), QStringList({ "a", "b", "c", " d ", "e" }));
    QCOMPARE(c.getEMailAddresses("").size(), 5);
    QCOMPARE(c.getBusinessEMailaddresses(), QStringList { "c" });
    QCOMPARE(c.getHomeEMailaddresses(), QStringList { "a" });
    // Only "MAIN" counts as other. The label "weird" and the empty label are not included.
    QCOMPARE(c.getOtherEMailaddresses(), QStringList { "e" });
    // A label query matches without regard to case, so "WEIRD" finds the address labelled "weird".
    QCOMPARE(c.getEMailAddresses("WEIRD").first().address, QString("b"));
    QVERIFY(Contact().getEMailAddresses("").isEmpty());
}

void TestContactRecord::isFax_data()
{
    // A label counts as fax when "fax" appears in it in any case: at the start, at the end, or
    // inside a word as in "telefax". Labels without it, including the empty one, do not count.
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("fax");
    QTest::addRow("business-fax") << "business fax" << true;
    QTest::addRow("home-fax-capitals") << "HOME FAX" << true;
    QTest::addRow("other-fax") << "fax (other)" << true;
    QTest::addRow("telefax") << "telefax" << true;
    QTest::addRow("main") << "main" << false;
    QTest::addRow("mobile") << "mobile" << false;
    QTest::addRow("empty") << "" << false;
}

void TestContactRecord::isFax()
{
    QFETCH(QString, label);
    QTEST(phoneNumber(label, "1").isFax(), "fax");
}

void TestContactRecord::addressText_data()
{
    QTest::addColumn<QString>("locale");
    // The expected text joins the street, then zip and city with a blank between them, then the
    // province, then the country, with CRLF between lines. Empty parts shorten the text unevenly:
    // a zip alone keeps its trailing blank ("Z "), and a street or country alone keeps its CRLF on
    // one side.
    QTest::addColumn<QStringList>("parts"); // street, zip, city, province, country
    QTest::addColumn<QString>("expected");
    QTest::addRow("all-but-province")
        << "en_US" << QStringList { "S", "Z", "C", "", "K" } << "S\r\nZ C\r\nK";
    QTest::addRow("only-city") << "en_US" << QStringList { "", "", "C", "", "" } << "C";
    QTest::addRow("only-zip") << "en_US" << QStringList { "", "Z", "", "", "" } << "Z ";
    QTest::addRow("only-street") << "en_US" << QStringList { "S", "", "", "", "" } << "S\r\n";
    QTest::addRow("only-country") << "en_US" << QStringList { "", "", "", "", "K" } << "\r\nK";
    QTest::addRow("province-us") << "en_US" << QStringList { "S", "Z", "C", "P", "K" }
                                 << "S\r\nZ C\r\nP\r\nK";
    // The province line appears only under en_US. Under de_DE it is dropped, so a province alone
    // gives an empty address.
    QTest::addRow("province-german")
        << "de_DE" << QStringList { "S", "Z", "C", "P", "K" } << "S\r\nZ C\r\nK";
    QTest::addRow("only-province-german") << "de_DE" << QStringList { "", "", "", "P", "" } << "";
    // Parts are not trimmed. The zip-city line is "Z" + " " + " C", which gives two blanks between
    // them.
    QTest::addRow("untrimmed") << "en_US" << QStringList { " S ", "Z", " C", "", "" }
                               << " S \r\nZ  C";
}

void TestContactRecord::addressText()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, parts);
    QFETCH(QString, expected);
    // The composed texts are read under the row's locale. The locale is then set back before any
    // QCOMPARE, because a failing comparison returns early and would otherwise leave the wrong
    // default locale for later tests.
    QLocale::setDefault(QLocale(locale));
    Contact home;
    home.homeStreet = parts.at(0);
    home.homeZip = parts.at(1);
    home.homeCity = parts.at(2);
    home.homeProvince = parts.at(3);
    home.homeCountry = parts.at(4);
    Contact business;
    business.businessStreet = parts.at(0);
    business.businessZip = parts.at(1);
    business.businessCity = parts.at(2);
    business.businessProvince = parts.at(3);
    business.businessCountry = parts.at(4);
    const QString homeText = home.homeAddress();
    const QString businessText = business.businessAddress();
    // The field-value path must give the same text as homeAddress(), so both go through the same
    // composition.
    const QString homeField = std::get<QString>(home.getFieldValue(eFieldName::homeAddress));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(homeText, expected);
    QCOMPARE(businessText, expected);
    QCOMPARE(homeField, expected);
    // Home parts never leak into the business address.
    QVERIFY(home.businessAddress().isEmpty());
}

void TestContactRecord::addressComposedOnEveryRead()
{
    Contact c;
    c.homeStreet = "S";
    c.homeCity = "Old";
    QCOMPARE(c.homeAddress(), QString("S\r\nOld"));
    // The address is built from its parts on each read, not cached. A part changed through
    // setFieldValue or by direct assignment shows on the next read.
    c.setFieldValue(eFieldName::homeCity, "New");
    QCOMPARE(c.homeAddress(), QString("S\r\nNew"));
    QCOMPARE(std::get<QString>(c.getFieldValue(eFieldName::homeAddress)), QString("S\r\nNew"));
    c.businessCity = "B1";
    QCOMPARE(c.businessAddress(), QString("B1"));
    c.businessCity = "B2";
    QCOMPARE(c.businessAddress(), QString("B2"));
}

void TestContactRecord::addressSetTextWins()
{
    Contact c;
    c.homeStreet = "S";
    c.homeCity = "C";
    // Once a whole address text is set, it takes the place of the composed parts, even when a part
    // changes afterwards.
    c.setFieldValue(eFieldName::homeAddress, "Whole home");
    QCOMPARE(c.homeAddress(), QString("Whole home"));
    c.homeCity = "Changed";
    QCOMPARE(c.homeAddress(), QString("Whole home"));
    // An emptied text hands the address back to the parts.
    c.setFieldValue(eFieldName::homeAddress, "");
    QCOMPARE(c.homeAddress(), QString("S\r\nChanged"));
}

void TestContactRecord::hasAddressData()
{
    Contact c;
    QVERIFY(!c.hasHomeAddressData());
    // A province alone does not count as address data, nor does a whole address set as text.
    c.homeProvince = "P";
    QVERIFY(!c.hasHomeAddressData());
    c.setFieldValue(eFieldName::homeAddress, "Whole");
    QVERIFY(!c.hasHomeAddressData());
    // A zip (or a country, as below) is enough to count as address data.
    c.homeZip = "Z";
    QVERIFY(c.hasHomeAddressData());

    Contact b;
    b.businessProvince = "P";
    b.setFieldValue(eFieldName::businessAddress, "Whole");
    QVERIFY(!b.hasBusinessAddressData());
    b.businessCountry = "K";
    QVERIFY(b.hasBusinessAddressData());
    // Business parts do not make the home address count.
    QVERIFY(!b.hasHomeAddressData());
}

void TestContactRecord::extractTitle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("title");
    // The rest is the name left after the title. The title is what ends up in c.title, which stays
    // "keep" when no title is found.
    QTest::addRow("prof-dr") << "Prof. Dr. Hans"
                             << "Hans"
                             << "Prof. Dr.";
    // Only "Prof. Dr." is taken here. The "med." after it stays in the rest, while the lower-case
    // "dr. med." below is taken whole and capitalised as "Dr. med.".
    QTest::addRow("prof-dr-med") << "Prof. Dr. med. X"
                                 << "med. X"
                                 << "Prof. Dr.";
    // Only one of two repeated "Dr." is taken.
    QTest::addRow("dr-dr") << "Dr. Dr. X"
                           << "Dr. X"
                           << "Dr.";
    // With no blank after "Prof.", the title comes out as "Dr." alone and the rest is "X".
    QTest::addRow("prof-dr-tight") << "Prof.Dr. X"
                                   << "X"
                                   << "Dr.";
    QTest::addRow("dr-med-lower") << "dr. med. Anna"
                                  << "Anna"
                                  << "Dr. med.";
    // A title glued to a word is cut out of it, and the parts on either side are joined by one
    // blank.
    QTest::addRow("inside-word") << "Anna Dr.Meier"
                                 << "Anna Meier"
                                 << "Dr.";
    // With no title, surrounding blanks are still trimmed from the rest.
    QTest::addRow("no-title") << "  Anna  "
                              << "Anna"
                              << "keep";
    QTest::addRow("empty") << ""
                           << ""
                           << "keep";
}

void TestContactRecord::extractTitle()
{
    QFETCH(QString, name);
    Contact c;
    // The title is preset so a row can prove extractTitle leaves an existing title alone when it
    // finds none.
    c.title = "keep";
    const QString rest = c.extractTitle(name);
    QTEST(rest, "rest");
    QTEST(c.title, "title");
}

void TestContactRecord::genderValueLooksValid_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valid");
    // The single letters m, f, o, n and u, in either case, are valid, and so is the word
    // "unknown". Any other letter, an empty text, a leading blank or a letter outside ASCII is
    // not.
    for (const char* letter : { "m", "f", "o", "n", "u", "M", "F", "O", "N", "U" })
        QTest::addRow("letter-%s", letter) << QString(letter) << true;
    QTest::addRow("word") << "unknown" << true;
    QTest::addRow("x") << "x" << false;
    QTest::addRow("empty") << "" << false;
    QTest::addRow("leading-blank") << " M" << false;
    QTest::addRow("umlaut") << "\u00dc" << false;
}

void TestContactRecord::genderValueLooksValid()
{
    QFETCH(QString, value);
    QTEST(Contact::genderValueLooksValid(value), "valid");
}

void TestContactRecord::initWithListboxData()
{
    GridDouble grid;
    // The headings are a mix of kinds: three phone columns (two differ only in case), an unknown
    // heading "A", a whole address, a modified time, a custom field, name fields, notes and a
    // heading no list knows.
    grid.headings = { "business phone", "home phone", "BUSINESS PHONE", "A", "address (other)",
        "modified", "shoe size", "first name", "last name", "notes/descr.", "Unknown" };
    grid.rows = { { "1", "2", "3", "ignored", "Other street", "1/1/2020", "42", "", " ", "",
        "nothing" } };
    FieldListDouble fieldList;
    fieldList.names = { "first name", "Shoe Size" };

    Contact c;
    c.firstName = "Kept";
    c.notes = "old notes";
    c.phoneNumbers.append(phoneNumber("mobile", "old"));
    c.eMailAddresses.append(eMailAddress("home email", "old"));
    // Reading a row first empties the phone and e-mail lists. Each non-empty phone cell is then
    // added in column order, labelled with its heading.
    c.initWithListboxData(grid, 0, &fieldList);

    QCOMPARE(c.eMailAddresses.size(), 0);
    QCOMPARE(c.phoneNumbers.size(), 3);
    QCOMPARE(c.phoneNumbers.at(0).number, QString("1"));
    QCOMPARE(c.phoneNumbers.at(0).label, QString("business phone"));
    QCOMPARE(c.phoneNumbers.at(1).number, QString("2"));
    QCOMPARE(c.phoneNumbers.at(1).label, QString("home phone"));
    QCOMPARE(c.phoneNumbers.at(2).number, QString("3"));
    QCOMPARE(c.otherAddress(), QString("Other street"));
    // The modified column does not set the modified time.
    QVERIFY(!c.rare().Modified.has_value());
    QCOMPARE(c.firstName, QString("Kept")); // empty cell skipped
    QCOMPARE(c.lastName, QString("")); // blank cell passed, then trimmed as a name
    QCOMPARE(c.notes, QString("old notes"));
    // The custom key takes the grid heading's spelling "shoe size", while it is matched to the
    // list's "Shoe Size" without regard to case.
    QCOMPARE(c.customFieldValues().keys(), QStringList { "shoe size" });
    QCOMPARE(c.customFieldValues().value("Shoe Size"), QString("42"));
    // Headings that name a known field are never looked up in the field list. Only the unknown
    // headings are asked about.
    QVERIFY(!fieldList.asked.contains("first name"));
    QVERIFY(fieldList.asked.contains("A"));
    QVERIFY(!c.customFieldValues().hasKey("Unknown"));
    // An asked heading the list does not contain adds no custom field.
    QVERIFY(!c.customFieldValues().hasKey("A"));
}

// A grid that tells when its headings change, as the window's grid does.
class RevisedGridDouble : public GridDouble
{
public:
    std::optional<quint64> revision;
    // An empty optional means the grid cannot report heading changes.
    std::optional<quint64> headingsRevision() const override { return revision; }
};

void TestContactRecord::initFromManyRowsOfOneGrid()
{
    RevisedGridDouble grid;
    grid.revision = 1;
    grid.headings = { "first name", "Hobby", "mobile", "Unknown" };
    grid.rows = { { "Anna", "chess", "0170", "x" }, { "Ben", "chess", "", "y" },
        { "Cara", "golf", "0171", "z" } };
    FieldListDouble fieldList;
    fieldList.names = { "hobby" };
    // One GridColumnFields is reused for all rows. It keeps the heading-to-field mapping it worked
    // out, instead of a raw field-list pointer each time.
    GridColumnFields columns(&fieldList);

    QList<std::shared_ptr<Contact>> made;
    for (qint64 row = 0; row < 2; ++row) {
        made.append(std::make_shared<Contact>());
        made.last()->initWithListboxData(grid, row, columns);
    }
    // The headings were looked up for the first row only.
    QCOMPARE(fieldList.asked, (QStringList { "Hobby", "Unknown" }));
    QCOMPARE(made.at(0)->firstName, QString("Anna"));
    QCOMPARE(made.at(1)->firstName, QString("Ben"));
    QCOMPARE(made.at(0)->customFieldValues().value("Hobby"), QString("chess"));
    QCOMPARE(made.at(1)->customFieldValues().value("Hobby"), QString("chess"));
    QCOMPARE(made.at(0)->getMobilePhoneNumbers(), QStringList { "0170" });
    // Ben's empty mobile cell adds no number.
    QVERIFY(made.at(1)->getMobilePhoneNumbers().isEmpty());

    // Headings changed between rows are read anew: an assigned column, a new column.
    grid.headings[0] = "last name";
    grid.headings[3] = "home address city";
    // Raising the revision makes the next call map the headings again.
    ++*grid.revision;
    Contact renamed;
    renamed.initWithListboxData(grid, 2, columns);
    QCOMPARE(renamed.lastName, QString("Cara"));
    // Column 0 now means last name, so first name is no longer filled.
    QVERIFY(renamed.firstName.isEmpty());
    // "home address city" maps to the home city part.
    QCOMPARE(renamed.homeCity, QString("z"));
    QCOMPARE(renamed.customFieldValues().value("Hobby"), QString("golf"));

    // Another grid is mapped for itself, whatever its revision.
    RevisedGridDouble other;
    // The other grid has the same revision number, yet it is mapped from its own headings. The
    // kept mapping is therefore tied to the grid as well as to the revision.
    other.revision = grid.revision;
    other.headings = { "mobile", "first name" };
    other.rows = { { "0172", "Dora" } };
    Contact fromOther;
    fromOther.initWithListboxData(other, 0, columns);
    QCOMPARE(fromOther.firstName, QString("Dora"));
    QCOMPARE(fromOther.getMobilePhoneNumbers(), QStringList { "0172" });

    // A grid that cannot tell is mapped for every row.
    grid.revision.reset();
    grid.headings[0] = "company";
    Contact unrevised;
    unrevised.initWithListboxData(grid, 0, columns);
    QCOMPARE(unrevised.businessName, QString("Anna"));
    grid.headings[0] = "first name";
    // Filling the same contact again sets first name. It leaves businessName, which no column of
    // this row covers, as the first call left it.
    unrevised.initWithListboxData(grid, 1, columns);
    QCOMPARE(unrevised.firstName, QString("Ben"));
    QCOMPARE(unrevised.businessName, QString("Anna"));
}

void TestContactRecord::initKeepsCustomValueOfEmptiedCell()
{
    GridDouble grid;
    grid.headings = { "Hobby", "first name" };
    grid.rows = { { "chess", "Anna" }, { "", "" } };
    FieldListDouble fieldList;
    fieldList.names = { "HOBBY" };
    Contact c;
    c.initWithListboxData(grid, 0, &fieldList);
    QCOMPARE(c.customFieldValues().value("hobby"), QString("chess"));
    // An empty custom-field cell leaves the earlier custom value in place, just as the empty
    // first-name cell leaves "Anna".
    c.initWithListboxData(grid, 1, &fieldList);
    QCOMPARE(c.customFieldValues().value("Hobby"), QString("chess"));
    QCOMPARE(c.firstName, QString("Anna"));

    // A grid without columns only empties the lists.
    GridDouble none;
    none.rows = { {} };
    c.phoneNumbers.append(phoneNumber("mobile", "1"));
    // With no headings at all, only the phone and e-mail lists are emptied. Name and custom fields
    // stay.
    c.initWithListboxData(none, 0, &fieldList);
    QVERIFY(c.phoneNumbers.isEmpty());
    QCOMPARE(c.firstName, QString("Anna"));
}

// Contacts made one per row and gone before the next, as an export makes them, and one kept
// alive: every contact holds its own row's texts, longer or shorter than the row before.
void TestContactRecord::rowsTakeTheirOwnTexts()
{
    RevisedGridDouble grid;
    grid.revision = 1;
    grid.headings = { "first name", "mobile", "notes/descr." };
    grid.rows = { { "Annabelle", "0170 123456", "same" }, { "Ben", "0171", "same" },
        { "Christopher", "", "other" }, { "Dora", "0173", "" } };
    // With no field list, custom fields are never mapped, so only known headings count.
    GridColumnFields columns(nullptr);
    QStringList seen;
    std::shared_ptr<Contact> kept;
    for (qint64 row = 0; row < grid.rows.size(); ++row) {
        // Each contact here is destroyed at the end of its loop pass, before the next row is read.
        Contact once;
        once.initWithListboxData(grid, row, columns);
        seen << QStringList { once.firstName, once.getMobilePhoneNumbers().join(u','), once.notes }
                    .join(u'|');
        // This contact is built from row 1 and outlives the reading of rows 2 and 3, whose texts
        // are longer and shorter than Ben's.
        if (row == 1) {
            kept = std::make_shared<Contact>();
            kept->initWithListboxData(grid, row, columns);
        }
    }
    // An empty mobile cell gives an empty join, and an empty notes cell gives the trailing "|".
    QCOMPARE(seen,
        (QStringList {
            "Annabelle|0170 123456|same", "Ben|0171|same", "Christopher||other", "Dora|0173|" }));
    QCOMPARE(kept->firstName, QString("Ben"));
    QCOMPARE(kept->getMobilePhoneNumbers(), QStringList { "0171" });
    QCOMPARE(kept->notes, QString("same"));
}

void TestContactRecord::initWithoutFieldList()
{
    GridDouble grid;
    grid.headings = { "Hobby", "mobile" };
    grid.rows = { { "chess", "0170" } };
    Contact c;
    // A null field list drops custom headings but still reads known ones such as mobile.
    c.initWithListboxData(grid, 0, nullptr);
    QVERIFY(c.customFieldValues().isEmpty());
    QCOMPARE(c.getMobilePhoneNumbers(), QStringList { "0170" });
}

// A contact filled from a row takes from the one read what no column can show, and nothing a
// column shows (emptied or left out of the grid, it stays so).
void TestContactRecord::takesOnlyWhatNoColumnShows()
{
    Contact read;
    read.firstName = "Anna";
    read.businessName = "Alte Firma";
    read.notes = "secret";
    read.photoBinaryString = QByteArray("\x89PNG bytes");
    read.rareForWriting().suffix = "Jr.";
    read.phoneNumbers = { phoneNumber("business phone", "1"), phoneNumber("main", "2"),
        phoneNumber("fax (other)", "3"), phoneNumber("MOBILE", "4"), phoneNumber("pager", "5") };
    read.eMailAddresses = { eMailAddress("home email", "a@x"), eMailAddress("main", "b@x"),
        eMailAddress("internet", "c@x") };
    read.customFieldValues().setValue("Hobby", "chess");

    Contact shown;
    shown.phoneNumbers.append(phoneNumber("home phone", "9"));
    // Each phone and e-mail entry from read is kept or dropped by its label. Labels a column shows
    // are dropped: business phone, main, mobile, home email and main address. Labels no column
    // shows are appended after shown's own entries: fax (other), pager and internet.
    shown.takeWhatNoColumnShows(read, eNums::FieldNameLookup());
    // The photo has no column, so its bytes are copied over.
    QCOMPARE(shown.photoBinaryString, read.photoBinaryString);
    QCOMPARE(shown.phoneNumbers.size(), 3);
    QCOMPARE(shown.phoneNumbers.at(0).number, QString("9"));
    QCOMPARE(shown.phoneNumbers.at(1).label, QString("fax (other)"));
    QCOMPARE(shown.phoneNumbers.at(1).number, QString("3"));
    QCOMPARE(shown.phoneNumbers.at(2).label, QString("pager"));
    QCOMPARE(shown.eMailAddresses.size(), 1);
    QCOMPARE(shown.eMailAddresses.at(0).address, QString("c@x"));
    QVERIFY(shown.firstName.isEmpty());
    QVERIFY(shown.businessName.isEmpty());
    QVERIFY(shown.notes.isEmpty());
    // Name, company, notes and custom fields all have columns, so none of them is taken.
    QVERIFY(shown.customFieldValues().isEmpty());
    // The English texts offer the suffix a column.
    QVERIFY(Contact::getExportableFieldNames().contains(eFieldName::suffix));
    // Because the suffix has an exportable column, it is not taken.
    QVERIFY(shown.rare().suffix.isEmpty());
    // The contact read is left as it was.
    QCOMPARE(read.phoneNumbers.size(), 5);
    QCOMPARE(read.businessName, QString("Alte Firma"));

    // Without a photo, none is made up.
    Contact none;
    // A source without photo bytes leaves the photo unset rather than setting empty bytes.
    none.takeWhatNoColumnShows(Contact(), eNums::FieldNameLookup());
    QVERIFY(!none.photoBinaryString.has_value());
}

void TestContactRecord::customFieldsData()
{
    Contact c;
    // Each custom field becomes a "key: value" line in insertion order, joined by CRLF, with no
    // separator after the last. An empty value still keeps "key: ".
    QCOMPARE(c.getCustomFieldsData(), QString());
    c.customFieldValues().setValue("k1", "v1");
    QCOMPARE(c.getCustomFieldsData(), QString("k1: v1"));
    c.customFieldValues().setValue("k2", "v2");
    QCOMPARE(c.getCustomFieldsData(), QString("k1: v1\r\nk2: v2"));
    c.customFieldValues().setValue("k3", "");
    QCOMPARE(c.getCustomFieldsData(), QString("k1: v1\r\nk2: v2\r\nk3: "));
}

void TestContactRecord::findInListbox()
{
    auto contact = std::make_shared<Contact>();
    contact->firstName = "Anna";
    auto twin = std::make_shared<Contact>();
    twin->firstName = "Anna";

    // A null grid and a grid without rows both give -1.
    QCOMPARE(contact->findInListbox(nullptr), -1);
    GridDouble grid;
    QCOMPARE(contact->findInListbox(&grid), -1);
    grid.rows = { {}, {}, {}, {} };
    // The contact list is shorter than the row count here. The twin has the same name but is a
    // different object, so matching is by pointer, not by content.
    grid.contacts = { nullptr, twin };
    QCOMPARE(contact->findInListbox(&grid), -1);
    grid.contacts = { nullptr, twin, contact, contact };
    // The first matching row is returned: 2, not 3.
    QCOMPARE(contact->findInListbox(&grid), 2);
    QCOMPARE(twin->findInListbox(&grid), 1);
}

void TestContactRecord::csvEmptyContact()
{
    Contact c;
    QString expected;
    // Every one of the 46 fields is written as "" followed by a semicolon, including the last. The
    // line then ends with CRLF.
    for (int i = 0; i < 46; ++i)
        expected += "\"\";";
    expected += "\r\n";
    QCOMPARE(c.writeToCSV(), expected);
}

void TestContactRecord::csvHeader()
{
    const QString line = Contact::csvHeaderLine();
    QVERIFY(line.startsWith(
        "\"first name\";\"last name\";\"additional names\";\"title\";\"gender\";\"company\";"));
    QVERIFY(line.endsWith("\"home address\";\"business address\";\"address (other)\";"));
    // Each of the 46 quoted headings is followed by a semicolon, as the values are, so the counts
    // agree.
    QCOMPARE(line.count(';'), 46);

    QString written;
    QTextStream stream(&written);
    Contact::writeCSVHeader(stream);
    // The stream buffers its output, so it must be flushed before the string is compared.
    stream.flush();
    QCOMPARE(written, line + "\r\n");
}

void TestContactRecord::csvValues()
{
    Contact c;
    // Setting the business phone twice adds a second number instead of replacing the first. The
    // cell then holds both, joined by ", ".
    c.setFieldValue(eFieldName::businessPhone, "1");
    c.setFieldValue(eFieldName::businessPhone, "2");
    c.notes = "say \"hi\"; then\r\nleave";
    c.firstName = "Anna";
    const QString line = c.writeToCSV();
    QVERIFY(line.startsWith("\"Anna\";\"\";"));
    QVERIFY(line.endsWith(";\r\n"));
    QVERIFY(line.contains(";\"1, 2\";"));
    // Quotes inside a value are doubled. The semicolon and the CRLF stay inside the quoted value.
    QVERIFY(line.contains("\"say \"\"hi\"\"; then\r\nleave\""));
    // Each item still lines up with its heading: split on the separators outside quotes.
    QStringList items;
    QString current;
    bool quoted = false;
    // chopped(2) drops the closing CRLF. A doubled quote flips the quoted state twice, so the
    // semicolon inside "say ""hi""; then" stays inside the item.
    for (const QChar ch : line.chopped(2)) {
        if (ch == '"')
            quoted = !quoted;
        if (ch == ';' && !quoted) {
            items.append(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    // The line has 46 items because every field, including the last, is closed by a semicolon.
    QCOMPARE(items.size(), 46);
    // Column positions follow the order of getExportableFieldNames.
    const int businessPhoneColumn
        = Contact::getExportableFieldNames().indexOf(eFieldName::businessPhone);
    QCOMPARE(items.at(businessPhoneColumn), QString("\"1, 2\""));
    QCOMPARE(items.at(businessPhoneColumn + 1), QString("\"\"")); // other phone
}

void TestContactRecord::tabDelimited()
{
    Contact c;
    // An empty contact gives 46 empty fields joined by 45 tabs, with no tab or line end after the
    // last.
    QCOMPARE(c.writeToTabDelimitedString(), QString(45, '\t'));
    c.firstName = "A\tB";
    c.setFieldValue(eFieldName::mobile, "1");
    c.setFieldValue(eFieldName::mobile, "2");
    const QString line = c.writeToTabDelimitedString();
    QVERIFY(line.startsWith("A\tB\t"));
    QVERIFY(line.contains("\t1, 2\t"));
    QVERIFY(!line.endsWith('\n'));
    // Tabs inside values are written as they are, not escaped.
    QCOMPARE(line.count('\t'), 46); // the tab inside the name adds a column
}

void TestContactRecord::emptyOperations()
{
    Contact c;
    // For a default contact with these arguments, both export calls return an empty string.
    QCOMPARE(c.exportToOutlookWindowsViaCOM_OLD("x", true), QString());
    QCOMPARE(c.exportToOutlook_Mac(true, false, 3), QString());
}

// The test runs with a QCoreApplication and no GUI. Because the test class is declared in this
// .cpp file, its moc output is included below.
QTEST_GUILESS_MAIN(TestContactRecord)
#include "tst_contact_record.moc"
