#include "platform/xl/XlsxWriter.h"

#include "platform/base/InterruptedWrites.h"
#include "platform/xl/Book.h"
#include "platform/xl/Escapes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <xlsxwriter.h>
#include <zip.h>

namespace xl
{

namespace
{

// A save writes ".<target name>.tolvane-save-XXXXXX" beside its target. A save that never
// finished (a crash, a kill) leaves that file behind; the name tells it from anything else,
// and the next write into the folder removes it (InterruptedWrites).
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

// The name of the element an XML part opens with, after its declaration.
QByteArray rootElement(const QByteArray& head)
{
    qsizetype i = 0;
    for (;;) {
        i = head.indexOf('<', i);
        if (i < 0 || i + 1 >= head.size())
            return {};
        if (head[i + 1] != '?' && head[i + 1] != '!')
            break;
        ++i;
    }
    qsizetype end = i + 1;
    while (end < head.size() && !QByteArrayView(" \t\r\n/>").contains(head[end]))
        ++end;
    return end < head.size() ? head.mid(i + 1, end - i - 1) : QByteArray();
}

// Whether every XML part of a written package ends with the closing tag of the element it
// opens with. The writing library does not check its writes to its temporary files: a full
// disk leaves parts cut short in a workbook it reports as written.
bool partsAreWhole(const QString& path, QString* error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        *error = QStringLiteral("the written file is no workbook (zip error %1)").arg(code);
        return false;
    }
    bool whole = true;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; whole && i < count; ++i) {
        const QByteArray name = zip_get_name(archive, zip_uint64_t(i), 0);
        if (!name.endsWith(".xml") && !name.endsWith(".rels"))
            continue;
        zip_file_t* part = zip_fopen_index(archive, zip_uint64_t(i), 0);
        QByteArray head;
        QByteArray tail;
        zip_int64_t got = part ? 1 : -1;
        while (got > 0) {
            got = zip_fread(part, buffer.data(), zip_uint64_t(buffer.size()));
            if (got > 0) {
                if (head.size() < 512)
                    head.append(buffer.constData(), qMin(qsizetype(got), 512 - head.size()));
                tail.append(buffer.constData(), got);
                tail = tail.right(128);
            }
        }
        if (part)
            zip_fclose(part);
        const QByteArray root = rootElement(head);
        whole = got == 0 && !root.isEmpty() && tail.trimmed().endsWith("</" + root + '>');
        if (!whole)
            *error = QStringLiteral("the part %1 was cut short").arg(QString::fromUtf8(name));
    }
    zip_discard(archive);
    return whole;
}

} // namespace

bool XlsxWriter::write(const QString& tempPath, QString* error, const std::atomic<bool>& cancel)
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
        lxw_worksheet* ws
            = workbook_add_worksheet(workbook, encodeEscapes(sheet->name()).toUtf8().constData());
        if (!ws) {
            workbook_close(workbook);
            *error = QStringLiteral("Cannot add the sheet \"%1\"").arg(sheet->name());
            return false;
        }
        sheet->finish();
        // Asked every few thousand cells; an abandoned workbook is freed unwritten.
        constexpr unsigned kCellsPerAsk = 4096;
        unsigned cells = 0;
        for (const Sheet::Cell& cell : sheet->mCells) {
            if (++cells % kCellsPerAsk == 0 && cancel.load(std::memory_order_relaxed)) {
                lxw_workbook_free(workbook);
                *error = QStringLiteral("The saving was stopped.");
                return false;
            }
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

bool XlsxWriter::runWatched(
    const Work& work, QString* error, const std::function<bool()>& keepGoing)
{
    std::atomic<bool> cancel { false };
    if (!keepGoing)
        return work(error, cancel);

    // The worker owns its results until it says it is done; nothing of the user interface
    // reaches it, and no exception leaves it.
    std::mutex lock;
    std::condition_variable doneSignal;
    bool done = false;
    bool written = false;
    QString workerError;
    std::thread worker([&] {
        bool ok = false;
        QString why;
        try {
            ok = work(&why, cancel);
        } catch (const std::exception& e) {
            why = QString::fromLocal8Bit(e.what());
        } catch (...) {
            why = QStringLiteral("Cannot write the workbook");
        }
        const std::lock_guard<std::mutex> guard(lock);
        written = ok;
        workerError = why;
        done = true;
        doneSignal.notify_all();
    });
    // However this ends (keepGoing may throw), the worker is told to stop and waited for
    // before what it writes into goes out of scope.
    struct Join {
        std::thread& thread;
        std::atomic<bool>& cancel;
        ~Join()
        {
            cancel = true;
            thread.join();
        }
    } join { worker, cancel };

    // Asked once before any wait, so that a stop is never missed by a save that is quick.
    bool stopped = false;
    for (;;) {
        if (!stopped && !keepGoing()) {
            stopped = true;
            cancel = true;
        }
        std::unique_lock<std::mutex> guard(lock);
        if (doneSignal.wait_for(guard, std::chrono::milliseconds(10), [&] { return done; }))
            break;
    }
    if (stopped) {
        *error = QStringLiteral("The saving was stopped.");
        return false;
    }
    if (!written)
        *error = workerError;
    return written;
}

bool XlsxWriter::save(const QString& path, QString* error, const std::function<bool()>& keepGoing)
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
    InterruptedWrites::removeLeftovers(folder.path());
    const QString pattern
        = folder.filePath(temporaryPrefix(target.fileName()) + QStringLiteral("XXXXXX"));
    // Kept open to the end: its lock tells this running save from the leftover of a dead one.
    std::unique_ptr<QTemporaryFile> held;
    for (int attempt = 0; !held; ++attempt) {
        auto made = std::make_unique<QTemporaryFile>(pattern);
        if (!made->open()) {
            *error = QStringLiteral("Cannot save %1: %2").arg(path, made->errorString());
            return false;
        }
        if (InterruptedWrites::claim(int(made->handle()), made->fileName())) {
            held = std::move(made);
        } else {
            // Taken by another instance's removal of leftovers: the name is no longer ours.
            made->setAutoRemove(false);
            if (attempt == 15) {
                *error = QStringLiteral("Cannot save %1: no temporary file could be kept beside it")
                             .arg(path);
                return false;
            }
        }
    }
    QTemporaryFile& temp = *held;
    const QString tempPath = temp.fileName();
    const Work work = [this, &path, &tempPath](QString* why, const std::atomic<bool>& cancel) {
        if (!write(tempPath, why, cancel))
            return false;
        QString cutShort;
        if (!partsAreWhole(tempPath, &cutShort)) {
            *why = QStringLiteral("Cannot save %1: %2 (is the disk full?)").arg(path, cutShort);
            return false;
        }
        return true;
    };
    if (!runWatched(work, error, keepGoing))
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
