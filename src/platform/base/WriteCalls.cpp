#include "platform/base/WriteCalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    // No hard links either (FAT): the name is tested just before the move.
    struct stat taken {
    };
    if (::lstat(to.constData(), &taken) == 0)
        return EEXIST;
    return answer(std::rename(from.constData(), to.constData()));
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
    return calls;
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
