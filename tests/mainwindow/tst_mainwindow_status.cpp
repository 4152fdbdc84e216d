/*
 * Checks what the main window writes to its status line: hints while the pointer moves over the
 * field list, the text saved when the pointer enters the list and brought back when it leaves,
 * messages passed to notifyUser with and without desktop notifications, and the mail and website
 * links. Functions get the window from winMain::instance(), and cleanup closes it after each
 * function, so each one starts with the window instance() gives at that moment. Notifiers and the
 * scripted UI are installed through scoped objects, so they last only for the block that uses
 * them.
 */
#include "MainWindowTestSupport.h"

#include "app/Language.h"
#include "mainwindow/winMainLB_Headers.h"
#include "platform/ui/PagePanel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace MainWindowTest;

namespace
{

// Puts the pointer on the middle of a row of a field list.
void pointAtRow(ListBox* list, int row)
{
    // Moves the real cursor to the centre of the row's first cell, mapped from viewport to global
    // coordinates. The hint test passes fixed numbers to Event_MouseMove, so the row hit has to
    // come from this cursor position.
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    QCursor::setPos(list->viewport()->mapToGlobal(cell.center()));
}

// Index of the first row whose name matches exactly, or -1 if none does.
int rowOf(const ListBox& list, const QString& name)
{
    for (int r = 0; r < list.ListCount(); ++r)
        if (list.Cell(r, 0) == name)
            return r;
    return -1;
}

} // namespace

class TestMainWindowStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void hintsFollowThePointer();
    void enterAndExitRestoreTheSavedText();
    void notifyUser_data();
    void notifyUser();
    void notifyUserWithoutDesktopNotifications();
    void helpLinks_data();
    void helpLinks();

private:
    FakeTicks mClock;
};

void TestMainWindowStatus::initTestCase()
{
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    CustomTabPanelTabs::setTickSource(&mClock);
}

void TestMainWindowStatus::cleanup()
{
    closeMainWindow();
}

void TestMainWindowStatus::hintsFollowThePointer()
{
    winMain& window = winMain::instance();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.CTP()->appendTab(QStringLiteral("Contacts"), true);
    window.CTP()->appendTab(QStringLiteral("Sheet2"), true);
    // Page 1 gets its own field list, and the custom row is added only on page 0, so the two lists
    // differ past the shared rows.
    window.makePageControls(1);
    window.CTP()->setValue(0);
    winMainLB_Headers* list0 = window.LB_Headers(0);
    list0->AddRow(QStringList { QStringLiteral("Member no"), QStringLiteral("0"), QString() });

    // The geo data hint runs over seven lines. The status line is expected to show them joined,
    // with each CR LF, CR or LF turned into one blank.
    const QString geoHint = Language::getHintForField(QStringLiteral("geo data"));
    QCOMPARE(geoHint.count(QLatin1Char('\n')), 6);
    QString geoOneLine = geoHint;
    geoOneLine.replace(QRegularExpression(QStringLiteral("\r\n|\r|\n")), QStringLiteral(" "));

    // One pointer move, with the status text expected afterwards. An empty expected text means the
    // text from before the move must remain.
    struct Step {
        const char* what;
        int page;
        QString field; // row by name; empty: below the last row
        QString preset; // written to the status text before the move, unless empty
        QString expected; // status text after the move; empty: unchanged
    };
    // The steps depend on their order. The third relies on the first having hinted "first name",
    // and the sixth expects no change because geo data, hinted just before, sits at the same row
    // index on page 1.
    const QList<Step> steps {
        { "first move shows the hint of row 0", 0, QStringLiteral("first name"), QString(),
            QStringLiteral("first name: If you have more than one first name column in your excel "
                           "sheet, you might also want to use the \"additional names\" field for "
                           "those.") },
        { "a field without hint leaves the text", 0, QStringLiteral("last name"), QString(),
            QString() },
        { "the last hinted row is not hinted again", 0, QStringLiteral("first name"),
            QStringLiteral("x"), QString() },
        { "custom field", 0, QStringLiteral("Member no"), QString(),
            QStringLiteral("Member no: ")
                + Language::getHintForField(QStringLiteral("Member no")) },
        { "hint of several lines on one line", 0, QStringLiteral("geo data"), QString(),
            QStringLiteral("geo data: ") + geoOneLine },
        { "same row index on another page", 1, QStringLiteral("geo data"), QString(), QString() },
        { "below the last row", 1, QString(), QStringLiteral("y"), QString() },
    };
    // A custom field's hint is generated and starts with this sentence, which the "custom field"
    // step relies on.
    QVERIFY(Language::getHintForField(QStringLiteral("Member no"))
                .startsWith(QStringLiteral("You created the field Member no as a custom field.")));

    for (const Step& step : steps) {
        window.CTP()->setValue(step.page);
        winMainLB_Headers* list = window.LB_Headers(step.page);
        QVERIFY2(list->isVisible(),
            qPrintable(QString("%1 page %2 of %3 shown")
                           .arg(QLatin1String(step.what))
                           .arg(window.PagePanel1()->SelectedPanelIndex())
                           .arg(window.PagePanel1()->PageCount())));
        // A preset text makes "unchanged" checkable: if the move writes no hint, the preset is
        // what remains.
        if (!step.preset.isEmpty())
            window.setBottomBarText(step.preset);
        const QString before = window.LBL_Bottom()->text();
        if (step.field.isEmpty()) {
            // With three rows of height 20, row 2's centre is at y 50. 60 pixels lower is y 110,
            // past the last row's bottom at 60.
            while (list->ListCount() > 3)
                list->RemoveRow(list->ListCount() - 1);
            const QRect last = list->visualRect(list->model()->index(2, 0));
            QCursor::setPos(list->viewport()->mapToGlobal(last.center() + QPoint(0, 60)));
        } else {
            const int row = rowOf(*list, step.field);
            QVERIFY2(row >= 0, step.what);
            pointAtRow(list, row);
        }
        // Through the list's hook, as a real move event delivers it.
        list->Event_MouseMove(5, 5);
        const QString expected = step.expected.isEmpty() ? before : step.expected;
        QVERIFY2(window.LBL_Bottom()->text() == expected,
            qPrintable(QStringLiteral("%1: got \"%2\"")
                           .arg(QLatin1String(step.what), window.LBL_Bottom()->text())));
    }
}

// The text saved on entering is written back on exit, replacing what was written in between. When
// mPreviousHint is set to the text written in between, the exit leaves that text showing.
void TestMainWindowStatus::enterAndExitRestoreTheSavedText()
{
    winMain& window = winMain::instance();
    winMainLB_Headers* list = window.LB_Headers(0);

    window.setBottomBarText(QStringLiteral("before"));
    list->Event_MouseEnter();
    window.setBottomBarText(QStringLiteral("written meanwhile"));
    list->Event_MouseExit();
    QCOMPARE(window.LBL_Bottom()->text(), QStringLiteral("before"));

    // The assignment count stores its text for the exit as well.
    list->Event_MouseEnter();
    window.setBottomBarText(QStringLiteral("2nd step: You assigned 1 of 10 columns."));
    window.mPreviousHint = QStringLiteral("2nd step: You assigned 1 of 10 columns.");
    list->Event_MouseExit();
    QCOMPARE(
        window.LBL_Bottom()->text(), QStringLiteral("2nd step: You assigned 1 of 10 columns."));
}

void TestMainWindowStatus::notifyUser_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addRow("picture") << true;
    QTest::addRow("no-picture") << false;
}

// The notification picture is looked up in the resources folder. Pointing the folder at a
// temporary directory, with or without the file in it, decides whether an image path is passed.
// The folder is set back right after the call.
void TestMainWindowStatus::notifyUser()
{
    QFETCH(bool, withPicture);
    QTemporaryDir resources;
    QVERIFY(resources.isValid());
    const QString picture = resources.filePath(QStringLiteral("Tolvane_32.png"));
    if (withPicture)
        QVERIFY(
            QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/resources/Tolvane_32.png"), picture));
    Picture::setResourcesFolder(resources.path());
    QList<RecordingNotifier::Shown> shown;
    {
        // The recording notifier is installed only inside this block and collects what would have
        // been shown. The first argument marks desktop notifications as available.
        ScopedNotifier notifier(std::make_unique<RecordingNotifier>(true, &shown));
        winMain::instance().notifyUser(QStringLiteral("3 rows were exported successfully."));
    }
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));

    QCOMPARE(winMain::instance().LBL_Bottom()->text(),
        QStringLiteral("3 rows were exported successfully."));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].appName, QStringLiteral("Tolvane"));
    QCOMPARE(shown[0].lines,
        (QStringList {
            QStringLiteral("Tolvane"), QStringLiteral("3 rows were exported successfully.") }));
    // configureAUMI joins its four arguments with dots, in the order given, as the literal below
    // spells out.
    QCOMPARE(shown[0].identifier,
        Notifier::configureAUMI(QStringLiteral("tolvane.app"), QStringLiteral("Tolvane"),
            QStringLiteral("Tolvane"), QStringLiteral("4.1.1")));
    QCOMPARE(shown[0].identifier, QStringLiteral("tolvane.app.Tolvane.Tolvane.4.1.1"));
    QCOMPARE(shown[0].imagePath, withPicture ? picture : QString());
}

// With notifications unavailable, nothing is recorded but the status text is still set. With no
// notifier installed at all, the call likewise only sets the status text.
void TestMainWindowStatus::notifyUserWithoutDesktopNotifications()
{
    QList<RecordingNotifier::Shown> shown;
    {
        ScopedNotifier notifier(std::make_unique<RecordingNotifier>(false, &shown));
        winMain::instance().notifyUser(QStringLiteral("7 substitutions were made."));
    }
    QCOMPARE(
        winMain::instance().LBL_Bottom()->text(), QStringLiteral("7 substitutions were made."));
    QVERIFY(shown.isEmpty());
    // Nothing installed (as on build machines): the status text only, no error.
    winMain::instance().notifyUser(QStringLiteral("again"));
    QCOMPARE(winMain::instance().LBL_Bottom()->text(), QStringLiteral("again"));
}

// In the encoded form, "&", blank, "=", "#" and "?" are percent-encoded, so "a&b c" becomes
// "a%26b%20c" and cannot split the query. The third row only checks that decoding gives the input
// back.
void TestMainWindowStatus::helpLinks_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected"); // empty: only the decoded values are checked
    QTest::addRow("empty") << QString() << QString()
                           << QStringLiteral("mailto:support@tolvane.app?subject=&body=");
    QTest::addRow("ampersand-and-blank")
        << QStringLiteral("a&b c") << QStringLiteral("x=1#2?")
        << QStringLiteral("mailto:support@tolvane.app?subject=a%26b%20c&body=x%3D1%232%3F");
    QTest::addRow("umlaut-and-line")
        << QStringLiteral("Grüße") << QStringLiteral("l1\r\nl2") << QString();
}

void TestMainWindowStatus::helpLinks()
{
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    // The scripted UI records opened URLs in call order, so calls[0] is the mail link and calls[1]
    // the website.
    ScopedScriptedUi ui;
    winMain& window = winMain::instance();
    // mailToSupport takes the body first and the subject second.
    window.mailToSupport(body, subject);
    window.visitWebsite();
    QCOMPARE(ui->count(QStringLiteral("url")), 2);
    const QUrl mail(ui->calls[0].text);
    if (!expected.isEmpty())
        QCOMPARE(mail.toString(QUrl::FullyEncoded), expected);
    QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
    QCOMPARE(mail.path(), QStringLiteral("support@tolvane.app"));
    const QUrlQuery query(mail);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    QCOMPARE(ui->calls[1].text, QStringLiteral("https://tolvane.app"));
}

QTEST_MAIN(TestMainWindowStatus)
#include "tst_mainwindow_status.moc"
