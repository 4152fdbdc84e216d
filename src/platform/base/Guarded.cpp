/*
 * Counts each exception that guarded() absorbs in an atomic, so any thread may report one, then
 * logs it as one debug line.
 */
#include "Guarded.h"

#include "Exceptions.h"

#include <QDebug>
#include <atomic>

namespace {
std::atomic<int> gAbsorbed{0};
}

void guardedDetail::logAbsorbed(const char* where, const char* type, const QString& message)
{
    ++gAbsorbed;
    qDebug().noquote() << QStringLiteral("Unhandled %1 in %2: %3")
                              .arg(QLatin1String(type), QLatin1String(where), message);
}

int guardedAbsorbedCount()
{
    return gAbsorbed.load();
}
