#include "platform/text/CsvSplitter.h"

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
