#pragma once

// Driving the real program the way a user does: a fresh application object and main window
// started as main() starts them, commands given through the real menu bar, tool items, keys,
// the encoding popup and the tab bar, and only the scripted user-interface services answering
// file and message dialogs. A scenario reads:
//
//     Scenario::Program program;
//     program.openByMenu({ csv });
//     program.key(Qt::Key_Z, Qt::ControlModifier);
//     QCOMPARE(program.headings().first(), QStringLiteral("A"));
//
// A step that cannot be taken (a menu item that is missing or disabled, a tab that is not
// there) throws Scenario::Failure; Scenario::run turns it into a test failure.

#include "platform/ui/ScriptedUiServices.h"
#include "tabs/CustomTabPanelTabs.h"

#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>

class App;
class cEditableListbox;
class cPopup;
class ListBox;
class QAction;
class QComboBox;
class QDialog;
class QLineEdit;
class QMenu;
class QPoint;
class winAbout;
class winMain;
class winSearchAndReplace;

namespace Scenario
{

// A step that could not be taken as a user would take it.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Throws Failure with the message when the condition does not hold.
void require(bool condition, const QString& message);

// The per-user data folder of one installation (preferences and "RecentItems2"). A program
// started again on the same folder finds what the previous run left there.
using DataFolder = std::shared_ptr<QTemporaryDir>;
DataFolder newDataFolder();

// One run of the program. Construction does what main() does (application object, scripted
// dialogs, start-up with the command line); destruction closes the window if it is still
// open. Only one Program may exist at a time.
class Program
{
public:
    explicit Program(const QStringList& commandLine = {}, DataFolder data = newDataFolder());
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The main window; Failure when it is gone.
    winMain& window() const;
    bool windowIsOpen() const;
    ScriptedUiServices& ui() { return *mUi; }
    const DataFolder& dataFolder() const { return mData; }
    QString recentItemsFile() const;

    // --- menus, tool items and keys ----------------------------------------------------------
    // The menu bar's item of that objectName, found in the window's own bar.
    QAction* menuItem(const QString& name) const;
    // Opens the item's menu (its enabled state is brought up to date then) and chooses the
    // item. Failure when the item is disabled.
    void choose(const QString& name);
    // Whether the item would be enabled with its menu open.
    bool isEnabled(const QString& name);
    // Presses the tool item of that objectName with the mouse.
    void clickTool(const QString& name);
    // Chooses an entry of the configuration tool item's drop-down menu by its text.
    void chooseToolMenuEntry(const QString& text);
    // Makes window the active one, as a click on its title does.
    void activate(QWidget& window);
    // A key press on the active window, as the keyboard delivers it: shortcuts first.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void undoByKey() { key(Qt::Key_Z, Qt::ControlModifier); }
    void redoByKey() { key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

    // --- opening files ------------------------------------------------------------------------
    // File > Open, the dialog answered with the files.
    void openByMenu(const QStringList& files);
    // The toolbar's Open item.
    void openByTool(const QStringList& files);
    // The files of File > Open recent as shown, newest first (captions).
    QStringList recentCaptions();
    // Chooses entry index of File > Open recent.
    void openRecent(int index);
    // A document handed over by the desktop while the program runs.
    void handOver(const QString& file);

    // --- what the window shows ------------------------------------------------------------
    cEditableListbox& grid() const;
    ListBox& fieldList() const;
    QStringList headings() const;
    QStringList row(int index) const;
    int rowCount() const;
    // The count column of the field list's row whose name is field; "" when there is none.
    QString fieldCount(const QString& field) const;
    QString statusText() const;
    cPopup& encodingPopup() const;
    bool encodingPopupVisible() const;
    // Chooses an encoding in the popup with the mouse, as a user does.
    void chooseEncoding(const QString& name);

    // --- tabs -----------------------------------------------------------------------------
    CustomTabPanelTabs& tabBar() const;
    QStringList tabCaptions() const;
    bool tabBarVisible() const;
    // Clicks the tab's face / its close box.
    void clickTab(int index);
    void closeTab(int index);
    int pageOnShow() const;

    // --- exports ----------------------------------------------------------------------------
    // Answers the next vCard export settings dialog. version: "2.1", "3.0" or "4.0";
    // encoding: the 2.1 encoding's name (empty keeps the dialog's choice).
    void answervCardSettings(const QString& version, bool singleFile, const QString& encoding = {});
    // Export > vCard with the settings; the save dialog (single file) or the folder dialog
    // (per contact) answered with target.
    void exportvCards(const QString& version, bool singleFile, const QString& target,
        const QString& encoding = {});
    // Export > Excel into target.
    void exportWorkbook(const QString& target);

    // --- the end of a run -----------------------------------------------------------------
    // The window's close box; the program then ends as it does when its last window closes.
    void closeWindow();
    // File > Quit.
    void quit();

private:
    void runEventLoopUntilQuit(const std::function<void()>& start);
    QMenu* menuOf(QAction* item) const;

    DataFolder mData;
    QByteArray mPreviousDataHome;
    std::unique_ptr<ScopedScriptedUi> mScopedUi;
    ScriptedUiServices* mUi = nullptr;
    std::unique_ptr<App> mApp;
    QPointer<winMain> mWindow;
};

// Chooses a row of a popup with the mouse and keys, as a user does.
void choosePopupRow(QComboBox& popup, int row);

// The centre of a cell of the grid, brought into view first, as a user scrolls to a cell.
QPoint cellCentre(cEditableListbox& grid, int row, int column);
// The cell's editor, opened by a double click as a user opens it; it has the focus.
QLineEdit& openCellEditor(Program& program, int row, int column);

// --- files ------------------------------------------------------------------------------------
// Writes bytes to name in folder; Failure when it cannot.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes);
// A workbook of several sheets: sheet name, then its rows of cells.
using SheetRows = QList<QStringList>;
QString writeWorkbook(
    const QString& folder, const QString& name, const QList<QPair<QString, SheetRows>>& sheets);
QByteArray readFile(const QString& path);
// The cells of a workbook's first sheet, row by row.
QList<QStringList> readWorkbook(const QString& path);
// The cards of a vCard file decoded from the given encoding, each without its line ends.
QStringList cardsOf(const QString& text);

// Runs one scenario: a Failure (or any exception) becomes a test failure with its message.
void run(const std::function<void()>& steps);

// A tmpfs of the given size (as mount takes it: "1m", "64k") mounted on a folder of its own for
// its life, where the system lets this process mount one.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mMounted; }
    // Why it is not.
    QString why() const { return mWhy; }
    QString path() const { return mDir.path(); }
    // Fills what is left of it with one file.
    void fill() const;

private:
    QTemporaryDir mDir;
    bool mMounted = false;
    QString mWhy;
};

// --- a run in a process of its own ------------------------------------------------------------
// For what must not be left to this test program's own state (a signal it ignores, a limit it
// set): the current test function and data row are run again in a new process of this test
// program, in which inChildProcess() is true. Answers how that process ended: empty when the
// row passed there, else what went wrong (a signal that ended it, or its failures).
QString runInChildProcess();
bool inChildProcess();

// The program's other windows now on screen; nullptr when none is.
winSearchAndReplace* searchWindow();
winAbout* aboutWindow();

// The removal of a tab slides; this clock advances instead of sleeping.
class InstantTicks : public CustomTabPanelTabs::TickSource
{
public:
    InstantTicks() { CustomTabPanelTabs::setTickSource(this); }
    ~InstantTicks() override { CustomTabPanelTabs::setTickSource(nullptr); }
    qint64 ticks() override { return mNow; }
    void waitUntil(qint64 tick) override { mNow = std::max(mNow, tick); }

private:
    qint64 mNow = 1000;
};

} // namespace Scenario
