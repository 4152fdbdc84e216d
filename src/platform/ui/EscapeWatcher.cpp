#include "platform/ui/EscapeWatcher.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <utility>

EscapeWatcher::EscapeWatcher()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

EscapeWatcher::~EscapeWatcher()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool EscapeWatcher::take()
{
    return std::exchange(mSeen, false);
}

void EscapeWatcher::forget()
{
    mSeen = false;
}

bool EscapeWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // A press reaches the filter once per widget it is offered to; one note is enough.
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        mSeen = true;
    return QObject::eventFilter(watched, event);
}
