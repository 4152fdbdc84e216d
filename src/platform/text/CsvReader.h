#pragma once

#include "platform/text/CsvSplitter.h"
#include "platform/text/TextEncoding.h"

#include <QByteArrayView>
#include <QChar>
#include <QString>

// The records of a CSV file's bytes in a known encoding, decoded a piece at a time: only a
// piece of the text exists at once, never the whole file as one string. The records, the
// separator and every character are those of the whole text decoded at once (a byte-order mark
// of any family at the start dropped) and split after an Excel "sep=" line or with the
// separator the first records show.
//
// A record that runs past a piece waits for the next one, so a piece never cuts a character,
// a quoted line break or a CR LF; a record longer than a piece makes the next pieces twice as
// large, so a quote left open still reads the file once.
class CsvReader
{
public:
    static constexpr qsizetype kPieceBytes = 64 * 1024;

    // bytes must outlive the reader.
    CsvReader(
        QByteArrayView bytes, const TextEncoding& encoding, qsizetype pieceBytes = kPieceBytes);

    QChar delimiter() const { return mDelimiter; }
    // The next record; false after the last. Its views hold until the next call.
    bool next(CsvSplitter::Record& record);

private:
    // Keeps the text from from on and decodes the next piece after it.
    void decodeMore(qsizetype from);
    QStringView unsplit(qsizetype from) const { return QStringView(mText).sliced(from); }

    TextEncoding::PieceDecoder mDecoder;
    qsizetype mPieceBytes;
    qsizetype mNextPieceBytes;
    QString mText; // the decoded piece, after what was left of the one before
    qsizetype mSplitStart = 0; // where mSplitter's view begins in mText
    QChar mDelimiter;
    CsvSplitter mSplitter { QStringView() };
};
