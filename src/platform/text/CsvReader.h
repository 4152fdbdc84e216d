#pragma once

#include "platform/text/CsvSplitter.h"
#include "platform/text/TextEncoding.h"

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <functional>

// The records of a CSV file's bytes in a known encoding, decoded a piece at a time: only a
// piece of the text exists at once, never the whole file as one string. The records, the
// separator and every character are those of the whole text decoded at once (a byte-order mark
// of any family at the start dropped) and split after an Excel "sep=" line or with the
// separator the first records show.
//
// A record that runs past a piece waits for the next one, so a piece never cuts a character,
// a quoted line break or a CR LF; the splitter goes on from where the piece ended, so a record
// of any length is split once. A record longer than a piece makes the next pieces larger, up to
// kLongPieceBytes, so that it takes few steps and no one step takes long.
class CsvReader
{
public:
    static constexpr qsizetype kPieceBytes = 64 * 1024;
    // A step of a long record writes its text anew (decoded, and joined where a quoted field
    // has doubled quotes), mostly into memory the system must first hand out: 4 MB took up to
    // 200 ms on a busy machine, a freeze of the window for each step.
    static constexpr qsizetype kLongPieceBytes = 256 * 1024;

    // bytes must outlive the reader.
    CsvReader(
        QByteArrayView bytes, const TextEncoding& encoding, qsizetype pieceBytes = kPieceBytes);

    // Called before each further piece a record that runs past a piece waits for, so that the
    // caller can keep the window live through a long record; it may throw to stop the reading.
    void setOnLongRecord(std::function<void()> onLongRecord)
    {
        mOnLongRecord = std::move(onLongRecord);
    }

    // Called once, as soon as the last byte has been decoded: from then on the reader does not
    // look at the bytes again, and a caller can let them go before the last records are
    // stored (a file of one huge record otherwise holds its bytes beside both its copies).
    void setOnAllDecoded(std::function<void()> onAllDecoded)
    {
        mOnAllDecoded = std::move(onAllDecoded);
    }

    // Only the first fields of each record are kept (CsvSplitter::setKeptFields).
    void setKeptFields(qsizetype kept) { mSplitter.setKeptFields(kept); }

    QChar delimiter() const { return mSeparator.delimiter; }
    // The separator and how well it splits the first records.
    const CsvSplitter::Separator& separator() const { return mSeparator; }
    // The next record; false after the last. Its views hold until the next call.
    bool next(CsvSplitter::Record& record);

    // Ends the reading (next gives no more records) and empties record. The texts of a
    // record of hundreds of megabytes go back to the system a piece at a time, between called
    // after each piece (it may throw): all at once they took the window a tenth of a second.
    void release(CsvSplitter::Record& record, const std::function<void()>& between);

private:
    // Drops the text before the record under way and decodes the next piece after it.
    void decodeMore();
    QStringView unsplit(qsizetype from) const { return QStringView(mText).sliced(from); }

    TextEncoding::PieceDecoder mDecoder;
    qsizetype mPieceBytes;
    qsizetype mNextPieceBytes;
    QString mText; // the decoded piece, after what was left of the one before
    qsizetype mSplitStart = 0; // where mSplitter's view begins in mText
    CsvSplitter::Separator mSeparator;
    CsvSplitter mSplitter { QStringView() };
    std::function<void()> mOnLongRecord;
    std::function<void()> mOnAllDecoded;
    bool mToldAllDecoded = false;
    bool mReleased = false;
};
