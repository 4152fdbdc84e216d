#include "platform/base/FileCommit.h"

#include "platform/base/InputFile.h"
#include "platform/base/PendingFile.h"
#include "platform/base/WriteCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace FileCommit
{

namespace
{

constexpr QFileDevice::Permissions kWriteBits
    = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// A file system mounted read-only (or turned so after an error) takes nothing, whatever the
// permission bits say: that is the reason told, not "Permission denied".
bool onReadOnlyFileSystem(const QString& path)
{
    struct statvfs info {
    };
    return WriteCalls::current().fileSystemOf(QFile::encodeName(path), info) == 0
        && (info.f_flag & ST_RDONLY) != 0;
}

} // namespace

QString writeTarget(const QString& path)
{
    QFileInfo info(path);
    // A chain of links ends within a few steps; a loop is left to the write to report.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.absoluteFilePath();
}

QString refusalReason(const QString& path, bool* notRegularFile)
{
    if (notRegularFile)
        *notRegularFile = false;
    // One look at the name decides, so that a failing look (an I/O error) is never taken for
    // a kind of file.
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QString() : qt_error_string(errno);
    if (!S_ISREG(info.st_mode)) {
        if (notRegularFile)
            *notRegularFile = true;
        // In words ("It is a pipe (FIFO), not a regular file."), not "Invalid argument".
        const QString problem = InputFile::problemWith(path);
        return problem.isEmpty() ? qt_error_string(EINVAL) : problem;
    }
    if (onReadOnlyFileSystem(path))
        return qt_error_string(EROFS);
    const QFileInfo file(path);
    if (!file.isWritable() || !(file.permissions() & kWriteBits))
        return qt_error_string(EACCES);
    return {};
}

int folderRefusal(const QString& folder)
{
    // One look, whose failure is told with the system's reason (an I/O error, a loop of links),
    // not taken for a missing folder.
    struct stat look {
    };
    if (::stat(QFile::encodeName(folder).constData(), &look) != 0)
        return errno;
    if (!S_ISDIR(look.st_mode))
        return ENOTDIR;
    if (onReadOnlyFileSystem(folder))
        return EROFS;
    // As for files: a folder made read-only takes no new file, not even the administrator's.
    const QFileInfo info(folder);
    if (!info.isWritable() || !(info.permissions() & kWriteBits))
        return EACCES;
    return 0;
}

QString folderRefusalReason(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const int error = folderRefusal(folder);
    return error == 0 ? QString() : PendingFile::folderFailureText(folder, qt_error_string(error));
}

Result replaceFile(const QString& path, QByteArrayView bytes,
    const std::function<bool(const QString& temporary)>& stillWanted)
{
    const QString target = writeTarget(path);
    if (QString refusal = refusalReason(target); !refusal.isEmpty())
        return { false, refusal };
    PendingFile file;
    if (!file.create(target) || !file.write(bytes))
        return { false, file.errorString(), 0 };
    if (stillWanted) {
        if (!file.sync())
            return { false, file.errorString(), 0 };
        if (!stillWanted(file.temporaryPath())) {
            Result superseded;
            superseded.superseded = true;
            return superseded;
        }
    }
    if (!file.commit())
        return { false, file.errorString(), 0 };
    return { true, {}, file.folderSyncError() };
}

} // namespace FileCommit
