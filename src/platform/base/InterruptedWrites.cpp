#include "platform/base/InterruptedWrites.h"

#include "platform/base/WriteCalls.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InterruptedWrites
{

namespace
{

const QLatin1String kSaveMarker(".tolvane-save-");
const QLatin1String kCardMarker(".tolvane-export-");
// Longer than any word, so that no name a user gives a file of their own can look like ours.
constexpr qsizetype kRandomDigits = 16;
constexpr qsizetype kMaxNameBytes = 255;

QString randomTail()
{
    return QStringLiteral("%1").arg(
        QRandomGenerator::global()->generate64(), kRandomDigits, 16, QLatin1Char('0'));
}

bool isFileAt(int handle, const QByteArray& path)
{
    struct stat held {
    };
    struct stat named {
    };
    return ::fstat(handle, &held) == 0 && ::lstat(path.constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

bool isTemporaryName(const QString& name)
{
    static const QRegularExpression cardTemporary(
        QStringLiteral("^\\.tolvane-export-[0-9a-f]{%1}$").arg(kRandomDigits));
    static const QRegularExpression saveTemporary(
        QStringLiteral("^\\..+\\.tolvane-save-[0-9a-f]{%1}$").arg(kRandomDigits),
        QRegularExpression::DotMatchesEverythingOption);
    return cardTemporary.match(name).hasMatch() || saveTemporary.match(name).hasMatch();
}

QString temporaryNameFor(const QString& targetName)
{
    // The target's name is cut so that the whole name fits a file name's 255 bytes also beside
    // a target whose own name takes them all.
    const qsizetype room = kMaxNameBytes - 1 - kSaveMarker.size() - kRandomDigits;
    QString name = targetName;
    while (name.toUtf8().size() > room)
        name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1);
    return QLatin1Char('.') + name + kSaveMarker + randomTail();
}

QString cardTemporaryName()
{
    return kCardMarker + randomTail();
}

bool meansNoLocks(int lockError)
{
    return lockError == ENOLCK || lockError == EOPNOTSUPP || lockError == ENOTSUP
        || lockError == ENOSYS || lockError == EINVAL;
}

int claim(int handle, const QString& path)
{
    if (handle < 0)
        return EBADF;
    const int refused = WriteCalls::current().lock(handle);
    if (refused != 0 && refused != EWOULDBLOCK && refused != EINTR && !meansNoLocks(refused))
        return refused;
    const bool held = refused == 0 || meansNoLocks(refused);
    return held && isFileAt(handle, QFile::encodeName(path)) ? 0 : EAGAIN;
}

bool isFileAt(int handle, const QString& path)
{
    return isFileAt(handle, QFile::encodeName(path));
}

void removeLeftovers(const QString& folder)
{
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!isTemporaryName(entries.fileName()))
            continue;
        const QByteArray name = QFile::encodeName(path);
        // Not blocked by a FIFO of that name, and no link followed that was put there meanwhile.
        const int handle = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0)
            continue;
        struct stat info {
        };
        // Removed while locked: a write that made the file meanwhile cannot claim it, and makes
        // another. Without locks nothing tells a dead write's file from a live one's: it stays.
        if (::fstat(handle, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
            && WriteCalls::current().lock(handle) == 0 && isFileAt(handle, name))
            ::unlink(name.constData());
        ::close(handle);
    }
}

} // namespace InterruptedWrites
