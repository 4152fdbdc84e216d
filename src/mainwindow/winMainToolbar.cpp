// The toolbar TB1: its creation and binding, its three event handlers, the adjustment when the
// window opens, and the switching on of the export and search items.
#include "mainwindow/winMain.h"

#include "app/Language.h"
#include "export/ExportRunGuard.h"
#include "import/ImportRoad.h"
#include "menus/MenuCaption.h"
#include "menus/Toolbar1.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "tabs/ToolbarExtension.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <array>

namespace
{

// Tried in this order; several differ from the built item names in letter case only, which is
// why names are compared ignoring case.
using Command = void (winMain::*)();
const std::array<std::pair<const char*, Command>, 7> kToolCommands { {
    { "Ti_Open", &winMain::openFileCheckAndshow },
    { "TI_ExportToVCard", &winMain::handleExportTovCardRequest },
    { "TI_SearchAndReplace", &winMain::openSearchWindow },
    { "TI_exporttoOutlook", &winMain::handleExportToOutlookRequest },
    { "TI_ImportConfig", &winMain::loadConfig },
    { "TI_AddField", &winMain::addCustomFieldToListbox },
    { "TI_exportToExcel", &winMain::exportToExcel },
} };

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void winMain::createToolbar()
{
    mTB1 = new Toolbar1(this);
    mTB1->setObjectName(QStringLiteral("TB1"));
    mTB1->setMovable(false);
    // The bar is part of the window: no context menu that would hide it.
    mTB1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(mTB1);
    QPointer<Toolbar1> toolbar = mTB1;
    connect(mTB1, &QToolBar::actionTriggered, this, [this, toolbar](QAction* item) {
        // A chosen drop-down entry is reported by its menu (TB1_Open binds it); here only
        // presses on the bar's own items count.
        if (!toolbar || !toolbar->actions().contains(item))
            return;
        guarded("winMain::TB1_Action", [&] { TB1_Action(*toolbar, item); });
        guarded("winMain::updateMenuState", [this] { updateMenuState(); });
    });
    guarded("winMain::TB1_Open", [this] { TB1_Open(*TB1()); });
}

void winMain::TB1_Open(Toolbar1& toolbar)
{
    auto* menu = new QMenu(&toolbar);
    menu->addAction(MenuCaption::forAction(Language::kSaveConfig()));
    menu->addAction(MenuCaption::forAction(Language::kLoadConfig()));

    // By position: the configuration item is the bar's second.
    const QList<QAction*> items = toolbar.actions();
    if (items.size() < 2)
        throw OutOfBoundsException(QStringLiteral("The toolbar has no item at position 1"));
    QAction* item = items.at(1);
    // The menu goes on the button, not the action: an action's menu would make the action the
    // menu's own, and a press on the main part would no longer report the item.
    auto& button = requireObject(
        qobject_cast<QToolButton*>(toolbar.widgetForAction(item)), "configuration button");
    button.setMenu(menu);
    toolbar.setItemStyle(item, Toolbar1::SplitButton);

    QPointer<Toolbar1> bar = &toolbar;
    QPointer<QAction> owner = item;
    connect(menu, &QMenu::triggered, this, [this, bar, owner](QAction* entry) {
        if (!bar)
            return;
        guarded("winMain::TB1_DropDownMenuAction",
            [&] { TB1_DropDownMenuAction(*bar, owner.data(), entry); });
        guarded("winMain::updateMenuState", [this] { updateMenuState(); });
    });
}

void winMain::TB1_Action(Toolbar1&, QAction* item)
{
    // Every tool item opens a file, exports or changes the assignments of the grids.
    if (ImportRoad::isOpening() || ExportRunGuard::isRunning())
        return;
    const QString name = requireObject(item, "tool item").objectName();
    for (const auto& [dispatchName, command] : kToolCommands) {
        if (sameText(name, QLatin1String(dispatchName))) {
            (this->*command)();
            return;
        }
    }
}

void winMain::TB1_DropDownMenuAction(Toolbar1&, QAction*, QAction* entry)
{
    if (ImportRoad::isOpening())
        return;
    if (!entry)
        return;
    // The entry's text alone decides, in whatever language the menu was built.
    const QString text = entry->text();
    if (sameText(text, MenuCaption::forAction(Language::kSaveConfig())))
        saveConfig();
    else if (sameText(text, MenuCaption::forAction(Language::kLoadConfig())))
        loadConfig();
}

void winMain::initToolbar()
{
    ToolbarExtension::RemoveButton(TB1(), QStringLiteral("TI_Preview"));
}

void winMain::enableExportButtons()
{
    for (const char* name :
        { "TI_ExportToOutlook", "TI_ExportTovCard", "TI_ExportToExcel", "TI_SearchAndReplace" }) {
        QAction* item = ToolbarExtension::getButtonForName(TB1(), QLatin1String(name));
        requireObject(item, name).setEnabled(true);
    }
}
