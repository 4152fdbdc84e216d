#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/ole/OutlookStore.h"

class QLockFile;
struct stat;

namespace ole
{

// The JSON file behind the simulated Outlook's store. It is read and written whole, on a thread
// of its own while the window stays live, written only through a verified replace, and changed
// only under a lock file beside it. What was last read or written is known by the file's
// fingerprint, so a change by another program (or by hand) is noticed.
class StoreFile
{
public:
    explicit StoreFile(QString path);
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    const QString& path() const { return mPath; }

    // The store the file holds; an empty one where there is no file. StoreException (Read)
    // when it cannot be read or does not parse; nothing is written then. alsoThere, when given,
    // works on the store read before it is answered, on the reading thread.
    OutlookStore read(const std::function<void(OutlookStore&)>& alsoThere = {});
    // Replaces the file's content with the store. StoreException (Write) with the system's
    // reason when a byte does not reach the disk; the file is then as it was. A folder that
    // cannot be synced after the file took its name fails no write: the file is written, and
    // folderNotSynced() says why its name may not be on the disk yet.
    void write(const OutlookStore& store);
    // Of the last write: why its folder could not be synced (the error number); 0 when it was.
    int folderSyncError() const { return mFolderSyncError; }
    // Whether the file is other than the one last read or written here (or there is none).
    bool changedSinceKnown() const;

    // Why the file cannot take the store (a missing folder, a folder or file that is
    // read-only); empty when it can.
    QString writeRefusal() const;

    // Held while the store is read again, changed and written, so two programs never write
    // over each other. StoreException (InUse) when another program keeps it too long, (Write)
    // when no lock file can be made beside the store.
    class Lock
    {
    public:
        explicit Lock(const QString& storePath);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        // How long another program's lock is waited for.
        static constexpr int kWaitMs = 30000;

    private:
        std::unique_ptr<QLockFile> mFile;
    };

private:
    struct Fingerprint {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Fingerprint&) const = default;
    };
    static Fingerprint fingerprintOf(const QString& path);
    static Fingerprint fingerprintOf(const struct stat& info);

    QString mPath;
    bool mKnown = false;
    Fingerprint mLast;
    int mFolderSyncError = 0;
};

} // namespace ole
