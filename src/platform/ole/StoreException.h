#pragma once

#include "platform/base/Exceptions.h"

namespace ole
{

// The simulated Outlook's store file cannot be used: it cannot be read, does not parse, cannot
// be written or is held by another program. Raised as an automation failure, with the file and
// the system's reason apart so that the program can tell the user both.
class StoreException : public OLEException
{
public:
    enum class Kind {
        Read, // cannot be read or does not parse
        Write, // cannot be written (full disk, read-only file or folder, missing folder)
        InUse, // another program holds its lock
    };

    StoreException(Kind kind, QString path, QString reason);
    const char* typeName() const noexcept override { return "StoreException"; }

    Kind kind() const { return mKind; }
    const QString& path() const { return mPath; }
    const QString& reason() const { return mReason; }

private:
    Kind mKind;
    QString mPath;
    QString mReason;
};

} // namespace ole
