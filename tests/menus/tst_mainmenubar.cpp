// The menu bar: its four menus, their items by name, captions, shortcuts and roles, the
// global item accessors and the clipboard items.
#include "app/Language.h"
#include "menus/MainMenuBar.h"
#include "platform/base/Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QVBoxLayout>
#include <QtTest>

namespace
{
// One menu entry as the tests compare it: object name, caption and shortcut.
struct Item {
    QString name;
    QString text; // "-" for a separator
    QKeySequence shortcut;
};

// A separator's text is replaced by "-", so the expected lists can mark separators without a
// caption.
QList<Item> itemsOf(const QMenu* menu)
{
    QList<Item> items;
    for (const QAction* action : menu->actions())
        items.append({ action->objectName(),
            action->isSeparator() ? QStringLiteral("-") : action->text(), action->shortcut() });
    return items;
}
} // namespace

// Lets QList<Item> serve as a data column in menus_data.
Q_DECLARE_METATYPE(QList<Item>)

class TestMainMenuBar : public QObject
{
    Q_OBJECT

private slots:
    void instanceIsOneBarOfFourMenus()
    {
        MainMenuBar* bar = MainMenuBar::instance();
        // instance() returns the same bar on each call, and current() reports that bar.
        QCOMPARE(MainMenuBar::instance(), bar);
        QCOMPARE(MainMenuBar::current(), bar);
        QStringList names, titles;
        for (const QAction* action : bar->actions()) {
            names << action->objectName();
            titles << action->text();
            QVERIFY(action->menu());
            // Each top-level action carries a menu whose object name matches its own.
            QCOMPARE(action->menu()->objectName(), action->objectName());
        }
        // Four menus in this order; the names are compared exactly as they stand.
        QCOMPARE(names, (QStringList { "FileMenu", "EditMenu", "languagekHelpMenu", "Menu" }));
        QCOMPARE(titles, (QStringList { "&File", "&Edit", "Help", "Export" }));
    }

    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QList<Item>>("expected");
        const QKeySequence none;
        QTest::addRow("file") << "FileMenu"
                              << QList<Item> { { "AboutItem", "About Tolvane", none },
                                     { "UntitledSeparator", "-", none },
                                     { "MI_Open", "Open...", QKeySequence(Qt::CTRL | Qt::Key_O) },
                                     { "FileOpenRecent", "Open recent", none },
                                     { "FileQuit", "&Quit", none } };
        // The submenu is found by name like a top-level menu, and its first entry is a separator.
        QTest::addRow("open-recent") << "FileOpenRecent"
                                     << QList<Item> { { "UntitledItem1", "-", none },
                                            { "MI_clearRecentItems", "clear", none } };
        QTest::addRow("edit")
            << "EditMenu"
            << QList<Item> { { "EditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z) },
                   { "MI_Redo", "Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) },
                   { "EditSeparator1", "-", none },
                   { "EditCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X) },
                   { "EditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C) },
                   { "EditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V) },
                   { "UntitledSeparator1", "-", none },
                   { "EditDeleteRows", "Delete row/s", QKeySequence(Qt::CTRL | Qt::Key_Backspace) },
                   { "EditSearchAndReplace", "Search && replace",
                       QKeySequence(Qt::CTRL | Qt::Key_F) },
                   { "EditScreenShot", "ScreenShot",
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) } };
        QTest::addRow("help") << "languagekHelpMenu"
                              << QList<Item> { { "MI_EMailtoSupport", "Contact support ...", none },
                                     { "MI_WebSite", "Visit website ...", none } };
        QTest::addRow("export") << "Menu"
                                << QList<Item> { { "MI_ExportTovCard", "Export to vCard",
                                                     QKeySequence(
                                                         Qt::CTRL | Qt::SHIFT | Qt::Key_V) },
                                       { "MI_ExportToExcel", "Export to Excel",
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E) },
                                       { "MI_ExportToOutlook", "Export to Outlook",
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O) } };
    }

    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QList<Item>, expected);
        const QMenu* found = MainMenuBar::instance()->findMenu(menu);
        QVERIFY(found);
        const QList<Item> items = itemsOf(found);
        // Sizes are compared first, so an extra or missing item fails before the loop indexes past
        // either list.
        QCOMPARE(items.size(), expected.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i].name, expected[i].name);
            QCOMPARE(items[i].text, expected[i].text);
            QCOMPARE(items[i].shortcut, expected[i].shortcut);
        }
        for (const QAction* action : found->actions()) {
            QVERIFY(action->isVisible());
            QVERIFY(action->isEnabled());
            // No caption keeps a tab, although some language constants end in tabs.
            QVERIFY(!action->text().contains(QLatin1Char('\t')));
        }
    }

    void constantsKeepTheirTabs()
    {
        // The constant's full length, including any trailing tabs it keeps.
        QCOMPARE(Language::kExportToOutlook().size(), 18);
        QVERIFY(Language::kAboutTolvane().endsWith(QLatin1String("\t\t")));
        QVERIFY(Language::kWebsite().endsWith(QLatin1Char('\t')));
    }

    void roles()
    {
        MainMenuBar* bar = MainMenuBar::instance();
        // AboutRole and QuitRole let Qt move these items to platform-specific places, e.g. the
        // application menu on macOS.
        QCOMPARE(bar->findItem("AboutItem")->menuRole(), QAction::AboutRole);
        QCOMPARE(bar->findItem("FileQuit")->menuRole(), QAction::QuitRole);
        QCOMPARE(bar->findItem("MI_Open")->menuRole(), QAction::NoRole);
    }

    void accessorsFindTheBarsItems()
    {
        MainMenuBar* bar = MainMenuBar::instance();
        QCOMPARE(FileOpenRecent(), bar->findMenu("FileOpenRecent"));
        QCOMPARE(FileOpenRecent()->parent(), bar->findMenu("FileMenu"));
        QCOMPARE(EditCut()->text(), QStringLiteral("Cu&t"));
        QCOMPARE(EditCopy()->text(), QStringLiteral("&Copy"));
        QCOMPARE(EditPaste()->text(), QStringLiteral("&Paste"));
        QCOMPARE(EditCut(), EditCut());
        QVERIFY(!bar->findItem("NoSuchItem"));
        // Lookup ignores letter case, so "editcut" finds EditCut.
        QCOMPARE(bar->findItem("editcut"), EditCut());
    }

    void barOwnedByWindowIsRebuiltAfterIt()
    {
        {
            QMainWindow window;
            // setMenuBar hands ownership to the window, so the bar is destroyed with it at the end
            // of the scope.
            window.setMenuBar(MainMenuBar::instance());
            QCOMPARE(window.menuBar(), MainMenuBar::instance());
        }
        // The window took the bar along: no bar, so the accessors raise.
        QVERIFY(!MainMenuBar::current());
        QVERIFY_THROWS_EXCEPTION(NilObjectException, FileOpenRecent());
        QVERIFY_THROWS_EXCEPTION(NilObjectException, EditPaste());
        // After the old bar is gone, instance() builds a new one, and the accessors work again.
        QVERIFY(MainMenuBar::instance());
        QVERIFY(FileOpenRecent());
    }

    void cutInOneEditPasteInAnother()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* source = new QLineEdit(QStringLiteral("moved text"), &window);
        auto* target = new QLineEdit(&window);
        layout->addWidget(source);
        layout->addWidget(target);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        source->setFocus();
        source->selectAll();
        // Focus changes arrive through events, so QTRY waits until the bar reports source as the
        // focused text entry.
        QTRY_COMPARE(MainMenuBar::focusedTextEntry(), source);
        EditCut()->trigger();
        // Cut empties the source field and puts its text on the clipboard.
        QCOMPARE(source->text(), QString());
        target->setFocus();
        QTRY_COMPARE(MainMenuBar::focusedTextEntry(), target);
        EditPaste()->trigger();
        QCOMPARE(target->text(), QStringLiteral("moved text"));
        target->selectAll();
        // Copy from target, then paste into source: the text must arrive back unchanged.
        EditCopy()->trigger();
        source->setFocus();
        QTRY_COMPARE(MainMenuBar::focusedTextEntry(), source);
        EditPaste()->trigger();
        QCOMPARE(source->text(), QStringLiteral("moved text"));
    }

    void quitEndsTheEventLoop()
    {
        bool quitting = false;
        auto connection = connect(qApp, &QCoreApplication::aboutToQuit, [&] { quitting = true; });
        // Triggered from inside the loop so exec() has started; the 5-second timer exits with 1 if
        // quit never comes.
        QTimer::singleShot(0, [] { MainMenuBar::instance()->findItem("FileQuit")->trigger(); });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        // 0 is the quit path; 1 would mean the timeout ended the loop.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(quitting);
        // Disconnected so the lambda, which captures a local variable, never runs after this test.
        disconnect(connection);
    }

    // Deletes whichever bar current() reports; after earlier tests it may be null, and deleting
    // null does nothing.
    void cleanupTestCase() { delete MainMenuBar::current(); }
};

QTEST_MAIN(TestMainMenuBar)
#include "tst_mainmenubar.moc"
