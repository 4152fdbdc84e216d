/*
 * Tests how a column-assignment alert stores its "show again" preference when a sheet ends, and
 * how it answers help requests and button-text lookups. The stored preference is checked by
 * reading the preferences database file directly with SQLite rather than through the preference
 * object. init() sets the key to true and confirms exactly one "True" row, so each test starts
 * from a known row. cleanup() removes any scripted run installed on NSAlert. Other tests cover
 * button text by return code and the exceptions thrown when showing is unsupported.
 */
#include "addressbook/ColumnAssignAlert.h"
#include "app/App.h"
#include "app/cPrefs.h"
#include "platform/base/Exceptions.h"

#include <QTest>
#include <sqlite3.h>

namespace
{

// The key as stored in the table; tickingAgainWhenAlreadyOff writes a mixed-case name through the
// preferences API and still expects its value under this key.
const char* const kKey = "SHOWASSIGNCOLUMNSDIALOG";

// The rows stored under the key, read from the database file itself.
QStringList storedValues()
{
    // An open or prepare that fails leaves the list empty, so the comparisons fail instead of
    // passing; comparing the whole list also catches duplicate rows.
    QStringList values;
    sqlite3* db = nullptr;
    const QByteArray path = App::instance().Prefs().filePath().toUtf8();
    // Opened read-only so that the check itself cannot change the preferences.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(
                db, "SELECT value FROM tblPreferences WHERE key=?1", -1, &select, nullptr)
            == SQLITE_OK) {
            // SQLITE_STATIC fits because kKey points to a string literal that outlives the
            // statement.
            sqlite3_bind_text(select, 1, kKey, -1, SQLITE_STATIC);
            while (sqlite3_step(select) == SQLITE_ROW)
                values << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
        }
        // sqlite3_finalize and sqlite3_close accept null, so both run even after a failed prepare
        // or open; a failed open still needs the close to release its handle.
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return values;
}

// Buttons are added in order, so the first title answers code 1000, the second 1001 and the third
// 1002, as buttonText_data expects.
std::shared_ptr<ColumnAssignAlert> alertWithButtons(const QStringList& titles)
{
    auto alert = std::make_shared<ColumnAssignAlert>();
    for (const QString& title : titles)
        alert->addButtonWithTitle(title);
    return alert;
}

} // namespace

class TestColumnAssignAlert : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sheetDidEnd_data();
    void sheetDidEnd();
    void tickingAgainWhenAlreadyOff();
    void sheetShownThroughTheKit();
    void showHelp();
    void textForReturnCode_data();
    void textForReturnCode();
    void buttonText_data();
    void buttonText();
    void buttonTextOfAMissingButton();
    void showingNeedsMacOS();
};

void TestColumnAssignAlert::init()
{
    // Writing true and then finding exactly one "True" row both confirms the write and fixes the
    // starting state for each test.
    App::instance().Prefs().setBooleanValue(QString::fromLatin1(kKey), true);
    QCOMPARE(storedValues(), QStringList { "True" });
}

void TestColumnAssignAlert::cleanup()
{
    // Removes the scripted answer set by sheetShownThroughTheKit so that it cannot answer later
    // alerts.
    NSAlert::setTestRun({});
}

void TestColumnAssignAlert::sheetDidEnd_data()
{
    QTest::addColumn<qint64>("state");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("stored");
    // A ticked box (state 1) stores False for every code, including 7, which matches no button.
    for (qint64 code : { 1000, 1001, 1002, 7 })
        QTest::addRow("ticked, code %lld", code) << qint64(1) << code << "False";
    // Any other state, whether off (0), mixed (-1) or out of range (2), leaves True whatever the
    // code.
    for (qint64 state : { 0, -1, 2 }) {
        for (qint64 code : { 1000, 1003 })
            QTest::addRow("state %lld, code %lld", state, code) << state << code << "True";
    }
}

void TestColumnAssignAlert::sheetDidEnd()
{
    QFETCH(qint64, state);
    QFETCH(qint64, code);
    QFETCH(QString, stored);
    const auto alert = alertWithButtons({ "Assign", "Cancel" });
    // The suppression state is set directly, with nothing shown.
    alert->suppressionButton()->state = state;
    alert->Event_SheetDidEnd(code);
    QCOMPARE(storedValues(), QStringList { stored });
}

void TestColumnAssignAlert::tickingAgainWhenAlreadyOff()
{
    // The preference is already false; ticking again for two codes must not throw and must leave a
    // single "False" row rather than add a second one.
    App::instance().Prefs().setBooleanValue(QStringLiteral("ShowAssignColumnsDialog"), false);
    ColumnAssignAlert alert;
    alert.suppressionButton()->state = 1;
    for (qint64 code : { 1000, 1001 }) {
        try {
            alert.Event_SheetDidEnd(code);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }
    QCOMPARE(storedValues(), QStringList { "False" });
}

void TestColumnAssignAlert::sheetShownThroughTheKit()
{
    // Shared so the copy of the lambda held by NSAlert writes to the same counter; -1 shows
    // whether the hook ever ran.
    const auto seenButtons = std::make_shared<qint64>(-1);
    // The hook takes the place of display: it records the button count, ticks the box and answers
    // the second button, after which the alert's own end-of-sheet handling must store False.
    NSAlert::setTestRun([seenButtons](NSAlert& shown) {
        *seenButtons = shown.buttons().size();
        shown.suppressionButton()->state = NSButton::NSControlStateValueOn;
        return NSAlert::NSAlertSecondButtonReturn;
    });
    const auto alert = alertWithButtons({ "Assign", "Cancel" });
    alert->showsSuppressionButton = true;
    alert->beginSheetModalForWindow(nullptr);
    QCOMPARE(*seenButtons, qint64(2));
    QCOMPARE(storedValues(), QStringList { "False" });
}

void TestColumnAssignAlert::showHelp()
{
    ColumnAssignAlert alert;
    // Asked twice directly and once through an NSAlert reference; each call must return true, and
    // none may touch the preference.
    QVERIFY(alert.Event_ShowHelp());
    QVERIFY(alert.Event_ShowHelp());
    NSAlert& base = alert;
    QVERIFY(base.Event_ShowHelp());
    QCOMPARE(storedValues(), QStringList { "True" });
}

void TestColumnAssignAlert::textForReturnCode_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("text");
    QTest::addRow("1000") << qint64(1000) << "First Button";
    QTest::addRow("1001") << qint64(1001) << "Second Button";
    QTest::addRow("1002") << qint64(1002) << "Third Button";
    // Only 1000 to 1002 have names; every other code, including both qint64 extremes, gives "?".
    QTest::addRow("999") << qint64(999) << "?";
    QTest::addRow("1003") << qint64(1003) << "?";
    QTest::addRow("0") << qint64(0) << "?";
    QTest::addRow("-1000") << qint64(-1000) << "?";
    QTest::addRow("largest") << std::numeric_limits<qint64>::max() << "?";
    QTest::addRow("smallest") << std::numeric_limits<qint64>::min() << "?";
}

void TestColumnAssignAlert::textForReturnCode()
{
    QFETCH(qint64, code);
    QFETCH(QString, text);
    QCOMPARE(ColumnAssignAlert::TextForReturnCode(code), text);
}

void TestColumnAssignAlert::buttonText_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("text");
    const QStringList three { "Assign", "Cancel", "Help me" };
    QTest::addRow("first") << three << qint64(1000) << "Assign";
    QTest::addRow("second") << three << qint64(1001) << "Cancel";
    QTest::addRow("third") << three << qint64(1002) << "Help me";
    // Codes outside 1000 to 1002 give "?" instead of looking up a button.
    QTest::addRow("1003") << three << qint64(1003) << "?";
    QTest::addRow("999") << three << qint64(999) << "?";
    // With no buttons, a code outside the button range still gives "?" and does not throw.
    QTest::addRow("no buttons, other code") << QStringList() << qint64(0) << "?";
}

void TestColumnAssignAlert::buttonText()
{
    QFETCH(QStringList, titles);
    QFETCH(qint64, code);
    QFETCH(QString, text);
    QCOMPARE(alertWithButtons(titles)->buttonText(code), text);
}

void TestColumnAssignAlert::buttonTextOfAMissingButton()
{
    const auto alert = alertWithButtons({ "Assign", "Cancel" });
    // A code inside 1000 to 1002 whose button does not exist throws instead of giving "?", both
    // with two buttons and with none.
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, alert->buttonText(1002));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, alertWithButtons({})->buttonText(1000));
    // The alert still answers normally after those throws.
    QCOMPARE(alert->buttonText(1001), QStringLiteral("Cancel"));
}

void TestColumnAssignAlert::showingNeedsMacOS()
{
    ColumnAssignAlert alert;
    // The box is ticked so the final check shows that a failed showing does not store False.
    alert.suppressionButton()->state = 1;
    try {
        // Must throw before returning; reaching QFAIL means no exception came.
        alert.runModal();
        QFAIL("no exception");
    } catch (const UnsupportedOperationException& e) {
        QCOMPARE(e.message(), QStringLiteral("requires macOS"));
    }
    QVERIFY_THROWS_EXCEPTION(
        UnsupportedOperationException, alert.beginSheetModalForWindow(nullptr));
    QVERIFY_THROWS_EXCEPTION(UnsupportedOperationException, alert.layout());
    // The sheet never ended, so the preference stays.
    QCOMPARE(storedValues(), QStringList { "True" });
}

// The tests need no GUI application object.
QTEST_GUILESS_MAIN(TestColumnAssignAlert)
#include "tst_columnassignalert.moc"
