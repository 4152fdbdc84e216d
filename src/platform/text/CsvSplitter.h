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

    // The field separator of a CSV text and where its records begin.
    struct Separator {
        QChar delimiter;
        qsizetype dataStart = 0; // after an Excel "sep=" line, which is no record
    };
    // Excel's "sep=X" first line (quoted or not) when there is one. Otherwise whichever of
    // comma, semicolon and tab splits each of the first records into the same number of
    // fields, two or more, outside quotes; of several, the one that gives the most fields,
    // comma before semicolon before tab. Comma when none does.
    static Separator detectSeparator(QStringView text);

private:
    QString quotedField();

    QStringView mText;
    qsizetype mPos = 0;
    char16_t mDelimiter;
};
