#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

// A file the user keeps, on its way to its name. It is written beside its target under a name
// only this program gives (InterruptedWrites), locked while it is written where the file system
// has locks, brought to the disk and only then moved into place, and the folder is synced after
// the move: a crash or a power cut at any moment leaves either the old file or the whole new
// one. A temporary that is abandoned or whose write fails is removed at once, also where its
// folder was moved meanwhile. Every failure carries the system's reason.
//
// A new file gets the mode the umask gives (as open(..., 0666) does); a file that replaces
// another keeps that one's mode, and its owner and group where the process may set them.
// Access control lists and extended attributes are not carried over. Of a file with several
// hard links, only the name written to gets the new contents.
class PendingFile
{
public:
    PendingFile() = default;
    // An unfinished file is discarded.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // A folder held open while files are written into it: what was made there is found there,
    // and removed, wherever the folder was moved meanwhile.
    class Folder
    {
    public:
        explicit Folder(QString path);
        ~Folder();
        Folder(const Folder&) = delete;
        Folder& operator=(const Folder&) = delete;

        const QString& path() const { return mPath; }
        // -1 where it could not be held (no handle to spare).
        int handle() const { return mHandle; }
        // Whether its path still names it: not when it was moved away, removed or replaced by
        // another folder of that name. True where it could not be held.
        bool stillAtItsPath() const;

    private:
        QString mPath;
        int mHandle = -1;
    };

    // The temporary of a file that replaces target (the file itself, not a link to it: see
    // FileCommit::writeTarget), made after what interrupted writes left in its folder is gone.
    bool create(const QString& target);
    // The temporary of a new file in folder whose name is chosen only when it moves
    // (moveToFree); files made in one folder may share its hold.
    bool createInFolder(const std::shared_ptr<const Folder>& folder);
    bool createInFolder(const QString& folder)
    {
        return createInFolder(std::make_shared<const Folder>(folder));
    }

    // All of bytes, or false with the reason of the write that fell short (a full disk, a size
    // limit).
    bool write(QByteArrayView bytes);

    // Gives the file its target's owner and mode and brings it to the disk ahead of commit(),
    // which then only moves it: what the caller checks right before the move is not kept
    // waiting by the disk.
    bool sync();

    // Brings the file to the disk and puts it in place of its target: true once it is there.
    // The folder is synced after; when that fails the file is in place all the same, and
    // folderSyncError() says why its name may not be on the disk yet.
    bool commit();
    int folderSyncError() const { return mFolderSyncError; }

    enum class Move { Done, Taken, Failed };
    // Gives the file the name path unless something has it already. The file's bytes must be on
    // the disk by then (syncTogether), and the folder is synced after (syncFolder).
    Move moveToFree(const QString& path);

    // Removes the temporary now (while it is still held, so no one else's file of that name
    // goes).
    void discard();

    bool isOpen() const { return mHandle >= 0; }
    const QString& temporaryPath() const { return mPath; }
    QString errorString() const { return mErrorText; }
    int errorNumber() const { return mError; }

    // Brings the bytes of files in one folder to the disk together: one sync of their file
    // system instead of one per file where the system has it. 0 or the error number.
    static int syncTogether(const std::vector<PendingFile*>& files);
    // Brings the folder's entries (names just moved into it) to the disk. 0 or the error number.
    static int syncFolder(const QString& folder);

    // Why no file could be made in folder, naming it: reason is the system's.
    static QString folderFailureText(const QString& folder, const QString& reason);

private:
    // The temporary in folder: a card's without a target.
    bool open(const QString& folder, unsigned mode);
    bool fail(int error);
    bool failInFolder(int error, const QString& folder);
    void keepTargetsOwnerAndMode();
    void close();

    int mHandle = -1;
    QString mPath;
    QString mTarget;
    std::shared_ptr<const Folder> mFolder; // where the temporary was made
    int mError = 0;
    QString mErrorText;
    int mFolderSyncError = 0;
    bool mSynced = false; // nothing written since sync()
};
