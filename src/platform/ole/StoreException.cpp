/*
 * Builds the message of a store failure from its kind, the file path and the system's reason,
 * keeping all three so that callers can read them apart.
 */
#include "StoreException.h"

namespace ole
{

namespace
{

QString messageFor(StoreException::Kind kind, const QString& path, const QString& reason)
{
    switch (kind) {
    case StoreException::Kind::Read:
    // Away reports like Read, since in both cases the file could not be read.
    case StoreException::Kind::Away:
        return QStringLiteral("Cannot read the Outlook store \"%1\": %2").arg(path, reason);
    case StoreException::Kind::Write:
        return QStringLiteral("Cannot write the Outlook store \"%1\": %2").arg(path, reason);
    case StoreException::Kind::InUse:
        return QStringLiteral("The Outlook store \"%1\" is in use: %2").arg(path, reason);
    case StoreException::Kind::Changing:
        return QStringLiteral("The Outlook store \"%1\" keeps changing: %2").arg(path, reason);
    case StoreException::Kind::Full:
        return QStringLiteral("The Outlook store \"%1\" is full: %2").arg(path, reason);
    }
    // Reached only for a kind value outside the listed cases, which then reports the bare reason.
    return reason;
}

} // namespace

StoreException::StoreException(Kind kind, QString path, QString reason)
    : OLEException(messageFor(kind, path, reason))
    , mKind(kind)
    , mPath(std::move(path))
    , mReason(std::move(reason))
{
}

StoreException StoreException::ofFile(const QString& path) const
{
    // A path already named is kept, and the given path fills in only an empty one.
    return StoreException(mKind, mPath.isEmpty() ? path : mPath, mReason);
}

} // namespace ole
