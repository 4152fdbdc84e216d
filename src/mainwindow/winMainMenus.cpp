// The menu bar on the window: the item accessors, the registration of the command handlers,
// the handlers themselves and the enabled state of the items.
#include "mainwindow/winMain.h"

#include "export/ExportRunGuard.h"
#include "export/winCSVExportSettings.h"
#include "import/ImportRoad.h"
#include "import/cEditableListbox.h"
#include "menus/MainMenuBar.h"
#include "menus/MenuUpdateTrigger.h"
#include "menus/RecentItemsManager.h"
#include "menus/RecentItemsStuff.h"
#include "menus/ScreenShot.h"
#include "menus/winAbout.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "tabs/UIStuff.h"
#include "tabs/cPopup.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <array>

namespace
{

QAction* menuItem(const winMain& window, const char* name)
{
    const auto* bar = qobject_cast<const MainMenuBar*>(window.menuWidget());
    return &requireObject(requireObject(bar, "menu bar").findItem(QLatin1String(name)), name);
}

using Handler = bool (winMain::*)();
// In the order of registration.
const std::array<std::pair<const char*, Handler>, 13> kMenuHandlers { {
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
} };

} // namespace

void winMain::createMenuBar()
{
    setMenuBar(MainMenuBar::instance());
    // The CSV settings dialog offers the encoding chosen in the main popup while it shows.
    winCSVExportSettings::setMainEncodingChoice([] {
        winMain* main = winMain::existing();
        return winCSVExportSettings::encodingChoiceOf(main ? main->PU_Encoding() : nullptr);
    });
    guarded("winMain::AddMenuHandlers", [this] { AddMenuHandlers(*this); });
    mMenuUpdate = new MenuUpdateTrigger(
        MainMenuBar::current(), [this] { updateMenuState(); }, this);
}

// --- Accessors -----------------------------------------------------------------------------------

#define TOLVANE_MENU_ITEM(name)                                                                    \
    QAction* winMain::name() const                                                                 \
    {                                                                                              \
        return menuItem(*this, #name);                                                             \
    }

TOLVANE_MENU_ITEM(Menu)
TOLVANE_MENU_ITEM(MI_ExportToOutlook)
TOLVANE_MENU_ITEM(MI_ExportToExcel)
TOLVANE_MENU_ITEM(MI_ExportTovCard)
TOLVANE_MENU_ITEM(languagekHelpMenu)
TOLVANE_MENU_ITEM(MI_WebSite)
TOLVANE_MENU_ITEM(MI_EMailtoSupport)
TOLVANE_MENU_ITEM(EditMenu)
TOLVANE_MENU_ITEM(EditScreenShot)
TOLVANE_MENU_ITEM(EditSearchAndReplace)
TOLVANE_MENU_ITEM(EditDeleteRows)
TOLVANE_MENU_ITEM(UntitledSeparator1)
TOLVANE_MENU_ITEM(EditPaste)
TOLVANE_MENU_ITEM(EditCopy)
TOLVANE_MENU_ITEM(EditCut)
TOLVANE_MENU_ITEM(EditSeparator1)
TOLVANE_MENU_ITEM(MI_Redo)
TOLVANE_MENU_ITEM(EditUndo)
TOLVANE_MENU_ITEM(FileMenu)
TOLVANE_MENU_ITEM(FileQuit)
TOLVANE_MENU_ITEM(FileOpenRecent)
TOLVANE_MENU_ITEM(MI_clearRecentItems)
TOLVANE_MENU_ITEM(UntitledItem1)
TOLVANE_MENU_ITEM(MI_Open)
TOLVANE_MENU_ITEM(UntitledSeparator)
TOLVANE_MENU_ITEM(AboutItem)

#undef TOLVANE_MENU_ITEM

// --- Registration and state ----------------------------------------------------------------------

void winMain::AddMenuHandlers(winMain& window)
{
    // A name the bar lacks stops the registration there; the names before it stay bound.
    for (const auto& entry : kMenuHandlers) {
        QAction* item = menuItem(window, entry.first);
        QPointer<winMain> target = &window;
        connect(item, &QAction::triggered, &window, [target, entry] {
            // The items are off while a file opens; a trigger that comes all the same (a
            // shortcut matched before the menu state) must not touch the grids being filled,
            // nor those an export reads while it yields.
            if (ImportRoad::isOpening() || ExportRunGuard::isRunning())
                return;
            guarded(entry.first, [&] { (target.data()->*entry.second)(); });
            // The command may have closed what the menu state is read from.
            if (target)
                guarded("winMain::updateMenuState", [&] { target->updateMenuState(); });
        });
    }
}

void winMain::updateMenuState()
{
    // The clipboard items act on a focused text entry and on nothing else.
    const bool textEntry = MainMenuBar::focusedTextEntry() != nullptr;
    EditCut()->setEnabled(textEntry);
    EditCopy()->setEnabled(textEntry);
    EditPaste()->setEnabled(textEntry);

    MI_Redo()->setEnabled(IsRedoableActionAvaliable());
    EditUndo()->setEnabled(IsUndoableActionAvaliable());
    // Deleting rows is the grid's command: with a cell editor, a text field or another window
    // focused, its key (Ctrl+Backspace deletes a word there) is theirs and no row goes.
    guarded("winMain::updateMenuState delete rows", [this] {
        const cEditableListbox* grid = getLBData();
        EditDeleteRows()->setEnabled(grid->SelCount() > 0 && QApplication::focusWidget() == grid);
    });
    AboutItem()->setEnabled(true);
    EditSearchAndReplace()->setEnabled(getLBData()->ListCount() > 0);
    QAction* vCard = MI_ExportTovCard();
    const bool canExport = getLBData()->ListCount() >= 1 && !IsNoColumnAssigned();
    vCard->setEnabled(canExport);
    MI_ExportToOutlook()->setEnabled(canExport);
    MI_ExportToExcel()->setEnabled(isDataLoaded());
    EditScreenShot()->setVisible(false);
    // Opening yields to the event loop: nothing may open another file or touch the grids
    // being filled meanwhile. (The recent files refuse by themselves.)
    const bool opening = ImportRoad::isOpening();
    MI_Open()->setEnabled(!opening);
    if (opening)
        for (QAction* item : { EditUndo(), MI_Redo(), EditDeleteRows(), EditSearchAndReplace(),
                 MI_ExportTovCard(), MI_ExportToOutlook(), MI_ExportToExcel() })
            item->setEnabled(false);
}

// --- Handlers ------------------------------------------------------------------------------------

bool winMain::_MI_Open_Action()
{
    openFileCheckAndshow();
    return true;
}

bool winMain::_EditUndo_Action()
{
    cEditableListbox& grid = requireObject(getLBData(), "grid");
    if (grid.IsInEditMode) {
        // The menu item undoes the typing in the open cell editor; the undo list stays.
        if (QLineEdit* editor = grid.ActiveCell())
            editor->undo();
        return false;
    }
    undoLastAssignment();
    return true;
}

bool winMain::_MI_Redo_Action()
{
    cEditableListbox& grid = requireObject(getLBData(), "grid");
    if (grid.IsInEditMode) {
        if (QLineEdit* editor = grid.ActiveCell())
            editor->redo();
        return false;
    }
    redoLastAction();
    return true;
}

bool winMain::_AboutItem_Action()
{
    // Every About command opens another window; it deletes itself when closed. It opens over
    // the window it was asked from.
    auto* about = new winAbout(this);
    UIStuff::centreOver(*about, this);
    return true;
}

bool winMain::_MI_WebSite_Action()
{
    visitWebsite();
    return true;
}

bool winMain::_MI_EMailtoSupport_Action()
{
    mailToSupport(QString(), QString());
    return true;
}

bool winMain::_EditDeleteRows_Action()
{
    deleteSelectedRows();
    return true;
}

bool winMain::_MI_clearRecentItems_Action()
{
    requireObject(RecentItemsStuff::RecentItems(), "recent items").Clear();
    return false;
}

bool winMain::_MI_ExportTovCard_Action()
{
    handleExportTovCardRequest();
    return true;
}

bool winMain::_EditSearchAndReplace_Action()
{
    openSearchWindow();
    return true;
}

bool winMain::_MI_ExportToExcel_Action()
{
    exportToExcel();
    return true;
}

bool winMain::_MI_ExportToOutlook_Action()
{
    handleExportToOutlookRequest();
    return true;
}

bool winMain::_EditScreenShot_Action()
{
    ScreenShot::take(this);
    return true;
}
