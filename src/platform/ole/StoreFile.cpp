#include "StoreFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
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

void StoreFile::write(const OutlookStore& store)
{
    // The copy holds the same items, which nobody changes in place: the thread reads them
    // while the event loop goes on.
    const FileCommit::Result written = LiveWait::run([path = mPath, snapshot = store]() {
        return FileCommit::replaceFile(path, snapshot.toJson());
    });
    if (!written.ok)
        throw StoreException(StoreException::Kind::Write, mPath, written.error);
    mKnown = true;
    mLast = fingerprintOf(mPath);
    mFolderSyncError = written.folderSyncError;
}

QString StoreFile::writeRefusal() const
{
    const QString target = FileCommit::writeTarget(mPath);
    if (QString refusal = FileCommit::refusalReason(target); !refusal.isEmpty())
        return refusal;
    return FileCommit::folderRefusalReason(target);
}

StoreFile::Lock::Lock(const QString& storePath)
{
    const QString lockPath = FileCommit::writeTarget(storePath) + QStringLiteral(".lock");
    mFile = std::make_unique<QLockFile>(lockPath);
    // A lock is held for one write; one left by a program that died is taken over at once, and
    // one this old is no longer anybody's.
    mFile->setStaleLockTime(10 * 60 * 1000);
    QElapsedTimer waited;
    waited.start();
    while (!mFile->tryLock(0)) {
        if (mFile->error() != QLockFile::LockFailedError) {
            const QString reason = FileCommit::folderRefusalReason(storePath);
            throw StoreException(StoreException::Kind::Write, storePath,
                reason.isEmpty() ? QStringLiteral("no lock file can be made beside it") : reason);
        }
        // A lock file that names no process at all (empty, as a power cut right after it was
        // made leaves it, or not a lock file) is nobody's either. The removal takes the lock
        // of the file itself first, so a program that holds it, and is still writing its name,
        // keeps it.
        qint64 pid = 0;
        QString host, application;
        if (!mFile->getLockInfo(&pid, &host, &application)
            && (mFile->removeStaleLockFile() || removeUnreadable(lockPath)))
            continue;
        if (waited.elapsed() > kWaitMs) {
            throw StoreException(StoreException::Kind::InUse, storePath,
                QStringLiteral("%1 (process %2) holds its lock").arg(application).arg(pid));
        }
        yieldNow();
        QThread::msleep(5);
    }
}

StoreFile::Lock::~Lock() = default;

} // namespace ole
