/*
 * Lets pending events run for up to 5 ms, when an application object exists.
 */
#include "platform/base/LiveWait.h"

#include <QCoreApplication>

namespace LiveWait
{

void turnEventLoop()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace LiveWait
