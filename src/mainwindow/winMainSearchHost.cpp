#include "mainwindow/winMainSearchHost.h"

#include "mainwindow/winMain.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/PagePanel.h"
#include "search/SearchWindowHost.h"

#include <QAction>

namespace
{

// Holds no window: it answers for whichever main window is open, and for none once it closed
// (the search windows go with it, as its tool windows).
class winMainAsSearchHost final : public SearchWindowHost
{
public:
    cEditableListbox* getLBData() override
    {
        winMain* window = winMain::existing();
        return window ? window->getLBData() : nullptr;
    }
    void watchPageOnShow(QObject* context, std::function<void()> changed) override
    {
        if (winMain* window = winMain::existing())
            QObject::connect(window->PagePanel1(), &QStackedWidget::currentChanged, context,
                [changed = std::move(changed)] { changed(); });
    }
    std::vector<std::unique_ptr<UndoableAction>>& UndoableActions() override
    {
        return requireObject(winMain::existing(), "main window").UndoableActions;
    }
    void notifyUser(const QString& message) override
    {
        if (winMain* window = winMain::existing())
            window->notifyUser(message);
    }
    QWidget* searchWindowOwner() override { return winMain::existing(); }
    void runEditUndo() override { runMenuItem(&winMain::EditUndo); }
    void runEditRedo() override { runMenuItem(&winMain::MI_Redo); }

private:
    // Through the menu item itself: its enabled state decides, and its handler brings the
    // menus up to date afterwards.
    static void runMenuItem(QAction* (winMain::*item)() const)
    {
        winMain* window = winMain::existing();
        if (!window)
            return;
        window->updateMenuState();
        (window->*item)()->trigger();
    }
};

} // namespace

SearchWindowHost& winMainSearchHost()
{
    static winMainAsSearchHost host;
    return host;
}
