/*
 * Checks how a contact is turned into vCard text through a platform record and a serializer, using
 * a test writer in place of the real serializer. installWriter puts in a lambda that logs each
 * contact list it gets and returns fixed bytes, and can also set an error. The tests then call
 * tovCardStringViaCNPerson on a plain Contact or on RecordingContact, and compare the returned
 * text, the serializer log and the contact's state. cleanup removes the writer after each test, so
 * a test without installWriter sees no writer.
 */
#include "RecordBuilder.h"
#include "platform/base/Exceptions.h"
#include "platform/contacts/CNContactVCardSerialization.h"

#include <QTest>

using namespace RecordBuilder;
using Version = SystemInformation::evCardFormatVersion;

namespace
{

// The non-ASCII letter shows whether the returned bytes are decoded as UTF-8, whatever encoding
// argument the caller passes.
const QString kCard = QStringLiteral("BEGIN:VCARD\r\nFN:Jörg\r\nEND:VCARD\r\n");

// What the serializer was handed, call by call.
struct SerializerLog {
    // One entry per serializer call, holding the contact list of that call in order; tests count
    // the calls and inspect the records.
    QList<QList<CNContactPtr>> calls;
};

// The writer outlives the test function until cleanup, so it shares the log it fills.
std::shared_ptr<SerializerLog> installWriter(std::optional<QByteArray> data, bool setsError = false)
{
    // Both the lambda and the test hold the log through shared_ptr, so it stays valid for as long
    // as the installed writer exists.
    auto log = std::make_shared<SerializerLog>();
    CNContactVCardSerialization::setTestWriter(
        [log, data, setsError](
            const QList<CNContactPtr>& contacts, std::shared_ptr<NSError>& error) {
            // The list is logged before any error is set, so a call counts even when it reports
            // failure.
            log->calls.append(contacts);
            if (setsError)
                error = std::make_shared<NSError>(
                    QStringLiteral("CNErrorDomain"), 500, QStringLiteral("failed"));
            // std::nullopt stands for "no data", which is distinct from an empty byte array;
            // noDataIsNilObject and zeroBytesGiveEmptyText test the two cases apart.
            return data;
        });
    return log;
}

// A contact that builds a record of its own, as a platform with the address book would.
class RecordingContact : public Contact
{
public:
    // Logs the flag pointer exactly as it was passed, null included, and returns the same record
    // object on every call.
    std::shared_ptr<CNMutableContact> getAsCNPersonMBS(
        const cBooleanPtr& customFieldsToNotes) override
    {
        received.append(customFieldsToNotes);
        return record;
    }

    QList<cBooleanPtr> received;
    // Built once with the contact, so tests can compare pointers with what the serializer
    // receives.
    std::shared_ptr<CNMutableContact> record = std::make_shared<CNMutableContact>();
};

} // namespace

class TestvCardViaRecord : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void requiresMacOS();
    void serializerText_data();
    void serializerText();
    void noDataIsNilObject();
    void zeroBytesGiveEmptyText();
    void serializerGetsOneMissingRecord();
    void overriddenRecordReachesTheSerializer();
    void contactUnchangedByRepeatedCalls();
    void noRecordIsBuilt();
};

void TestvCardViaRecord::cleanup()
{
    // Installs an empty writer, so the next test starts with no writer, as requiresMacOS expects.
    CNContactVCardSerialization::setTestWriter({});
}

void TestvCardViaRecord::requiresMacOS()
{
    // With no writer installed, the conversion throws rather than returning text.
    Contact contact;
    try {
        contact.tovCardStringViaCNPerson(nullptr, Version::version30, TextEncoding::utf8());
        QFAIL("no exception");
    } catch (const UnsupportedOperationException& e) {
        QCOMPARE(e.message(), QStringLiteral("requires macOS"));
    }
}

void TestvCardViaRecord::serializerText_data()
{
    QTest::addColumn<qint64>("version");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("setsError");
    // 3 versions times 4 encodings times 2 error settings make 24 rows.
    const QList<std::pair<const char*, Version>> versions { { "2.1", Version::version21 },
        { "3.0", Version::version30 }, { "4.0", Version::version40 } };
    const QList<std::pair<const char*, TextEncoding>> encodings { { "no encoding", TextEncoding() },
        { "UTF-8", TextEncoding::utf8() }, { "windows-1252", TextEncoding::windows1252() },
        { "UTF-16", TextEncoding::utf16() } };
    for (const auto& [versionName, version] : versions) {
        for (const auto& [encodingName, encoding] : encodings) {
            for (bool setsError : { false, true })
                QTest::addRow(
                    "%s, %s%s", versionName, encodingName, setsError ? ", with error" : "")
                    << qint64(version) << encoding << setsError;
        }
    }
}

void TestvCardViaRecord::serializerText()
{
    QFETCH(qint64, version);
    QFETCH(TextEncoding, encoding);
    QFETCH(bool, setsError);
    const auto log = installWriter(kCard.toUtf8(), setsError);
    Contact contact;
    // The same UTF-8 bytes come back as kCard for every version and encoding, and a set error does
    // not change the text while data is returned.
    QCOMPARE(contact.tovCardStringViaCNPerson(nullptr, Version(version), encoding), kCard);
    QCOMPARE(log->calls.size(), 1);
}

void TestvCardViaRecord::noDataIsNilObject()
{
    for (bool setsError : { false, true }) {
        // A fresh writer and log on each pass; the new writer replaces the one from the previous
        // pass.
        const auto log = installWriter(std::nullopt, setsError);
        Contact contact;
        // Missing data throws NilObjectException whether or not an error was set, and the
        // serializer is still called exactly once.
        QVERIFY_THROWS_EXCEPTION(NilObjectException,
            contact.tovCardStringViaCNPerson(nullptr, Version::version40, TextEncoding()));
        QCOMPARE(log->calls.size(), 1);
    }
}

void TestvCardViaRecord::zeroBytesGiveEmptyText()
{
    // An empty but present byte array gives empty text, not an exception.
    const auto log = installWriter(QByteArray(""));
    Contact contact;
    const QString text
        = contact.tovCardStringViaCNPerson(nullptr, Version::version21, TextEncoding::utf8());
    QVERIFY(text.isEmpty());
    QCOMPARE(log->calls.size(), 1);
}

void TestvCardViaRecord::serializerGetsOneMissingRecord()
{
    const auto log = installWriter(kCard.toUtf8());
    Contact contact;
    contact.firstName = QStringLiteral("Jörg");
    // A plain Contact builds no record (see noRecordIsBuilt), yet the serializer is still called
    // with a one-element list.
    contact.tovCardStringViaCNPerson(
        std::make_shared<cBoolean>(true), Version::version30, TextEncoding::utf8());
    QCOMPARE(log->calls.size(), 1);
    QCOMPARE(log->calls.first().size(), 1);
    // That single element is a null record.
    QVERIFY(!log->calls.first().first());
}

void TestvCardViaRecord::overriddenRecordReachesTheSerializer()
{
    const auto log = installWriter(kCard.toUtf8());
    RecordingContact contact;
    const auto choice = std::make_shared<cBoolean>(false);
    // The first call passes a null flag and the second passes choice, so received must hold null
    // and then that same pointer.
    QCOMPARE(contact.tovCardStringViaCNPerson(nullptr, Version::version30, TextEncoding()), kCard);
    QCOMPARE(
        contact.tovCardStringViaCNPerson(choice, Version::version40, TextEncoding::utf8()), kCard);
    QCOMPARE(contact.received.size(), 2);
    QVERIFY(!contact.received.at(0));
    QCOMPARE(contact.received.at(1).get(), choice.get());
    QCOMPARE(log->calls.size(), 2);
    for (const QList<CNContactPtr>& records : log->calls) {
        QCOMPARE(records.size(), 1);
        // Each call hands the serializer the contact's own record object, not a copy.
        QCOMPARE(records.first().get(), contact.record.get());
    }
}

void TestvCardViaRecord::contactUnchangedByRepeatedCalls()
{
    // The writer also sets an error, so the contact must stay unchanged even on calls that report
    // failure.
    const auto log = installWriter(kCard.toUtf8(), true);
    Contact contact;
    presetTexts(contact);
    contact.phoneNumbers.append(phoneNumber(QStringLiteral("mobile"), QStringLiteral("0170")));
    contact.eMailAddresses.append(
        eMailAddress(QStringLiteral("home email"), QStringLiteral("a@b")));
    contact.customFieldValues().setValue(QStringLiteral("Hobby"), QStringLiteral("Chess"));
    contact.photoBinaryString = QByteArray("\x89PNG");
    // A snapshot of the whole contact, taken before the calls and compared after them.
    const QStringList before = state(contact);
    const QString custom = contact.getCustomFieldsData();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(contact.tovCardStringViaCNPerson(
                     std::make_shared<cBoolean>(true), Version::version30, TextEncoding::utf8()),
            kCard);
    }
    QCOMPARE(state(contact), before);
    QCOMPARE(contact.getCustomFieldsData(), custom);
    QCOMPARE(log->calls.size(), 3);
}

void TestvCardViaRecord::noRecordIsBuilt()
{
    Contact contact;
    presetTexts(contact);
    contact.phoneNumbers.append(phoneNumber(QStringLiteral("mobile"), QStringLiteral("0170")));
    const QStringList before = state(contact);
    // Both a null flag and a true flag are tried.
    for (const cBooleanPtr& choice : { cBooleanPtr(), std::make_shared<cBoolean>(true) }) {
        // The base Contact builds no record through the current builder or the _old builder, with
        // UTF-8 or with no encoding.
        QVERIFY(!contact.getAsCNPersonMBS(choice));
        QVERIFY(!contact.getAsCNPersonMBS_old(choice, TextEncoding::utf8()));
        QVERIFY(!contact.getAsCNPersonMBS_old(choice, TextEncoding()));
    }
    QCOMPARE(state(contact), before);
}

QTEST_GUILESS_MAIN(TestvCardViaRecord)
#include "tst_vcard_via_record.moc"
