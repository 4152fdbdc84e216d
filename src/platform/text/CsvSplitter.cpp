#include "platform/text/CsvSplitter.h"

#include <algorithm>
#include <string>

CsvSplitter::CsvSplitter(QStringView text, QChar delimiter, Mark mark)
    : mText(text)
    , mDelimiter(delimiter.unicode())
{
    if (mark == Mark::Drop && !mText.isEmpty() && mText.front() == QChar(QChar::ByteOrderMark))
        mPos = 1;
}

CsvSplitter::Record::Span CsvSplitter::quotedField(Record& record)
{
    // mPos is just after the opening quote. The field stays a view into the text until a
    // doubled quote or text after the closing quote makes it a join of several runs.
    const char16_t* data = reinterpret_cast<const char16_t*>(mText.data());
    const qsizetype size = mText.size();
    std::u16string& joined = record.joined;
    qsizetype joinedStart = -1;
    qsizetype runStart = mPos;
    const auto join = [&](qsizetype from, qsizetype to) {
        if (joinedStart < 0)
            joinedStart = qsizetype(joined.size());
        joined.append(data + from, size_t(to - from));
    };
    while (mPos < size) {
        const char16_t* quote
            = std::char_traits<char16_t>::find(data + mPos, size_t(size - mPos), u'"');
        if (!quote) {
            mPos = size;
            break;
        }
        mPos = quote - data;
        if (mPos + 1 < size && data[mPos + 1] == u'"') { // "" stands for one quote
            join(runStart, mPos + 1);
            mPos += 2;
            runStart = mPos;
            continue;
        }
        const qsizetype runEnd = mPos;
        ++mPos; // the closing quote
        // Anything up to the next delimiter or line end still belongs to this field.
        const qsizetype tailStart = mPos;
        while (
            mPos < size && data[mPos] != mDelimiter && data[mPos] != u'\r' && data[mPos] != u'\n')
            ++mPos;
        if (joinedStart < 0 && mPos == tailStart)
            return { runStart, runEnd - runStart, false };
        join(runStart, runEnd);
        join(tailStart, mPos);
        return { joinedStart, qsizetype(joined.size()) - joinedStart, true };
    }
    // The quote never closed.
    if (joinedStart < 0)
        return { runStart, mPos - runStart, false };
    join(runStart, mPos);
    return { joinedStart, qsizetype(joined.size()) - joinedStart, true };
}

bool CsvSplitter::next(Record& record)
{
    record.fields.clear();
    record.spans.clear();
    record.joined.clear();
    record.ended = false;
    const qsizetype size = mText.size();
    if (mPos >= size)
        return false;
    const char16_t* data = reinterpret_cast<const char16_t*>(mText.data());
    for (;;) {
        if (mPos < size && data[mPos] == u'"') {
            ++mPos;
            record.spans.push_back(quotedField(record));
        } else {
            const qsizetype start = mPos;
            while (mPos < size && data[mPos] != mDelimiter && data[mPos] != u'\r'
                && data[mPos] != u'\n')
                ++mPos;
            record.spans.push_back({ start, mPos - start, false });
        }
        if (mPos >= size)
            break;
        const char16_t c = data[mPos++];
        if (c == mDelimiter)
            continue;
        if (c == u'\r' && mPos < size && data[mPos] == u'\n')
            ++mPos;
        record.ended = true;
        break;
    }
    // Only now: the joined buffer no longer grows.
    record.fields.reserve(record.spans.size());
    for (const Record::Span& span : record.spans)
        record.fields.emplace_back(
            span.joined ? record.joined.data() + span.start : data + span.start, span.size);
    return true;
}

bool CsvSplitter::next(QStringList& fields)
{
    fields.clear();
    if (!next(mRecord))
        return false;
    fields.reserve(qsizetype(mRecord.fields.size()));
    for (const QStringView field : mRecord.fields)
        fields.append(field.toString());
    return true;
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
    const bool cut = text.size() > kSeparatorSample;
    const QStringView sample = cut ? text.first(kSeparatorSample) : text;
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
