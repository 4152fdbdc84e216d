/*
 * Ties one update function to two sources: the aboutToShow signal of every menu found in the bar
 * at construction, and an event filter on the whole application. The filter stays installed until
 * the trigger is destroyed.
 */
#include "menus/MenuUpdateTrigger.h"

#include "platform/base/Guarded.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

MenuUpdateTrigger::MenuUpdateTrigger(QMenuBar* bar, std::function<void()> update, QObject* parent)
    : QObject(parent)
    , mUpdate(std::move(update))
{
    if (bar) {
        // The search is recursive, so submenus are included. Menus added to the bar after
        // construction are not connected.
        const QList<QMenu*> menus = bar->findChildren<QMenu*>();
        for (QMenu* menu : menus)
            connect(menu, &QMenu::aboutToShow, this, &MenuUpdateTrigger::run);
    }
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

MenuUpdateTrigger::~MenuUpdateTrigger()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void MenuUpdateTrigger::run()
{
    if (mRunning || !mUpdate)
        return;
    mRunning = true;
    ++mRuns;
    guarded("menu update", mUpdate);
    mRunning = false;
}

bool MenuUpdateTrigger::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride)
        run();
    // The filter only watches: every event is passed on unchanged.
    return QObject::eventFilter(watched, event);
}
