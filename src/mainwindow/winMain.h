#pragma once

#include "export/OutlookRowExport.h"
#include "import/UndoableAction.h"
#include "platform/text/TextEncoding.h"
#include "tabs/Anchoring.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ColumnAssignAlert;
class NSAlert;
class cBottomBar;
class cEditableListbox;
class cPopup;
class CustomTabPanelTabs;
class Graphics;
class ListBox;
class PagePanel;
class MenuUpdateTrigger;
class QAction;
class QLabel;
class Toolbar1;
class winMainBridge;
class winMainLB_Data;
class winMainLB_Headers;
struct DragItem;
namespace xl
{
class Book;
}

// The program's main window: one page per sheet on show (a data grid and the field list
// beside it), the sheet tab bar under the pages, the CSV encoding popup and the status text.
// Built once; closing it ends the program.
//
// Pages are numbered from 0. LB_Data(k) and LB_Headers(k) are the controls on page k, found
// on the page whenever they are asked for, so closing a sheet tab (which removes its page with
// its controls) renumbers the later pages and leaves nothing dangling.
class winMain : public QMainWindow
{
    Q_OBJECT

public:
    // Size of the central area the controls are placed for.
    static constexpr QSize kDesignSize { 1096, 580 };

    // The one main window: creates, shows and opens it when none exists (before the first call,
    // or after the window was closed), otherwise answers the existing one.
    static winMain& instance();
    // The window when one exists, without creating it.
    static winMain* existing();

    ~winMain() override;

    // The window as the subsystems below it see it: made with the window and gone with it, so
    // undo entries, control handlers and anything else the window keeps may hold it.
    winMainBridge& bridge() const { return *mBridge; }

    // --- State of the work in progress --------------------------------------------------------
    // The workbook that checkFile loaded for showData (its path() names the file).
    std::shared_ptr<xl::Book> book;
    // Column assignments and replace runs, oldest first; never cleared while the window lives
    // except when a new file replaces the grids.
    std::vector<std::unique_ptr<UndoableAction>> UndoableActions;
    // The CSV file on show, read again when another encoding is chosen.
    QString mCSVFile;
    QString nameOfOpenedExcelSheet;
    // The encoding chosen for vCard 2.1 output, none until the settings dialog chose one.
    std::optional<TextEncoding> selected21Encoding;
    // The status text to put back when the pointer leaves a field list; the assignment count
    // writes its text here as well.
    QString mPreviousHint;
    // The macOS column-assignment alert: none from creation, and nothing shows one here.
    std::shared_ptr<ColumnAssignAlert> columnAssignAlert() const { return mColumnAssignAlert; }
    // Stores alert only when it is a ColumnAssignAlert (or none); otherwise raises
    // TypeMismatchException and keeps the alert held.
    void setColumnAssignAlert(const std::shared_ptr<NSAlert>& alert);

    // --- Controls -------------------------------------------------------------------------------
    // Each raises NilObjectException when its control is gone. LB_Data and LB_Headers raise
    // OutOfBoundsException for a page the panel does not have, NilObjectException for a page
    // without such a control.
    PagePanel* PagePanel1() const;
    winMainLB_Data* LB_Data(qint64 index) const;
    winMainLB_Headers* LB_Headers(qint64 index) const;
    CustomTabPanelTabs* CTP() const;
    cPopup* PU_Encoding() const;
    cBottomBar* cv_BottomBar() const;
    QLabel* LBL_Bottom() const;
    Toolbar1* TB1() const;

    // The page a control lies on (its index in the control sets), -1 when it is on none.
    qint64 pageIndexOf(const QWidget* control) const;

    // Makes the grid and the field list of page index (which must exist and hold neither yet)
    // with the settings of those on page 0, sized to the page, binds their events to this
    // window and runs their Open handlers.
    std::pair<winMainLB_Data*, winMainLB_Headers*> makePageControls(qint64 index);
    // Places a control anew; its distances to the edges it is locked to are taken from there.
    void setControlBounds(QWidget* control, const QRect& bounds);

    // --- Page queries, reset, status text --------------------------------------------------------
    cEditableListbox* getLBData() const;
    ListBox* getLBHeaders() const;
    // True when the grid of any page has a row.
    bool isDataLoaded() const;
    // Back to one empty page before a workbook is shown: no tab, grid 0 without rows and with
    // letter headings, page 0 selected. Field list 0, the status text, the title, the popup,
    // the workbook and the undo list stay.
    void resetWindow();
    // The status text, exactly as given.
    void setBottomBarText(const QString& text);
    // Switches the three export tool items and the search item on; never switches one off.
    void enableExportButtons();
    // Fills the field list of page index with the importable fields.
    void resetLBHeaders(qint64 index);

    // --- Status text, notifications, help links ----------------------------------------------
    // The message as status text, then as a desktop notification where one can be shown.
    void notifyUser(const QString& message);
    // A new mail to the support address; subject and body are percent-encoded.
    virtual void mailToSupport(const QString& body, const QString& subject);
    virtual void visitWebsite();

    // --- Commands of the menus and the toolbar ---------------------------------------------
    // Each forwards to the subsystem that does the work, on this window's pages.
    virtual void openFileCheckAndshow();
    virtual void saveConfig();
    virtual void loadConfig();
    virtual void addCustomFieldToListbox();
    virtual void undoLastAssignment();
    virtual void redoLastAction();
    // Removes the selected rows of the grid on show.
    virtual void deleteSelectedRows();
    virtual void handleExportTovCardRequest();
    virtual void exportToExcel();
    virtual void handleExportToOutlookRequest();
    // The Outlook export of the grid on show with the choices of the settings dialog, and the
    // row loops behind it (the macOS one writes nothing and nothing calls it).
    void exportToOutlook(bool allowDuplicates, bool updateMatches, bool selectedRecordsOnly,
        const QString& categoryName);
    OutlookRowExport::Outcome exportToOutlook_WIN(bool allowDuplicates, bool updateMatches,
        const QString& categoryName, bool selectedRecordsOnly);
    OutlookRowExport::Outcome exportToOutlook_Mac(
        bool allowDuplicates, bool updateMatches, qint64 categoryId, bool selectedRecordsOnly);
    // A new search-and-replace window for the grid on show, every time.
    virtual void openSearchWindow();

    // --- The undo list and the assignment of the page on show -------------------------------
    bool IsUndoableActionAvaliable() const;
    bool IsRedoableActionAvaliable() const;
    bool IsNoColumnAssigned();
    bool hasColumnBeenAssigned(qint64 page, qint64 column);

    // --- Menu items, looked up by name in the window's menu bar on every call ----------------
    // Each raises NilObjectException when the window has no menu bar or the bar no such item.
    // A menu title's item is its menu's menuAction().
    QAction* Menu() const;
    QAction* MI_ExportToOutlook() const;
    QAction* MI_ExportToExcel() const;
    QAction* MI_ExportTovCard() const;
    QAction* languagekHelpMenu() const;
    QAction* MI_WebSite() const;
    QAction* MI_EMailtoSupport() const;
    QAction* EditMenu() const;
    QAction* EditScreenShot() const;
    QAction* EditSearchAndReplace() const;
    QAction* EditDeleteRows() const;
    QAction* UntitledSeparator1() const;
    QAction* EditPaste() const;
    QAction* EditCopy() const;
    QAction* EditCut() const;
    QAction* EditSeparator1() const;
    QAction* MI_Redo() const;
    QAction* EditUndo() const;
    QAction* FileMenu() const;
    QAction* FileQuit() const;
    QAction* FileOpenRecent() const;
    QAction* MI_clearRecentItems() const;
    QAction* UntitledItem1() const;
    QAction* MI_Open() const;
    QAction* UntitledSeparator() const;
    QAction* AboutItem() const;

    // Binds the thirteen command handlers to their items; run once when the window is built.
    void AddMenuHandlers(winMain& window);
    // Enabled and visible states of the menu items from the undo list and the grids, and the
    // clipboard items on only while a text entry has the focus. Runs before a menu shows,
    // before a shortcut is matched and after every command.
    void updateMenuState();

    // The menu command handlers: true when the command is handled, false to leave it to the
    // platform's own handling.
    bool _MI_Open_Action();
    bool _EditUndo_Action();
    bool _MI_Redo_Action();
    bool _AboutItem_Action();
    bool _MI_WebSite_Action();
    bool _MI_EMailtoSupport_Action();
    bool _EditDeleteRows_Action();
    bool _MI_clearRecentItems_Action();
    bool _MI_ExportTovCard_Action();
    bool _EditSearchAndReplace_Action();
    bool _MI_ExportToExcel_Action();
    bool _MI_ExportToOutlook_Action();
    bool _EditScreenShot_Action();

    // --- The toolbar ----------------------------------------------------------------------
    // Gives the configuration item (position 1) its menu and makes it a split button.
    virtual void TB1_Open(Toolbar1& toolbar);
    // The command of the pressed item, chosen by its name (letter case ignored).
    virtual void TB1_Action(Toolbar1& toolbar, QAction* item);
    // An entry of the configuration menu, told apart by its text; a missing entry does nothing.
    virtual void TB1_DropDownMenuAction(Toolbar1& toolbar, QAction* item, QAction* entry);
    // Takes the preview item off the bar.
    void initToolbar();
    // The CSV export request (no command calls it yet): checks, then the settings dialog.
    void handleExportToCSVRequest();
    // The hint of the field under the pointer in the field list of page index, as status text.
    // x and y are those of the move event; the row is taken from the pointer itself.
    void showToolTip(qint64 index, qint64 x, qint64 y);

    // --- Control event handlers (one for every page; the page is the control's index) -------
    virtual void LB_Data_DropObject(cEditableListbox& grid, const DragItem& item, int action);
    virtual void LB_Data_Open(cEditableListbox& grid);
    virtual bool LB_Data_MouseDown(cEditableListbox& grid, int x, int y);
    virtual void LB_Data_Change(cEditableListbox& grid);
    virtual bool LB_Data_CellTextPaint(
        cEditableListbox& grid, Graphics& g, int row, int column, int x, int y);
    virtual void LB_Data_CellTextChange(cEditableListbox& grid, int row, int column);
    virtual void LB_Headers_Open(ListBox& list);
    virtual bool LB_Headers_DragRow(ListBox& list, DragItem& item, int row);
    virtual void LB_Headers_DoubleClick(ListBox& list);
    virtual bool LB_Headers_CellTextPaint(
        ListBox& list, Graphics& g, int row, int column, int x, int y);
    virtual bool LB_Headers_CompareRows(ListBox& list, int row1, int row2, int column, int& result);
    virtual void LB_Headers_MouseMove(ListBox& list, int x, int y);
    virtual void LB_Headers_MouseExit(ListBox& list);
    virtual void LB_Headers_MouseEnter(ListBox& list);
    virtual void CTP_Open(CustomTabPanelTabs& tabs);
    // Another sheet's tab was selected: the status text counts that sheet's assignments.
    virtual void CTP_TabChanged(CustomTabPanelTabs& tabs);
    virtual void PU_Encoding_Open(cPopup& popup);

    // How often the open step ran for this window (tests check it runs once).
    int openCount() const { return mOpenCount; }

protected:
    winMain();

    // The window opens: size at Alt, first status text.
    virtual void Event_Open();
    // The window became the active one: the grid on show is repainted.
    virtual void Event_Activate();

    void changeEvent(QEvent* event) override;
    // While a file opens, the window stops the open and closes once it has ended.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createPagePanel(QWidget* central);
    void createTabBar(QWidget* central);
    void createStatusControls(QWidget* central);
    void createToolbar();
    void createMenuBar();
    // Keeps the controls of one container (the central area or a page) at their locked edges.
    Anchoring& anchorsFor(QWidget* container);
    void lock(QWidget* control, Anchoring::Locks locks, const QSize& containerSize);
    // Resizes the window so that its central area gets the given size.
    void setCentralAreaSize(const QSize& size);

    static QPointer<winMain> sInstance;

    std::unique_ptr<winMainBridge> mBridge;
    QPointer<PagePanel> mPagePanel1;
    QPointer<CustomTabPanelTabs> mCTP;
    QPointer<cPopup> mPU_Encoding;
    QPointer<cBottomBar> mBottomBar;
    QPointer<QLabel> mLBL_Bottom;
    QPointer<Toolbar1> mTB1;
    QPointer<MenuUpdateTrigger> mMenuUpdate;
    std::vector<std::pair<QPointer<QWidget>, std::unique_ptr<Anchoring>>> mAnchors;
    int mOpenCount = 0;
    std::shared_ptr<ColumnAssignAlert> mColumnAssignAlert;
};
