#include "platform/base/PendingFile.h"

#include "platform/base/InterruptedWrites.h"
#include "platform/base/WriteCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Names taken by another instance's removal of leftovers in the moment between their making
// and their lock are given up; this many in a row does not happen by chance.
constexpr int kAttempts = 16;

// A file system that cannot sync a file or folder (some network and special file systems)
// has nothing to bring to the disk that way: the write goes on.
bool cannotSync(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS
        || error == EROFS;
}

} // namespace

PendingFile::Folder::Folder(QString path)
    : mPath(std::move(path))
{
#ifdef O_PATH
    // Held only to find what is in it: no right to read it is needed.
    constexpr int kHold = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int kHold = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    mHandle = ::open(QFile::encodeName(mPath).constData(), kHold);
}

PendingFile::Folder::~Folder()
{
    if (mHandle >= 0)
        ::close(mHandle);
}

bool PendingFile::Folder::stillAtItsPath() const
{
    if (mHandle < 0)
        return true;
    struct stat held {
    };
    struct stat named {
    };
    return ::fstat(mHandle, &held) == 0 && ::stat(QFile::encodeName(mPath).constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

PendingFile::~PendingFile()
{
    discard();
}

bool PendingFile::fail(int error)
{
    if (mError == 0) {
        mError = error;
        mErrorText = qt_error_string(error);
    }
    return false;
}

bool PendingFile::failInFolder(int error, const QString& folder)
{
    if (mError == 0) {
        mError = error;
        mErrorText = folderFailureText(folder, qt_error_string(error));
    }
    return false;
}

QString PendingFile::folderFailureText(const QString& folder, const QString& reason)
{
    // A file that may be replaced still needs a new one beside it: the folder is named, or a
    // writable file in a read-only folder would seem refused for no reason.
    return QStringLiteral("no file can be made in the folder \"%1\": %2")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), reason);
}

void PendingFile::close()
{
    if (mHandle >= 0)
        ::close(mHandle);
    mHandle = -1;
}

bool PendingFile::create(const QString& target)
{
    const QFileInfo info(target);
    mTarget = info.absoluteFilePath();
    struct stat existing {
    };
    // Never more open to others than the file it replaces, not even while it is written.
    const bool replaces = ::stat(QFile::encodeName(mTarget).constData(), &existing) == 0
        && S_ISREG(existing.st_mode);
    InterruptedWrites::removeLeftovers(info.absolutePath());
    mFolder = std::make_shared<Folder>(info.absolutePath());
    return open(info.absolutePath(), replaces ? (existing.st_mode & 0666) : 0666);
}

bool PendingFile::createInFolder(const std::shared_ptr<const Folder>& folder)
{
    mTarget.clear();
    mFolder = folder;
    return open(folder->path(), 0666);
}

bool PendingFile::open(const QString& folder, unsigned mode)
{
    const QDir dir(folder);
    const QString targetName = QFileInfo(mTarget).fileName();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        mPath = dir.filePath(mTarget.isEmpty() ? InterruptedWrites::cardTemporaryName()
                                               : InterruptedWrites::temporaryNameFor(targetName));
        const QByteArray name = QFile::encodeName(mPath);
        int handle = -1;
        do
            handle = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                mode_t(mode));
        while (handle < 0 && errno == EINTR);
        if (handle < 0) {
            const int error = errno;
            if (error == EEXIST)
                continue;
            mPath.clear();
            // Out of handles is the program's state, not the folder's.
            return error == EMFILE || error == ENFILE ? fail(error) : failInFolder(error, folder);
        }
        // Held until the file has its own name: the lock tells it from a leftover.
        const int claimed = InterruptedWrites::claim(handle, mPath);
        if (claimed == 0) {
            mHandle = handle;
            return true;
        }
        // Either taken by another instance's removal of leftovers, which removes it, or not to
        // be locked at all; while the name is still this file's, it is ours to remove.
        if (InterruptedWrites::isFileAt(handle, mPath))
            ::unlink(name.constData());
        ::close(handle);
        if (claimed != EAGAIN) {
            mPath.clear();
            return fail(claimed);
        }
    }
    mPath.clear();
    return fail(EBUSY);
}

bool PendingFile::write(QByteArrayView bytes)
{
    if (mHandle < 0 || mError != 0)
        return false;
    mSynced = false;
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(mHandle, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without a reason is a full disk.
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC);
        data += n;
        left -= n;
    }
    return true;
}

bool PendingFile::sync()
{
    if (mHandle < 0 || mError != 0)
        return false;
    if (!mTarget.isEmpty())
        keepTargetsOwnerAndMode();
    if (const int error = WriteCalls::current().syncFile(mHandle); error != 0 && !cannotSync(error))
        return fail(error);
    mSynced = true;
    return true;
}

void PendingFile::keepTargetsOwnerAndMode()
{
    struct stat target {
    };
    if (::stat(QFile::encodeName(mTarget).constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return;
    struct stat own {
    };
    if (::fstat(mHandle, &own) != 0)
        return;
    // Where the process may not give the file away (anyone but the administrator), the group
    // alone may still be one of the user's own.
    if ((own.st_uid != target.st_uid || own.st_gid != target.st_gid)
        && ::fchown(mHandle, target.st_uid, target.st_gid) != 0)
        (void)::fchown(mHandle, uid_t(-1), target.st_gid);
    // After the owner: a change of owner clears the set-user and set-group bits.
    (void)::fchmod(mHandle, target.st_mode & 07777);
}

bool PendingFile::commit()
{
    if (mHandle < 0 || mError != 0 || mTarget.isEmpty())
        return false;
    if (!mSynced && !sync()) {
        discard();
        return false;
    }
    const WriteCalls& calls = WriteCalls::current();
    if (const int error = calls.replace(QFile::encodeName(mPath), QFile::encodeName(mTarget));
        error != 0) {
        fail(error);
        discard();
        return false;
    }
    // In place: nothing of ours is left to remove.
    mPath.clear();
    close();
    mFolderSyncError = syncFolder(QFileInfo(mTarget).absolutePath());
    return true;
}

PendingFile::Move PendingFile::moveToFree(const QString& path)
{
    if (mHandle < 0 || mError != 0)
        return Move::Failed;
    const int error
        = WriteCalls::current().moveToFree(QFile::encodeName(mPath), QFile::encodeName(path));
    if (error == EEXIST)
        return Move::Taken;
    if (error != 0) {
        fail(error);
        return Move::Failed;
    }
    mPath.clear();
    close();
    return Move::Done;
}

void PendingFile::discard()
{
    if (mHandle < 0)
        return;
    // Removed while still held, and only while the name is still the file's: where it was
    // made, or in its folder wherever that went.
    const QByteArray name = QFile::encodeName(mPath);
    if (!mPath.isEmpty() && InterruptedWrites::isFileAt(mHandle, mPath)) {
        ::unlink(name.constData());
    } else if (!mPath.isEmpty() && mFolder && mFolder->handle() >= 0) {
        const QByteArray inFolder = QFile::encodeName(QFileInfo(mPath).fileName());
        struct stat held {
        };
        struct stat named {
        };
        if (::fstat(mHandle, &held) == 0
            && ::fstatat(mFolder->handle(), inFolder.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            ::unlinkat(mFolder->handle(), inFolder.constData(), 0);
    }
    mPath.clear();
    close();
}

int PendingFile::syncTogether(const std::vector<PendingFile*>& files)
{
    if (files.empty())
        return 0;
    const WriteCalls& calls = WriteCalls::current();
    const int together = calls.syncFileSystem(files.front()->mHandle);
    if (together == 0)
        return 0;
    if (!cannotSync(together))
        return together;
    for (PendingFile* file : files)
        if (const int error = calls.syncFile(file->mHandle); error != 0 && !cannotSync(error))
            return error;
    return 0;
}

int PendingFile::syncFolder(const QString& folder)
{
    const int handle
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written but not read cannot be opened to sync; its entries reach
    // the disk with the file system's own next sync. Any other reason (an I/O error, a folder
    // gone) is told.
    if (handle < 0)
        return errno == EACCES || errno == EPERM ? 0 : errno;
    const int error = WriteCalls::current().syncFolder(handle);
    ::close(handle);
    return cannotSync(error) ? 0 : error;
}
