// A contact read from an Outlook contact item: the reads in their order and spelling, the
// labelled phone and e-mail entries, the business phone by precedence, failing reads, and
// the contact picture saved from the item's attachments.

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include "OutlookFixture.h"
#include "app/Language.h"
#include "outlook/ContactFromOutlookItem.h"
#include "platform/base/Exceptions.h"

using ole::Object;
using ole::OutlookSimulation;
using ole::OutlookStore;
using ole::StoredAttachment;
using ole::StoredContactItem;
using ole::Value;
using Op = ole::CallLogEntry::Operation;

namespace
{

// The reads before the business phone, spelled as the program sends them.
const QStringList kLeadingReads = { "EntryId", "firstName", "lastName", "jobTitle", "title",
    "HomeaddressStreet", "HomeaddressCity", "HomeaddressPostalCode", "HomeaddressState",
    "HomeAddressCountry", "homeTelephonenumber", "Email2Address", "homeFaxNumber",
    "MobileTelephoneNumber", "companyname", "businessaddressstreet", "businessaddresscity",
    "businessaddressPostalCode", "businessaddressstate", "businessaddresscountry" };
// The reads after the business phone, with Attachments last, so each expected sequence is
// kLeadingReads, then the business-phone reads (which vary by case), then these.
const QStringList kTrailingReads
    = { "Email1Address", "BusinessHomePage", "PersonalHomePage", "body", "Attachments" };

// Keeps the member name of each Get on a ContactItem in log order, exactly as spelled in the log.
// Gets on other kinds such as Attachments or Attachment are left out, so the comparison covers
// only properties read from the item itself.
QStringList itemGets(const OutlookScope& outlook)
{
    QStringList members;
    for (const auto& entry : outlook->callLog()) {
        if (entry.kind == QLatin1String("ContactItem") && entry.operation == Op::Get)
            members << entry.member;
    }
    return members;
}

// The saved item as Outlook hands it out, with the call log emptied after the fetch.
Object fetch(OutlookScope& outlook, const std::shared_ptr<StoredContactItem>& stored)
{
    // The filter quotes the entry id, so each single quote in it is doubled; for example, O'x
    // becomes 'O''x'. Clearing the log after the lookup means itemGets later sees only the reads
    // made by contactFromOutlookItem.
    const Object item = cMSOutlook().findContactAsOLEObject(
        QStringLiteral("[EntryID]='%1'")
            .arg(QString(stored->entryId).replace(u'\'', QLatin1String("''"))));
    outlook->clearCallLog();
    return item;
}

// Builds an unsaved item whose attachments keep the given list order, which matters because
// attachments are fetched by 1-based position. The caller must still put the item into a store.
std::shared_ptr<StoredContactItem> withAttachments(
    const QString& entryId, const QList<std::pair<QString, QByteArray>>& attachments)
{
    auto item = std::make_shared<StoredContactItem>();
    item->entryId = entryId;
    for (const auto& [name, bytes] : attachments)
        item->attachments << std::make_shared<StoredAttachment>(StoredAttachment { name, bytes });
    return item;
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty file compare
// the same here.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestOutlookReader : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default locale to US English before any test runs, so any locale-dependent text
    // agrees with the English literals compared below, such as "home phone".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void readsEveryPropertyInOrder();
    void emptyItemGivesEmptyEntries();
    void businessPhone_data();
    void businessPhone();
    void failingReadsKeepWhatWasStored();

    void attachmentsAreWalkedByPosition();
    void picturesAreSavedUnderTheEntryId_data();
    void picturesAreSavedUnderTheEntryId();
    void aLinkInTheWayIsRemovedNotFollowed();
    void pictureFailures();
};

// Fills every property the reader asks for, plus WebPage and PrimaryTelephoneNumber, which do not
// appear in the expected reads. Because the business number is non-empty, the primary number is
// never consulted. The CRLF street and the padded company name check that values are taken
// unchanged.
void TestOutlookReader::readsEveryPropertyInOrder()
{
    OutlookStore store;
    const auto stored = addContact(store,
        { { "FirstName", "Pat" }, { "LastName", "O'Brien" }, { "JobTitle", "Engineer" },
            { "Title", "Dr." }, { "HomeAddressStreet", "1 Main St\r\nFlat 2" },
            { "HomeAddressCity", "Cork" }, { "HomeAddressPostalCode", "T12" },
            { "HomeAddressState", "Munster" }, { "HomeAddressCountry", "Ireland" },
            { "HomeTelephoneNumber", "021 1" }, { "Email2Address", "pat@home.example" },
            { "HomeFaxNumber", "021 2" }, { "MobileTelephoneNumber", "087 3" },
            { "CompanyName", " Acme " }, { "BusinessAddressStreet", "Dock Rd" },
            { "BusinessAddressCity", "Dublin" }, { "BusinessAddressPostalCode", "D01" },
            { "BusinessAddressState", "Leinster" }, { "BusinessAddressCountry", "IE" },
            { "BusinessTelephoneNumber", "01 4" }, { "Email1Address", "pat@work.example" },
            { "BusinessHomePage", "https://acme.example" }, { "WebPage", "https://web.example" },
            { "PersonalHomePage", "https://pat.example" }, { "Body", "line 1\nline 2" },
            { "PrimaryTelephoneNumber", "999" } });
    OutlookScope outlook(store);
    const Object item = fetch(outlook, stored);
    Contact contact;
    contactFromOutlookItem(contact, item);

    // A non-empty business number is read twice, once to test it and once to take it, so the chain
    // here is just two BusinessTelephoneNumber gets.
    const QStringList chain(2, QStringLiteral("BusinessTelephoneNumber"));
    QCOMPARE(itemGets(outlook), kLeadingReads + chain + kTrailingReads);
    // The item has no attachments, so the collection is asked only for its count and no item is
    // fetched.
    QCOMPARE(outlook.logLines(QStringLiteral("Attachments.get")),
        QStringList { QStringLiteral("Attachments.get count()") });
    // Each text field is paired with its expected value; uid comes from the EntryId read, and the
    // other texts show no trimming or line-ending changes.
    const QList<std::pair<QString, QString>> expected = {
        { contact.uid, "0000000000000001" },
        { contact.firstName, "Pat" },
        { contact.lastName, "O'Brien" },
        { contact.jobtitle, "Engineer" },
        { contact.title, "Dr." },
        { contact.homeStreet, "1 Main St\r\nFlat 2" },
        { contact.homeCity, "Cork" },
        { contact.homeZip, "T12" },
        { contact.homeProvince, "Munster" },
        { contact.homeCountry, "Ireland" },
        { contact.businessName, " Acme " },
        { contact.businessStreet, "Dock Rd" },
        { contact.businessCity, "Dublin" },
        { contact.businessZip, "D01" },
        { contact.businessProvince, "Leinster" },
        { contact.businessCountry, "IE" },
        { contact.businessURL, "https://acme.example" },
        { contact.homePage, "https://pat.example" },
        { contact.notes, "line 1\nline 2" },
    };
    for (const auto& [actual, wanted] : expected)
        QCOMPARE(actual, wanted);
    // Phone entries appear in the order their properties are read: home phone, home fax and mobile
    // from the leading reads, then the business phone from the chain.
    QCOMPARE(contact.phoneNumbers.size(), 4);
    const QStringList labels = { "home phone", "home fax", "mobile", "business phone" };
    const QStringList numbers = { "021 1", "021 2", "087 3", "01 4" };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(contact.phoneNumbers.at(i).label, labels.at(i));
        QCOMPARE(contact.phoneNumbers.at(i).number, numbers.at(i));
    }
    // Email2Address is read among the leading reads and gives the home entry, and Email1Address is
    // read after the business phone and gives the business entry, so home comes first.
    QCOMPARE(contact.eMailAddresses.size(), 2);
    QCOMPARE(contact.eMailAddresses.at(0).label, Language::kHomeEmail());
    QCOMPARE(contact.eMailAddresses.at(0).address, QStringLiteral("pat@home.example"));
    QCOMPARE(contact.eMailAddresses.at(1).label, Language::kBusinessEmail());
    QCOMPARE(contact.eMailAddresses.at(1).address, QStringLiteral("pat@work.example"));
    // Nothing sets idAtOutlook, and with no ContactPicture.jpg attachment no photo file is
    // recorded.
    QCOMPARE(contact.rare().idAtOutlook, QString());
    QCOMPARE(contact.photoFolderItem(), QString());
}

// A fresh item has no values, yet the reader still appends the home phone, home fax, mobile and
// both e-mail entries with empty text. Only the business phone entry is omitted when all of its
// sources are empty, which is why three phone numbers and two e-mail addresses are expected.
void TestOutlookReader::emptyItemGivesEmptyEntries()
{
    OutlookScope outlook;
    const Object item = cMSOutlook().createContactItem();
    Contact contact;
    contactFromOutlookItem(contact, item);
    for (const QString* text :
        { &contact.uid, &contact.firstName, &contact.lastName, &contact.jobtitle, &contact.title,
            &contact.homeStreet, &contact.homeCity, &contact.homeZip, &contact.homeProvince,
            &contact.homeCountry, &contact.businessName, &contact.businessStreet,
            &contact.businessCity, &contact.businessZip, &contact.businessProvince,
            &contact.businessCountry, &contact.businessURL, &contact.homePage, &contact.notes })
        QCOMPARE(*text, QString());
    QCOMPARE(contact.phoneNumbers.size(), 3);
    QCOMPARE(contact.getHomePhoneNumbers(), QStringList { QString() });
    QCOMPARE(contact.getHomeFaxNumbers(), QStringList { QString() });
    QCOMPARE(contact.getMobilePhoneNumbers(), QStringList { QString() });
    QVERIFY(contact.getBusinessPhoneNumbers().isEmpty());
    QCOMPARE(contact.eMailAddresses.size(), 2);
    QCOMPARE(contact.getHomeEMailaddresses(), QStringList { QString() });
    QCOMPARE(contact.getBusinessEMailaddresses(), QStringList { QString() });
    QCOMPARE(contact.rare().idAtOutlook, QString());
}

// Each row sets the four sources of the business phone and expects both the chosen entry and the
// reads between the leading and trailing ones. Rules the rows show: a non-empty source is read
// twice (test, then take), an empty one once; the primary number is consulted only when the
// company name, already read among the leading reads, is non-empty. For example,
// main-when-primary-empty reads b (empty), p (empty), then m twice and takes "3".
void TestOutlookReader::businessPhone_data()
{
    QTest::addColumn<QString>("business");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("entry"); // "" for no business entry
    QTest::addColumn<QStringList>("reads");
    const QString b = QStringLiteral("BusinessTelephoneNumber");
    const QString p = QStringLiteral("PrimaryTelephoneNumber");
    const QString m = QStringLiteral("CompanyMainTelephoneNumber");
    QTest::addRow("business-wins") << "1"
                                   << "Acme"
                                   << "2"
                                   << "3"
                                   << "1" << QStringList { b, b };
    QTest::addRow("primary-with-company") << ""
                                          << "Acme"
                                          << "2"
                                          << "3"
                                          << "2" << QStringList { b, p, p };
    QTest::addRow("main-when-primary-empty") << ""
                                             << "Acme"
                                             << ""
                                             << "3"
                                             << "3" << QStringList { b, p, m, m };
    // With no company name, the primary number "2" is skipped without being read, and the main
    // number wins.
    QTest::addRow("no-company-skips-primary") << ""
                                              << ""
                                              << "2"
                                              << "3"
                                              << "3" << QStringList { b, m, m };
    // Primary is skipped and main is empty, so no business entry is made even though a primary
    // number exists.
    QTest::addRow("no-company-no-main") << ""
                                        << ""
                                        << "2"
                                        << ""
                                        << "" << QStringList { b, m };
    QTest::addRow("all-empty") << ""
                               << "Acme"
                               << ""
                               << ""
                               << "" << QStringList { b, p, m };
    // A single space is not empty, so it wins at once and becomes a blank business entry; no
    // trimming happens before the test.
    QTest::addRow("blank-counts-as-a-number") << " "
                                              << ""
                                              << ""
                                              << ""
                                              << " " << QStringList { b, b };
}

// Runs each row of businessPhone_data against a contact holding only those four properties.
void TestOutlookReader::businessPhone()
{
    QFETCH(QString, business);
    QFETCH(QString, company);
    QFETCH(QString, primary);
    QFETCH(QString, main);
    QFETCH(QString, entry);
    QFETCH(QStringList, reads);
    OutlookStore store;
    const auto stored = addContact(store,
        { { "BusinessTelephoneNumber", business }, { "CompanyName", company },
            { "PrimaryTelephoneNumber", primary }, { "CompanyMainTelephoneNumber", main } });
    OutlookScope outlook(store);
    Contact contact;
    contactFromOutlookItem(contact, fetch(outlook, stored));
    QCOMPARE(itemGets(outlook), kLeadingReads + reads + kTrailingReads);
    QCOMPARE(
        contact.getBusinessPhoneNumbers(), entry.isEmpty() ? QStringList() : QStringList { entry });
    // No home phone comes from the primary number.
    QCOMPARE(contact.getHomePhoneNumbers(), QStringList { QString() });
    // Three entries are always made, plus one when any source gave a business number.
    QCOMPARE(contact.phoneNumbers.size(), entry.isEmpty() ? 3 : 4);
}

// Makes one read fail at a time and checks that fields are assigned as each read happens, so a
// failure leaves earlier fields filled and later ones untouched.
void TestOutlookReader::failingReadsKeepWhatWasStored()
{
    OutlookStore store;
    const auto stored = addContact(store,
        { { "FirstName", "Pat" }, { "LastName", "Murphy" }, { "JobTitle", "Chef" },
            { "Title", "Ms" } });
    OutlookScope outlook(store);
    const Object item = fetch(outlook, stored);

    // The title read answers nil, which throws NilObjectException. The fields read before it keep
    // their values, title stays empty, and no further property is read.
    outlook->addFault({ QStringLiteral("ContactItem"), Op::Get, QStringLiteral("title"), 0,
        OutlookSimulation::Fault::Effect::AnswerNil });
    Contact partly;
    QVERIFY_THROWS_EXCEPTION(NilObjectException, contactFromOutlookItem(partly, item));
    QCOMPARE(partly.uid, stored->entryId);
    QCOMPARE(partly.firstName, QStringLiteral("Pat"));
    QCOMPARE(partly.lastName, QStringLiteral("Murphy"));
    QCOMPARE(partly.jobtitle, QStringLiteral("Chef"));
    QCOMPARE(partly.title, QString());
    QCOMPARE(itemGets(outlook).last(), QStringLiteral("title"));

    outlook->clearFaults();
    // EntryId is the first read, so when it fails the contact is left completely empty, including
    // its phone list, because entries are appended only as their reads succeed.
    outlook->addFault({ QStringLiteral("ContactItem"), Op::Get, QStringLiteral("EntryId") });
    Contact untouched;
    QVERIFY_THROWS_EXCEPTION(OLEException, contactFromOutlookItem(untouched, item));
    QCOMPARE(untouched.uid, QString());
    QVERIFY(untouched.phoneNumbers.isEmpty());

    // An entry whose read fails is not appended.
    outlook->clearFaults();
    // The fax read fails after the home phone and Email2Address reads, so one phone entry (home
    // phone) and one e-mail entry (home) exist, and the fax entry is never appended.
    outlook->addFault({ QStringLiteral("ContactItem"), Op::Get, QStringLiteral("homeFaxNumber") });
    Contact phones;
    QVERIFY_THROWS_EXCEPTION(OLEException, contactFromOutlookItem(phones, item));
    QCOMPARE(phones.phoneNumbers.size(), 1);
    QCOMPARE(phones.eMailAddresses.size(), 1);

    Contact none;
    // A null item throws before anything is assigned.
    QVERIFY_THROWS_EXCEPTION(NilObjectException, contactFromOutlookItem(none, Object()));
    QCOMPARE(none.uid, QString());
}

// The attachments are a text file, a document and a png, and none is named ContactPicture.jpg, so
// none is saved. The four count() calls for three items show the count is asked again each time
// around the loop. Items are fetched by 1-based Int64 position, and each one's FileName is read
// once.
void TestOutlookReader::attachmentsAreWalkedByPosition()
{
    ScopedTemporaryFolder temp;
    OutlookStore store;
    auto stored
        = withAttachments(QString(), { { "a.txt", "a" }, { "b.doc", "b" }, { "c.png", "c" } });
    store.save(stored);
    OutlookScope outlook(store);
    Contact contact;
    contactFromOutlookItem(contact, fetch(outlook, stored));
    QCOMPARE(outlook.logLines(QStringLiteral("Attachments.get count()")).size(), 4);
    QCOMPARE(outlook.logLines(QStringLiteral("Attachments.get item")),
        QStringList({ "Attachments.get item(Int64(1))", "Attachments.get item(Int64(2))",
            "Attachments.get item(Int64(3))" }));
    QCOMPARE(outlook.logLines(QStringLiteral("Attachment.get FileName()")).size(), 3);
    QVERIFY(outlook.logLines(QStringLiteral("SaveAsFile")).isEmpty());
    QCOMPARE(contact.photoFolderItem(), QString());
    QVERIFY(temp.files().isEmpty());
}

// The file name is "ol_" plus the entry id with every character other than letters and digits
// removed, cut to 200 characters, plus ".jpg". For example, "../x" gives "ol_x.jpg", "./-" leaves
// nothing and gives "ol_.jpg", and 300 F's keep only 200.
void TestOutlookReader::picturesAreSavedUnderTheEntryId_data()
{
    QTest::addColumn<QString>("entryId");
    QTest::addColumn<QString>("fileName");
    QTest::addRow("hex") << "00AB"
                         << "ol_00AB.jpg";
    QTest::addRow("climbing-out") << "../x"
                                  << "ol_x.jpg";
    QTest::addRow("absolute") << "/etc/passwd"
                              << "ol_etcpasswd.jpg";
    QTest::addRow("hidden-and-blank") << ".. a b"
                                      << "ol_ab.jpg";
    QTest::addRow("only-punctuation") << "./-"
                                      << "ol_.jpg";
    QTest::addRow("long") << QString(300, u'F') << "ol_" + QString(200, u'F') + ".jpg";
}

// The item holds a text attachment followed by two pictures. Only one file appears in the folder,
// so the text attachment is not written, and the photo path is the full path under the scoped
// temporary folder.
void TestOutlookReader::picturesAreSavedUnderTheEntryId()
{
    QFETCH(QString, entryId);
    QFETCH(QString, fileName);
    ScopedTemporaryFolder temp;
    OutlookStore store;
    auto stored = withAttachments(entryId,
        { { "notes.txt", "text" }, { "ContactPicture.jpg", "first picture" },
            { "ContactPicture.jpg", "last picture" } });
    store.contacts << stored;
    OutlookScope outlook(store);
    Contact contact;
    contactFromOutlookItem(contact, fetch(outlook, stored));
    const QString path = QDir(temp.path()).filePath(fileName);
    QCOMPARE(contact.uid, entryId);
    QCOMPARE(contact.photoFolderItem(), path);
    QCOMPARE(temp.files(), QStringList { fileName });
    // Both pictures went to the same file; the last one stays.
    QCOMPARE(outlook.logLines(QStringLiteral("SaveAsFile")),
        QStringList(2, QStringLiteral("Attachment.call SaveAsFile(\"%1\")").arg(path)));
    QCOMPARE(contentOf(path), QByteArray("last picture"));
}

// Puts a symbolic link at the picture's destination, pointing to a file in another folder. After
// reading, the destination is a plain file holding the picture and the linked file is unchanged,
// so the link was removed before the save rather than written through.
void TestOutlookReader::aLinkInTheWayIsRemovedNotFollowed()
{
    ScopedTemporaryFolder temp;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("precious"));
    QFile t(target);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("precious");
    t.close();
    const QString path = QDir(temp.path()).filePath(QStringLiteral("ol_00AB.jpg"));
    QVERIFY(QFile::link(target, path));
    OutlookStore store;
    auto stored = withAttachments(QStringLiteral("00AB"), { { "ContactPicture.jpg", "picture" } });
    store.contacts << stored;
    OutlookScope outlook(store);
    Contact contact;
    contactFromOutlookItem(contact, fetch(outlook, stored));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(contentOf(path), QByteArray("picture"));
    QCOMPARE(contentOf(target), QByteArray("precious"));
    QCOMPARE(contact.photoFolderItem(), path);
}

// Checks what state is left when the picture step fails at different points.
void TestOutlookReader::pictureFailures()
{
    ScopedTemporaryFolder temp;
    OutlookStore store;
    auto stored = withAttachments(QStringLiteral("00AB"), { { "ContactPicture.jpg", "picture" } });
    store.contacts << stored;
    OutlookScope outlook(store);
    const Object item = fetch(outlook, stored);

    // SaveAsFile throws OLEException, but photoFolderItem is set before the save is attempted, so
    // it still names the intended file.
    outlook->addFault({ QStringLiteral("Attachment"), Op::Call, QStringLiteral("SaveAsFile") });
    Contact refused;
    QVERIFY_THROWS_EXCEPTION(OLEException, contactFromOutlookItem(refused, item));
    // The file was named before Outlook failed to write it.
    QCOMPARE(refused.photoFolderItem(), QDir(temp.path()).filePath(QStringLiteral("ol_00AB.jpg")));

    outlook->clearFaults();
    // The first case left Attachments log lines behind; without clearing them, the empty-log check
    // below would fail.
    outlook->clearCallLog();
    // A nil Attachments collection throws NilObjectException before the collection is asked
    // anything, not even its count.
    outlook->addFault({ QStringLiteral("ContactItem"), Op::Get, QStringLiteral("Attachments"), 0,
        OutlookSimulation::Fault::Effect::AnswerNil });
    Contact noCollection;
    QVERIFY_THROWS_EXCEPTION(NilObjectException, contactFromOutlookItem(noCollection, item));
    QCOMPARE(noCollection.notes, QString());
    QVERIFY(outlook.logLines(QStringLiteral("Attachments.get")).isEmpty());

    outlook->clearFaults();
    // A nil count throws before any attachment is looked at, so no photo path is recorded.
    outlook->addFault({ QStringLiteral("Attachments"), Op::Get, QStringLiteral("count"), 0,
        OutlookSimulation::Fault::Effect::AnswerNil });
    Contact noCount;
    QVERIFY_THROWS_EXCEPTION(NilObjectException, contactFromOutlookItem(noCount, item));
    QCOMPARE(noCount.photoFolderItem(), QString());
}

// The moc include is needed because the Q_OBJECT test class is defined in this source file.
QTEST_MAIN(TestOutlookReader)
#include "tst_outlookreader.moc"
