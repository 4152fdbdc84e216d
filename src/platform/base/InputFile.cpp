/*
 * Checks and opens a file the user named, for reading whole, refusing anything but a regular file
 * within an optional size limit and giving the reason in words. problemWith only looks at the
 * name, so a FIFO never blocks. open repeats the same checks through statProblem on the descriptor
 * it actually holds, so a file swapped between a check and the open is still caught. readAll
 * builds on open and checks the size once more after reading. Off Unix, QFileInfo gives coarser
 * answers, and failureText puts headline, quoted path and reason on lines of their own.
 */
#include "platform/base/InputFile.h"

#include "platform/base/Exceptions.h"
#include "platform/base/LineEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace InputFile
{

namespace
{

QString sizeText(qint64 bytes)
{
    // The C locale keeps the text alike on every machine; the traditional format counts in 1024s,
    // so kMaxTextFileBytes reads as 2.0 GB.
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString tooLarge(qint64 size, qint64 maxBytes)
{
    return QStringLiteral("The file is too large to be a contact list (%1, more than %2).")
        .arg(sizeText(size), sizeText(maxBytes));
}

// A name the system gave us in bytes that are not UTF-8 turns into replacement characters and
// no longer finds the file.
bool nameLostInDecoding(const QString& path)
{
    // Both tests are needed: a real name may hold U+FFFD, and only a missing file shows that the
    // bytes were lost.
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
}

#ifdef Q_OS_UNIX
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindProblem(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("It is a folder, not a file.");
    if (S_ISFIFO(mode))
        return QStringLiteral("It is a pipe (FIFO), not a regular file.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("It is a device, not a regular file.");
    if (S_ISSOCK(mode))
        return QStringLiteral("It is a socket, not a regular file.");
    return QStringLiteral("It is not a regular file.");
}

QString statProblem(const struct stat& info, qint64 maxBytes)
{
    if (!S_ISREG(info.st_mode))
        return kindProblem(info.st_mode);
    // A negative maxBytes means any size; a file of exactly the limit passes, since only a larger
    // one is refused.
    if (maxBytes >= 0 && qint64(info.st_size) > maxBytes)
        return tooLarge(qint64(info.st_size), maxBytes);
    return QString();
}
#endif

} // namespace

QString problemWith(const QString& path, qint64 maxBytes)
{
    if (nameLostInDecoding(path))
        return QStringLiteral("Its name is not valid UTF-8 text; rename the file and open it "
                              "again.");
#ifdef Q_OS_UNIX
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return systemReason(errno);
    return statProblem(info, maxBytes);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("No such file or directory");
    if (info.isDir())
        return QStringLiteral("It is a folder, not a file.");
    if (!info.isFile())
        return QStringLiteral("It is not a regular file.");
    if (maxBytes >= 0 && info.size() > maxBytes)
        return tooLarge(info.size(), maxBytes);
    return QString();
#endif
}

void open(QFile& file, const QString& path, qint64 maxBytes)
{
#ifdef Q_OS_UNIX
    // Opened without blocking and checked on the open descriptor, so a file swapped for a FIFO
    // or a device after an earlier check is still refused.
    if (nameLostInDecoding(path))
        throw IOException(problemWith(path, maxBytes));
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer; it is cleared below once fstat
    // shows a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw IOException(systemReason(errno));
    struct stat info {
    };
    QString problem = ::fstat(fd, &info) == 0 ? statProblem(info, maxBytes) : systemReason(errno);
    if (problem.isEmpty()) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
            problem = systemReason(errno);
    }
    if (!problem.isEmpty()) {
        ::close(fd);
        throw IOException(problem);
    }
    // With AutoCloseHandle the descriptor is QFile's to close once open succeeds; on failure it is
    // still ours, hence the close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw IOException(file.errorString());
    }
#else
    if (const QString problem = problemWith(path, maxBytes); !problem.isEmpty())
        throw IOException(problem);
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IOException(file.errorString());
#endif
}

QByteArray readAll(const QString& path, qint64 maxBytes)
{
    QFile file;
    open(file, path, maxBytes);
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got, so the error state is checked after it to tell a failed
    // read from a short file.
    if (file.error() != QFileDevice::NoError)
        throw IOException(file.errorString());
    // The file grew after the check.
    if (maxBytes >= 0 && bytes.size() > maxBytes)
        throw IOException(tooLarge(bytes.size(), maxBytes));
    return bytes;
}

QString failureText(const QString& headline, const QString& path, const QString& reason)
{
    if (path.isEmpty())
        return headline + LineEnd::text() + reason;
    return headline + LineEnd::text() + QLatin1Char('"') + QDir::toNativeSeparators(path)
        + QLatin1Char('"') + LineEnd::text() + reason;
}

} // namespace InputFile
