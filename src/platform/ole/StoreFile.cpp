#include "StoreFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Exceptions.h"
#include "platform/base/FileCommit.h"
#include "platform/base/InputFile.h"
#include "platform/base/LiveWait.h"
#include "platform/base/Yield.h"
#include "platform/ole/StoreException.h"

namespace ole
{

namespace
{

// A lock file of this user's that this user cannot read was made by no program's lock (they
// make theirs readable to their owner): nobody holds it, and it goes.
bool removeUnreadable(const QString& lockPath)
{
    const QFileInfo info(lockPath);
    return info.exists() && !info.isReadable() && info.ownerId() == ::geteuid()
        && QFile::remove(lockPath);
}

// A lock file that names no process: a program makes its lock file empty, locks it and only then
// writes its name, so it is abandoned only when old (a power cut left it) or when it stayed so
// while it was watched.
class NamelessLock
{
public:
    explicit NamelessLock(QString path)
        : mPath(std::move(path))
    {
    }

    bool abandoned()
    {
        struct stat info {
        };
        if (::stat(QFile::encodeName(mPath).constData(), &info) != 0)
            return false;
        const qint64 ageMs = QDateTime::currentMSecsSinceEpoch()
            - (qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
        if (!mWatched.isValid() || info.st_ino != mInode || info.st_size != mSize) {
            mInode = info.st_ino;
            mSize = info.st_size;
            mWatched.start();
        }
        return ageMs > StoreFile::Lock::kAbandonedAfterMs
            || mWatched.elapsed() > StoreFile::Lock::kAbandonedAfterMs;
    }

private:
    QString mPath;
    QElapsedTimer mWatched;
    ino_t mInode = 0;
    off_t mSize = 0;
};

// Why the store's lock is still not ours, and what the user can do about it.
QString heldText(const QString& lockPath, qint64 pid, const QString& host,
    const QString& application, bool named)
{
    const QString lockFile = QDir::toNativeSeparators(lockPath);
    if (!named) {
        const QFileInfo info(lockPath);
        // A user without an account here (another computer's, on a shared folder) has a number.
        const QString owner
            = info.owner().isEmpty() ? QString::number(info.ownerId()) : info.owner();
        const QString why = info.exists() && !info.isReadable()
            ? QStringLiteral("cannot be read (it belongs to user %1)").arg(owner)
            : QStringLiteral("names no program");
        return QStringLiteral("Its lock file \"%1\" %2. If no program uses the store, delete "
                              "the lock file and try again.")
            .arg(lockFile, why);
    }
    const QString program = application.isEmpty() ? QStringLiteral("Another program")
                                                   : QStringLiteral("\"%1\"").arg(application);
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return QStringLiteral("%1 (process %2 on the computer \"%3\") holds its lock. If that "
                              "program no longer runs there, delete the lock file \"%4\" and "
                              "try again.")
            .arg(program)
            .arg(pid)
            .arg(host, lockFile);
    return QStringLiteral("%1 (process %2) holds its lock. Try again once it is done, or close "
                          "it.")
        .arg(program)
        .arg(pid);
}

struct ReadResult {
    std::optional<OutlookStore> store;
    QString error;
    bool exists = false;
    bool unreadable = false; // the bytes could not be had; else they did not parse
};

} // namespace

StoreFile::StoreFile(QString path)
    : mPath(std::move(path))
{
}

StoreFile::~StoreFile() = default;

StoreFile::Fingerprint StoreFile::fingerprintOf(const struct stat& info)
{
    return { true, qint64(info.st_size),
        qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec),
        quint64(info.st_ino), quint64(info.st_dev) };
}

StoreFile::Fingerprint StoreFile::fingerprintOf(const QString& path)
{
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return fingerprintOf(info);
}

bool StoreFile::changedSinceKnown() const
{
    return !mKnown || fingerprintOf(mPath) != mLast;
}

OutlookStore StoreFile::read(const std::function<void(OutlookStore&)>& alsoThere)
{
    Fingerprint seen;
    // The fingerprint is taken of the file as opened, so a file replaced meanwhile is read
    // again next time rather than taken for the one read.
    ReadResult result = LiveWait::run([path = mPath, &seen, &alsoThere]() -> ReadResult {
        ReadResult read;
        if (!QFileInfo::exists(path)) {
            read.store = OutlookStore();
        } else {
            // A pipe or a device in its place is refused, not waited on for good.
            QFile file;
            try {
                InputFile::open(file, path);
            } catch (const IOException& e) {
                return { std::nullopt, e.message(), true, true };
            }
            struct stat info {
            };
            if (::fstat(file.handle(), &info) == 0)
                seen = fingerprintOf(info);
            read.exists = true;
            // Read as it comes: the whole text beside the store would double what reading
            // takes.
            read.store = OutlookStore::fromJson(file, &read.error);
            if (file.error() != QFileDevice::NoError)
                return { std::nullopt, file.errorString(), true, true };
        }
        // The program searches by first and last name: the lookups for that are made here.
        if (read.store) {
            read.store->prepareLookups({ QStringLiteral("FirstName"), QStringLiteral("LastName") });
            if (alsoThere)
                alsoThere(*read.store);
        }
        return read;
    });
    if (!result.store)
        throw StoreException(StoreException::Kind::Read, mPath,
            result.unreadable ? result.error
                              : QStringLiteral("it does not parse (%1)").arg(result.error));
    mKnown = true;
    mLast = result.exists ? seen : Fingerprint();
    return std::move(*result.store);
}

bool StoreFile::write(const OutlookStore& store)
{
    // The copy holds the same items, which nobody changes in place: the thread reads them
    // while the event loop goes on. The new file keeps its fingerprint when it is moved, so it
    // is taken before the move: a hand's save just after it is noticed.
    Fingerprint ours;
    const FileCommit::Result written = LiveWait::run([this, &ours, snapshot = store]() {
        return FileCommit::replaceFile(mPath, snapshot.toJson(), [this, &ours](const QString& temporary) {
            ours = fingerprintOf(temporary);
            return !changedSinceKnown();
        });
    });
    if (written.superseded)
        return false;
    if (!written.ok)
        throw StoreException(StoreException::Kind::Write, mPath, written.error);
    mKnown = true;
    mLast = ours;
    mFolderSyncError = written.folderSyncError;
    return true;
}

QString StoreFile::writeRefusal() const
{
    const QString target = FileCommit::writeTarget(mPath);
    if (QString refusal = FileCommit::refusalReason(target); !refusal.isEmpty())
        return refusal;
    return FileCommit::folderRefusalReason(target);
}

StoreFile::Lock::Lock(const QString& storePath, int waitMs)
{
    const QString lockPath = FileCommit::writeTarget(storePath) + QStringLiteral(".lock");
    mFile = std::make_unique<QLockFile>(lockPath);
    // A lock is held for one write; one left by a program that died is taken over at once, and
    // one this old is no longer anybody's.
    mFile->setStaleLockTime(10 * 60 * 1000);
    QElapsedTimer waited;
    waited.start();
    NamelessLock nameless(lockPath);
    while (!mFile->tryLock(0)) {
        if (mFile->error() != QLockFile::LockFailedError) {
            const QString reason = FileCommit::folderRefusalReason(storePath);
            throw StoreException(StoreException::Kind::Write, storePath,
                reason.isEmpty() ? QStringLiteral("no lock file can be made beside it") : reason);
        }
        // A lock file that names no process at all (empty, unreadable, or not a lock file) is
        // nobody's once abandoned. The removal takes the lock of the file itself first, so a
        // program that holds it, and is still writing its name, keeps it.
        qint64 pid = 0;
        QString host, application;
        const bool named = mFile->getLockInfo(&pid, &host, &application);
        if (!named && nameless.abandoned()
            && (mFile->removeStaleLockFile() || removeUnreadable(lockPath)))
            continue;
        if (waited.elapsed() > waitMs)
            throw StoreException(StoreException::Kind::InUse, storePath,
                heldText(lockPath, pid, host, application, named));
        yieldNow();
        QThread::msleep(5);
    }
}

StoreFile::Lock::~Lock() = default;

} // namespace ole
