/*
 * Tests contact and alert classes that, with no test hook installed, throw
 * UnsupportedOperationException with the message "requires macOS", and with a hook installed run
 * through it. The tests check how a CNLabeledValue casts and reads its variant value, which keys a
 * CNMutableContact reports as available, and how GetStringMBS decodes a byte range or rejects one
 * outside the block. The serializer's writer and the alert's run are static hooks, so cleanup
 * clears both after each test function, and a hook left by one test cannot reach the next.
 */
#include "platform/base/Exceptions.h"
#include "platform/contacts/CNContactVCardSerialization.h"
#include "platform/contacts/CNInstantMessageAddress.h"
#include "platform/contacts/CNMutableContact.h"
#include "platform/contacts/CNPhoneNumber.h"
#include "platform/contacts/CNPostalAddress.h"
#include "platform/contacts/MemoryBlockExtensions.h"
#include "platform/contacts/NSAlert.h"

#include <QTest>

// QTest columns need a registered metatype, so the variant itself can be a data column.
Q_DECLARE_METATYPE(CNLabeledValue::Variant)

namespace
{

// Records the codes its sheets end with.
class RecordingAlert : public NSAlert
{
public:
    void Event_SheetDidEnd(qint64 returnCode) override { ended.append(returnCode); }
    // Only sheet runs append here; the tests show that runModal leaves it empty.
    QList<qint64> ended;
};

} // namespace

class TestPlatformContacts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void valueCast_data();
    void valueCast();
    void valueText_data();
    void valueText();
    void keysTheRecordWasMadeWith();
    void getString_data();
    void getString();
    void getStringOutsideTheBlock_data();
    void getStringOutsideTheBlock();
    void serializerRequiresMacOS();
    void serializerTestWriter();
    void alertNeedsMacOSToShow();
    void alertTestRun();
    void alertButtons();
};

// QtTest calls this after every test function, including one that fails before clearing its own
// hook.
void TestPlatformContacts::cleanup()
{
    CNContactVCardSerialization::setTestWriter({});
    NSAlert::setTestRun({});
}

void TestPlatformContacts::valueCast_data()
{
    QTest::addColumn<CNLabeledValue::Variant>("value");
    // 0: null, 1: the object, 2: type mismatch
    QTest::addColumn<int>("outcome");
    const auto address = std::make_shared<CNPostalAddress>();
    QTest::addRow("nothing") << CNLabeledValue::Variant() << 0;
    // A null object pointer counts like no value: valueAs returns null and does not throw.
    QTest::addRow("null object") << CNLabeledValue::Variant(std::shared_ptr<NSObject>()) << 0;
    QTest::addRow("postal address")
        << CNLabeledValue::Variant(std::shared_ptr<NSObject>(address)) << 1;
    // Another NSObject subclass is a mismatch, just as the text and number alternatives are.
    QTest::addRow("phone number") << CNLabeledValue::Variant(std::make_shared<CNPhoneNumber>(
        QStringLiteral("1"))) << 2;
    QTest::addRow("text") << CNLabeledValue::Variant(QStringLiteral("Main St")) << 2;
    QTest::addRow("number") << CNLabeledValue::Variant(12.0) << 2;
}

void TestPlatformContacts::valueCast()
{
    QFETCH(CNLabeledValue::Variant, value);
    QFETCH(int, outcome);
    const CNLabeledValue entry(QStringLiteral("label"), value);
    // For a mismatch, valueAs throws TypeMismatchException while valueIs only answers false.
    if (outcome == 2) {
        QVERIFY_THROWS_EXCEPTION(TypeMismatchException, entry.valueAs<CNPostalAddress>());
        QVERIFY(!entry.valueIs<CNPostalAddress>());
        return;
    }
    const std::shared_ptr<CNPostalAddress> cast = entry.valueAs<CNPostalAddress>();
    QCOMPARE(bool(cast), outcome == 1);
    QCOMPARE(entry.valueIs<CNPostalAddress>(), outcome == 1);
    // The cast hands back the stored object itself, which the pointer comparison checks.
    if (cast)
        QCOMPARE(cast.get(), std::get<std::shared_ptr<NSObject>>(value).get());
}

void TestPlatformContacts::valueText_data()
{
    QTest::addColumn<CNLabeledValue::Variant>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("text") << CNLabeledValue::Variant(QStringLiteral("a@b.example"))
                          << "a@b.example";
    // valueText gives text only for the QString alternative; every other alternative, including
    // nothing, reads as empty.
    QTest::addRow("empty text") << CNLabeledValue::Variant(QString()) << "";
    QTest::addRow("nothing") << CNLabeledValue::Variant() << "";
    QTest::addRow("number") << CNLabeledValue::Variant(3.5) << "";
    QTest::addRow("object") << CNLabeledValue::Variant(std::make_shared<CNInstantMessageAddress>())
                            << "";
}

void TestPlatformContacts::valueText()
{
    QFETCH(CNLabeledValue::Variant, value);
    QFETCH(QString, text);
    const CNLabeledValue entry(QString(), value);
    QCOMPARE(entry.valueText(), text);
    // An empty QString still counts as text here, even though its valueText is empty, the same as
    // for a number.
    QCOMPARE(entry.valueIsText(), std::holds_alternative<QString>(value));
}

void TestPlatformContacts::keysTheRecordWasMadeWith()
{
    // A default-constructed contact reports every list key as available, and there are six of
    // them.
    const CNMutableContact all;
    for (const QString& key : CNContact::allListKeys())
        QVERIFY2(all.isKeyAvailable(key), qPrintable(key));
    QCOMPARE(CNContact::allListKeys().size(), 6);

    // A contact built from a key list reports only those keys; with an empty list it reports none.
    const CNMutableContact some(QStringList { CNContact::CNContactPhoneNumbersKey() });
    QVERIFY(some.isKeyAvailable(QStringLiteral("phoneNumbers")));
    QVERIFY(!some.isKeyAvailable(QStringLiteral("emailAddresses")));
    QVERIFY(!some.isKeyAvailable(QStringLiteral("dates")));
    QVERIFY(!CNMutableContact(QStringList()).isKeyAvailable(CNContact::CNContactDatesKey()));
}

void TestPlatformContacts::getString_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    // In UTF-8 the ö takes two bytes, so the block is 8 bytes long, and offset 3 skips "FN:" to
    // leave 5 bytes for "Jörg".
    const QByteArray card = QStringLiteral("FN:Jörg").toUtf8();
    QTest::addRow("whole block") << card << qint64(0) << qint64(card.size()) << "FN:Jörg";
    QTest::addRow("from an offset") << card << qint64(3) << qint64(card.size() - 3) << "Jörg";
    QTest::addRow("zero bytes") << card << qint64(2) << qint64(0) << "";
    QTest::addRow("empty block") << QByteArray() << qint64(0) << qint64(0) << "";
    // The literal is split so that the b is not read as part of the \xff escape; the ill-formed
    // byte decodes to U+FFFD.
    QTest::addRow("ill-formed byte") << QByteArray("a\xff"
                                                   "b")
                                     << qint64(0) << qint64(3) << QStringLiteral("a\uFFFDb");
}

void TestPlatformContacts::getString()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, offset);
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(MemoryBlockExtensions::GetStringMBS(data, offset, count), text);
}

void TestPlatformContacts::getStringOutsideTheBlock_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("count");
    // The block is "abcd", 4 bytes long: reading 5 bytes from 0 runs past its end, and offset 5
    // lies beyond it even with a count of zero.
    QTest::addRow("too many bytes") << qint64(0) << qint64(5);
    QTest::addRow("offset past the end") << qint64(5) << qint64(0);
    QTest::addRow("negative offset") << qint64(-1) << qint64(2);
    QTest::addRow("negative count") << qint64(1) << qint64(-1);
    // The sum 2 + max overflows qint64, and the row still expects the throw.
    QTest::addRow("overflowing range") << qint64(2) << std::numeric_limits<qint64>::max();
}

void TestPlatformContacts::getStringOutsideTheBlock()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, count);
    QVERIFY_THROWS_EXCEPTION(
        OutOfBoundsException, MemoryBlockExtensions::GetStringMBS("abcd", offset, count));
}

void TestPlatformContacts::serializerRequiresMacOS()
{
    std::shared_ptr<NSError> error;
    try {
        CNContactVCardSerialization::dataWithContacts(
            { std::make_shared<CNMutableContact>() }, error);
        QFAIL("no exception");
    } catch (const UnsupportedOperationException& e) {
        QCOMPARE(e.message(), QStringLiteral("requires macOS"));
    }
    // When it throws, the error out-parameter is left null.
    QVERIFY(!error);
}

void TestPlatformContacts::serializerTestWriter()
{
    // The shared list outlives the hook's copy of the lambda, so the test can read what the writer
    // was given.
    const auto seen = std::make_shared<QList<CNContactPtr>>();
    CNContactVCardSerialization::setTestWriter(
        [seen](const QList<CNContactPtr>& contacts, std::shared_ptr<NSError>& error) {
            *seen = contacts;
            // The writer sets an error and returns data at the same time; dataWithContacts passes
            // both back.
            error = std::make_shared<NSError>(QStringLiteral("CNErrorDomain"), 2, QString());
            return std::optional<QByteArray>("BEGIN:VCARD");
        });
    const auto record = std::make_shared<CNMutableContact>();
    std::shared_ptr<NSError> error;
    QCOMPARE(CNContactVCardSerialization::dataWithContacts({ record }, error),
        std::optional<QByteArray>("BEGIN:VCARD"));
    QCOMPARE(seen->size(), 1);
    QCOMPARE(seen->first().get(), record.get());
    QVERIFY(error);
    QCOMPARE(error->code, qint64(2));

    // Clearing the writer brings back the throwing path.
    CNContactVCardSerialization::setTestWriter({});
    QVERIFY_THROWS_EXCEPTION(UnsupportedOperationException,
        CNContactVCardSerialization::dataWithContacts({ record }, error));
}

void TestPlatformContacts::alertNeedsMacOSToShow()
{
    RecordingAlert alert;
    // Without a test run, runModal, layout and beginSheetModalForWindow all throw, so no sheet
    // ever ends.
    QVERIFY_THROWS_EXCEPTION(UnsupportedOperationException, alert.runModal());
    QVERIFY_THROWS_EXCEPTION(UnsupportedOperationException, alert.layout());
    try {
        alert.beginSheetModalForWindow(nullptr);
        QFAIL("no exception");
    } catch (const UnsupportedOperationException& e) {
        QCOMPARE(e.message(), QStringLiteral("requires macOS"));
    }
    QVERIFY(alert.ended.isEmpty());
}

void TestPlatformContacts::alertTestRun()
{
    const auto runs = std::make_shared<int>(0);
    NSAlert::setTestRun([runs](NSAlert& shown) {
        ++*runs;
        // With the two buttons added below, the hook answers NSAlertSecondButtonReturn, and
        // runModal returns that value.
        return shown.buttons().size() == 2 ? NSAlert::NSAlertSecondButtonReturn : qint64(7);
    });
    RecordingAlert alert;
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    QCOMPARE(alert.runModal(), NSAlert::NSAlertSecondButtonReturn);
    QVERIFY2(alert.ended.isEmpty(), "a modal run is no sheet");
    // A sheet also goes through the hook, and its code reaches Event_SheetDidEnd; a null window is
    // accepted here.
    alert.beginSheetModalForWindow(nullptr);
    QCOMPARE(alert.ended, QList<qint64> { 1001 });
    alert.layout();
    // Three calls but only two runs: one of them does not go through the hook.
    QCOMPARE(*runs, 2);
    // A plain NSAlert answers false to Event_ShowHelp.
    QVERIFY(!NSAlert().Event_ShowHelp());
}

void TestPlatformContacts::alertButtons()
{
    NSAlert alert;
    QVERIFY(alert.buttons().isEmpty());
    // addButtonWithTitle returns the very button that buttons() then holds, in the order the
    // buttons were added.
    const auto first = alert.addButtonWithTitle(QStringLiteral("Assign"));
    alert.addButtonWithTitle(QStringLiteral("Later"));
    QCOMPARE(alert.buttons().size(), 2);
    QCOMPARE(alert.buttons().at(0).get(), first.get());
    QCOMPARE(alert.buttons().at(1)->title, QStringLiteral("Later"));
    // The suppression button exists from the start, is not among buttons(), starts off, and its
    // state can be written directly.
    QVERIFY(alert.suppressionButton());
    QCOMPARE(alert.suppressionButton()->state, NSButton::NSControlStateValueOff);
    alert.suppressionButton()->state = NSButton::NSControlStateValueOn;
    QCOMPARE(alert.suppressionButton()->state, qint64(1));
}

QTEST_GUILESS_MAIN(TestPlatformContacts)
#include "tst_platformcontacts.moc"
