/*
 * Renders three views to PNG files through one data-driven test: the bare main window, the window
 * after two tabs and five filled rows are added, and the about window. initTestCase fixes the
 * artwork folder, gives the tab panel the mClock tick source and creates the output folder.
 * cleanup calls closeMainWindow after each row, so every row asks winMain::instance() for its
 * window again. Each picture is read back from disk and checked for its size and for more than one
 * colour.
 */
#include "MainWindowTestSupport.h"

#include "contact/Contact.h"
#include "mainwindow/winMainLB_Data.h"
#include "menus/winAbout.h"
#include "platform/ui/Picture.h"

#include <QDir>
#include <QImage>
#include <QTest>

using namespace MainWindowTest;

// Renders the main window for review: a fresh window, and one with two sheet tabs and rows.
// Pictures go to $TOLVANE_SCREENSHOT_DIR, or to screenshots/ in the build folder.
class TestScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void screenshots_data();
    void screenshots();

private:
    QString mFolder;
    FakeTicks mClock;
};

void TestScreenshot::initTestCase()
{
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    // Tab panel timing reads mClock; it is set once, before any row builds a window.
    CustomTabPanelTabs::setTickSource(&mClock);
    mFolder = qEnvironmentVariable("TOLVANE_SCREENSHOT_DIR");
    // With no environment setting, the folder sits beside the program's own folder, e.g.
    // <build>/bin/../screenshots.
    if (mFolder.isEmpty())
        mFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    // mkpath also succeeds when the folder already exists, so repeated runs pass.
    QVERIFY(QDir().mkpath(mFolder));
}

void TestScreenshot::cleanup()
{
    closeMainWindow();
}

void TestScreenshot::screenshots_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("sheets");
    QTest::addColumn<bool>("about");
    QTest::addRow("start") << QStringLiteral("main-start.png") << false << false;
    QTest::addRow("sheets") << QStringLiteral("main-sheets.png") << true << false;
    QTest::addRow("about") << QStringLiteral("about.png") << false << true;
}

void TestScreenshot::screenshots()
{
    QFETCH(QString, file);
    QFETCH(bool, sheets);
    QFETCH(bool, about);
    winMain& window = winMain::instance();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (sheets) {
        window.CTP()->appendTab(QStringLiteral("Contacts"), true);
        window.CTP()->appendTab(QStringLiteral("Sheet2"), true);
        // makePageControls(1) runs before setValue(0) selects the first tab, whose grid LB_Data(0)
        // then returns.
        window.makePageControls(1);
        window.CTP()->setValue(0);
        winMainLB_Data* grid = window.LB_Data(0);
        const QStringList names { "Anna", "Ben", "Clara", "David", "Eva" };
        const QStringList surnames { "Berg", "Cole", "Dahl", "Ernst", "Falk" };
        // Row r takes names[r], surnames[r], a number ending in r + 10 (10 for Anna, 14 for Eva)
        // and the lowercase first name as the mail name.
        for (int r = 0; r < 5; ++r)
            grid->AddRow(
                QStringList { names[r], surnames[r], QStringLiteral("+49 30 5550%1").arg(r + 10),
                    names[r].toLower() + QStringLiteral("@example.org") });
        // Rows show their cells once they carry a contact, as opened files' rows do.
        for (int r = 0; r < grid->ListCount(); ++r)
            grid->setContact(std::make_shared<Contact>(), r);
    }
    // QPointer, so a window deleted on close reads as null rather than dangling.
    QPointer<winAbout> aboutWindow;
    if (about) {
        aboutWindow = new winAbout;
        aboutWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(aboutWindow));
    }
    // The static_cast gives both branches the type QWidget&, so the conditional has one type.
    QWidget& shown = about ? static_cast<QWidget&>(*aboutWindow) : window;
    // Lets pending layout and paint events run before grab(), so the picture shows the rows just
    // added.
    QCoreApplication::processEvents();
    const QImage image = shown.grab().toImage();
    const QString path = QDir(mFolder).absoluteFilePath(file);
    QVERIFY(image.save(path, "PNG"));

    const QImage written(path);
    // The file holds device pixels: an 800x600 window at ratio 2 must give a 1600x1200 image.
    QCOMPARE(written.size(), shown.size() * shown.devicePixelRatio());
    bool varied = false;
    const QRgb first = written.pixel(0, 0);
    // Every third pixel in each direction is compared with the top-left one, and both loops stop
    // at the first difference; a blank grab fails.
    for (int y = 0; y < written.height() && !varied; y += 3)
        for (int x = 0; x < written.width() && !varied; x += 3)
            varied = written.pixel(x, y) != first;
    QVERIFY2(varied, "the picture is of one colour");
    qInfo("%s", qPrintable(path));
    // Closed only when it exists, since only the about row creates it.
    if (aboutWindow)
        aboutWindow->close();
}

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
