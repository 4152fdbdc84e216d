// Field headings in both directions and the importable and exportable field lists, with the
// English texts in force.

#include <QtTest>

#include "contact/Contact.h"

using eNums::eFieldName;

// Checks the mapping between field values and their English headings in both directions, and the
// fixed order and contents of the importable and exportable field lists.
class TestContactNames : public QObject
{
    Q_OBJECT

private slots:
    void headingOfEveryValue_data();
    void headingOfEveryValue();
    void everyHeadingMapsBack();
    void headingToField_data();
    void headingToField();
    void importableList();
    void exportableList();
    void userFriendlyImportableNames();
};

void TestContactNames::headingOfEveryValue_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("heading");
    // Entry n is the heading for value n. The empty entries at 27, 29, 31 and 32 are values that
    // have no heading.
    const char* headings[] = {
        "first name",
        "last name",
        "job title",
        "company",
        "business address street",
        "business city",
        "business zip",
        "business country",
        "business email",
        "business fax",
        "business url",
        "business phone",
        "business province",
        "home address street",
        "home address city",
        "home address zip",
        "home address country",
        "home email",
        "home fax",
        "homepage",
        "home phone",
        "home address province",
        "birth date",
        "picture url",
        "Skype",
        "photoBinaryString",
        "mobile",
        "",
        "notes/descr.",
        "",
        "modified",
        "",
        "",
        "categories",
        "gender",
        "compartment",
        "organisation unit",
        "title",
        "suffix",
        "additional names",
        "other email",
        "other phone",
        "Facebook",
        "LinkedIn",
        "XING",
        "Twitter",
        "firstname lastname",
        "lastname, firstname",
        "geo data",
        "business address",
        "home address",
        "address (other)",
    };
    for (qint64 value = 0; value <= 51; ++value)
        QTest::addRow("value-%lld", value) << value << QString::fromUtf8(headings[value]);
    // Values just outside the range 0 to 51 must give an empty heading too.
    QTest::addRow("value--1") << -1LL << "";
    QTest::addRow("value-52") << 52LL << "";
}

void TestContactNames::headingOfEveryValue()
{
    QFETCH(qint64, value);
    QTEST(eNums::getUserFriendlyFieldName(static_cast<eFieldName>(value)), "heading");
}

void TestContactNames::everyHeadingMapsBack()
{
    for (qint64 value = 0; value <= 51; ++value) {
        const auto field = static_cast<eFieldName>(value);
        const QString heading = eNums::getUserFriendlyFieldName(field);
        // Empty headings are skipped because empty text looks up as 32, not as the value that
        // produced it, so they cannot map back.
        if (heading.isEmpty())
            continue;
        QCOMPARE(eNums::geteFieldNameForUserFriendlyString(heading), field);
        // The upper-cased heading must find the same field, so the reverse lookup ignores case.
        QCOMPARE(eNums::geteFieldNameForUserFriendlyString(heading.toUpper()), field);
    }
}

void TestContactNames::headingToField_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<qint64>("value");
    // Each row pairs a heading with the value it must look up as; 32 is what every unmatched
    // heading gets.
    QTest::addRow("capitals") << "FIRST NAME" << 0LL;
    // Blanks around a heading are not trimmed, so a padded heading matches nothing.
    QTest::addRow("leading-blank") << " first name" << 32LL;
    QTest::addRow("trailing-blank") << "first name " << 32LL;
    // Value 21 is found under "home province" as well as under its listed heading.
    QTest::addRow("home-province-alias") << "home province" << 21LL;
    QTest::addRow("home-address-province") << "home address province" << 21LL;
    QTest::addRow("HOMEPAGE") << "HOMEPAGE" << 19LL;
    QTest::addRow("SKYPE") << "SKYPE" << 24LL;
    QTest::addRow("FACEBOOK") << "FACEBOOK" << 42LL;
    QTest::addRow("TWITTER") << "TWITTER" << 45LL;
    QTest::addRow("other-address") << "address (other)" << 51LL;
    QTest::addRow("home-address") << "home address" << 50LL;
    QTest::addRow("business-address") << "business address" << 49LL;
    QTest::addRow("modified") << "modified" << 30LL;
    QTest::addRow("photo-bytes") << "photoBinaryString" << 25LL;
    // Empty text and one or two letters match nothing, so a heading must match as a whole, never
    // as a prefix.
    QTest::addRow("empty") << "" << 32LL;
    QTest::addRow("letter-A") << "A" << 32LL;
    QTest::addRow("letters-AA") << "AA" << 32LL;
    QTest::addRow("custom") << "Shoe size" << 32LL;
}

void TestContactNames::headingToField()
{
    QFETCH(QString, heading);
    QFETCH(qint64, value);
    QCOMPARE(qint64(eNums::geteFieldNameForUserFriendlyString(heading)), value);
    // Called as a function object, FieldNameLookup must agree with the free function on every row.
    QCOMPARE(qint64(eNums::FieldNameLookup()(heading)), value);
}

void TestContactNames::importableList()
{
    const QList<eFieldName>& list = Contact::getImportableFieldNames();
    QCOMPARE(list.size(), 48);
    // Repeated calls return the same list object, so it is built once and a held reference stays
    // valid.
    QCOMPARE(&Contact::getImportableFieldNames(), &list);
    // 49 and 50 (business and home address) each appear twice, at indices 17 and 46 and at 29 and
    // 45. The combined-name values 46 and 47 sit at indices 3 and 4.
    const QList<qint64> expected { 0, 1, 39, 46, 47, 37, 34, 3, 35, 36, 2, 38, 4, 5, 6, 12, 7, 49,
        8, 40, 9, 11, 41, 10, 13, 14, 15, 21, 16, 50, 17, 18, 20, 19, 22, 23, 26, 24, 42, 43, 44,
        45, 28, 48, 33, 50, 49, 51 };
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(qint64(list.at(i)), expected.at(i));
    // The suffix sits at index 11 only because the English texts are in force when the list is
    // first built.
    QCOMPARE(list.at(11), eFieldName::suffix);
}

void TestContactNames::exportableList()
{
    const QList<eFieldName>& list = Contact::getExportableFieldNames();
    // 46 is the importable count less the two combined-name columns removed below. That shifts
    // every later index down by two, so businessAddress moves from 17 to 15 and homeAddress from
    // 29 to 27.
    QCOMPARE(list.size(), 46);
    QCOMPARE(&Contact::getExportableFieldNames(), &list);
    // The importable list without the two combined-name columns.
    QList<eFieldName> importable = Contact::getImportableFieldNames();
    importable.removeAll(eFieldName::firstNameLastName);
    importable.removeAll(eFieldName::lastNameCommaFirstName);
    QCOMPARE(list, importable);
    QCOMPARE(list.first(), eFieldName::firstName);
    QCOMPARE(list.at(1), eFieldName::lastName);
    QCOMPARE(list.at(2), eFieldName::additionalNames);
    QCOMPARE(list.at(15), eFieldName::businessAddress);
    QCOMPARE(list.at(27), eFieldName::homeAddress);
    QCOMPARE(list.at(43), eFieldName::homeAddress);
    QCOMPARE(list.at(44), eFieldName::businessAddress);
    QCOMPARE(list.last(), eFieldName::otherAddress);
    // Photo bytes, created, modified and unassigned must never be offered for export.
    for (const eFieldName never : { eFieldName::photoBinaryString, eFieldName::created,
             eFieldName::modified, eFieldName::unassigned })
        QVERIFY(!list.contains(never));
}

void TestContactNames::userFriendlyImportableNames()
{
    const QStringList names = Contact::getAllUserFriendlyImportableFieldNames();
    // There is one heading per importable entry with duplicates kept, so both address headings
    // count twice, matching the doubled 49 and 50.
    QCOMPARE(names.size(), 48);
    QCOMPARE(names.count("business address"), 2);
    QCOMPARE(names.count("home address"), 2);
    QCOMPARE(names.first(), QString("first name"));
    QCOMPARE(names.last(), QString("address (other)"));
}

QTEST_GUILESS_MAIN(TestContactNames)
#include "tst_contact_names.moc"
