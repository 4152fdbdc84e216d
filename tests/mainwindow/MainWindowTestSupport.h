#pragma once

#include "mainwindow/winMain.h"
#include "platform/notify/Notifier.h"
#include "tabs/CustomTabPanelTabs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace MainWindowTest
{

// Closes the open main window, if any, and lets it be deleted.
inline void closeMainWindow()
{
    if (winMain* window = winMain::existing()) {
        QPointer<winMain> gone = window;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A control's rectangle in the coordinates of the window's central area.
inline QRect inCentral(const winMain& window, const QWidget* control)
{
    return QRect(control->mapTo(window.centralWidget(), QPoint(0, 0)), control->size());
}

// Tab removal slides; this clock advances instead of sleeping.
class FakeTicks : public CustomTabPanelTabs::TickSource
{
public:
    qint64 ticks() override { return now; }
    void waitUntil(qint64 tick) override
    {
        if (now < tick)
            now = tick;
    }
    qint64 now = 1000;
};

// Records the notifications it is asked to show.
class RecordingNotifier final : public Notifier
{
public:
    struct Shown {
        QString appName;
        QString identifier;
        QStringList lines;
        QString imagePath;
    };

    explicit RecordingNotifier(bool isAvailable, QList<Shown>* log)
        : mAvailable(isAvailable)
        , mLog(log)
    {
    }
    bool available() override { return mAvailable; }
    bool show(const QString& appName, const QString& identifier, const QStringList& lines,
        const QString& imagePath) override
    {
        mLog->append({ appName, identifier, lines, imagePath });
        return true;
    }

private:
    bool mAvailable;
    QList<Shown>* mLog;
};

} // namespace MainWindowTest
