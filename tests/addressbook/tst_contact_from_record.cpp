/*
 * Tests how a Contact is filled from a platform contact record: which key set copies what, and how
 * the picture, names, postal addresses, birthday and each labelled list map onto contact fields.
 * Most tests preset every text field to "old" with presetTexts, build a record with richRecord or
 * filledWithList, run initWithCNContact and compare fields, so a field still reading "old" marks a
 * step that wrote nothing. postalValueOfAnotherClass and failingEntries use the same preset to
 * show which steps ran before an exception and which never ran. cleanup() undoes the locale,
 * date-order and translation changes made by the birthday and language tests.
 */
#include "RecordBuilder.h"
#include "addressbook/CNContactExtensions.h"
#include "app/Language.h"
#include "app/SystemInformation.h"
#include "platform/base/Exceptions.h"
#include "platform/contacts/CNInstantMessageAddress.h"
#include "platform/contacts/CNPostalAddress.h"
#include "platform/contacts/CNSocialProfile.h"

#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QTest>

using namespace RecordBuilder;
using CNContactExtensions::eCNKeys;

namespace
{

// Passed for a day, month or year to mean that part is not set.
const qint64 kUnset = NSDateComponents::NSDateComponentUndefined;

// value(i) gives an empty string past the end of the list, so a one-element list fills only the
// street.
std::shared_ptr<NSObject> postal(const QStringList& parts)
{
    auto address = std::make_shared<CNPostalAddress>();
    address->Street = parts.value(0);
    address->PostalCode = parts.value(1);
    address->City = parts.value(2);
    address->State = parts.value(3);
    address->Country = parts.value(4);
    return address;
}

CNLabeledValuePtr social(const QString& service, const QString& url)
{
    auto profile = std::make_shared<CNSocialProfile>();
    profile->service = service;
    profile->urlString = url;
    // A username is set only to show that just the URL is copied; no test expects it in the
    // contact.
    profile->username = QStringLiteral("not read");
    // Every social entry carries the other label, so any match has to come from the service.
    return entry(QStringLiteral("_$!<Other>!$_"), std::shared_ptr<NSObject>(profile));
}

CNLabeledValuePtr im(const QString& label, const QString& service, const QString& username)
{
    auto account = std::make_shared<CNInstantMessageAddress>();
    account->service = service;
    account->username = username;
    return entry(label, std::shared_ptr<NSObject>(account));
}

// The explicit lengths keep the embedded zero bytes; the two arrays differ, so a test can tell
// which image reached the contact.
const QByteArray kThumbnail("\x89PNG\r\n\x1a\n\0thumb\xff", 15);
const QByteArray kFullImage("\x89PNG\r\n\x1a\n\0full", 13);

// A record with something in every part and every list.
CNMutableContactPtr richRecord(const QStringList& keys = CNContact::allListKeys())
{
    // Every value differs from the others and from "old", so a value copied to the wrong field or
    // not copied at all shows up.
    CNMutableContactPtr r = record(keys);
    r->setIdentifier(QStringLiteral("ID-1"));
    r->setGivenName(QStringLiteral("Jörg"));
    r->setFamilyName(QStringLiteral("Müller"));
    r->setJobTitle(QStringLiteral("Engineer"));
    r->setOrganizationName(QStringLiteral("Acme"));
    r->setDepartmentName(QStringLiteral("R&D"));
    r->setPostalAddresses(
        CNLabeledValueList { entry(CNLabeledValue::CNLabelHome(),
                                 postal({ "Main St 1", "12345", "Springfield", "IL", "USA" })),
            entry(CNLabeledValue::CNLabelWork(),
                postal({ "Work Rd 2", "54321", "Shelbyville", "OR", "Canada" })) });
    r->setEmailAddresses(
        CNLabeledValueList { entry(CNLabeledValue::CNLabelHome(), text("j@home.example")) });
    r->setSocialProfiles(CNLabeledValueList {
        social(CNSocialProfile::CNSocialProfileServiceFacebook(), "https://fb.example/j") });
    r->setPhoneNumbers(
        CNLabeledValueList { entry(QStringLiteral("_$!<Mobile>!$_"), phone("0170 1")) });
    r->setUrlAddresses(
        CNLabeledValueList { entry(CNLabeledValue::CNLabelHome(), text("https://home.example")) });
    r->setDates(CNLabeledValueList { entry(CNLabeledValue::CNLabelDateAnniversary(),
        std::make_shared<NSDateComponents>(1, 6, 2015)) });
    r->setInstantMessageAddresses(CNLabeledValueList {
        im(CNLabeledValue::CNLabelOther(), QStringLiteral("SkypeInstant"), "jskype") });
    r->setThumbnailImageData(kThumbnail);
    r->setImageData(kFullImage);
    r->setNote(QStringLiteral("Note"));
    // The parts go in day, month, year order, so this is 5 March 1990, matching birthdateDay 5 in
    // postalAddresses.
    r->setBirthday(std::make_shared<NSDateComponents>(5, 3, 1990));
    return r;
}

QStringList homeParts(const Contact& c)
{
    return { c.homeStreet, c.homeZip, c.homeCity, c.homeProvince, c.homeCountry };
}

QStringList businessParts(const Contact& c)
{
    return { c.businessStreet, c.businessZip, c.businessCity, c.businessProvince,
        c.businessCountry };
}

QStringList mails(const Contact& c)
{
    QStringList out;
    for (const eMailAddress& mail : c.eMailAddresses)
        out << mail.label + QLatin1Char('=') + mail.address;
    return out;
}

QStringList phones(const Contact& c)
{
    QStringList out;
    for (const phoneNumber& phone : c.phoneNumbers)
        out << phone.label + QLatin1Char('=') + phone.number;
    return out;
}

// The properties one list step writes.
QStringList listProperties(const Contact& c, const QString& key)
{
    // Dates fall through to an empty list because no contact field holds them, so date comparisons
    // always agree.
    if (key == CNContact::CNContactEmailAddressesKey())
        return mails(c);
    if (key == CNContact::CNContactSocialProfilesKey())
        return { c.rare().facebookURL, c.rare().LinkedInURL, c.rare().twitterURL, c.rare().XINGURL };
    if (key == CNContact::CNContactPhoneNumbersKey())
        return phones(c);
    if (key == CNContact::CNContactUrlAddressesKey())
        return { c.homePage, c.businessURL };
    if (key == CNContact::CNContactInstantMessageAddressesKey())
        return { c.rare().skypeAddress };
    return {};
}

void setList(CNMutableContact& r, const QString& key, const std::optional<CNLabeledValueList>& list)
{
    // Any key other than the first five, the instant-message key included, sets the
    // instant-message list; callers pass only list keys.
    if (key == CNContact::CNContactEmailAddressesKey())
        r.setEmailAddresses(list);
    else if (key == CNContact::CNContactSocialProfilesKey())
        r.setSocialProfiles(list);
    else if (key == CNContact::CNContactPhoneNumbersKey())
        r.setPhoneNumbers(list);
    else if (key == CNContact::CNContactUrlAddressesKey())
        r.setUrlAddresses(list);
    else if (key == CNContact::CNContactDatesKey())
        r.setDates(list);
    else
        r.setInstantMessageAddresses(list);
}

// The contact a list of one kind gives, filled over the preset texts.
std::unique_ptr<Contact> filledWithList(const QString& key, const CNLabeledValueList& list)
{
    // Only the list named by key is set here; the other lists stay as record() makes them.
    CNMutableContactPtr r = record();
    setList(*r, key, list);
    auto contact = std::make_unique<Contact>();
    presetTexts(*contact);
    // allWithoutImage keeps the picture step out of these tests.
    contact->initWithCNContact(r, eCNKeys::allWithoutImage);
    return contact;
}

} // namespace

class TestContactFromRecord : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void onlyTestsReachTheAddressBook_data();
    void onlyTestsReachTheAddressBook();
    void noRecord();
    void keySets_data();
    void keySets();
    void picture_data();
    void picture();
    void namesAndNoteStoredEvenWhenEmpty();
    void postalAddresses_data();
    void postalAddresses();
    void postalValueOfAnotherClass_data();
    void postalValueOfAnotherClass();
    void birthday_data();
    void birthday();
    void noBirthday();
    void eMailLabels_data();
    void eMailLabels();
    void eMailEntriesAllKeptInOrder();
    void phoneLabels_data();
    void phoneLabels();
    void phoneNumberValues_data();
    void phoneNumberValues();
    void listLabelsFollowTheLanguage();
    void webAddresses_data();
    void webAddresses();
    void socialProfiles_data();
    void socialProfiles();
    void instantMessages_data();
    void instantMessages();
    void listWithoutKeyOrList_data();
    void listWithoutKeyOrList();
    void failingEntries_data();
    void failingEntries();
};

void TestContactFromRecord::cleanup()
{
    // Restores the C locale, the cached date order and empty translations, so one birthday or
    // language row cannot change the next test.
    QLocale::setDefault(QLocale::c());
    SystemInformation::resetDateBeforeMonth();
    Language::clearTranslations();
}

void TestContactFromRecord::onlyTestsReachTheAddressBook_data()
{
    // Each symbol must appear in exactly these files, compared as a sorted list of paths under
    // src/; an empty list means the symbol must appear in no source or build file.
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QStringList>("files");
    const QStringList contactFiles { "contact/Contact.h", "contact/ContactAddressBook.cpp" };
    QTest::addRow("vCard through the address book") << "tovCardStringViaCNPerson" << contactFiles;
    QTest::addRow("filling from a record") << "initWithCNContact" << contactFiles;
    QTest::addRow("key sets") << "eCNKeys"
                              << QStringList { "addressbook/CNContactExtensions.h",
                                     "contact/Contact.h", "contact/ContactAddressBook.cpp" };
    QTest::addRow("the serializer") << "CNContactVCardSerialization"
                                    << QStringList { "contact/ContactAddressBook.cpp",
                                           "platform/contacts/CNContactVCardSerialization.cpp",
                                           "platform/contacts/CNContactVCardSerialization.h" };
    QTest::addRow("macOS frameworks in the build") << "-framework" << QStringList();
}

void TestContactFromRecord::onlyTestsReachTheAddressBook()
{
    QFETCH(QString, symbol);
    QFETCH(QStringList, files);
    // The source root comes from a build-defined macro, and found paths are trimmed to be relative
    // to it.
    const QString root = QStringLiteral(TOLVANE_SOURCE_DIR "/src/");
    QStringList found;
    QDirIterator it(
        root, { "*.cpp", "*.h", "CMakeLists.txt" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A plain byte search, so a match inside a comment also counts.
        if (file.readAll().contains(symbol.toUtf8()))
            found << file.fileName().mid(root.size());
    }
    found.sort();
    QCOMPARE(found, files);
}

void TestContactFromRecord::noRecord()
{
    // Both the constructor and initWithCNContact reject a null record.
    QVERIFY_THROWS_EXCEPTION(
        NilObjectException, Contact(std::shared_ptr<CNContact>(), eCNKeys::allWithImage));
    Contact contact;
    presetTexts(contact);
    // The failed call must leave every preset field as it was.
    const QStringList before = state(contact);
    QVERIFY_THROWS_EXCEPTION(
        NilObjectException, contact.initWithCNContact(nullptr, eCNKeys::identifierOnly));
    QCOMPARE(state(contact), before);
}

void TestContactFromRecord::keySets_data()
{
    QTest::addColumn<qint64>("keys");
    QTest::addColumn<bool>("copiesAll");
    QTest::addColumn<bool>("copiesPicture");
    // Only 0 restricts copying to the identifier and only 2 adds the picture; every other value, 7
    // and -2 included, behaves like 1.
    QTest::addRow("identifier only") << qint64(0) << false << false;
    QTest::addRow("all without image") << qint64(1) << true << false;
    QTest::addRow("any other value") << qint64(7) << true << false;
    QTest::addRow("negative value") << qint64(-2) << true << false;
    QTest::addRow("all with image") << qint64(2) << true << true;
}

void TestContactFromRecord::keySets()
{
    QFETCH(qint64, keys);
    QFETCH(bool, copiesAll);
    QFETCH(bool, copiesPicture);
    // eCNKeys(keys) casts any integer, which is how unnamed values reach the constructor.
    const Contact contact(richRecord(), eCNKeys(keys));
    QCOMPARE(contact.uid, QStringLiteral("ID-1"));
    if (!copiesAll) {
        Contact expected;
        expected.uid = QStringLiteral("ID-1");
        // Matching a contact that holds only the uid shows that nothing else was written.
        QCOMPARE(state(contact), state(expected));
        return;
    }
    QCOMPARE(QStringList({ contact.firstName, contact.lastName, contact.jobtitle,
                 contact.businessName, contact.compartment }),
        QStringList({ "Jörg", "Müller", "Engineer", "Acme", "R&D" }));
    QCOMPARE(homeParts(contact), QStringList({ "Main St 1", "12345", "Springfield", "IL", "USA" }));
    QCOMPARE(businessParts(contact),
        QStringList({ "Work Rd 2", "54321", "Shelbyville", "OR", "Canada" }));
    // Record labels become the contact's own words: home becomes "home email" and mobile becomes
    // "mobile".
    QCOMPARE(mails(contact), QStringList { "home email=j@home.example" });
    QCOMPARE(phones(contact), QStringList { "mobile=0170 1" });
    QCOMPARE(contact.rare().facebookURL, QStringLiteral("https://fb.example/j"));
    QCOMPARE(contact.homePage, QStringLiteral("https://home.example"));
    QCOMPARE(contact.rare().skypeAddress, QStringLiteral("jskype"));
    QCOMPARE(contact.notes, QStringLiteral("Note"));
    QCOMPARE(contact.birthdateYear, qint64(1990));
    // With both images in the record, the thumbnail becomes the photo, not the full image.
    QCOMPARE(contact.photoBinaryString,
        copiesPicture ? std::optional<QByteArray>(kThumbnail) : std::nullopt);
}

void TestContactFromRecord::picture_data()
{
    QTest::addColumn<bool>("hasThumbnail");
    QTest::addColumn<QByteArray>("thumbnail");
    QTest::addColumn<bool>("hasFullImage");
    QTest::addColumn<bool>("hasPhoto");
    QTest::addColumn<QByteArray>("photo");
    // A present thumbnail wins even when it is empty; the full image is used only when there is no
    // thumbnail.
    QTest::addRow("thumbnail and full image") << true << kThumbnail << true << true << kThumbnail;
    QTest::addRow("thumbnail only") << true << kThumbnail << false << true << kThumbnail;
    QTest::addRow("empty thumbnail") << true << QByteArray("") << true << true << QByteArray("");
    QTest::addRow("full image only") << false << QByteArray() << true << true << kFullImage;
    QTest::addRow("neither") << false << QByteArray() << false << false << QByteArray();
}

void TestContactFromRecord::picture()
{
    QFETCH(bool, hasThumbnail);
    QFETCH(QByteArray, thumbnail);
    QFETCH(bool, hasFullImage);
    QFETCH(bool, hasPhoto);
    QFETCH(QByteArray, photo);
    CNMutableContactPtr r = record();
    // std::nullopt means no data, which is not the same as an empty QByteArray.
    r->setThumbnailImageData(hasThumbnail ? std::optional<QByteArray>(thumbnail) : std::nullopt);
    r->setImageData(hasFullImage ? std::optional<QByteArray>(kFullImage) : std::nullopt);
    const Contact contact(r, eCNKeys::allWithImage);
    QCOMPARE(contact.photoBinaryString.has_value(), hasPhoto);
    if (hasPhoto)
        QCOMPARE(*contact.photoBinaryString, photo);

    // Without a picture in the record, the bytes a contact holds stay.
    Contact filled;
    filled.photoBinaryString = QByteArray("kept");
    filled.initWithCNContact(r, eCNKeys::allWithImage);
    QCOMPARE(filled.photoBinaryString, hasPhoto ? std::optional(photo) : QByteArray("kept"));

    // A picture file saved by another reader wins: nothing is read from the record.
    Contact withFile;
    withFile.setPhotoFolderItem(QStringLiteral("/tmp/saved-by-another-reader.jpg"));
    withFile.initWithCNContact(r, eCNKeys::allWithImage);
    // With a photo path already set, no bytes are read and the path stays as set.
    QCOMPARE(withFile.photoBinaryString, std::optional<QByteArray>());
    QCOMPARE(withFile.photoFolderItem(), QStringLiteral("/tmp/saved-by-another-reader.jpg"));
}

void TestContactFromRecord::namesAndNoteStoredEvenWhenEmpty()
{
    Contact contact;
    presetTexts(contact);
    // record() holds no values, so this shows which steps write even when their values are empty.
    contact.initWithCNContact(record(), eCNKeys::allWithImage);
    // The identifier, names, organisation parts and note are overwritten with empty text.
    QCOMPARE(QStringList({ contact.uid, contact.firstName, contact.lastName, contact.jobtitle,
                 contact.businessName, contact.compartment, contact.notes }),
        QStringList({ "", "", "", "", "", "", "" }));
    // Empty address parts, empty lists and no birthday write nothing.
    QCOMPARE(homeParts(contact), QStringList({ "old", "old", "old", "old", "old" }));
    QCOMPARE(contact.birthdate, QStringLiteral("old"));
    QCOMPARE(contact.rare().skypeAddress, QStringLiteral("old"));
}

void TestContactFromRecord::postalAddresses_data()
{
    QTest::addColumn<bool>("hasList");
    QTest::addColumn<CNLabeledValueList>("addresses");
    QTest::addColumn<QStringList>("home");
    QTest::addColumn<QStringList>("business");
    const QStringList old { "old", "old", "old", "old", "old" };
    const QString homeLabel = CNLabeledValue::CNLabelHome();
    const QString workLabel = CNLabeledValue::CNLabelWork();
    // An empty address part leaves the old value; only non-empty parts are written.
    QTest::addRow("home with an empty city")
        << true
        << CNLabeledValueList { entry(homeLabel, postal({ "Main St", "123", "", "IL", "USA" })) }
        << QStringList { "Main St", "123", "old", "IL", "USA" } << old;
    // Home and work labels match in any letter case, and the order of the entries does not matter.
    QTest::addRow("labels in other letter case")
        << true
        << CNLabeledValueList { entry("_$!<work>!$_", postal({ "W", "2", "WC", "WS", "WL" })),
               entry("_$!<HOME>!$_", postal({ "H", "1", "HC", "HS", "HL" })) }
        << QStringList { "H", "1", "HC", "HS", "HL" } << QStringList { "W", "2", "WC", "WS", "WL" };
    // Only the first home address is used; the second, though complete, is ignored, and the empty
    // parts of the first keep "old".
    QTest::addRow("first of two home addresses")
        << true
        << CNLabeledValueList { entry(homeLabel, postal({ "First" })),
               entry(homeLabel, postal({ "Second", "2", "C", "S", "L" })) }
        << QStringList { "First", "old", "old", "old", "old" } << old;
    // An unset list and an empty list both write nothing.
    QTest::addRow("no postal list") << false << CNLabeledValueList() << old << old;
    QTest::addRow("empty postal list") << true << CNLabeledValueList() << old << old;
    QTest::addRow("only an other address")
        << true << CNLabeledValueList { entry(CNLabeledValue::CNLabelOther(), postal({ "O" })) }
        << old << old;
    QTest::addRow("addresses without a value")
        << true << CNLabeledValueList { entry(homeLabel), entry(workLabel) } << old << old;
    // A null entry is skipped here without ending the step, unlike null entries in the lists
    // tested by failingEntries.
    QTest::addRow("null entry before the business address")
        << true << CNLabeledValueList { nullptr, entry(workLabel, postal({ "W" })) } << old
        << QStringList { "W", "old", "old", "old", "old" };
}

void TestContactFromRecord::postalAddresses()
{
    QFETCH(bool, hasList);
    QFETCH(CNLabeledValueList, addresses);
    QFETCH(QStringList, home);
    QFETCH(QStringList, business);
    // richRecord supplies data to the other steps, so the checks after the addresses can show that
    // those steps ran.
    CNMutableContactPtr r = richRecord();
    r->setPostalAddresses(hasList ? std::optional(addresses) : std::nullopt);
    Contact contact;
    presetTexts(contact);
    contact.initWithCNContact(r, eCNKeys::allWithoutImage);
    QCOMPARE(homeParts(contact), home);
    QCOMPARE(businessParts(contact), business);
    // The steps after the addresses run whatever the addresses were.
    QCOMPARE(contact.notes, QStringLiteral("Note"));
    QCOMPARE(phones(contact), QStringList { "mobile=0170 1" });
    QCOMPARE(contact.birthdateDay, qint64(5));
}

void TestContactFromRecord::postalValueOfAnotherClass_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("home");
    // With a home label, the mismatched entry stops the step before any home part is written; with
    // a work label, the home address in the second entry is still written. The business parts stay
    // old either way.
    QTest::addRow("home") << CNLabeledValue::CNLabelHome()
                          << QStringList { "old", "old", "old", "old", "old" };
    QTest::addRow("business") << CNLabeledValue::CNLabelWork()
                              << QStringList { "H", "1", "HC", "HS", "HL" };
}

void TestContactFromRecord::postalValueOfAnotherClass()
{
    QFETCH(QString, label);
    QFETCH(QStringList, home);
    CNMutableContactPtr r = richRecord();
    r->setPostalAddresses(CNLabeledValueList { entry(label, phone("030 1")),
        entry(CNLabeledValue::CNLabelHome(), postal({ "H", "1", "HC", "HS", "HL" })) });
    Contact contact;
    presetTexts(contact);
    QVERIFY_THROWS_EXCEPTION(
        TypeMismatchException, contact.initWithCNContact(r, eCNKeys::allWithoutImage));
    // Steps before the addresses ran (names, department), while the note and e-mail steps after
    // them did not.
    QCOMPARE(contact.firstName, QStringLiteral("Jörg"));
    QCOMPARE(contact.compartment, QStringLiteral("R&D"));
    QCOMPARE(homeParts(contact), home);
    QCOMPARE(businessParts(contact), QStringList({ "old", "old", "old", "old", "old" }));
    QCOMPARE(contact.notes, QStringLiteral("old"));
    QVERIFY(contact.eMailAddresses.isEmpty());
}

void TestContactFromRecord::birthday_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("day");
    QTest::addColumn<qint64>("month");
    QTest::addColumn<qint64>("year");
    QTest::addColumn<QString>("text");
    // Without a year the text is the short day.month form, ordered by the locale: 5.3 in German,
    // 3.5 in US English.
    QTest::addRow("no year, day first") << "de_DE" << qint64(5) << qint64(3) << kUnset << "5.3";
    QTest::addRow("no year, month first") << "en_US" << qint64(5) << qint64(3) << kUnset << "3.5";
    // Written out, not made with the call the code makes: a wrong format or date must show.
    QTest::addRow("with year, German") << "de_DE" << qint64(5) << qint64(3) << qint64(1990)
                                       << QString::fromUtf8("Montag, 5. März 1990");
    QTest::addRow("with year, US")
        << "en_US" << qint64(5) << qint64(3) << qint64(1990) << "Monday, March 5, 1990";
    // With nothing set, the unset marker itself is printed as both day and month in the short
    // form.
    QTest::addRow("no part set") << "de_DE" << kUnset << kUnset << kUnset
                                 << "9223372036854775807.9223372036854775807";
    // A year with an unset day gives empty text.
    QTest::addRow("year with unset day") << "de_DE" << kUnset << qint64(3) << qint64(1990) << "";
}

void TestContactFromRecord::birthday()
{
    QFETCH(QString, locale);
    QFETCH(qint64, day);
    QFETCH(qint64, month);
    QFETCH(qint64, year);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    // Reset after changing the locale so that the day/month order is taken from the new locale.
    SystemInformation::resetDateBeforeMonth();
    CNMutableContactPtr r = record();
    r->setBirthday(std::make_shared<NSDateComponents>(day, month, year));
    const Contact contact(r, eCNKeys::allWithoutImage);
    QCOMPARE(contact.birthdateDay, day);
    QCOMPARE(contact.birthdateMonth, month);
    // An unset year is stored as 0, while an unset day or month is stored as given.
    QCOMPARE(contact.birthdateYear, year == kUnset ? qint64(0) : year);
    QCOMPARE(contact.birthdate, text);
}

void TestContactFromRecord::noBirthday()
{
    Contact contact;
    contact.birthdateDay = 1;
    contact.birthdateMonth = 2;
    contact.birthdateYear = 3;
    contact.birthdate = QStringLiteral("old");
    // An anniversary in the dates is no birthday.
    CNMutableContactPtr r = record();
    r->setDates(CNLabeledValueList {
        entry(CNLabeledValue::CNLabelDateAnniversary(), std::make_shared<NSDateComponents>(1, 2)),
        entry(QStringLiteral("birthday"), text("1990-03-05")) });
    contact.initWithCNContact(r, eCNKeys::allWithImage);
    QCOMPARE(contact.birthdateDay, qint64(1));
    QCOMPARE(contact.birthdateMonth, qint64(2));
    QCOMPARE(contact.birthdateYear, qint64(3));
    QCOMPARE(contact.birthdate, QStringLiteral("old"));
}

void TestContactFromRecord::eMailLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    QTest::addRow("home") << CNLabeledValue::CNLabelHome() << "home email";
    // An empty label counts as home, and labels match in any letter case; other built-in labels
    // and custom labels give an empty label but still keep the address.
    QTest::addRow("empty") << ""
                           << "home email";
    QTest::addRow("home in small letters") << "_$!<home>!$_"
                                           << "home email";
    QTest::addRow("work in capitals") << "_$!<WORK>!$_"
                                      << "business email";
    QTest::addRow("other") << CNLabeledValue::CNLabelOther() << "other email";
    QTest::addRow("another built-in label") << CNLabeledValue::CNLabelURLAddressHomePage() << "";
    QTest::addRow("custom") << "custom"
                            << "";
}

void TestContactFromRecord::eMailLabels()
{
    QFETCH(QString, label);
    QFETCH(QString, expected);
    const auto contact = filledWithList(
        CNContact::CNContactEmailAddressesKey(), { entry(label, text("a@b.example")) });
    QCOMPARE(mails(*contact), QStringList { expected + "=a@b.example" });
}

void TestContactFromRecord::eMailEntriesAllKeptInOrder()
{
    // Every entry is kept in record order, duplicates and empty text included; a value that is not
    // text, or no value at all, gives an empty address under its label.
    const auto contact = filledWithList(CNContact::CNContactEmailAddressesKey(),
        { entry(CNLabeledValue::CNLabelWork(), text("w@b.example")),
            entry(CNLabeledValue::CNLabelHome(), text("")),
            entry(CNLabeledValue::CNLabelOther(), text("same@b.example")),
            entry(CNLabeledValue::CNLabelOther(), text("same@b.example")),
            entry(CNLabeledValue::CNLabelHome(), phone("030 1")),
            entry(CNLabeledValue::CNLabelHome(), 42.0), entry(CNLabeledValue::CNLabelHome()) });
    QCOMPARE(mails(*contact),
        QStringList({ "business email=w@b.example", "home email=", "other email=same@b.example",
            "other email=same@b.example", "home email=", "home email=", "home email=" }));
}

void TestContactFromRecord::phoneLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    QTest::addRow("home") << CNLabeledValue::CNLabelHome() << "home phone";
    QTest::addRow("home in capitals") << "_$!<HOME>!$_"
                                      << "home phone";
    QTest::addRow("work") << CNLabeledValue::CNLabelWork() << "business phone";
    // VOICE in any letter case counts as business, but only as the whole label: VOICE2 falls to
    // other phone, like a custom label.
    QTest::addRow("VOICE") << "VOICE"
                           << "business phone";
    QTest::addRow("voice") << "voice"
                           << "business phone";
    QTest::addRow("other") << CNLabeledValue::CNLabelOther() << "other phone";
    QTest::addRow("work fax") << "_$!<WorkFAX>!$_"
                              << "business fax";
    QTest::addRow("home fax") << "_$!<HomeFAX>!$_"
                              << "home fax";
    QTest::addRow("home fax in small letters") << "_$!<homefax>!$_"
                                               << "home fax";
    QTest::addRow("mobile") << "_$!<Mobile>!$_"
                            << "mobile";
    QTest::addRow("iPhone") << "iPhone"
                            << "mobile";
    QTest::addRow("IPHONE") << "IPHONE"
                            << "mobile";
    QTest::addRow("other fax") << "_$!<OtherFAX>!$_"
                               << "fax (other)";
    // An empty label and main in any case give "main"; pager gives an empty label, unlike unknown
    // custom labels.
    QTest::addRow("empty") << ""
                           << "main";
    QTest::addRow("main") << "_$!<Main>!$_"
                          << "main";
    QTest::addRow("main in capitals") << "_$!<MAIN>!$_"
                                      << "main";
    QTest::addRow("pager") << "_$!<Pager>!$_"
                           << "";
    QTest::addRow("custom") << "Holiday house"
                            << "other phone";
    QTest::addRow("voice with more") << "VOICE2"
                                     << "other phone";
}

void TestContactFromRecord::phoneLabels()
{
    QFETCH(QString, label);
    QFETCH(QString, expected);
    const auto contact
        = filledWithList(CNContact::CNContactPhoneNumbersKey(), { entry(label, phone("030 1")) });
    QCOMPARE(phones(*contact), QStringList { expected + "=030 1" });
}

void TestContactFromRecord::phoneNumberValues_data()
{
    QTest::addColumn<CNLabeledValue::Variant>("value");
    QTest::addColumn<QString>("number");
    // Text is kept exactly, spaces included; a phone number gives its number; any other value, or
    // none, gives an empty number, but the entry and the one after it are kept.
    QTest::addRow("text") << text(" +49 (30) 1 ") << " +49 (30) 1 ";
    QTest::addRow("phone number") << CNLabeledValue::Variant(phone("030 5")) << "030 5";
    QTest::addRow("empty phone number") << CNLabeledValue::Variant(phone("")) << "";
    QTest::addRow("number") << CNLabeledValue::Variant(42.0) << "";
    QTest::addRow("nothing") << CNLabeledValue::Variant() << "";
    QTest::addRow("another object") << CNLabeledValue::Variant(postal({ "Main St" })) << "";
}

void TestContactFromRecord::phoneNumberValues()
{
    QFETCH(CNLabeledValue::Variant, value);
    QFETCH(QString, number);
    const auto contact = filledWithList(CNContact::CNContactPhoneNumbersKey(),
        { entry(CNLabeledValue::CNLabelHome(), value), entry("iPhone", phone("0171")) });
    QCOMPARE(phones(*contact), QStringList({ "home phone=" + number, "mobile=0171" }));
}

void TestContactFromRecord::listLabelsFollowTheLanguage()
{
    // Translations for two label texts are set and the locale switched to German; the labels
    // without a translation, "main" here, stay in English.
    Language::setTranslation(QStringLiteral("de"),
        { { "Language.kHomePhone", "Telefon privat" },
            { "Language.kHomeEmail", "E-Mail privat" } });
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    CNMutableContactPtr r = record();
    r->setPhoneNumbers(CNLabeledValueList {
        entry(CNLabeledValue::CNLabelHome(), text("1")), entry("", text("2")) });
    r->setEmailAddresses(CNLabeledValueList { entry("", text("a@b.example")) });
    const Contact contact(r, eCNKeys::allWithoutImage);
    QCOMPARE(phones(contact), QStringList({ "Telefon privat=1", "main=2" }));
    QCOMPARE(mails(contact), QStringList { "E-Mail privat=a@b.example" });
}

void TestContactFromRecord::webAddresses_data()
{
    QTest::addColumn<CNLabeledValueList>("entries");
    QTest::addColumn<QString>("homeBefore");
    QTest::addColumn<QString>("businessBefore");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("business");
    const QString other = CNLabeledValue::CNLabelOther();
    const QString homeLabel = CNLabeledValue::CNLabelHome();
    // Other-labelled addresses fill the empty business address first, then home, and are dropped
    // once both are filled: A goes to business, B to home and C is lost.
    QTest::addRow("three other addresses") << CNLabeledValueList { entry(other, text("A")),
        entry(other, text("B")), entry(other, text("C")) }
                                           << ""
                                           << ""
                                           << "B"
                                           << "A";
    // A later work entry replaces whatever the earlier other entry put in business, so A is lost
    // and home stays empty.
    QTest::addRow("other then work") << CNLabeledValueList { entry(other, text("A")),
        entry(CNLabeledValue::CNLabelWork(), text("B")) }
                                     << ""
                                     << ""
                                     << ""
                                     << "B";
    QTest::addRow("work then other")
        << CNLabeledValueList { entry(CNLabeledValue::CNLabelWork(), text("B")),
               entry(other, text("A")) }
        << ""
        << ""
        << "A"
        << "B";
    QTest::addRow("other when both are filled")
        << CNLabeledValueList { entry(other, text("A")) } << "h"
        << "b"
        << "h"
        << "b";
    // An empty label, like "company website", counts as work and overwrites a filled business
    // address.
    QTest::addRow("empty label") << CNLabeledValueList { entry("", text("A")) } << "h"
                                 << "b"
                                 << "h"
                                 << "A";
    QTest::addRow("company website")
        << CNLabeledValueList { entry("company website", text("A")) } << ""
        << "b"
        << ""
        << "A";
    // The home label and the home-page label in any letter case both write the home page, and the
    // later entry wins.
    QTest::addRow("home then home page") << CNLabeledValueList { entry(homeLabel, text("A")),
        entry(CNLabeledValue::CNLabelURLAddressHomePage(), text("B")) }
                                         << ""
                                         << ""
                                         << "B"
                                         << "";
    QTest::addRow("home page in capitals")
        << CNLabeledValueList { entry("_$!<HOMEPAGE>!$_", text("A")) } << ""
        << ""
        << "A"
        << "";
    // A later work entry replaces the earlier one even when its text is empty.
    QTest::addRow("later work replaces")
        << CNLabeledValueList { entry(CNLabeledValue::CNLabelWork(), text("A")),
               entry(CNLabeledValue::CNLabelWork(), text("")) }
        << ""
        << "b"
        << ""
        << "";
    // Unknown labels write nothing.
    QTest::addRow("unknown label") << CNLabeledValueList { entry("blog", text("A")) } << "h"
                                   << ""
                                   << "h"
                                   << "";
    // An entry whose value is not text writes empty text into its slot instead of being skipped;
    // an other entry picks its slot as it would with text.
    QTest::addRow("home without text") << CNLabeledValueList { entry(homeLabel, phone("1")) } << "h"
                                       << "b"
                                       << ""
                                       << "b";
    QTest::addRow("other without text, business empty")
        << CNLabeledValueList { entry(other, 3.0) } << "h"
        << ""
        << "h"
        << "";
    QTest::addRow("other without text, home empty") << CNLabeledValueList { entry(other) } << ""
                                                    << "b"
                                                    << ""
                                                    << "b";
}

void TestContactFromRecord::webAddresses()
{
    QFETCH(CNLabeledValueList, entries);
    QFETCH(QString, homeBefore);
    QFETCH(QString, businessBefore);
    QFETCH(QString, home);
    QFETCH(QString, business);
    CNMutableContactPtr r = record();
    r->setUrlAddresses(entries);
    Contact contact;
    contact.homePage = homeBefore;
    contact.businessURL = businessBefore;
    contact.initWithCNContact(r, eCNKeys::allWithoutImage);
    QCOMPARE(contact.homePage, home);
    QCOMPARE(contact.businessURL, business);
}

void TestContactFromRecord::socialProfiles_data()
{
    QTest::addColumn<CNLabeledValueList>("entries");
    // facebookURL, LinkedInURL, twitterURL, XINGURL
    QTest::addColumn<QStringList>("urls");
    // Facebook, LinkedIn and Twitter must match the whole service name in any letter case, while
    // XING only has to start the name. MyXING, XIN and vKontakte write nothing, and a later entry
    // wins even when it is empty.
    QTest::addRow("facebook in small letters") << CNLabeledValueList { social("facebook", "F") }
                                               << QStringList { "F", "old", "old", "old" };
    QTest::addRow("LinkedIn and Twitter") << CNLabeledValueList { social("LinkedIn", "L"),
        social("TWITTER", "T") } << QStringList { "old", "L", "T", "old" };
    QTest::addRow("XING") << CNLabeledValueList { social("XING", "X") }
                          << QStringList { "old", "old", "old", "X" };
    QTest::addRow("xing followed by more")
        << CNLabeledValueList { social("xingX", "X") } << QStringList { "old", "old", "old", "X" };
    QTest::addRow("XING not at the start") << CNLabeledValueList { social("MyXING", "X") }
                                           << QStringList { "old", "old", "old", "old" };
    QTest::addRow("shorter than XING")
        << CNLabeledValueList { social("XIN", "X") } << QStringList { "old", "old", "old", "old" };
    QTest::addRow("vKontakte") << CNLabeledValueList { social("vKontakte", "V") }
                               << QStringList { "old", "old", "old", "old" };
    QTest::addRow("later Facebook wins") << CNLabeledValueList { social("Facebook", "F1"),
        social("Facebook", "F2") } << QStringList { "F2", "old", "old", "old" };
    QTest::addRow("later empty Facebook") << CNLabeledValueList { social("Facebook", "F1"),
        social("Facebook", "") } << QStringList { "", "old", "old", "old" };
}

void TestContactFromRecord::socialProfiles()
{
    QFETCH(CNLabeledValueList, entries);
    QFETCH(QStringList, urls);
    const auto contact = filledWithList(CNContact::CNContactSocialProfilesKey(), entries);
    QCOMPARE(listProperties(*contact, CNContact::CNContactSocialProfilesKey()), urls);
}

void TestContactFromRecord::instantMessages_data()
{
    QTest::addColumn<CNLabeledValueList>("entries");
    QTest::addColumn<QString>("skype");
    const QString other = CNLabeledValue::CNLabelOther();
    // The label SkypeInstant in any letter case takes the username, or empty text without a value,
    // whatever the service. The service SkypeInstant in any case matches under any label, but
    // longer or shorter names do not, and the last match wins even when it is empty.
    QTest::addRow("Skype label without a value")
        << CNLabeledValueList { entry("skypeinstant") } << "";
    QTest::addRow("Skype label, other service")
        << CNLabeledValueList { im("SkypeInstant", "Jabber", "j1") } << "j1";
    QTest::addRow("Skype service, other label")
        << CNLabeledValueList { im(other, "SkypeInstant", "s1") } << "s1";
    QTest::addRow("Skype service, empty label")
        << CNLabeledValueList { im("", "skypeINSTANT", "s2") } << "s2";
    QTest::addRow("Skype service, own label")
        << CNLabeledValueList { im("Work chat", "SkypeInstant", "s3") } << "s3";
    QTest::addRow("Skype with more")
        << CNLabeledValueList { im(other, "SkypeInstantX", "x") } << "old";
    QTest::addRow("part of Skype") << CNLabeledValueList { im("Skype", "Skype", "x") } << "old";
    QTest::addRow("Facebook") << CNLabeledValueList { im("FacebookInstant", "FacebookInstant",
        "f") } << "old";
    QTest::addRow("last Skype wins") << CNLabeledValueList { im(other, "SkypeInstant", "first"),
        im(other, "FacebookInstant", "f"), im(other, "SkypeInstant", "second") }
                                     << "second";
    QTest::addRow("later empty Skype") << CNLabeledValueList { im(other, "SkypeInstant", "first"),
        im(other, "SkypeInstant", "") } << "";
}

void TestContactFromRecord::instantMessages()
{
    QFETCH(CNLabeledValueList, entries);
    QFETCH(QString, skype);
    const auto contact = filledWithList(CNContact::CNContactInstantMessageAddressesKey(), entries);
    QCOMPARE(contact->rare().skypeAddress, skype);
}

void TestContactFromRecord::listWithoutKeyOrList_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("keyMissing");
    for (const QString& key : CNContact::allListKeys()) {
        // Two rows per list key: one record lacks the key, and the other has the key but no list.
        QTest::addRow("%s without its key", qPrintable(key)) << key << true;
        QTest::addRow("%s without a list", qPrintable(key)) << key << false;
    }
}

void TestContactFromRecord::listWithoutKeyOrList()
{
    QFETCH(QString, key);
    QFETCH(bool, keyMissing);
    QStringList keys = CNContact::allListKeys();
    if (keyMissing)
        keys.removeAll(key);
    // The record built from the shorter key list has no slot for the missing list.
    CNMutableContactPtr limited = richRecord(keys);
    if (!keyMissing)
        setList(*limited, key, std::nullopt);

    Contact preset;
    presetTexts(preset);
    Contact full;
    presetTexts(full);
    full.initWithCNContact(richRecord(), eCNKeys::allWithImage);
    Contact partial;
    presetTexts(partial);
    partial.initWithCNContact(limited, eCNKeys::allWithImage);

    // Either way, that list's fields stay as preset.
    QCOMPARE(listProperties(partial, key), listProperties(preset, key));
    // The dates list is skipped because it writes nothing even when present.
    if (key != CNContact::CNContactDatesKey())
        QVERIFY(listProperties(full, key) != listProperties(preset, key));
    // Everything else is filled as with every key; the dates never reach the contact.
    for (const QString& other : CNContact::allListKeys()) {
        if (other != key)
            QCOMPARE(listProperties(partial, other), listProperties(full, other));
    }
    QCOMPARE(partial.notes, full.notes);
    QCOMPARE(partial.birthdate, full.birthdate);
    // For dates, the whole contact matches the one filled with every key.
    if (key == CNContact::CNContactDatesKey())
        QCOMPARE(state(partial), state(full));
}

void TestContactFromRecord::failingEntries_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<CNLabeledValueList>("entries");
    QTest::addColumn<bool>("typeMismatch");
    // What the first entry stored, as listProperties shows it.
    QTest::addColumn<QStringList>("kept");
    const QString home = CNLabeledValue::CNLabelHome();
    const QString other = CNLabeledValue::CNLabelOther();
    // A null entry throws NilObjectException, as does a social or instant-message entry without a
    // value; a value of another class, text included for social profiles, throws
    // TypeMismatchException. Entries before the failing one stay written.
    QTest::addRow("null e-mail entry")
        << CNContact::CNContactEmailAddressesKey()
        << CNLabeledValueList { entry(home, text("a@b.example")), nullptr } << false
        << QStringList { "home email=a@b.example" };
    QTest::addRow("null social entry") << CNContact::CNContactSocialProfilesKey()
                                       << CNLabeledValueList { social("Facebook", "F"), nullptr }
                                       << false << QStringList { "F", "old", "old", "old" };
    QTest::addRow("social entry without a value")
        << CNContact::CNContactSocialProfilesKey()
        << CNLabeledValueList { social("Facebook", "F"), entry(other) } << false
        << QStringList { "F", "old", "old", "old" };
    QTest::addRow("social value of another class")
        << CNContact::CNContactSocialProfilesKey()
        << CNLabeledValueList { social("Twitter", "T"), entry(other, phone("1")) } << true
        << QStringList { "old", "old", "T", "old" };
    QTest::addRow("social value that is text")
        << CNContact::CNContactSocialProfilesKey()
        << CNLabeledValueList { entry(other, text("https://fb.example")) } << true
        << QStringList { "old", "old", "old", "old" };
    QTest::addRow("null phone entry") << CNContact::CNContactPhoneNumbersKey()
                                      << CNLabeledValueList { entry(home, text("1")), nullptr }
                                      << false << QStringList { "home phone=1" };
    QTest::addRow("null web entry") << CNContact::CNContactUrlAddressesKey()
                                    << CNLabeledValueList { entry(home, text("H")), nullptr }
                                    << false << QStringList { "H", "old" };
    QTest::addRow("null date entry")
        << CNContact::CNContactDatesKey()
        << CNLabeledValueList { entry(CNLabeledValue::CNLabelDateAnniversary(), text("x")),
               nullptr }
        << false << QStringList();
    QTest::addRow("null instant-message entry")
        << CNContact::CNContactInstantMessageAddressesKey()
        << CNLabeledValueList { im(other, "SkypeInstant", "s"), nullptr } << false
        << QStringList { "s" };
    QTest::addRow("instant message without a value, other label")
        << CNContact::CNContactInstantMessageAddressesKey()
        << CNLabeledValueList { im(other, "SkypeInstant", "s"), entry(other) } << false
        << QStringList { "s" };
    QTest::addRow("instant-message value of another class")
        << CNContact::CNContactInstantMessageAddressesKey()
        << CNLabeledValueList { im(other, "SkypeInstant", "s"), entry("SkypeInstant", phone("1")) }
        << true << QStringList { "s" };
}

void TestContactFromRecord::failingEntries()
{
    QFETCH(QString, key);
    QFETCH(CNLabeledValueList, entries);
    QFETCH(bool, typeMismatch);
    QFETCH(QStringList, kept);
    CNMutableContactPtr r = richRecord();
    setList(*r, key, entries);
    // Only the list under test is read, so the steps after it show whether they ran.
    for (const QString& other : CNContact::allListKeys()) {
        if (other != key)
            setList(*r, other, std::nullopt);
    }
    Contact contact;
    presetTexts(contact);
    try {
        contact.initWithCNContact(r, eCNKeys::allWithImage);
        QFAIL("no exception");
    } catch (const TypeMismatchException&) {
        QVERIFY(typeMismatch);
    } catch (const NilObjectException&) {
        QVERIFY(!typeMismatch);
    }
    QCOMPARE(listProperties(contact, key), kept);
    // The first name comes from a step before the lists; the note and birthday are still "old" and
    // there is no photo, so those steps, including the picture step that would copy the thumbnail,
    // did not run.
    QCOMPARE(contact.firstName, QStringLiteral("Jörg"));
    QCOMPARE(contact.notes, QStringLiteral("old"));
    QCOMPARE(contact.birthdate, QStringLiteral("old"));
    QVERIFY(!contact.photoBinaryString);
}

QTEST_GUILESS_MAIN(TestContactFromRecord)
#include "tst_contact_from_record.moc"
