#include "mainwindow/winMainSearchHost.h"

#include "mainwindow/winMain.h"
#include "search/SearchWindowHost.h"

namespace
{

// Holds no window: a search window may outlive the main window object it was opened over.
class winMainAsSearchHost final : public SearchWindowHost
{
public:
    cEditableListbox* getLBData() override { return winMain::instance().getLBData(); }
    std::vector<std::unique_ptr<UndoableAction>>& UndoableActions() override
    {
        return winMain::instance().UndoableActions;
    }
    void notifyUser(const QString& message) override { winMain::instance().notifyUser(message); }
};

} // namespace

SearchWindowHost& winMainSearchHost()
{
    static winMainAsSearchHost host;
    return host;
}
