// The menu bar on the main window: the 26 item accessors, each command handler's work and
// result, the enabled state of the items, shortcuts reaching handlers only when their command
// can run, and Undo/Redo while a cell editor is open.
#include "RecordingWindow.h"

#include "app/App.h"
#include "app/Language.h"
#include "import/cEditableListbox.h"
#include "mainwindow/Startup.h"
#include "mainwindow/winMainLB_Data.h"
#include "menus/MainMenuBar.h"
#include "menus/RecentItemsManager.h"
#include "menus/RecentItemsStuff.h"
#include "menus/ScreenShot.h"
#include "menus/winAbout.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/PagePanel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"
#include "search/winSearchAndReplace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <map>

using namespace MainWindowTest;

namespace
{

class TestAction final : public UndoableAction
{
public:
    explicit TestAction(bool undone)
        : mUndone(undone)
    {
    }
    void undo() override { mUndone = true; }
    void redo() override { mUndone = false; }
    bool isUndone() const override { return mUndone; }

private:
    bool mUndone;
};

using Handler = bool (winMain::*)();
const std::map<QString, Handler>& handlers()
{
    static const std::map<QString, Handler> table {
        { "MI_Open", &winMain::_MI_Open_Action },
        { "EditUndo", &winMain::_EditUndo_Action },
        { "MI_Redo", &winMain::_MI_Redo_Action },
        { "AboutItem", &winMain::_AboutItem_Action },
        { "MI_WebSite", &winMain::_MI_WebSite_Action },
        { "MI_EMailtoSupport", &winMain::_MI_EMailtoSupport_Action },
        { "EditDeleteRows", &winMain::_EditDeleteRows_Action },
        { "MI_clearRecentItems", &winMain::_MI_clearRecentItems_Action },
        { "MI_ExportTovCard", &winMain::_MI_ExportTovCard_Action },
        { "EditSearchAndReplace", &winMain::_EditSearchAndReplace_Action },
        { "MI_ExportToExcel", &winMain::_MI_ExportToExcel_Action },
        { "MI_ExportToOutlook", &winMain::_MI_ExportToOutlook_Action },
        { "EditScreenShot", &winMain::_EditScreenShot_Action },
    };
    return table;
}

QList<winAbout*> aboutWindows()
{
    QList<winAbout*> out;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* about = qobject_cast<winAbout*>(widget); about && about->isVisible())
            out << about;
    return out;
}

QList<winSearchAndReplace*> searchWindows()
{
    QList<winSearchAndReplace*> out;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* search = qobject_cast<winSearchAndReplace*>(widget);
            search && search->isVisible())
            out << search;
    return out;
}

} // namespace

// Each test gets a freshly opened RecordingWindow from init and has it closed in cleanup. mHome is
// a temporary folder that serves as HOME and as the config folder for the whole run, so any files
// the commands write land inside it. Handler effects are read back from the window's calls list,
// which the tests compare against command names.
class TestMenuCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QTemporaryDir can fail to create its folder, and HOME would then point at a path that
        // does not exist, so the run stops here first.
        QVERIFY(mHome.isValid());
        // The screenshot command writes to the Desktop: this test's own.
        qputenv("HOME", mHome.path().toLocal8Bit());
        // Settings written under the XDG config folder also go into the temporary home instead of
        // the real one.
        qputenv("XDG_CONFIG_HOME", mHome.filePath("config").toLocal8Bit());
        // Picture loading reads from the resources folder in the source tree, which is built from
        // the TOLVANE_SOURCE_DIR macro.
        Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
        // mClock is a member of this object, so the pointer handed to the tab panel stays valid
        // for every test in the run.
        CustomTabPanelTabs::setTickSource(&mClock);
    }

    void init() { mWindow = RecordingWindow::open(); }
    // About windows are separate top-level widgets. Any that stayed visible here would be counted
    // by aboutWindows() in the next test, so they are closed before the main window.
    void cleanup()
    {
        for (winAbout* about : aboutWindows())
            about->close();
        closeRecordingWindow(mWindow);
    }

    // Each row pairs one of the 26 accessor names with the text its item carries. Separators and
    // UntitledItem1 have empty text, and "&&" is the escaped form that Qt shows as a single
    // ampersand.
    void accessorsFindTheirItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        for (const auto& [name, text] :
            std::initializer_list<std::pair<const char*, const char*>> { { "Menu", "Export" },
                { "MI_ExportToOutlook", "Export to Outlook" },
                { "MI_ExportToExcel", "Export to Excel" },
                { "MI_ExportTovCard", "Export to vCard" }, { "languagekHelpMenu", "Help" },
                { "MI_WebSite", "Visit website ..." },
                { "MI_EMailtoSupport", "Contact support ..." }, { "EditMenu", "&Edit" },
                { "EditScreenShot", "ScreenShot" }, { "EditSearchAndReplace", "Search && replace" },
                { "EditDeleteRows", "Delete row/s" }, { "UntitledSeparator1", "" },
                { "EditPaste", "&Paste" }, { "EditCopy", "&Copy" }, { "EditCut", "Cu&t" },
                { "EditSeparator1", "" }, { "MI_Redo", "Redo" }, { "EditUndo", "&Undo" },
                { "FileMenu", "&File" }, { "FileQuit", "&Quit" },
                { "FileOpenRecent", "Open recent" }, { "MI_clearRecentItems", "clear" },
                { "UntitledItem1", "" }, { "MI_Open", "Open..." }, { "UntitledSeparator", "" },
                { "AboutItem", "About Tolvane" } })
            QTest::addRow("%s", name) << QString::fromLatin1(name) << QString::fromUtf8(text);
    }

    // The accessor must return an item whose object name equals the accessor's name and whose text
    // matches the row. It must also be the very QAction that findItem returns from the bar the
    // window currently shows.
    void accessorsFindTheirItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        static const std::map<QString, QAction* (winMain::*)() const> accessors {
            { "Menu", &winMain::Menu }, { "MI_ExportToOutlook", &winMain::MI_ExportToOutlook },
            { "MI_ExportToExcel", &winMain::MI_ExportToExcel },
            { "MI_ExportTovCard", &winMain::MI_ExportTovCard },
            { "languagekHelpMenu", &winMain::languagekHelpMenu },
            { "MI_WebSite", &winMain::MI_WebSite },
            { "MI_EMailtoSupport", &winMain::MI_EMailtoSupport },
            { "EditMenu", &winMain::EditMenu }, { "EditScreenShot", &winMain::EditScreenShot },
            { "EditSearchAndReplace", &winMain::EditSearchAndReplace },
            { "EditDeleteRows", &winMain::EditDeleteRows },
            { "UntitledSeparator1", &winMain::UntitledSeparator1 },
            { "EditPaste", &winMain::EditPaste }, { "EditCopy", &winMain::EditCopy },
            { "EditCut", &winMain::EditCut }, { "EditSeparator1", &winMain::EditSeparator1 },
            { "MI_Redo", &winMain::MI_Redo }, { "EditUndo", &winMain::EditUndo },
            { "FileMenu", &winMain::FileMenu }, { "FileQuit", &winMain::FileQuit },
            { "FileOpenRecent", &winMain::FileOpenRecent },
            { "MI_clearRecentItems", &winMain::MI_clearRecentItems },
            { "UntitledItem1", &winMain::UntitledItem1 }, { "MI_Open", &winMain::MI_Open },
            { "UntitledSeparator", &winMain::UntitledSeparator },
            { "AboutItem", &winMain::AboutItem }
        };
        // A duplicated key would quietly shrink the map, so this count holds the table at one
        // entry per accessor, the same as the 26 data rows.
        QCOMPARE(accessors.size(), size_t(26));
        // The accessor is called through the pointer-to-member stored in the table. at() throws
        // for a name the table lacks, which fails the row instead of calling through a null
        // member.
        QAction* item = (mWindow.data()->*accessors.at(name))();
        QVERIFY(item);
        QCOMPARE(item->objectName(), name);
        QCOMPARE(item->text(), text);
        // Found in the bar the window shows, afresh on every call.
        QCOMPARE(mWindow->menuWidget(), MainMenuBar::current());
        QCOMPARE(MainMenuBar::current()->findItem(name), item);
    }

    // With no menu widget there is no bar to search, and the accessor must raise
    // NilObjectException instead of handing back a null item.
    void accessorWithoutMenuBarRaises()
    {
        mWindow->setMenuWidget(nullptr);
        QVERIFY_THROWS_EXCEPTION(NilObjectException, mWindow->EditUndo());
    }

    // A row holds the item name, the single command its handler should record, and the handler's
    // return value. In the mail row, "(|)" is the recorded form that the row name describes as an
    // empty subject and body.
    void handlerRunsItsCommand_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("result");
        QTest::addRow("open") << "MI_Open"
                              << "openFileCheckAndshow" << true;
        QTest::addRow("undo") << "EditUndo"
                              << "undoLastAssignment" << true;
        QTest::addRow("redo") << "MI_Redo"
                              << "redoLastAction" << true;
        QTest::addRow("website") << "MI_WebSite"
                                 << "visitWebsite" << true;
        QTest::addRow("support-mail-empty-subject-and-body") << "MI_EMailtoSupport"
                                                             << "mailToSupport(|)" << true;
        QTest::addRow("delete-rows") << "EditDeleteRows"
                                     << "deleteSelectedRows" << true;
        QTest::addRow("export-vcard") << "MI_ExportTovCard"
                                      << "handleExportTovCardRequest" << true;
        QTest::addRow("search") << "EditSearchAndReplace"
                                << "openSearchWindow" << true;
        QTest::addRow("export-excel") << "MI_ExportToExcel"
                                      << "exportToExcel" << true;
        QTest::addRow("export-outlook") << "MI_ExportToOutlook"
                                        << "handleExportToOutlookRequest" << true;
    }

    // The handler is called directly first and then reached by triggering its menu item. Each
    // route must leave exactly the one command in calls, so a handler that fired twice or recorded
    // extra work fails.
    void handlerRunsItsCommand()
    {
        QFETCH(QString, item);
        QFETCH(QString, command);
        QFETCH(bool, result);
        QCOMPARE((mWindow.data()->*handlers().at(item))(), result);
        QCOMPARE(mWindow->calls, QStringList { command });

        // Choosing the item reaches the same handler.
        mWindow->calls.clear();
        QAction* action = MainMenuBar::current()->findItem(item);
        // A disabled QAction ignores trigger(), and on a fresh window the menuState rows show most
        // of these items off. Without enabling the item, the second half of the test would record
        // nothing.
        action->setEnabled(true);
        action->trigger();
        QCOMPARE(mWindow->calls, QStringList { command });
    }

    // The direct call and the menu trigger each open their own About window, so two distinct
    // windows are visible. In the recording window the search command only records
    // openSearchWindow; real search windows are checked in the next test.
    void aboutAndSearchMakeANewWindowEachTime()
    {
        QCOMPARE(aboutWindows().size(), 0);
        QVERIFY(mWindow->_AboutItem_Action());
        mWindow->AboutItem()->trigger();
        QCOMPARE(aboutWindows().size(), 2);
        QVERIFY(aboutWindows().at(0) != aboutWindows().at(1));

        QVERIFY(mWindow->_EditSearchAndReplace_Action());
        QVERIFY(mWindow->_EditSearchAndReplace_Action());
        QCOMPARE(mWindow->calls, (QStringList { "openSearchWindow", "openSearchWindow" }));
    }

    void searchCommandOpensANewWindowEachTime()
    {
        // The recording window is closed and the real window from winMain::instance() is used
        // instead. There the handler and the toolbar button must each open a separate, visible
        // search window.
        closeRecordingWindow(mWindow);
        winMain& window = winMain::instance();
        QCOMPARE(searchWindows().size(), 0);
        QVERIFY(window._EditSearchAndReplace_Action());
        // The toolbar search button stays off until enableExportButtons runs, as menuState shows.
        // It is enabled here so that trigger() reaches the command.
        window.enableExportButtons();
        window.TB1()->TI_SearchAndReplace->trigger();
        const QList<winSearchAndReplace*> open = searchWindows();
        QCOMPARE(open.size(), 2);
        QVERIFY(open.at(0) != open.at(1));
        for (winSearchAndReplace* search : open)
            search->close();
        window.close();
        // close() hides the windows; delivering the pending deferred deletions removes them, so
        // none survives into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(searchWindows().size(), 0);
    }

    // The handler reports false, meaning not handled, yet it still empties the list and strips the
    // submenu. Only the two fixed entries remain. resetForTesting runs before and after so that
    // recent items never leak between tests.
    void clearRecentItemsIsNotHandled()
    {
        RecentItemsStuff::resetForTesting();
        RecentItemsStuff::InitRecentItemsStuff();
        RecentItemsManager* recent = RecentItemsStuff::RecentItems();
        QVERIFY(recent);
        // Two distinct paths give a count of 2, so the drop to 0 shows that the clear actually
        // ran.
        recent->Add(mHome.filePath("a.xlsx"));
        recent->Add(mHome.filePath("b.xlsx"));
        QCOMPARE(recent->Count(), 2);
        QCOMPARE(mWindow->_MI_clearRecentItems_Action(), false);
        QCOMPARE(recent->Count(), 0);
        QStringList left;
        for (const QAction* action : FileOpenRecent()->actions())
            left << action->objectName();
        QCOMPARE(left, (QStringList { "UntitledItem1", "MI_clearRecentItems" }));
        RecentItemsStuff::resetForTesting();
    }

    void screenshotHandlerPlacesAndNumbers()
    {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        // The Desktop must lie under the temporary home set in initTestCase; otherwise the cleanup
        // below would wipe the real Desktop.
        QVERIFY(desktop.startsWith(mHome.path()));
        QDir(desktop).removeRecursively();
        // The folder is wiped and the counter reset, so the first shot is numbered 101.png and the
        // second 102.png. The second image's size must equal the window's 1280x800 geometry.
        ScreenShot::resetCounterForTesting();
        QVERIFY(mWindow->_EditScreenShot_Action());
        QCOMPARE(mWindow->geometry(), QRect(100, 100, 1280, 800));
        QVERIFY(QFile::exists(QDir(desktop).filePath("101.png")));
        QVERIFY(mWindow->_EditScreenShot_Action());
        QCOMPARE(QImage(QDir(desktop).filePath("102.png")).size(), QSize(1280, 800));
    }

    // Columns give each item's expected enabled state after updateMenuState, per scenario built by
    // setUp. For example, "rows" (two rows, no headings) turns on only search and Excel, while
    // "assigned" adds a "first name" heading and also enables vCard and Outlook. Undo follows the
    // undo list: not-not enables undo only, not-undone both, and undone-undone redo only.
    void menuState_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<bool>("redo");
        QTest::addColumn<bool>("deleteRows");
        QTest::addColumn<bool>("search");
        QTest::addColumn<bool>("vCard");
        QTest::addColumn<bool>("outlook");
        QTest::addColumn<bool>("excel");
        // clang-format off
        QTest::addRow("fresh-window")        << "fresh"    << false << false << false << false << false << false << false;
        QTest::addRow("rows-no-assignment")  << "rows"     << false << false << false << true  << false << false << true;
        QTest::addRow("first-name-assigned") << "assigned" << false << false << false << true  << true  << true  << true;
        // The rows sit on page 1 while page 0 is shown, so only the Excel export stays on.
        QTest::addRow("rows-only-on-page-1") << "page1"    << false << false << false << false << false << false << true;
        QTest::addRow("row-selected")        << "selected" << false << false << true  << true  << false << false << true;
        // Same selection as "selected", but focus is in the field list, so Delete row/s goes off.
        QTest::addRow("row-selected-field-list-focused") << "selected-elsewhere" << false << false << false << true << false << false << true;
        QTest::addRow("undo-not-not")        << "not-not"  << true  << false << false << false << false << false << false;
        QTest::addRow("undo-not-undone")     << "not-undone" << true << true << false << false << false << false << false;
        QTest::addRow("undo-undone-undone")  << "undone-undone" << false << true << false << false << false << false << false;
        // clang-format on
    }

    // Every item is flipped before the update so a stale state cannot pass by chance. About is
    // forced off and ScreenShot forced visible to check that the update restores both. The toolbar
    // checks are the same in every row because the update leaves the toolbar alone.
    void menuState()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, undo);
        QFETCH(bool, redo);
        QFETCH(bool, deleteRows);
        QFETCH(bool, search);
        QFETCH(bool, vCard);
        QFETCH(bool, outlook);
        QFETCH(bool, excel);
        setUp(scenario);
        // Every item starts from the opposite of what it should become.
        for (QAction* item : { mWindow->EditUndo(), mWindow->MI_Redo(), mWindow->EditDeleteRows(),
                 mWindow->EditSearchAndReplace(), mWindow->MI_ExportTovCard(),
                 mWindow->MI_ExportToOutlook(), mWindow->MI_ExportToExcel(), mWindow->AboutItem() })
            item->setEnabled(!item->isEnabled());
        // About was flipped in the loop and is then forced off whatever it was, so the update must
        // switch it on from a known off state.
        mWindow->AboutItem()->setEnabled(false);
        mWindow->EditScreenShot()->setVisible(true);

        mWindow->updateMenuState();
        QCOMPARE(mWindow->EditUndo()->isEnabled(), undo);
        QCOMPARE(mWindow->MI_Redo()->isEnabled(), redo);
        QCOMPARE(mWindow->EditDeleteRows()->isEnabled(), deleteRows);
        QCOMPARE(mWindow->EditSearchAndReplace()->isEnabled(), search);
        QCOMPARE(mWindow->MI_ExportTovCard()->isEnabled(), vCard);
        QCOMPARE(mWindow->MI_ExportToOutlook()->isEnabled(), outlook);
        QCOMPARE(mWindow->MI_ExportToExcel()->isEnabled(), excel);
        QVERIFY(mWindow->AboutItem()->isEnabled());
        QVERIFY(!mWindow->EditScreenShot()->isVisible());
        // The toolbar follows only enableExportButtons.
        QVERIFY(mWindow->TB1()->TI_ExportTovCard->isEnabled());
        QVERIFY(!mWindow->TB1()->TI_SearchAndReplace->isEnabled());
    }

    // Hidden ScreenShot is the mark that an update ran. It must run when the Edit menu or the
    // recent-items submenu is about to show, and after a command chosen from the bar.
    void menusShowingRunTheUpdate()
    {
        mWindow->EditScreenShot()->setVisible(true);
        emit MainMenuBar::current()->findMenu("EditMenu")->aboutToShow();
        QVERIFY(!mWindow->EditScreenShot()->isVisible());
        mWindow->EditScreenShot()->setVisible(true);
        emit FileOpenRecent()->aboutToShow();
        QVERIFY(!mWindow->EditScreenShot()->isVisible());
        // And after every command.
        mWindow->EditScreenShot()->setVisible(true);
        mWindow->MI_WebSite()->trigger();
        QVERIFY(!mWindow->EditScreenShot()->isVisible());
    }

    // Cut, Copy and Paste are on only while a line edit holds the focus and go off when the grid
    // has it. The window is activated first because focus changes only land in the active window.
    // QTRY_COMPARE waits for them to arrive.
    void clipboardItemsFollowTheFocus()
    {
        auto* entry = new QLineEdit(mWindow->centralWidget());
        entry->show();
        mWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mWindow));
        entry->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), entry);
        mWindow->updateMenuState();
        QVERIFY(mWindow->EditCut()->isEnabled());
        QVERIFY(mWindow->EditCopy()->isEnabled());
        QVERIFY(mWindow->EditPaste()->isEnabled());

        mWindow->getLBData()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), mWindow->getLBData());
        mWindow->updateMenuState();
        QVERIFY(!mWindow->EditCut()->isEnabled());
        QVERIFY(!mWindow->EditCopy()->isEnabled());
        QVERIFY(!mWindow->EditPaste()->isEnabled());
    }

    // Ctrl+Shift+V must reach the vCard export handler only once the grid has a row and a "first
    // name" heading. Before that, the key press must leave calls empty.
    void shortcutReachesHandlerOnlyWhenItCanRun()
    {
        mWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mWindow));
        cEditableListbox* grid = mWindow->getLBData();
        grid->setFocus();
        // The item as the bar builds it, enabled: only the update before the match stops it.
        mWindow->MI_ExportTovCard()->setEnabled(true);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(mWindow->calls, QStringList {});

        grid->AddRow(QStringList { QStringLiteral("Anna") });
        grid->setHeading(0, QStringLiteral("first name"));
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(mWindow->calls, QStringList { "handleExportTovCardRequest" });
    }

    // With a cell editor open, Undo and Redo act on the editor's text. The handlers return false,
    // nothing is recorded, and the window's undo list is not walked.
    void undoRedoWithCellEditorOpen()
    {
        cEditableListbox* grid = mWindow->getLBData();
        grid->AddRow(QStringList { QStringLiteral("Anna") });
        // One entry is done and one already undone. Both keep that state to the end, which shows
        // the list was left alone.
        mWindow->UndoableActions.push_back(std::make_unique<TestAction>(false));
        mWindow->UndoableActions.push_back(std::make_unique<TestAction>(true));
        grid->setSelected(0, true);
        // The click on the selected row's first cell must open edit mode so that ActiveCell
        // returns the editor.
        QVERIFY(grid->Event_CellClick(0, 0, 2, 2));
        QVERIFY(grid->IsInEditMode);
        QLineEdit* editor = grid->ActiveCell();
        QVERIFY(editor);
        const QString before = editor->text();
        // The cursor is moved to the end first, so the typed "xyz" is appended and undo can be
        // checked against the saved text.
        editor->end(false);
        QTest::keyClicks(editor, QStringLiteral("xyz"));
        QCOMPARE(editor->text(), before + QStringLiteral("xyz"));

        QCOMPARE(mWindow->_EditUndo_Action(), false);
        QCOMPARE(editor->text(), before);
        QCOMPARE(mWindow->_MI_Redo_Action(), false);
        QCOMPARE(editor->text(), before + QStringLiteral("xyz"));
        // Through the menu item as well.
        mWindow->EditUndo()->setEnabled(true);
        mWindow->EditUndo()->trigger();
        QCOMPARE(editor->text(), before);

        QCOMPARE(mWindow->calls, QStringList {});
        QVERIFY(!mWindow->UndoableActions.at(0)->isUndone());
        QVERIFY(mWindow->UndoableActions.at(1)->isUndone());
    }

    void undoRedoWithoutEditor_data()
    {
        QTest::addColumn<bool>("withEntries");
        QTest::addRow("empty-list") << false;
        QTest::addRow("two-entries") << true;
    }

    // With no editor open, both handlers return true and record their command. With two done
    // entries, undo marks only the last one undone and redo clears it again, while the first entry
    // is never touched. With an empty list the same results and records are expected.
    void undoRedoWithoutEditor()
    {
        QFETCH(bool, withEntries);
        mWindow->forward = true;
        if (withEntries) {
            mWindow->UndoableActions.push_back(std::make_unique<TestAction>(false));
            mWindow->UndoableActions.push_back(std::make_unique<TestAction>(false));
        }
        QCOMPARE(mWindow->_EditUndo_Action(), true);
        QCOMPARE(mWindow->calls, QStringList { "undoLastAssignment" });
        if (withEntries) {
            QVERIFY(!mWindow->UndoableActions.at(0)->isUndone());
            QVERIFY(mWindow->UndoableActions.at(1)->isUndone());
        }
        QCOMPARE(mWindow->_MI_Redo_Action(), true);
        QCOMPARE(mWindow->calls, (QStringList { "undoLastAssignment", "redoLastAction" }));
        if (withEntries)
            QVERIFY(!mWindow->UndoableActions.at(1)->isUndone());
    }

    // The app is started for real, a path is added to the recent list, and the app quits through
    // FileQuit. The recent-items file under the generic data folder must then end with that path.
    // Removing the file first makes sure it was written by this run.
    void quitWritesTheRecentItemsFile()
    {
        closeRecordingWindow(mWindow);
        const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Tolvane/RecentItems2");
        QFile::remove(file);
        // The listed file is created on disk before it is added to the recent list.
        const QString listed = mHome.filePath(QStringLiteral("listed.xlsx"));
        {
            QFile f(listed);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        ScopedScriptedUi ui;
        RecentItemsStuff::resetForTesting();
        App app;
        Startup::begin(app, {});
        QPointer<winMain> window = winMain::existing();
        QVERIFY(window);
        QVERIFY(RecentItemsStuff::RecentItems());
        RecentItemsStuff::RecentItems()->Add(listed);

        // Quit is triggered from inside the event loop. If the loop never ends, the 10-second
        // timer exits with 99, so the comparison with 0 fails instead of the test hanging.
        QTimer::singleShot(0, window, [window] { window->FileQuit()->trigger(); });
        QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
        QCOMPARE(QApplication::exec(), 0);

        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().endsWith(listed.toUtf8()));
        // The QPointer becomes null if quitting already deleted the window, so close is called
        // only when the window is still there.
        if (window)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RecentItemsStuff::resetForTesting();
    }

private:
    // Builds a scenario's grid, focus, pages and undo list for menuState. The "selected" prefix
    // covers both "selected" and "selected-elsewhere", and each undo scenario pushes two entries
    // with the given undone flags.
    void setUp(const QString& scenario)
    {
        cEditableListbox* grid = mWindow->getLBData();
        const auto twoRows = [](ListBox* list) {
            list->AddRow(QStringList { QStringLiteral("Anna"), QStringLiteral("Berg") });
            list->AddRow(QStringList { QStringLiteral("Ben"), QStringLiteral("Cole") });
        };
        const bool selected = scenario.startsWith(QLatin1String("selected"));
        // "rows", "assigned" and both selected scenarios share the same two rows on the grid of
        // the page shown.
        if (scenario == "rows" || scenario == "assigned" || selected)
            twoRows(grid);
        if (scenario == "assigned")
            grid->setHeading(0, QStringLiteral("first name"));
        if (selected) {
            grid->setSelected(1, true);
            // Deleting rows is the grid's key: on while the grid has the focus only.
            QWidget* focus
                = scenario == "selected" ? static_cast<QWidget*>(grid) : mWindow->getLBHeaders();
            mWindow->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(mWindow));
            focus->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), focus);
        }
        // Two tabs exist with page controls made for page 1, and the rows go only onto page 1's
        // list. Page 0 is then shown, and the panel index check confirms the rows sit on the
        // hidden page.
        if (scenario == "page1") {
            mWindow->CTP()->appendTab(QStringLiteral("Sheet1"), true);
            mWindow->CTP()->appendTab(QStringLiteral("Sheet2"), true);
            mWindow->makePageControls(1);
            twoRows(mWindow->LB_Data(1));
            mWindow->CTP()->setValue(0);
            QCOMPARE(mWindow->PagePanel1()->SelectedPanelIndex(), 0);
        }
        const auto entries = [this](bool first, bool second) {
            mWindow->UndoableActions.push_back(std::make_unique<TestAction>(first));
            mWindow->UndoableActions.push_back(std::make_unique<TestAction>(second));
        };
        if (scenario == "not-not")
            entries(false, false);
        if (scenario == "not-undone")
            entries(false, true);
        if (scenario == "undone-undone")
            entries(true, true);
    }

    QTemporaryDir mHome;
    // A QPointer becomes null once the window is deleted, so a test that closes it early leaves
    // nothing dangling for cleanup.
    QPointer<RecordingWindow> mWindow;
    FakeTicks mClock;
};

QTEST_MAIN(TestMenuCommands)
#include "tst_menucommands.moc"
