/*
 * Drives the whole program from scenario tests as a user would. Program starts the program with a
 * private data folder and a scripted UI, then chooses menu items, clicks tools and tabs, presses
 * keys, and reads back the grid, field list, tabs and status text. Answers for dialogs and for
 * open, save and folder choices are queued on ui() before the action that raises them, so each
 * helper pushes its answer and then triggers the item. Checks throw Failure through require(), and
 * run() turns any std::exception from a test's steps into a QTest failure. Free functions write
 * and read files and workbooks, fill a size-limited tmpfs, and rerun a test row in a child
 * process.
 */
#include "ScenarioSupport.h"

#include "app/App.h"
#include "export/winvCardSettings.h"
#include "import/cEditableListbox.h"
#include "mainwindow/Startup.h"
#include "mainwindow/winMain.h"
#include "menus/MainMenuBar.h"
#include "menus/MenuCaption.h"
#include "menus/RecentItemsStuff.h"
#include "menus/Toolbar1.h"
#include "menus/winAbout.h"
#include "platform/ui/DialogFolders.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PagePanel.h"
#include "platform/ui/Picture.h"
#include "platform/xl/Book.h"
#include "platform/xl/Sheet.h"
#include "search/winSearchAndReplace.h"
#include "tabs/cPopup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace Scenario
{

void require(bool condition, const QString& message)
{
    if (!condition)
        throw Failure(message);
}

// The temporary folder lives as long as any copy of the shared pointer does. QTemporaryDir by
// default deletes the folder when the last copy is released.
DataFolder newDataFolder()
{
    auto folder = std::make_shared<QTemporaryDir>();
    require(folder->isValid(), QStringLiteral("no temporary folder for the user's data"));
    return folder;
}

namespace
{

// Null-tolerant, case-insensitive comparison of objectName.
bool sameName(const QObject* object, const QString& name)
{
    return object && object->objectName().compare(name, Qt::CaseInsensitive) == 0;
}

// Every menu that must open, outermost first, for item to be chosen.
QList<QMenu*> menuChain(QAction* item)
{
    // Walks upward through recursion. The first QMenu among the item's associated objects holds
    // the item, and that menu's own menuAction leads to the menu above it. When no associated
    // object is a QMenu, the recursion returns an empty list and the chain ends.
    QList<QMenu*> chain;
    for (QObject* holder : item->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder)) {
            chain = menuChain(menu->menuAction());
            chain.append(menu);
            break;
        }
    }
    return chain;
}

// Only the signal is emitted; no menu is actually shown on screen.
void openMenus(const QList<QMenu*>& chain)
{
    // What Qt does when a menu is about to show: the program brings its items up to date.
    for (QMenu* menu : chain)
        emit menu->aboutToShow();
}

// Open menus are left alone. Flushing deferred deletes afterwards means windows deleted on close
// are really gone before the caller continues.
void closeOtherTopLevels(const QWidget* keep)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != keep && widget->isVisible() && !qobject_cast<QMenu*>(widget))
            widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// --- Program ----------------------------------------------------------------------------------

Program::Program(const QStringList& commandLine, DataFolder data)
    : mData(std::move(data))
{
    // Only one run may be alive at a time, because the main window is found globally through
    // winMain::existing(), and a leftover window would be taken for the new one.
    require(!winMain::existing(), QStringLiteral("a main window from an earlier run is open"));
    // The previous value is restored by the destructor. A null QByteArray records that the
    // variable was unset, so the destructor unsets it rather than setting it empty.
    mPreviousDataHome = qgetenv("XDG_DATA_HOME");
    // With XDG_DATA_HOME pointing at the test's folder, the program keeps its user data there;
    // recentItemsFile() looks for the recent items file under this folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(mData->path()));

    // A new process: no list of recent files, no menu bar and no folder chosen yet.
    RecentItemsStuff::resetForTesting();
    // Deleting any menu bar left by an earlier run lets startup build a fresh one.
    delete MainMenuBar::current();
    DialogFolders::reset();

    App::applyVersionData();
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    mScopedUi = std::make_unique<ScopedScriptedUi>();
    // The scripted UI is in place before the App is made and startup begins.
    mUi = &**mScopedUi;
    mApp = std::make_unique<App>();
    Startup::begin(*mApp, commandLine);
    // Startup creates the main window itself, so it can only be found afterwards.
    mWindow = winMain::existing();
    require(mWindow, QStringLiteral("the program started without its main window"));
    // Waiting first for exposure and then for activation ensures that the keys and clicks sent
    // later reach the main window.
    require(QTest::qWaitForWindowExposed(mWindow), QStringLiteral("the main window never showed"));
    activate(*mWindow);
}

// Teardown reverses setup. Secondary windows close first, then the main window with its deferred
// deletion flushed, then the App, the recent-items state, the menu bar and the scripted UI.
// XDG_DATA_HOME is restored last.
Program::~Program()
{
    closeOtherTopLevels(mWindow);
    if (mWindow) {
        mWindow->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    mApp.reset();
    RecentItemsStuff::resetForTesting();
    delete MainMenuBar::current();
    mScopedUi.reset();
    if (mPreviousDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", mPreviousDataHome);
}

winMain& Program::window() const
{
    require(mWindow, QStringLiteral("the main window is gone"));
    return *mWindow;
}

bool Program::windowIsOpen() const
{
    return mWindow && mWindow->isVisible();
}

QString Program::recentItemsFile() const
{
    return QDir(mData->path()).filePath(QStringLiteral("Tolvane/RecentItems2"));
}

// --- menus, tool items and keys -------------------------------------------------------------

QAction* Program::menuItem(const QString& name) const
{
    // The menu bar is reached through the window's menuWidget, and items are looked up by object
    // name.
    const auto* bar = qobject_cast<const MainMenuBar*>(window().menuWidget());
    require(bar, QStringLiteral("the main window has no menu bar"));
    QAction* item = bar->findItem(name);
    require(item, QStringLiteral("the menu bar has no item %1").arg(name));
    return item;
}

QMenu* Program::menuOf(QAction* item) const
{
    const QList<QMenu*> chain = menuChain(item);
    require(!chain.isEmpty(), QStringLiteral("%1 is in no menu").arg(item->objectName()));
    return chain.back();
}

// Each menu on the way first gets aboutToShow, so the program can enable or hide the item as it
// would when a user opens the menus. Only after that is the item checked and triggered.
void Program::choose(const QString& name)
{
    QAction* item = menuItem(name);
    openMenus(menuChain(item));
    require(item->isVisible() && item->isEnabled(),
        QStringLiteral("the menu item %1 is disabled").arg(name));
    item->trigger();
}

// Updates the menus the same way as choose() but only reads the state, without triggering.
bool Program::isEnabled(const QString& name)
{
    QAction* item = menuItem(name);
    openMenus(menuChain(item));
    return item->isEnabled();
}

void Program::clickTool(const QString& name)
{
    Toolbar1& bar = *window().TB1();
    QAction* item = nullptr;
    // There is no break, so if several actions share the name, the last match is the one clicked.
    for (QAction* action : bar.actions())
        if (sameName(action, name))
            item = action;
    require(item, QStringLiteral("the toolbar has no item %1").arg(name));
    QWidget* button = bar.widgetForAction(item);
    require(button && button->isVisible() && item->isEnabled(),
        QStringLiteral("the tool item %1 cannot be pressed").arg(name));
    // Left of the centre: a split button's arrow is at its right end.
    QTest::mouseClick(
        button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() / 3, button->height() / 2));
}

// Only the drop-down of the configuration tool button is searched. Entries are compared with the
// caption MenuCaption::forAction builds from text, not with text itself.
void Program::chooseToolMenuEntry(const QString& text)
{
    Toolbar1& bar = *window().TB1();
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(bar.TI_ImportConfig));
    require(button && button->menu(), QStringLiteral("the configuration item has no menu"));
    QMenu* menu = button->menu();
    emit menu->aboutToShow();
    for (QAction* entry : menu->actions()) {
        if (entry->text() == MenuCaption::forAction(text)) {
            entry->trigger();
            return;
        }
    }
    throw Failure(QStringLiteral("the configuration menu has no entry %1").arg(text));
}

void Program::activate(QWidget& target)
{
    target.activateWindow();
    // Not qWaitForWindowActive: a tool window counts as active while its owner is.
    QDeadlineTimer deadline(5000);
    // Polls every 10 ms for up to five seconds; qWait lets events run between checks.
    while (QApplication::activeWindow() != &target && !deadline.hasExpired())
        QTest::qWait(10);
    require(QApplication::activeWindow() == &target,
        QStringLiteral("%1 did not become active").arg(target.objectName()));
}

void Program::key(int key, Qt::KeyboardModifiers modifiers)
{
    // A closed popup may still hold the activation for a moment; the keys then go to the
    // window it belonged to.
    QWidget* active = QApplication::activeWindow();
    if (!active || !active->isVisible() || active->windowType() == Qt::Popup) {
        activate(window());
        active = &window();
    }
    // Keys go to the widget that has focus, or to the window itself when nothing inside it has
    // focus.
    QWidget* target = active->focusWidget() ? active->focusWidget() : active;
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// --- opening files ---------------------------------------------------------------------------

void Program::openByMenu(const QStringList& files)
{
    // The file list must be queued before the item is chosen, because the open dialog takes its
    // answer from the queue when it comes up.
    ui().openAnswers.push_back(files);
    choose(QStringLiteral("MI_Open"));
}

void Program::openByTool(const QStringList& files)
{
    ui().openAnswers.push_back(files);
    clickTool(QStringLiteral("TI_open"));
}

namespace
{
// The recent entries are the actions before the one named UntitledItem1; that action and
// everything after it are excluded. If no such action exists, every action counts.
QList<QAction*> recentEntries(QMenu* submenu)
{
    QList<QAction*> entries;
    for (QAction* action : submenu->actions()) {
        if (sameName(action, QStringLiteral("UntitledItem1")))
            break;
        entries << action;
    }
    return entries;
}
} // namespace

QStringList Program::recentCaptions()
{
    QAction* title = menuItem(QStringLiteral("FileOpenRecent"));
    // The submenu itself is added to the chain, so its aboutToShow fills in the entries as well.
    openMenus(menuChain(title) << title->menu());
    QStringList captions;
    for (QAction* entry : recentEntries(title->menu()))
        captions << entry->text();
    return captions;
}

void Program::openRecent(int index)
{
    QAction* title = menuItem(QStringLiteral("FileOpenRecent"));
    openMenus(menuChain(title) << title->menu());
    const QList<QAction*> entries = recentEntries(title->menu());
    require(index >= 0 && index < entries.size(),
        QStringLiteral("File > Open recent has no entry %1").arg(index));
    require(entries.at(index)->isEnabled(),
        QStringLiteral("the recent entry %1 is disabled").arg(index));
    entries.at(index)->trigger();
}

void Program::handOver(const QString& file)
{
    // Sent synchronously to the application object, the way the platform delivers a file handed to
    // a running program.
    QFileOpenEvent event(file);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}

// --- what the window shows ---------------------------------------------------------------------

cEditableListbox& Program::grid() const
{
    cEditableListbox* grid = window().getLBData();
    require(grid, QStringLiteral("no grid on show"));
    return *grid;
}

ListBox& Program::fieldList() const
{
    ListBox* list = window().getLBHeaders();
    require(list, QStringLiteral("no field list on show"));
    return *list;
}

QStringList Program::headings() const
{
    const cEditableListbox& g = grid();
    QStringList out;
    for (int c = 0; c < g.ColumnCount(); ++c)
        out << g.Heading(c);
    return out;
}

QStringList Program::row(int index) const
{
    const cEditableListbox& g = grid();
    // An out-of-range index fails here instead of reading past the grid.
    require(index >= 0 && index < g.ListCount(), QStringLiteral("no row %1").arg(index));
    QStringList out;
    for (int c = 0; c < g.ColumnCount(); ++c)
        out << g.Cell(index, c);
    return out;
}

int Program::rowCount() const
{
    return grid().ListCount();
}

// The field name is matched case-insensitively in column 0, and column 1 of that row is returned.
// When no row matches, the result is an empty string.
QString Program::fieldCount(const QString& field) const
{
    const ListBox& list = fieldList();
    for (int r = 0; r < list.ListCount(); ++r)
        if (list.Cell(r, 0).compare(field, Qt::CaseInsensitive) == 0)
            return list.Cell(r, 1);
    return {};
}

QString Program::statusText() const
{
    return window().LBL_Bottom()->text();
}

cPopup& Program::encodingPopup() const
{
    return *window().PU_Encoding();
}

bool Program::encodingPopupVisible() const
{
    return encodingPopup().isVisible();
}

void Program::chooseEncoding(const QString& name)
{
    cPopup& popup = encodingPopup();
    require(popup.isVisible(), QStringLiteral("the encoding popup is hidden"));
    // MatchFixedString compares case-insensitively unless a case-sensitive flag is added.
    const int row = popup.findText(name, Qt::MatchFixedString);
    require(row >= 0, QStringLiteral("the encoding popup has no %1").arg(name));
    choosePopupRow(popup, row);
}

void choosePopupRow(QComboBox& popup, int row)
{
    require(row >= 0 && row < popup.count(), QStringLiteral("the popup has no row %1").arg(row));
    // Opened, the row highlighted, then Return: the choice a user makes.
    popup.showPopup();
    QAbstractItemView* view = popup.view();
    view->setCurrentIndex(popup.model()->index(row, popup.modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
    // Together these two checks confirm that Return was taken as the user's choice: the index
    // moved and the list closed.
    require(popup.currentIndex() == row,
        QStringLiteral("the popup did not take %1").arg(popup.itemText(row)));
    require(!view->isVisible(), QStringLiteral("the popup stayed open"));
}

// --- tabs ---------------------------------------------------------------------------------

CustomTabPanelTabs& Program::tabBar() const
{
    return *window().CTP();
}

QStringList Program::tabCaptions() const
{
    QStringList out;
    for (qint64 i = 0; i < tabBar().tabCount(); ++i)
        out << tabBar().caption(i);
    return out;
}

bool Program::tabBarVisible() const
{
    return tabBar().isVisible();
}

void Program::clickTab(int index)
{
    CustomTabPanelTabs& bar = tabBar();
    const CustomTabPtr tab = bar.tab(index);
    require(tab && bar.isVisible(), QStringLiteral("no tab %1 to click").arg(index));
    // The point is 16 pixels in from the tab's left edge and halfway down. The mouse is moved
    // there first, as a real pointer would arrive before clicking.
    const QPoint face(int(tab->x() + 16), int(tab->y() + tab->height() / 2));
    QTest::mouseMove(&bar, face);
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, face);
}

void Program::closeTab(int index)
{
    CustomTabPanelTabs& bar = tabBar();
    const CustomTabPtr tab = bar.tab(index);
    require(tab && tab->closeBoxButton() && bar.isVisible(),
        QStringLiteral("no close box on tab %1").arg(index));
    const LittleMiscButtonPtr& box = tab->closeBoxButton();
    // The close box position is relative to its tab, so the tab's position is added to get bar
    // coordinates.
    const QPoint at(
        int(tab->x() + box->x + box->width() / 2), int(tab->y() + box->y + box->height() / 2));
    InstantTicks ticks;
    QTest::mouseMove(&bar, at);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, at);
}

int Program::pageOnShow() const
{
    return window().PagePanel1()->SelectedPanelIndex();
}

// --- exports ----------------------------------------------------------------------------------

void Program::answervCardSettings(const QString& version, bool singleFile, const QString& encoding)
{
    ui().dialogAnswers.push_back([version, singleFile, encoding](QDialog* dialog) {
        auto* settings = qobject_cast<winvCardSettings*>(dialog);
        // A dialog other than the vCard settings is rejected instead of failing the scenario.
        if (!settings)
            return int(QDialog::Rejected);
        (singleFile ? settings->RB_singleVcard() : settings->RB_multipleVcards())->click();
        // Any version other than "2.1" or "4.0", an empty string included, selects 3.0.
        if (version == QLatin1String("2.1"))
            settings->RB_Format21()->click();
        else if (version == QLatin1String("4.0"))
            settings->RB_Format40()->click();
        else
            settings->RB_Format30()->click();
        if (!encoding.isEmpty()) {
            QComboBox* popup = settings->PU_21Encoding();
            popup->setCurrentIndex(popup->findText(encoding, Qt::MatchFixedString));
        }
        settings->PushButton1()->click();
        return settings->result();
    });
}

void Program::exportvCards(
    const QString& version, bool singleFile, const QString& target, const QString& encoding)
{
    answervCardSettings(version, singleFile, encoding);
    // A single file is answered through the save queue; several files go to a folder chosen
    // through the folder queue.
    if (singleFile)
        ui().saveAnswers.push_back(target);
    else
        ui().folderAnswers.push_back(target);
    choose(QStringLiteral("MI_ExportTovCard"));
}

void Program::exportWorkbook(const QString& target)
{
    ui().saveAnswers.push_back(target);
    choose(QStringLiteral("MI_ExportToExcel"));
}

// --- the end of a run ---------------------------------------------------------------------

void Program::runEventLoopUntilQuit(const std::function<void()>& start)
{
    QString failure;
    // start runs from inside the event loop, so a quit it causes ends exec() in the normal way.
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
        // Nothing may leave through the event loop; the failure is raised once it returned.
        try {
            start();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            // Exit code 98 ends the loop at once; the caught message is raised only after exec()
            // has returned.
            QCoreApplication::exit(98);
        }
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If nothing quits within ten seconds, the watchdog exits with 99, so a hung scenario fails
    // instead of blocking the run.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    const int code = QApplication::exec();
    // Deferred deletions are flushed by hand, because the loop that would have run them has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The thrown message is checked before the exit code, so it is reported in place of the bare
    // code 98.
    require(failure.isEmpty(), failure);
    require(code == 0, QStringLiteral("the program did not end (exit code %1)").arg(code));
}

void Program::closeWindow()
{
    // QPointer lets the queued lambda notice if the window was destroyed before it ran.
    QPointer<winMain> window = &this->window();
    runEventLoopUntilQuit([window] {
        require(window, QStringLiteral("the main window is gone"));
        window->close();
    });
}

void Program::quit()
{
    runEventLoopUntilQuit([this] { choose(QStringLiteral("FileQuit")); });
}

// --- the grid -------------------------------------------------------------------------------

QPoint cellCentre(cEditableListbox& grid, int row, int column)
{
    // Scrolling first puts the cell in the viewport, so its visual rectangle gives a point that
    // can be clicked.
    const QModelIndex cell = grid.model()->index(row, column);
    grid.scrollTo(cell);
    return grid.visualRect(cell).center();
}

QLineEdit& openCellEditor(Program& program, int row, int column)
{
    cEditableListbox& grid = program.grid();
    const QPoint at = cellCentre(grid, row, column);
    // A single click comes before the double click, as a real pointer would produce it.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QLineEdit* editor = grid.ActiveCell();
    require(
        editor, QStringLiteral("no cell editor opened in row %1, column %2").arg(row).arg(column));
    // Focus is checked too, because keys sent afterwards must land in the editor.
    require(QApplication::focusWidget() == editor, QStringLiteral("the cell editor has no focus"));
    return *editor;
}

// --- files ----------------------------------------------------------------------------------

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // Both the open and a complete write are required; a short write fails as well.
    require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
        QStringLiteral("cannot write %1").arg(path));
    return path;
}

QString writeWorkbook(
    const QString& folder, const QString& name, const QList<QPair<QString, SheetRows>>& sheets)
{
    const QString path = QDir(folder).filePath(name);
    auto book = xl::Book::create(true);
    for (const auto& [sheetName, rows] : sheets) {
        xl::Sheet* sheet = book->addSheet(sheetName);
        require(sheet, QStringLiteral("cannot add sheet %1").arg(sheetName));
        // Every cell is written as a string, and rows of different lengths stay that way.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c)
                sheet->writeString(r, c, rows.at(r).at(c));
    }
    require(book->save(path), QStringLiteral("cannot write %1").arg(path));
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

QList<QStringList> readWorkbook(const QString& path)
{
    auto book = xl::Book::create(true);
    require(book->load(path), QStringLiteral("cannot read %1: %2").arg(path, book->errorMessage()));
    require(book->sheetCount() > 0, QStringLiteral("%1 has no sheet").arg(path));
    const xl::Sheet& sheet = *book->sheet(0);
    QList<QStringList> rows;
    // Bounds are used as written: rows from firstRow up to but not including lastRow, and columns
    // from 0 up to but not including lastCol. Every row therefore has lastCol cells, whatever its
    // first used column.
    for (int r = sheet.firstRow(); r < sheet.lastRow(); ++r) {
        QStringList cells;
        for (int c = 0; c < sheet.lastCol(); ++c)
            cells << sheet.readString(r, c);
        rows << cells;
    }
    return rows;
}

QStringList cardsOf(const QString& text)
{
    // The non-greedy match, with the dot also matching line breaks, finds each
    // BEGIN:VCARD…END:VCARD block separately. The whole match is returned, markers included, and
    // BEGIN:VCARD must be followed by CR LF to match.
    static const QRegularExpression card(QStringLiteral("BEGIN:VCARD\\r\\n(.*?)END:VCARD"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList cards;
    for (const QRegularExpressionMatch& match : card.globalMatch(text))
        cards << match.captured(0);
    return cards;
}

void run(const std::function<void()>& steps)
{
    try {
        // QTest does not catch exceptions from a test, so they are caught here; qFail records the
        // message at this function's location rather than at the failing step.
        steps();
    } catch (const std::exception& e) {
        QTest::qFail(e.what(), __FILE__, __LINE__);
    }
}

SmallDisk::SmallDisk(const QString& size)
{
    QProcess mount;
    // Mounts a tmpfs of the given size over the temporary folder, which needs permission to mount.
    // If mount fails, crashes or runs longer than ten seconds, mMounted stays false and mWhy holds
    // mount's error output.
    mount.start(QStringLiteral("mount"),
        { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
            QStringLiteral("size=") + size, QStringLiteral("tmpfs"), mDir.path() });
    mMounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit
        && mount.exitCode() == 0;
    if (!mMounted)
        mWhy = QString::fromUtf8(mount.readAllStandardError()).trimmed();
}

SmallDisk::~SmallDisk()
{
    // Unmounts only what this object mounted.
    if (mMounted)
        QProcess::execute(QStringLiteral("umount"), { mDir.path() });
}

void SmallDisk::fill() const
{
    QFile file(QDir(path()).filePath(QStringLiteral("filler")));
    require(file.open(QIODevice::WriteOnly), QStringLiteral("cannot fill the disk"));
    const QByteArray block(4096, 'f');
    // Writes 4096-byte blocks until a write comes up short or a flush fails, which means the disk
    // is full. The filler file stays, so the disk remains full afterwards.
    while (file.write(block) == block.size() && file.flush()) { }
}

QString runInChildProcess()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOLVANE_SCENARIO_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument "function:tag" makes the child run only the current test function and data row,
    // and the environment variable makes inChildProcess() true inside the child.
    QString row = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag())
        row += QLatin1Char(':') + QString::fromUtf8(tag);
    child.start(QCoreApplication::applicationFilePath(), { row });
    // 300000 ms is five minutes. After kill(), waiting again collects the ended process before the
    // message is returned.
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("%1 did not end within five minutes").arg(row);
    }
    // Standard output and error are merged, so the message carries everything the child printed.
    // An empty result means the child succeeded.
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("%1 was ended by a signal:\n%2").arg(row, output);
    if (child.exitCode() != 0)
        return QStringLiteral("%1 failed:\n%2").arg(row, output);
    return {};
}

bool inChildProcess()
{
    return qEnvironmentVariableIsSet("TOLVANE_SCENARIO_CHILD");
}

winSearchAndReplace* searchWindow()
{
    // Searches all widgets, not only top-level ones, and returns the first visible search window.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* search = qobject_cast<winSearchAndReplace*>(widget);
            search && search->isVisible())
            return search;
    return nullptr;
}

winAbout* aboutWindow()
{
    // Only top-level widgets are searched, and the first visible About window is returned.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* about = qobject_cast<winAbout*>(widget); about && about->isVisible())
            return about;
    return nullptr;
}

} // namespace Scenario
