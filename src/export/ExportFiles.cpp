#include "export/ExportFiles.h"

#include "app/Language.h"
#include "platform/base/FileCommit.h"
#include "platform/base/LineEnd.h"

#include <QDir>
#include <QFileInfo>

namespace ExportFiles
{

namespace
{

constexpr qsizetype kMaxNameBytes = 255;

qsizetype utf8Length(char32_t ucs4)
{
    return ucs4 < 0x80 ? 1 : ucs4 < 0x800 ? 2 : ucs4 < 0x10000 ? 3 : 4;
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
