#include "mainwindow/winMainBridge.h"

#include "export/CSVExportRequest.h"
#include "export/ExcelExport.h"
#include "export/vCardExport.h"
#include "export/winCSVExportSettings.h"
#include "import/ColumnAssignment.h"
#include "import/ColumnConfig.h"
#include "import/ImportRoad.h"
#include "import/ListboxExtensions.h"
#include "mainwindow/winMain.h"
#include "mainwindow/winMainLB_Data.h"
#include "mainwindow/winMainLB_Headers.h"
#include "menus/MainMenuBar.h"
#include "menus/RecentItemsManager.h"
#include "menus/RecentItemsStuff.h"
#include "menus/winAbout.h"
#include "platform/base/Guarded.h"
#include "platform/ui/PagePanel.h"
#include "tabs/cPopup.h"

#include <QAction>
#include <QMainWindow>
#include <map>

winMainBridge& winMainBridge::instance()
{
    // One bridge per window object; a window made anew (after the old one closed) gets its own.
    static std::map<const winMain*, std::unique_ptr<winMainBridge>> bridges;
    winMain& window = winMain::instance();
    auto& slot = bridges[&window];
    if (!slot)
        slot = std::make_unique<winMainBridge>(window);
    return *slot;
}

void winMainBridge::bindMenuCommands(QMainWindow& window)
{
    MainMenuBar* bar = MainMenuBar::instance();
    window.setMenuBar(bar);
    // The CSV settings dialog offers the encoding chosen in the main popup while it shows.
    winCSVExportSettings::setMainEncodingChoice([] {
        winMain* main = winMain::existing();
        return winCSVExportSettings::encodingChoiceOf(main ? main->PU_Encoding() : nullptr);
    });
    auto bind = [&](const char* name, std::function<void()> command) {
        if (QAction* action = bar->findItem(QString::fromLatin1(name)))
            QObject::connect(action, &QAction::triggered, &window,
                [name, command = std::move(command)] { guarded(name, command); });
    };
    bind("AboutItem", [] { (new winAbout)->show(); });
    bind("MI_Open", [this] { ImportRoad::openFileCheckAndshow(*this); });
    bind("EditUndo", [this] { ColumnAssignment::undoLastAssignment(w.UndoableActions); });
    bind("MI_Redo", [this] { ColumnAssignment::redoLastAction(*this); });
    bind("EditDeleteRows", [this] { w.deleteSelectedRows(); });
    bind("MI_ExportTovCard", [this] { vCardExport::handleExportTovCardRequest(*this); });
    bind("MI_ExportToExcel", [this] { ExcelExport::exportToExcel(*this); });
    bind("MI_EMailtoSupport", [this] { w.mailToSupport({}, {}); });
    bind("MI_WebSite", [this] { w.visitWebsite(); });
    bind("MI_clearRecentItems", [] {
        if (RecentItemsManager* recent = RecentItemsStuff::RecentItems())
            recent->Clear();
    });
}

// --- ImportWindow ---------------------------------------------------------------------------

PagePanel* winMainBridge::importPagePanel() const
{
    return w.PagePanel1();
}
cEditableListbox* winMainBridge::importGrid(qint64 index) const
{
    return w.LB_Data(index);
}
ListBox* winMainBridge::importFieldList(qint64 index) const
{
    return w.LB_Headers(index);
}
cEditableListbox* winMainBridge::importShownGrid() const
{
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
void winMainBridge::importSetTitle(const QString& title)
{
    w.setWindowTitle(title);
}
std::shared_ptr<xl::Book>& winMainBridge::importBook()
{
    return w.book;
}
QString& winMainBridge::importCSVFile()
{
    return w.mCSVFile;
}
std::vector<std::unique_ptr<UndoableAction>>& winMainBridge::importUndoList()
{
    return w.UndoableActions;
}

void winMainBridge::importAssignColumn(qint64 column, const QString& fieldName)
{
    ColumnAssignment::assignColumn(*this, column, fieldName);
}

// The export commands live in the menu, which enables itself when shown; there are no
// separate export buttons on this window yet.
void winMainBridge::importEnableExportButtons() { }

void winMainBridge::importAddRecentFile(const QString& path)
{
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
    return w.mPreviousHint;
}
void winMainBridge::assignResetFieldList(qint64 page)
{
    w.resetLBHeaders(page);
}
void winMainBridge::assignEnableExportButtons()
{
    importEnableExportButtons();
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
    return ColumnAssignment::IsNoColumnAssigned(*this);
}
std::optional<TextEncoding>& winMainBridge::exportSelected21Encoding()
{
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
    return ImportRoad::checkFile(*this, path);
}
void winMainBridge::openCSVFile(const QString& path)
{
    ImportRoad::openAcceptedFile(*this, path, true);
}
void winMainBridge::openvCardFile(const QString& path)
{
    ImportRoad::openAcceptedFile(*this, path, true);
}
void winMainBridge::showData()
{
    ImportRoad::showHandedOverWorkbook(*this);
}

void winMain::handleExportToCSVRequest()
{
    winMainBridge& bridge = winMainBridge::instance();
    CSVExportRequest::handleExportToCSVRequest(
        this, [this] { return isDataLoaded(); },
        [&bridge] { return ColumnAssignment::IsNoColumnAssigned(bridge); });
}

void winMain::deleteSelectedRows()
{
    if (cEditableListbox* grid = getLBData())
        ListboxExtensions::removeSelectedRows(grid);
}
