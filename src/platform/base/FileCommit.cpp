#include "platform/base/FileCommit.h"

#include "platform/base/InputFile.h"
#include "platform/base/PendingFile.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace FileCommit
{

namespace
{

constexpr QFileDevice::Permissions kWriteBits
    = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

} // namespace

QString writeTarget(const QString& path)
{
    QFileInfo info(path);
    // A chain of links ends within a few steps; a loop is left to the write to report.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.absoluteFilePath();
}

QString refusalReason(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile()) {
        // In words ("It is a pipe (FIFO), not a regular file."), not "Invalid argument".
        const QString problem = InputFile::problemWith(path);
        return problem.isEmpty() ? qt_error_string(EINVAL) : problem;
    }
    if (!info.isWritable() || !(info.permissions() & kWriteBits))
        return qt_error_string(EACCES);
    return {};
}

QString folderRefusalReason(const QString& path)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists())
        return qt_error_string(ENOENT);
    if (!folder.isDir())
        return qt_error_string(ENOTDIR);
    // As for files: a folder made read-only takes no new file, not even the administrator's.
    if (!folder.isWritable() || !(folder.permissions() & kWriteBits))
        return qt_error_string(EACCES);
    return {};
}

Result replaceFile(const QString& path, QByteArrayView bytes,
    const std::function<bool(const QString& temporary)>& stillWanted)
{
    const QString target = writeTarget(path);
    if (QString refusal = refusalReason(target); !refusal.isEmpty())
        return { false, refusal };
    PendingFile file;
    if (!file.create(target) || !file.write(bytes))
        return { false, file.errorString() };
    if (stillWanted) {
        if (!file.sync())
            return { false, file.errorString() };
        if (!stillWanted(file.temporaryPath()))
            return { false, {}, true };
    }
    if (!file.commit())
        return { false, file.errorString() };
    return { true, {} };
}

} // namespace FileCommit
