#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ole/OutlookStore.h"

class QLockFile;
struct stat;

namespace ole
{

// The JSON file behind the simulated Outlook's store. It is read and written whole, on a thread
// of its own while the window stays live, written only through a verified replace, and changed
// only under a lock file beside it. What was last read or written is known by the file's
// fingerprint and a hash of its bytes, so a change by another program (or by hand) is noticed,
// and a file whose times changed while its bytes did not (a touch, a save of the same bytes, a
// copy put back) is no change.
class StoreFile
{
public:
    explicit StoreFile(QString path);
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    const QString& path() const { return mPath; }

    // What a missing file is.
    enum class Missing {
        // An empty store where the file was not there when last read or written here either;
        // otherwise StoreException (Away): something moved it away, maybe for a moment (a
        // backup or sync tool that deletes and makes it again), and what it held is not gone.
        Away,
        // An empty store (the start of a request: the user may have removed it on purpose).
        Empty,
    };
    // The store the file holds. StoreException (Read) when it cannot be read or does not parse;
    // nothing is written then. opened, when given, is called on the reading thread once the file
    // is open (before its bytes are read, and not for a missing file): what the caller lets go
    // there is not needed if the file cannot even be opened. alsoThere, when given, works on the
    // store read before it is answered, on the reading thread.
    OutlookStore read(const std::function<void(OutlookStore&)>& alsoThere = {},
        const std::function<void()>& opened = {}, Missing missing = Missing::Away);
    // Replaces the file's content with the store, unless the file moved on since it was last
    // read or written here (looked at thoroughly once the new content is on the disk, right
    // before it takes the file's place): then nothing is written and the answer is false, so
    // the caller merges what moved and writes again. StoreException (Write) with the system's
    // reason when a byte does not reach the disk; the file is then as it was. A folder that
    // cannot be synced after the file took its name fails no write: the file is written, and
    // folderSyncError() says why its name may not be on the disk yet.
    bool write(const OutlookStore& store);
    // Of the last write: why its folder could not be synced (the error number); 0 when it was.
    int folderSyncError() const { return mFolderSyncError; }

    // How closely changed() looks.
    enum class Look {
        // The file's fingerprint; its bytes only where the fingerprint changed but not its size.
        Quick,
        // Also the bytes where the file's times cannot tell a change: they were taken when a
        // change could still get the same times (a file system that keeps whole or even
        // seconds, times in the future). Before a write, which would replace such a change.
        Thorough,
    };
    // Whether the file holds other bytes than the ones last read or written here (or is missing
    // now, or was never read). Times that changed over the same bytes are taken as they are now.
    bool changed(Look look = Look::Quick);
    // Whether the file's fingerprint (its size, times and identity) is other than the one of the
    // bytes last read or written here: a look, without reading a byte. Only then can
    // changed(Look::Quick) find a change.
    bool lookChanged() const;
    // Whether the file was there when last read or written here and is missing now.
    bool away() const;
    // The reason an Away failure gives.
    static QString awayReason();

    // Why the file cannot take the store (a missing folder, a folder or file that is
    // read-only); empty when it can.
    QString writeRefusal() const;

    // Held while the store is read again, changed and written, so two programs never write
    // over each other. StoreException (InUse) when another program keeps it longer than waitMs,
    // saying who holds it (or that its lock file cannot be read) and what the user can do;
    // (Write) when no lock file can be made beside the store.
    class Lock
    {
    public:
        explicit Lock(const QString& storePath, int waitMs = kWaitMs);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        // How long another program's lock is waited for.
        static constexpr int kWaitMs = 30000;
        // A lock file that names no process is nobody's once it is this old (or stayed so this
        // long): younger, it may be one another program has just made and is about to lock and
        // fill.
        static constexpr int kAbandonedAfterMs = 5000;

    private:
        std::unique_ptr<QLockFile> mFile;
    };

private:
    struct Fingerprint {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        // Set by the system at every change, also one whose time was put back by hand.
        qint64 changedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Fingerprint&) const = default;
    };
    static Fingerprint fingerprintOf(const QString& path);
    static Fingerprint fingerprintOf(int handle);
    static Fingerprint fingerprintOf(const struct stat& info);
    // What the file holds and when that was seen: its fingerprint is that of the bytes hashed.
    struct Known {
        Fingerprint file;
        quint64 hash = 0;
        qint64 seenNs = 0; // the clock when the fingerprint was taken
    };
    // Whether a change after the fingerprint was taken could have left its times as they are.
    static bool timesCannotTell(const Known& known);
    // The hash of the file's bytes now, with the fingerprint of what was hashed; nothing when
    // it cannot be read.
    std::optional<Known> hashNow() const;

    QString mPath;
    bool mKnown = false;
    Known mLast;
    int mFolderSyncError = 0;
};

} // namespace ole
