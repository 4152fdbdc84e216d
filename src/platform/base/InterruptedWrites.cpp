#include "platform/base/InterruptedWrites.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace InterruptedWrites
{

namespace
{

#ifdef Q_OS_UNIX
// Whether the file open as handle is the one path names now (not another made under the name
// after ours was removed).
bool isFileAt(int handle, const QByteArray& path)
{
    struct stat held {
    };
    struct stat named {
    };
    return ::fstat(handle, &held) == 0 && ::lstat(path.constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}
#endif

} // namespace

bool isTemporaryName(const QString& name)
{
    static const QRegularExpression exportTemporary(
        QStringLiteral("^\\.tolvane-export-[0-9a-f]{16}$"));
    static const QRegularExpression saveTemporary(
        QStringLiteral("^\\..+\\.tolvane-save-[A-Za-z0-9]{6}$"),
        QRegularExpression::DotMatchesEverythingOption);
    return exportTemporary.match(name).hasMatch() || saveTemporary.match(name).hasMatch();
}

bool claim(int handle, const QString& path)
{
#ifdef Q_OS_UNIX
    return handle >= 0 && ::flock(handle, LOCK_EX | LOCK_NB) == 0
        && isFileAt(handle, QFile::encodeName(path));
#else
    Q_UNUSED(handle);
    Q_UNUSED(path);
    return true;
#endif
}

void removeLeftovers(const QString& folder)
{
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!isTemporaryName(entries.fileName()))
            continue;
#ifdef Q_OS_UNIX
        const QByteArray name = QFile::encodeName(path);
        // Not blocked by a FIFO of that name, and no link followed that was put there meanwhile.
        const int handle = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0)
            continue;
        struct stat info {
        };
        // Removed while locked: a write that made the file meanwhile cannot claim it, and makes
        // another.
        if (::fstat(handle, &info) == 0 && S_ISREG(info.st_mode)
            && ::flock(handle, LOCK_EX | LOCK_NB) == 0 && isFileAt(handle, name))
            ::unlink(name.constData());
        ::close(handle);
#else
        // Elsewhere a file that a running write still has open cannot be removed.
        QFile::remove(path);
#endif
    }
}

} // namespace InterruptedWrites
