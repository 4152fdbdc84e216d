// The window's commands that other subsystems carry out: each forwards, on this window's pages,
// to the folder that holds the work.
#include "mainwindow/winMain.h"

#include "export/ExcelExport.h"
#include "export/OutlookExport.h"
#include "export/vCardExport.h"
#include "import/ColumnAssignment.h"
#include "import/ColumnConfig.h"
#include "import/ImportRoad.h"
#include "import/ListboxExtensions.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMainBridge.h"
#include "mainwindow/winMainSearchHost.h"
#include "search/winSearchAndReplace.h"

void winMain::openFileCheckAndshow()
{
    // Each command here passes bridge(), so the subsystem sees the window only through its
    // interfaces.
    ImportRoad::openFileCheckAndshow(bridge());
}

void winMain::saveConfig()
{
    ColumnConfig::saveConfig(bridge());
}

void winMain::loadConfig()
{
    ColumnConfig::loadConfig(bridge());
}

void winMain::addCustomFieldToListbox()
{
    ColumnAssignment::addCustomFieldToListbox(bridge());
}

void winMain::undoLastAssignment()
{
    ColumnAssignment::undoLastAssignment(bridge());
}

void winMain::redoLastAction()
{
    ColumnAssignment::redoLastAction(bridge());
}

void winMain::deleteSelectedRows()
{
    // With no grid from getLBData nothing happens; rows are removed straight from the grid, not
    // through the bridge.
    if (cEditableListbox* grid = getLBData())
        ListboxExtensions::removeSelectedRows(grid);
}

void winMain::handleExportTovCardRequest()
{
    vCardExport::handleExportTovCardRequest(bridge());
}

void winMain::exportToExcel()
{
    ExcelExport::exportToExcel(bridge());
}

void winMain::handleExportToOutlookRequest()
{
    OutlookExport::handleExportToOutlookRequest(bridge());
}

void winMain::exportToOutlook(
    bool allowDuplicates, bool updateMatches, bool selectedRecordsOnly, const QString& categoryName)
{
    // Parameter order differs between these three: this one takes selectedRecordsOnly before
    // categoryName.
    OutlookExport::exportToOutlook(
        bridge(), allowDuplicates, updateMatches, selectedRecordsOnly, categoryName);
}

OutlookRowExport::Outcome winMain::exportToOutlook_WIN(
    bool allowDuplicates, bool updateMatches, const QString& categoryName, bool selectedRecordsOnly)
{
    // Here categoryName comes before selectedRecordsOnly, unlike exportToOutlook.
    return OutlookExport::exportToOutlook_WIN(
        bridge(), allowDuplicates, updateMatches, categoryName, selectedRecordsOnly);
}

OutlookRowExport::Outcome winMain::exportToOutlook_Mac(
    bool allowDuplicates, bool updateMatches, qint64 categoryId, bool selectedRecordsOnly)
{
    // Takes a numeric categoryId instead of a category name.
    return OutlookExport::exportToOutlook_Mac(
        bridge(), allowDuplicates, updateMatches, categoryId, selectedRecordsOnly);
}

void winMain::openSearchWindow()
{
    // The search host is a temporary made for this call.
    winSearchAndReplace::open(winMainSearchHost());
}

bool winMain::IsUndoableActionAvaliable() const
{
    // Reads UndoableActions directly rather than through the bridge, which lets both availability
    // checks be const.
    return ColumnAssignment::IsUndoableActionAvaliable(UndoableActions);
}

bool winMain::IsRedoableActionAvaliable() const
{
    return ColumnAssignment::IsRedoableActionAvaliable(UndoableActions);
}

bool winMain::IsNoColumnAssigned()
{
    // Same check as the bridge's exportIsNoColumnAssigned, so the menu state and the export agree.
    return ColumnAssignment::IsNoColumnAssigned(bridge());
}

bool winMain::hasColumnBeenAssigned(qint64 page, qint64 column)
{
    return ColumnAssignment::hasColumnBeenAssigned(bridge(), page, column);
}
