#include "Yield.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace
{
QElapsedTimer& lastYield()
{
    static QElapsedTimer timer;
    return timer;
}
} // namespace

void yieldNow()
{
    // Off the user-interface thread (work handed to a thread of its own) there is no event
    // loop to turn.
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    lastYield().start();
}

void yield()
{
    QElapsedTimer& timer = lastYield();
    if (timer.isValid() && timer.elapsed() < 30)
        return;
    yieldNow();
}
