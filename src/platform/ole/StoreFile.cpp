#include "StoreFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <ctime>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/ContentHash.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileCommit.h"
#include "platform/base/InputFile.h"
#include "platform/base/LiveWait.h"
#include "platform/base/WriteCalls.h"
#include "platform/base/Yield.h"
#include "platform/ole/StoreException.h"
#include "platform/ole/StoreJsonReader.h"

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
    bool away = false; // missing where it was there before
};

qint64 clockNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool isMissing(const QString& path)
{
    struct stat info {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) != 0
        && (errno == ENOENT || errno == ENOTDIR);
}

// Whether a change after seenNs could get the time timeNs again: a file system that keeps whole
// seconds (two on FAT) gives every change within that slot the same time, one that keeps
// fractions steps them at least every few milliseconds. A time in the future (another
// computer's clock ahead) tells nothing either.
bool sameTimePossible(qint64 timeNs, qint64 seenNs)
{
    constexpr qint64 kSecond = 1000000000;
    const qint64 slot = timeNs % kSecond == 0 ? 3 * kSecond : kSecond / 20;
    return seenNs - timeNs < slot;
}

} // namespace

StoreFile::StoreFile(QString path)
    : mPath(std::move(path))
{
}

StoreFile::~StoreFile() = default;

StoreFile::Fingerprint StoreFile::fingerprintOf(const struct stat& info)
{
    const auto ns = [](const timespec& time) {
        return qint64(time.tv_sec) * 1000000000 + qint64(time.tv_nsec);
    };
    return { true, qint64(info.st_size), ns(info.st_mtim), ns(info.st_ctim), quint64(info.st_ino),
        quint64(info.st_dev) };
}

StoreFile::Fingerprint StoreFile::fingerprintOf(const QString& path)
{
    struct stat info {
    };
    if (WriteCalls::current().lookAt(QFile::encodeName(path), -1, info) != 0)
        return {};
    return fingerprintOf(info);
}

StoreFile::Fingerprint StoreFile::fingerprintOf(int handle)
{
    struct stat info {
    };
    if (WriteCalls::current().lookAt(QByteArray(), handle, info) != 0)
        return {};
    return fingerprintOf(info);
}

bool StoreFile::timesCannotTell(const Known& known)
{
    // A change sets both times: only where neither could tell it is it unseen.
    return known.file.exists && sameTimePossible(known.file.modifiedNs, known.seenNs)
        && sameTimePossible(known.file.changedNs, known.seenNs);
}

std::optional<StoreFile::Known> StoreFile::hashNow() const
{
    QFile file;
    try {
        InputFile::open(file, mPath);
    } catch (const IOException&) {
        return std::nullopt;
    }
    Known now;
    now.seenNs = clockNs();
    now.file = fingerprintOf(file.handle());
    ContentHash hash;
    QByteArray piece(qsizetype(1) << 20, Qt::Uninitialized);
    qint64 got = 0;
    while ((got = file.read(piece.data(), piece.size())) > 0)
        hash.add(QByteArrayView(piece.constData(), got));
    if (got < 0 || !now.file.exists)
        return std::nullopt;
    now.hash = hash.result();
    return now;
}

bool StoreFile::lookChanged() const
{
    return !mKnown || fingerprintOf(mPath) != mLast.file;
}

bool StoreFile::changed(Look look)
{
    if (!mKnown)
        return true;
    const Fingerprint now = fingerprintOf(mPath);
    if (now == mLast.file) {
        if (look == Look::Quick || !timesCannotTell(mLast))
            return false;
    } else if (!now.exists || !mLast.file.exists || now.size != mLast.file.size) {
        return true;
    }
    const std::optional<Known> hashed = hashNow();
    if (!hashed || hashed->hash != mLast.hash)
        return true;
    // The same bytes: the file as it is now is the one known.
    mLast = *hashed;
    return false;
}

bool StoreFile::away() const
{
    return mKnown && mLast.file.exists && isMissing(mPath);
}

QString StoreFile::awayReason()
{
    return QStringLiteral("it was moved or deleted since it was last read (%1)")
        .arg(qt_error_string(ENOENT));
}

OutlookStore StoreFile::read(const std::function<void(OutlookStore&)>& alsoThere,
    const std::function<void()>& opened, Missing missing)
{
    const bool awayFails = missing == Missing::Away && mKnown && mLast.file.exists;
    Known seen;
    // The fingerprint is taken of the file as opened and the hash of the bytes read, so a file
    // replaced meanwhile is read again next time rather than taken for the one read.
    ReadResult result = LiveWait::run([&, path = mPath]() -> ReadResult {
        ReadResult read;
        // A pipe or a device in its place is refused, not waited on for good.
        QFile file;
        try {
            InputFile::open(file, path);
            read.exists = true;
        } catch (const IOException& e) {
            if (!isMissing(path))
                return { std::nullopt, e.message(), true, true };
            if (awayFails)
                return { std::nullopt, awayReason(), false, true, true };
        }
        if (opened)
            opened();
        if (!read.exists) {
            read.store = OutlookStore();
        } else {
            seen.seenNs = clockNs();
            seen.file = fingerprintOf(file.handle());
            ContentHash hash;
            // Read as it comes: the whole text beside the store would double what reading
            // takes.
            read.store = StoreJsonReader(file, qint64(1) << 20, &hash).read(&read.error);
            if (file.error() != QFileDevice::NoError)
                return { std::nullopt, file.errorString(), true, true };
            seen.hash = hash.result();
        }
        // The program searches by first and last name: the lookups for that are made here.
        if (read.store) {
            read.store->prepareLookups({ QStringLiteral("FirstName"), QStringLiteral("LastName") });
            if (alsoThere)
                alsoThere(*read.store);
        }
        return read;
    });
    if (result.away)
        throw StoreException(StoreException::Kind::Away, mPath, result.error);
    if (!result.store)
        throw StoreException(StoreException::Kind::Read, mPath,
            result.unreadable ? result.error
                              : QStringLiteral("it does not parse (%1)").arg(result.error));
    mKnown = true;
    mLast = result.exists ? seen : Known();
    return std::move(*result.store);
}

bool StoreFile::write(const OutlookStore& store)
{
    // The copy holds the same items, which nobody changes in place: the thread reads them
    // while the event loop goes on. The new file keeps its fingerprint when it is moved (but
    // the time of its last change, taken after), so it is taken before the move: a hand's save
    // just after it is noticed.
    Known ours;
    const FileCommit::Result written = LiveWait::run([this, &ours, snapshot = store]() {
        const QByteArray json = snapshot.toJson();
        const quint64 hash = ContentHash::of(json);
        FileCommit::Result result
            = FileCommit::replaceFile(mPath, json, [this, &ours, hash](const QString& temporary) {
                  ours.seenNs = clockNs();
                  ours.file = fingerprintOf(temporary);
                  ours.hash = hash;
                  return !changed(Look::Thorough);
              });
        // The move set the file's change time: still ours, unless its bytes changed since.
        const Fingerprint moved = fingerprintOf(mPath);
        if (result.ok && moved.inode == ours.file.inode && moved.device == ours.file.device
            && moved.size == ours.file.size && moved.modifiedNs == ours.file.modifiedNs)
            ours.file.changedNs = moved.changedNs;
        return result;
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
