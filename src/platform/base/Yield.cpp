#include "Yield.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
QElapsedTimer& lastYield()
{
    static QElapsedTimer timer;
    return timer;
}
} // namespace

void yieldNow()
{
    if (!QCoreApplication::instance())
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
