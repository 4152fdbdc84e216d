#include "export/ExportFiles.h"

#include "app/Language.h"
#include "platform/base/FileCommit.h"
#include "platform/base/InterruptedWrites.h"
#include "platform/base/LineEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace ExportFiles
{

namespace
{

constexpr qsizetype kMaxNameBytes = 255;

qsizetype utf8Length(char32_t ucs4)
{
    return ucs4 < 0x80 ? 1 : ucs4 < 0x800 ? 2 : ucs4 < 0x10000 ? 3 : 4;
}

// A new, empty file under a name nothing in dir has, open for writing.
bool createTemporary(const QDir& dir, QFile& file)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString name
            = QStringLiteral(".tolvane-export-%1")
                  .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        file.setFileName(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Held until the card has its own name: the lock tells it from a leftover.
            if (InterruptedWrites::claim(file.handle(), file.fileName()))
                return true;
            file.close(); // another instance's removal of leftovers took the name
            continue;
        }
        if (!QFileInfo::exists(file.fileName()))
            return false; // not a clash: the folder refuses new files
    }
    return false;
}

} // namespace

QString fitFileName(const QString& stem, const QString& tail)
{
    qsizetype budget = kMaxNameBytes - tail.toUtf8().size();
    QString result;
    result.reserve(stem.size() + tail.size());
    for (qsizetype i = 0; i < stem.size(); ++i) {
        char32_t ucs4 = stem.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(ucs4) && i + 1 < stem.size()
            && stem.at(i + 1).isLowSurrogate()) {
            ucs4 = QChar::surrogateToUcs4(stem.at(i), stem.at(i + 1));
            units = 2;
        }
        if (QChar::category(ucs4) == QChar::Other_Control) {
            i += units - 1;
            continue;
        }
        const qsizetype bytes = utf8Length(ucs4);
        if (bytes > budget)
            break;
        budget -= bytes;
        result.append(QStringView(stem).mid(i, units));
        i += units - 1;
    }
    return result + tail;
}

bool writeAll(QFileDevice& file, QByteArrayView bytes)
{
    return FileCommit::writeAll(file, bytes);
}

bool flushAll(QFileDevice& file)
{
    return FileCommit::flushAll(file);
}

QString candidateName(const QString& base, qint64 cardIndex, qint64 n)
{
    const QString suffix = QStringLiteral(".vcf");
    if (n == 0)
        return fitFileName(base, suffix);
    QString tail = QString::number(cardIndex);
    if (n >= 2)
        tail += QLatin1Char('_') + QString::number(n - 1);
    return fitFileName(base, tail + suffix);
}

WriteResult writeNewCardFile(const QString& folder, const QString& base, qint64 cardIndex,
    const QByteArray& bytes, const QByteArray& lineEnd)
{
    const QDir dir(folder);
    WriteResult result;
    result.path = dir.filePath(candidateName(base, cardIndex, 0));

    // Not QTemporaryFile: its files are the owner's alone, and the card keeps the mode of the
    // file it was written to.
    QFile temp;
    if (!createTemporary(dir, temp)) {
        result.error = temp.errorString();
        result.errorNumber = int(temp.error());
        return result;
    }
    struct RemoveUnlessMoved {
        QFile& file;
        bool moved = false;
        ~RemoveUnlessMoved()
        {
            // Removed while still open and locked, so that no one else's file of that name goes.
            if (!moved)
                QFile::remove(file.fileName());
            // By name above: QFile::remove() gives up when closing fails to flush what is left.
            file.close();
        }
    } cleanup { temp };
    if (!writeAll(temp, bytes) || !writeAll(temp, lineEnd) || !flushAll(temp)) {
        result.error = temp.errorString();
        result.errorNumber = int(temp.error());
        return result;
    }
    // Left open, and so locked, until it is moved: closed by the cleanup.

    // A taken name moves on to the next candidate; rename never replaces an existing file,
    // so a name taken between the test and the move only costs one more try.
    for (qint64 n = 0;; ++n) {
        const QString target = dir.filePath(candidateName(base, cardIndex, n));
        // A link counts as taken even when its target is missing: rename would replace it.
        const QFileInfo taken(target);
        if (taken.exists() || taken.isSymLink())
            continue;
        QFile moved(temp.fileName());
        if (moved.rename(target)) {
            cleanup.moved = true;
            result.ok = true;
            result.path = target;
            return result;
        }
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) {
            result.path = target;
            result.error = moved.errorString();
            result.errorNumber = int(moved.error());
            return result;
        }
    }
}

QString couldntWriteFileText(const QString& path, const QString& error)
{
    const QString key = QStringLiteral("Language.kCouldntWriteFile");
    const QString text = Language::hasKey(key) ? Language::lookup(key)
                                               : QStringLiteral("The file couldn't be written.");
    return text + LineEnd::text() + QDir::toNativeSeparators(path) + LineEnd::text() + error;
}

QString writeTarget(const QString& path)
{
    return FileCommit::writeTarget(path);
}

QString refusalReason(const QString& path)
{
    // A name that is no regular file also gets what an export needs instead.
    const QString refusal = FileCommit::refusalReason(path);
    if (!refusal.isEmpty() && QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return refusal + QLatin1Char(' ') + Language::kExportNeedsARegularFile();
    return refusal;
}

} // namespace ExportFiles
