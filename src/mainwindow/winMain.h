#pragma once

#include <QMainWindow>
#include <QPointer>

// The program's main window. Built once; closing it ends the program.
class winMain : public QMainWindow
{
    Q_OBJECT

public:
    // The one main window: creates and shows it when none exists (before the first call,
    // or after the window was closed), otherwise answers the existing one.
    static winMain& instance();
    // The window when one exists, without creating it.
    static winMain* existing();

protected:
    winMain();

private:
    static QPointer<winMain> sInstance;
};
