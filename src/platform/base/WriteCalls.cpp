#include "platform/base/WriteCalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace
{

int answer(int result)
{
    return result == 0 ? 0 : errno;
}

int moveToFreeName(const QByteArray& from, const QByteArray& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
#endif
    // Without an atomic move that never replaces: a second name made only where none is, then
    // the first removed.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST || (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS))
        return errno;
    return WriteCalls::moveByClaim(from, to);
}

int claimFreeName(const QByteArray& path)
{
    int handle = -1;
    do
        handle
            = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (handle < 0 && errno == EINTR);
    return handle >= 0 ? handle : -errno;
}

// Whether the file open as handle is the one path names now.
bool namesFile(const QByteArray& path, int handle)
{
    struct stat held {
    };
    struct stat named {
    };
    return ::fstat(handle, &held) == 0 && ::lstat(path.constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

WriteCalls& inUse()
{
    static WriteCalls calls = WriteCalls::system();
    return calls;
}

} // namespace

WriteCalls WriteCalls::system()
{
    WriteCalls calls;
    calls.lock = [](int handle) { return answer(::flock(handle, LOCK_EX | LOCK_NB)); };
    calls.syncFile = [](int handle) { return answer(::fsync(handle)); };
#ifdef Q_OS_LINUX
    calls.syncFileSystem = [](int handle) { return answer(::syncfs(handle)); };
#else
    calls.syncFileSystem = [](int) { return ENOSYS; };
#endif
    calls.syncFolder = [](int handle) { return answer(::fsync(handle)); };
    calls.replace = [](const QByteArray& from, const QByteArray& to) {
        return answer(std::rename(from.constData(), to.constData()));
    };
    calls.moveToFree = &moveToFreeName;
    calls.claimName = &claimFreeName;
    calls.lookAt = [](const QByteArray& path, int handle, struct stat& info) {
        return answer(path.isEmpty() ? ::fstat(handle, &info) : ::stat(path.constData(), &info));
    };
    calls.fileSystemOf = [](const QByteArray& path, struct statvfs& info) {
        return answer(::statvfs(path.constData(), &info));
    };
    return calls;
}

int WriteCalls::moveByClaim(const QByteArray& from, const QByteArray& to)
{
    // A test of the name followed by a move would let two programs both find it free and the
    // later move replace the earlier one's file.
    const WriteCalls& calls = current();
    const int placeholder = calls.claimName(to);
    if (placeholder < 0)
        return -placeholder;
    const int moved = calls.replace(from, to);
    // Only our own placeholder goes, never a file put in its place meanwhile.
    if (moved != 0 && namesFile(to, placeholder))
        ::unlink(to.constData());
    ::close(placeholder);
    return moved;
}

const WriteCalls& WriteCalls::current()
{
    return inUse();
}

WriteCalls::Override::Override(WriteCalls calls)
    : mPrevious(std::make_unique<WriteCalls>(std::exchange(inUse(), std::move(calls))))
{
}

WriteCalls::Override::~Override()
{
    inUse() = std::move(*mPrevious);
}
