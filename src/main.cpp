/*
 * Builds the Qt application, installs its UI and notification services, then opens the main window
 * with the command-line files and runs the event loop.
 */
#include "app/App.h"
#include "mainwindow/Startup.h"
#include "platform/notify/DBusNotifier.h"
#include "platform/ui/QtUiServices.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    App::applyVersionData();
    UiServices::install(std::make_unique<QtUiServices>());
    Notifier::install(std::make_unique<DBusNotifier>());

    App app;
    // mid(1) drops the program path, leaving only the files to open.
    Startup::begin(app, QCoreApplication::arguments().mid(1));
    return QApplication::exec();
}
