#pragma once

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

class cBottomBar;
class cEditableListbox;
class cPopup;
class CustomTabPanelTabs;
class Graphics;
class ListBox;
class PagePanel;
class QLabel;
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

    // --- State of the work in progress --------------------------------------------------------
    // The workbook that checkFile loaded for showData.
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
    // Fills the field list of page index with the importable fields.
    void resetLBHeaders(qint64 index);

    // --- Status text, notifications, help links ----------------------------------------------
    // The message as status text, then as a desktop notification where one can be shown.
    void notifyUser(const QString& message);
    // A new mail to the support address; subject and body are percent-encoded.
    void mailToSupport(const QString& body, const QString& subject);
    void visitWebsite();
    // Removes the selected rows of the grid on show.
    void deleteSelectedRows();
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createPagePanel(QWidget* central);
    void createTabBar(QWidget* central);
    void createStatusControls(QWidget* central);
    // Keeps the controls of one container (the central area or a page) at their locked edges.
    Anchoring& anchorsFor(QWidget* container);
    void lock(QWidget* control, Anchoring::Locks locks, const QSize& containerSize);
    // Resizes the window so that its central area gets the given size.
    void setCentralAreaSize(const QSize& size);

    static QPointer<winMain> sInstance;

    QPointer<PagePanel> mPagePanel1;
    QPointer<CustomTabPanelTabs> mCTP;
    QPointer<cPopup> mPU_Encoding;
    QPointer<cBottomBar> mBottomBar;
    QPointer<QLabel> mLBL_Bottom;
    std::vector<std::pair<QPointer<QWidget>, std::unique_ptr<Anchoring>>> mAnchors;
    int mOpenCount = 0;
};
