#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// RFC 4180 records from decoded text, one record at a time: fields end at the delimiter,
// records at CR LF, lone LF or lone CR; a field that begins with a double quote runs to
// its closing quote, keeps delimiters and line breaks, and reads "" as one quote. A
// byte-order mark at the start is dropped.
//
// Producers are not always strict, so nothing is ever lost: text after a closing quote is
// kept as part of the field, and a quote left open runs to the end of the text.
class CsvSplitter
{
public:
    explicit CsvSplitter(QStringView text, QChar delimiter = QLatin1Char(','));

    // The next record into fields; false at the end of the text. An empty line gives one
    // empty field. A line break at the very end does not start another record.
    bool next(QStringList& fields);
    bool atEnd() const { return mPos >= mText.size(); }
    // Characters consumed so far (for progress display).
    qsizetype position() const { return mPos; }

    // Every record of text.
    static QList<QStringList> splitAll(QStringView text, QChar delimiter = QLatin1Char(','));

private:
    QString quotedField();

    QStringView mText;
    qsizetype mPos = 0;
    char16_t mDelimiter;
};
