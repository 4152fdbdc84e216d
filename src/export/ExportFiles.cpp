/*
 * Builds export file names and the texts shown when an export cannot write. Names are fitted into
 * 255 UTF-8 bytes with the tail kept whole, and card files get numbered candidates. The target and
 * folder checks pass FileCommit's answers on, adding a note when the name is no regular file and a
 * test of the folder's free space.
 */
#include "export/ExportFiles.h"

#include "app/Language.h"
#include "platform/base/FileCommit.h"
#include "platform/base/LineEnd.h"
#include "platform/base/WriteCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/statvfs.h>

namespace ExportFiles
{

namespace
{

constexpr qsizetype kMaxNameBytes = 255;

qsizetype utf8Length(char32_t ucs4)
{
    // Bytes of the code point in UTF-8: 'A' (0x41) takes 1, 'é' (0xE9) 2, a BMP character 3,
    // anything above 4.
    return ucs4 < 0x80 ? 1 : ucs4 < 0x800 ? 2 : ucs4 < 0x10000 ? 3 : 4;
}

} // namespace

QString fitFileName(const QString& stem, const QString& tail)
{
    // The tail is always kept whole; a tail of 255 bytes or more leaves no budget, and the stem is
    // dropped entirely.
    qsizetype budget = kMaxNameBytes - tail.toUtf8().size();
    QString result;
    result.reserve(stem.size() + tail.size());
    for (qsizetype i = 0; i < stem.size(); ++i) {
        char32_t ucs4 = stem.at(i).unicode();
        qsizetype units = 1;
        // A surrogate pair is read as one code point so it is neither split nor miscounted; a lone
        // surrogate stays one unit counted as 3 bytes.
        if (QChar::isHighSurrogate(ucs4) && i + 1 < stem.size()
            && stem.at(i + 1).isLowSurrogate()) {
            ucs4 = QChar::surrogateToUcs4(stem.at(i), stem.at(i + 1));
            units = 2;
        }
        // Control characters are left out of the name and cost no budget.
        if (QChar::category(ucs4) == QChar::Other_Control) {
            i += units - 1;
            continue;
        }
        const qsizetype bytes = utf8Length(ucs4);
        // The stem ends at the first character that does not fit; narrower characters after it are
        // not packed in, and no character is ever split.
        if (bytes > budget)
            break;
        budget -= bytes;
        result.append(QStringView(stem).mid(i, units));
        i += units - 1;
    }
    return result + tail;
}

QString candidateName(const QString& base, qint64 cardIndex, qint64 n)
{
    const QString suffix = QStringLiteral(".vcf");
    // Base "Ann", card 7: n=0 gives "Ann.vcf", n=1 "Ann7.vcf", n=2 "Ann7_1.vcf", n=3 "Ann7_2.vcf".
    if (n == 0)
        return fitFileName(base, suffix);
    QString tail = QString::number(cardIndex);
    if (n >= 2)
        tail += QLatin1Char('_') + QString::number(n - 1);
    return fitFileName(base, tail + suffix);
}

QString couldntWriteFileText(const QString& path, const QString& error)
{
    const QString key = QStringLiteral("Language.kCouldntWriteFile");
    // An English text stands in when the current language has no such key.
    const QString text = Language::hasKey(key) ? Language::lookup(key)
                                               : QStringLiteral("The file couldn't be written.");
    // Three lines: the message, the path in native separators, the error.
    return text + LineEnd::text() + QDir::toNativeSeparators(path) + LineEnd::text() + error;
}

QString writeTarget(const QString& path)
{
    return FileCommit::writeTarget(path);
}

QString refusalReason(const QString& path)
{
    // A target refusal wins; only when there is none is the folder asked.
    bool notRegularFile = false;
    const QString refusal = FileCommit::refusalReason(path, &notRegularFile);
    // A name that is no regular file also gets what an export needs instead.
    if (notRegularFile)
        return refusal + QLatin1Char(' ') + Language::kExportNeedsARegularFile();
    if (!refusal.isEmpty())
        return refusal;
    // Even a file that may be replaced is written beside it first.
    return FileCommit::folderRefusalReason(path);
}

QString folderRefusal(const QString& folder)
{
    if (const int error = FileCommit::folderRefusal(folder); error != 0)
        return qt_error_string(error);
    // Nothing at all is left for a card's data or its name, not even the administrator's
    // share. Only a count the file system keeps tells: some (FUSE file systems, network
    // shares) give 0 for all of them and have room.
    struct statvfs room {
    };
    // A failed query refuses nothing: only a count the file system reports as full blocks or full
    // file entries does.
    if (WriteCalls::current().fileSystemOf(QFile::encodeName(folder), room) == 0
        && ((room.f_blocks > 0 && room.f_bfree == 0) || (room.f_files > 0 && room.f_ffree == 0)))
        return qt_error_string(ENOSPC);
    return {};
}

QString couldntWriteIntoFolderText(const QString& folder, const QString& reason)
{
    return Language::kCouldntWriteIntoFolder() + LineEnd::text()
        + QDir::toNativeSeparators(QDir::cleanPath(folder)) + LineEnd::text() + reason;
}

QString folderNotSyncedText(const QString& folder, int error)
{
    // The cleaned folder path in native separators and the error's text are filled into the
    // translated template.
    return Language::LoadString(Language::kExportFolderNotSynced(),
        { QDir::toNativeSeparators(QDir::cleanPath(folder)), qt_error_string(error) });
}

} // namespace ExportFiles
