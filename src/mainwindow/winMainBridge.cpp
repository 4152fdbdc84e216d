/*
 * Answers the import, assignment, export and document interfaces from the one winMain held in w.
 * Each method either returns one of the window's controls or fields, or hands the bridge itself to
 * ColumnAssignment or ImportRoad. The methods that return references (the book, the CSV path, the
 * undo list, the previous hint, the export encoding) give callers the window's own storage, so
 * writing through them changes the window. Opening a handed-over file first checks the export
 * guard and only then reaches ImportRoad. The file also defines winMain::handleExportToCSVRequest.
 */
#include "mainwindow/winMainBridge.h"

#include "export/CSVExportRequest.h"
#include "export/ExportRunGuard.h"
#include "import/ColumnAssignment.h"
#include "import/ImportRoad.h"
#include "mainwindow/winMain.h"
#include "mainwindow/winMainLB_Data.h"
#include "mainwindow/winMainLB_Headers.h"
#include "menus/RecentItemsManager.h"
#include "menus/RecentItemsStuff.h"
#include "platform/ui/PagePanel.h"
#include "tabs/CustomTabPanelTabs.h"

#include <QDebug>
#include <QLabel>

winMainBridge& winMainBridge::instance()
{
    // The bridge returned is the member of whatever window winMain::instance yields, so its
    // lifetime is that window's.
    return winMain::instance().bridge();
}

// --- ImportWindow ---------------------------------------------------------------------------

PagePanel* winMainBridge::importPagePanel() const
{
    return w.PagePanel1();
}
cEditableListbox* winMainBridge::importGrid(qint64 index) const
{
    // Same control as assignGrid(page): both go to w.LB_Data with the index taken as the page.
    return w.LB_Data(index);
}
ListBox* winMainBridge::importFieldList(qint64 index) const
{
    return w.LB_Headers(index);
}
cEditableListbox* winMainBridge::importShownGrid() const
{
    // No index: whichever grid getLBData picks, which is the same call exportGrid makes.
    return w.getLBData();
}
ListBox* winMainBridge::importShownFieldList() const
{
    return w.getLBHeaders();
}
CustomTabPanelTabs* winMainBridge::importTabBar() const
{
    return w.CTP();
}
cPopup* winMainBridge::importEncodingPopup() const
{
    return w.PU_Encoding();
}

std::pair<cEditableListbox*, ListBox*> winMainBridge::importMakePage(qint64 index)
{
    // Copies the two pointers out of whatever makePageControls returns, so the interface sees only
    // a std::pair.
    const auto controls = w.makePageControls(index);
    return { controls.first, controls.second };
}

void winMainBridge::importResetPages()
{
    w.resetWindow();
}
void winMainBridge::importSetStatusText(const QString& text)
{
    w.setBottomBarText(text);
}
QString winMainBridge::importStatusText() const
{
    // Read back from the label itself, so text written straight to LBL_Bottom (as
    // LB_Headers_MouseExit does) is what this returns.
    return w.LBL_Bottom()->text();
}
void winMainBridge::importSetTitle(const QString& title)
{
    w.setWindowTitle(title);
}
QString winMainBridge::importTitle() const
{
    return w.windowTitle();
}
std::shared_ptr<xl::Book>& winMainBridge::importBook()
{
    // Assigning through this reference replaces the window's book.
    return w.book;
}
QString& winMainBridge::importCSVFile()
{
    return w.mCSVFile;
}
std::vector<std::unique_ptr<UndoableAction>>& winMainBridge::importUndoList()
{
    // The same UndoableActions vector that assignUndoList returns, so import and assignment code
    // push to and pop from one list.
    return w.UndoableActions;
}

void winMainBridge::importAssignColumn(qint64 column, const QString& fieldName)
{
    ColumnAssignment::assignColumn(*this, column, fieldName);
}

void winMainBridge::importEnableExportButtons()
{
    w.enableExportButtons();
}

void winMainBridge::importCountAssignedColumns()
{
    ColumnAssignment::showNumOfAssignedColumns(*this);
}

void winMainBridge::importAddRecentFile(const QString& path)
{
    // With no recent-items manager the path is not recorded and nothing fails.
    if (RecentItemsManager* recent = RecentItemsStuff::RecentItems())
        recent->Add(path);
}

// --- AssignmentWindow -----------------------------------------------------------------------

qint64 winMainBridge::assignCurrentPage() const
{
    return w.PagePanel1()->SelectedPanelIndex();
}
cEditableListbox* winMainBridge::assignGrid(qint64 page) const
{
    return w.LB_Data(page);
}
ListBox* winMainBridge::assignFieldList(qint64 page) const
{
    return w.LB_Headers(page);
}
qint64 winMainBridge::assignPageOf(const cEditableListbox* grid) const
{
    return w.pageIndexOf(grid);
}
void winMainBridge::assignShowPage(qint64 page)
{
    // Through the tab, as a click on it: the tab bar and the status text follow.
    if (CustomTabPanelTabs* tabs = w.CTP(); tabs && page < tabs->tabCount())
        tabs->setValue(page);
    // The panel is set as well, so a page at or past tabCount still shows: with 3 tabs, page 3
    // leaves the tab bar as it is but moves the panel.
    w.PagePanel1()->setSelectedPanelIndex(int(page));
}
std::vector<std::unique_ptr<UndoableAction>>& winMainBridge::assignUndoList()
{
    return w.UndoableActions;
}
void winMainBridge::assignSetStatusText(const QString& text)
{
    w.setBottomBarText(text);
}
QString& winMainBridge::assignPreviousHint()
{
    // The string LB_Headers_MouseEnter saves and LB_Headers_MouseExit restores; changing it
    // changes what the status text returns to when the pointer leaves a field list.
    return w.mPreviousHint;
}
void winMainBridge::assignResetFieldList(qint64 page)
{
    w.resetLBHeaders(page);
}
void winMainBridge::assignEnableExportButtons()
{
    w.enableExportButtons();
}

// --- ExportWindow ---------------------------------------------------------------------------

cEditableListbox* winMainBridge::exportGrid() const
{
    return w.getLBData();
}
ListBox* winMainBridge::exportFieldList() const
{
    return w.getLBHeaders();
}
bool winMainBridge::exportIsDataLoaded() const
{
    return w.isDataLoaded();
}
bool winMainBridge::exportIsNoColumnAssigned()
{
    // Not const, because ColumnAssignment takes the bridge as a non-const reference.
    return ColumnAssignment::IsNoColumnAssigned(*this);
}
std::optional<TextEncoding>& winMainBridge::exportSelected21Encoding()
{
    // Export code can set or reset the window's chosen encoding through this reference.
    return w.selected21Encoding;
}
void winMainBridge::exportSetStatusText(const QString& text)
{
    w.setBottomBarText(text);
}
void winMainBridge::exportNotifyUser(const QString& text)
{
    w.notifyUser(text);
}
QWidget* winMainBridge::exportDialogParent()
{
    return &w;
}

// --- DocumentWindow -------------------------------------------------------------------------

bool winMainBridge::checkFile(const QString& path)
{
    // An export yields and reads the grid an open would empty; the file waits for no one.
    if (ExportRunGuard::isRunning()) {
        qDebug().noquote() << "Not opened while an export runs:" << path;
        return false;
    }
    // Only when no export runs does ImportRoad see the path.
    return ImportRoad::checkFile(*this, path);
}
void winMainBridge::openCSVFile(const QString& path)
{
    ImportRoad::openAcceptedFile(*this, path, true);
}
void winMainBridge::openvCardFile(const QString& path)
{
    // Same call as openCSVFile: the kind of file is not told apart here.
    ImportRoad::openAcceptedFile(*this, path, true);
}
void winMainBridge::showData()
{
    ImportRoad::showHandedOverWorkbook(*this);
}

void winMain::handleExportToCSVRequest()
{
    // Both checks go as lambdas capturing this and are evaluated whenever CSVExportRequest calls
    // them; the second uses winMain::IsNoColumnAssigned, which comes back through the bridge.
    CSVExportRequest::handleExportToCSVRequest(
        this, [this] { return isDataLoaded(); }, [this] { return IsNoColumnAssigned(); });
}
