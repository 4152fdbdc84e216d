#include "platform/text/CsvSplitter.h"

#include <algorithm>

CsvSplitter::CsvSplitter(QStringView text, QChar delimiter)
    : mText(text)
    , mDelimiter(delimiter.unicode())
{
    if (!mText.isEmpty() && mText.front() == QChar(QChar::ByteOrderMark))
        mPos = 1;
}

QString CsvSplitter::quotedField()
{
    // mPos is just after the opening quote.
    const char16_t* data = reinterpret_cast<const char16_t*>(mText.data());
    const qsizetype size = mText.size();
    QString field;
    qsizetype runStart = mPos;
    while (mPos < size) {
        if (data[mPos] != u'"') {
            ++mPos;
            continue;
        }
        field.append(QStringView(data + runStart, mPos - runStart));
        if (mPos + 1 < size && data[mPos + 1] == u'"') { // "" stands for one quote
            field.append(QLatin1Char('"'));
            mPos += 2;
            runStart = mPos;
            continue;
        }
        ++mPos; // the closing quote
        // Anything up to the next delimiter or line end still belongs to this field.
        runStart = mPos;
        while (
            mPos < size && data[mPos] != mDelimiter && data[mPos] != u'\r' && data[mPos] != u'\n')
            ++mPos;
        field.append(QStringView(data + runStart, mPos - runStart));
        return field;
    }
    field.append(QStringView(data + runStart, mPos - runStart)); // quote never closed
    return field;
}

bool CsvSplitter::next(QStringList& fields)
{
    fields.clear();
    const qsizetype size = mText.size();
    if (mPos >= size)
        return false;
    const char16_t* data = reinterpret_cast<const char16_t*>(mText.data());
    for (;;) {
        if (mPos < size && data[mPos] == u'"') {
            ++mPos;
            fields.append(quotedField());
        } else {
            const qsizetype start = mPos;
            while (mPos < size && data[mPos] != mDelimiter && data[mPos] != u'\r'
                && data[mPos] != u'\n')
                ++mPos;
            fields.append(QStringView(data + start, mPos - start).toString());
        }
        if (mPos >= size)
            return true;
        const char16_t c = data[mPos++];
        if (c == mDelimiter)
            continue;
        if (c == u'\r' && mPos < size && data[mPos] == u'\n')
            ++mPos;
        return true;
    }
}

QList<QStringList> CsvSplitter::splitAll(QStringView text, QChar delimiter)
{
    QList<QStringList> records;
    CsvSplitter splitter(text, delimiter);
    QStringList fields;
    while (splitter.next(fields))
        records.append(fields);
    return records;
}

namespace
{

// An Excel "sep=X" line: the separator, and where the line ends (after its line break).
bool excelSeparatorLine(QStringView text, qsizetype start, CsvSplitter::Separator& out)
{
    qsizetype end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    QStringView line = text.sliced(start, end - start);
    if (line.size() >= 2 && line.front() == u'"' && line.back() == u'"')
        line = line.sliced(1, line.size() - 2);
    if (line.size() != 5 || !line.startsWith(QLatin1String("sep="), Qt::CaseInsensitive))
        return false;
    out.delimiter = line[4];
    if (end < text.size() && text[end] == u'\r')
        ++end;
    if (end < text.size() && text[end] == u'\n')
        ++end;
    out.dataStart = end;
    return true;
}

// The number of fields every one of the first records has with delimiter; 0 when they differ.
// A record cut off by the end of the sample does not count.
qsizetype evenFieldCount(QStringView sample, bool cut, QChar delimiter)
{
    constexpr int kRecords = 20;
    CsvSplitter splitter(sample, delimiter);
    QStringList fields;
    qsizetype count = 0;
    for (int records = 0; records < kRecords && splitter.next(fields);) {
        if (cut && splitter.atEnd())
            break;
        if (std::all_of(fields.cbegin(), fields.cend(),
                [](const QString& field) { return field.trimmed().isEmpty(); }))
            continue; // a blank line, or one of separators only, says nothing
        if (count != 0 && fields.size() != count)
            return 0;
        count = fields.size();
        ++records;
    }
    return count;
}

} // namespace

CsvSplitter::Separator CsvSplitter::detectSeparator(QStringView text)
{
    const qsizetype start = !text.isEmpty() && text.front() == QChar(QChar::ByteOrderMark) ? 1 : 0;
    Separator found { QLatin1Char(','), 0 };
    if (excelSeparatorLine(text, start, found))
        return found;
    // The first records are enough; a quote left open must not make every candidate read the
    // whole file.
    constexpr qsizetype kSample = 64 * 1024;
    const bool cut = text.size() > kSample;
    const QStringView sample = cut ? text.first(kSample) : text;
    qsizetype most = 1;
    for (const QChar candidate : { QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t') }) {
        const qsizetype count = evenFieldCount(sample, cut, candidate);
        if (count > most) {
            most = count;
            found.delimiter = candidate;
        }
    }
    return found;
}
