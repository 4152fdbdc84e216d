#include "mainwindow/Startup.h"

#include "app/App.h"
#include "app/DocumentWindow.h"
#include "import/FileTypes1.h"
#include "mainwindow/winMain.h"
#include "mainwindow/winMainBridge.h"
#include "menus/RecentItemsStuff.h"
#include "platform/base/Guarded.h"

#include <csignal>

namespace Startup
{

void begin(App& app, const QStringList& files)
{
#ifdef SIGXFSZ
    // A write past the file-size limit (ulimit -f) then fails with "File too large" and is told
    // like a full disk, leaving no temporary or lock behind, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // The core cannot link the window; it reaches it through this accessor, which opens the
    // window when none is open. A window that cannot take documents yet answers nullptr.
    FileTypes1::_Initialize();
    RecentItemsStuff::installHooks();
    app.setWindowAccess([]() -> DocumentWindow* { return &winMainBridge::instance(); });
    guarded("start-up", [] { winMain::instance(); });
    guarded("App::Open", [&] { app.Open(); });
    for (const QString& file : files)
        guarded("App::OpenDocument", [&] { app.OpenDocument(file); });
}

} // namespace Startup
