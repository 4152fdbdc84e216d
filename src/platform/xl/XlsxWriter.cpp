#include "platform/xl/XlsxWriter.h"

#include "platform/xl/Book.h"
#include "platform/xl/Escapes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace xl
{

namespace
{

// A save writes ".<target name>.tolvane-save-XXXXXX" beside its target. A save that never
// finished (a crash, a kill) leaves that file behind; the name tells it from anything else,
// and the next save of the same target removes it.
const QLatin1String kSaveMarker(".tolvane-save-");
constexpr qsizetype kRandomPart = 6; // QTemporaryFile's XXXXXX
constexpr qsizetype kMaxNameBytes = 255;

// The start of every temporary name for target, cut so that a whole name fits a file name's
// 255 bytes also beside a target whose own name takes them all.
QString temporaryPrefix(const QString& targetName)
{
    const qsizetype room = kMaxNameBytes - 1 - kSaveMarker.size() - kRandomPart;
    QString name = targetName;
    while (name.toUtf8().size() > room)
        name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1);
    return QLatin1Char('.') + name + kSaveMarker;
}

bool isLeftoverName(const QString& name, const QString& prefix)
{
    if (name.size() != prefix.size() + kRandomPart || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// A running save holds a lock on its temporary for as long as it writes, so a leftover that
// can be locked belongs to no save any more. Where locks are not supported nothing is removed.
bool tryLock(int handle)
{
#ifdef Q_OS_UNIX
    return handle >= 0 && ::flock(handle, LOCK_EX | LOCK_NB) == 0;
#else
    Q_UNUSED(handle);
    return true;
#endif
}

void removeLeftovers(const QDir& folder, const QString& prefix)
{
    QDirIterator entries(
        folder.path(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!isLeftoverName(entries.fileName(), prefix))
            continue;
#ifdef Q_OS_UNIX
        const int handle
            = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (handle < 0)
            continue;
        if (tryLock(handle))
            ::unlink(QFile::encodeName(path).constData());
        ::close(handle);
#else
        // Elsewhere a file another save still has open cannot be removed.
        QFile::remove(path);
#endif
    }
}

} // namespace

bool XlsxWriter::write(const QString& tempPath, QString* error)
{
    const QByteArray fileName = QFile::encodeName(tempPath);
    lxw_workbook_options options {};
    // Rows go out in order and straight to disk, so memory stays flat for large sheets.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook) {
        *error = QStringLiteral("Cannot create the workbook");
        return false;
    }
    for (const auto& sheet : mBook.mSheets) {
        lxw_worksheet* ws = workbook_add_worksheet(workbook, sheet->name().toUtf8().constData());
        if (!ws) {
            workbook_close(workbook);
            *error = QStringLiteral("Cannot add the sheet \"%1\"").arg(sheet->name());
            return false;
        }
        sheet->finish();
        for (const Sheet::Cell& cell : sheet->mCells) {
            if (cell.type != CellString || cell.text.length == 0)
                continue;
            const QByteArray utf8 = encodeEscapes(sheet->textOf(cell)).toUtf8();
            const lxw_error rc = worksheet_write_string(ws, lxw_row_t(Sheet::rowOf(cell)),
                lxw_col_t(Sheet::colOf(cell)), utf8.constData(), nullptr);
            if (rc != LXW_NO_ERROR) {
                workbook_close(workbook);
                *error = QStringLiteral("Cannot write cell %1 of sheet \"%2\": %3")
                             .arg(sheet->rowColToAddr(
                                      Sheet::rowOf(cell), Sheet::colOf(cell), true, true),
                                 sheet->name(), QString::fromUtf8(lxw_strerror(rc)));
                return false;
            }
        }
    }
    const lxw_error rc = workbook_close(workbook);
    if (rc != LXW_NO_ERROR) {
        *error = QStringLiteral("Cannot write the workbook: %1")
                     .arg(QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return true;
}

bool XlsxWriter::save(const QString& path, QString* error)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    if (!folder.exists()) {
        *error = QStringLiteral("Cannot save %1: the folder %2 does not exist")
                     .arg(path, folder.path());
        return false;
    }
    if (target.isDir()) {
        *error = QStringLiteral("Cannot save %1: it is a folder").arg(path);
        return false;
    }
    const QString prefix = temporaryPrefix(target.fileName());
    removeLeftovers(folder, prefix);
    QTemporaryFile temp(folder.filePath(prefix + QStringLiteral("XXXXXX")));
    if (!temp.open()) {
        *error = QStringLiteral("Cannot save %1: %2").arg(path, temp.errorString());
        return false;
    }
    // Kept open to the end: its lock tells this running save from the leftover of a dead one.
    tryLock(int(temp.handle()));
    if (!write(temp.fileName(), error))
        return false; // the temporary file goes with `temp`
    const QFileDevice::Permissions permissions = target.exists() ? QFile::permissions(path)
                                                                 : QFileDevice::ReadOwner
            | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(temp.fileName(), permissions);
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
            QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        *error = QStringLiteral("Cannot save %1: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

} // namespace xl
