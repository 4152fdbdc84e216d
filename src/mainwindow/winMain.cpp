#include "mainwindow/winMain.h"

#include "app/Language.h"

QPointer<winMain> winMain::sInstance;

winMain::winMain()
{
    setObjectName(QStringLiteral("winMain"));
    setWindowTitle(Language::kAppName());
    // A closed window is gone: the next call of instance() builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 700);
}

winMain& winMain::instance()
{
    if (!sInstance) {
        sInstance = new winMain;
        sInstance->show();
    }
    return *sInstance;
}

winMain* winMain::existing()
{
    return sInstance.data();
}
