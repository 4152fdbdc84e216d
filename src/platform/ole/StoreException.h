#pragma once

#include "platform/base/Exceptions.h"

namespace ole
{

// The simulated Outlook's store file cannot be used: it cannot be read, does not parse, is away,
// cannot be written, is held by another program, keeps changing or has no entry ID left for a
// new item. Raised as an
// automation failure, with the file and the system's reason apart so that the program can tell the
// user both.
class StoreException : public OLEException
{
public:
    enum class Kind {
        Read, // cannot be read or does not parse
        // Cannot be read: the file was there and is missing now (moved away, perhaps for a
        // moment). What it held is not gone, and what is owed to it waits.
        Away,
        Write, // cannot be written (full disk, read-only file or folder, missing folder)
        InUse, // another program holds its lock
        // Changed again by another program (a sync client, an editor's autosave) every time it
        // was about to be written; what is owed to it waits for the next write.
        Changing,
        Full, // every entry ID the store can give is given
    };

    StoreException(Kind kind, QString path, QString reason);
    const char* typeName() const noexcept override { return "StoreException"; }

    Kind kind() const { return mKind; }
    const QString& path() const { return mPath; }
    const QString& reason() const { return mReason; }
    // Whether what is owed to the file can wait for the next write: it is away, or keeps
    // changing, rather than broken.
    bool canWait() const { return mKind == Kind::Away || mKind == Kind::Changing; }
    // The same failure, of the file at path when it named none (the store in memory cannot
    // tell which file it came from).
    StoreException ofFile(const QString& path) const;

private:
    Kind mKind;
    QString mPath;
    QString mReason;
};

} // namespace ole
