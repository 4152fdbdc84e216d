#include "platform/xl/XlsxWriter.h"

#include "platform/xl/Book.h"
#include "platform/xl/Escapes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace xl
{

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
    errno = 0;
    const lxw_error rc = workbook_close(workbook);
    if (rc != LXW_NO_ERROR) {
        // The library's own texts ("Zip error on file operation") do not say what went wrong;
        // the system's reason ("No space left on device") does.
        const int reason = errno;
        *error = reason != 0 ? qt_error_string(reason)
                             : QStringLiteral("Cannot write the workbook: %1")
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
    QTemporaryFile temp(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temp.open()) {
        *error = QStringLiteral("Cannot save %1: %2").arg(path, temp.errorString());
        return false;
    }
    temp.close();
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
