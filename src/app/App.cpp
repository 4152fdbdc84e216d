#include "app/App.h"

namespace
{
App* gApp = nullptr;
}

App::App()
{
    gApp = this;
}

App::~App()
{
    if (gApp == this)
        gApp = nullptr;
}

App& App::instance()
{
    // Code run without main() (tests, tools) still gets one application object.
    if (!gApp) {
        static App fallback;
        return fallback;
    }
    return *gApp;
}

QDateTime App::BuildDate()
{
    // 3702619492 seconds after 1 January 1904 00:00, counted in local time, so the
    // reading is the same wall-clock moment whatever the time zone.
    return QDateTime(QDate(2021, 4, 30), QTime(9, 24, 52), Qt::LocalTime);
}
