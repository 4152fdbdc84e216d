#include "platform/text/CsvReader.h"

#include "platform/text/ByteOrderMark.h"

#include <algorithm>

namespace
{

// A byte-order mark is no data whichever encoding reads the file: the decoder drops the mark
// of its own encoding family; any other mark's bytes go before decoding.
QByteArrayView withoutForeignMark(QByteArrayView bytes, const TextEncoding& encoding)
{
    const ByteOrderMark mark = ByteOrderMarks::detect(bytes);
    if (mark == ByteOrderMark::None || mark == ByteOrderMark::Other)
        return bytes;
    const TextEncoding markEncoding = ByteOrderMarks::encodingOf(mark);
    const bool decoderDropsIt
        = encoding.isUnicode() && encoding.codeUnitSize() == markEncoding.codeUnitSize();
    return decoderDropsIt ? bytes : ByteOrderMarks::withoutMark(bytes);
}

} // namespace

CsvReader::CsvReader(QByteArrayView bytes, const TextEncoding& encoding, qsizetype pieceBytes)
    : mDecoder(encoding, withoutForeignMark(bytes, encoding))
    , mPieceBytes(std::max<qsizetype>(pieceBytes, 1))
    , mNextPieceBytes(mPieceBytes)
{
    // Enough text for the separator to be found as in the whole text, and one character
    // more for a mark the decoder left.
    while (!mDecoder.atEnd() && mText.size() <= CsvSplitter::kSeparatorSample + 1)
        mDecoder.decodeNext(mPieceBytes, mText);
    if (mText.startsWith(QChar(QChar::ByteOrderMark)))
        mText.remove(0, 1);
    const CsvSplitter::Separator separator = CsvSplitter::detectSeparator(mText);
    mDelimiter = separator.delimiter;
    mSplitStart = separator.dataStart;
    mSplitter = CsvSplitter(unsplit(mSplitStart), mDelimiter);
}

bool CsvReader::next(CsvSplitter::Record& record)
{
    for (;;) {
        const qsizetype recordStart = mSplitStart + mSplitter.position();
        if (mSplitter.next(record)) {
            if (mDecoder.atEnd())
                return true;
            // A CR at the end of the piece may be the first half of a CR LF.
            const bool lineEndMayGoOn = mSplitter.atEnd() && mText.endsWith(QLatin1Char('\r'));
            if (record.ended && !lineEndMayGoOn)
                return true;
        } else if (mDecoder.atEnd()) {
            return false;
        }
        decodeMore(recordStart);
    }
}

void CsvReader::decodeMore(qsizetype from)
{
    // No record ended in the whole piece: a larger one, so a long record is split a bounded
    // number of times.
    const bool stalled = from == mSplitStart;
    const qsizetype kept = mText.size() - from;
    if (stalled) {
        if (mOnLongRecord)
            mOnLongRecord();
        mNextPieceBytes
            = std::min(mNextPieceBytes * 2, std::max<qsizetype>(kLongPieceBytes, kept / 2));
    } else {
        mNextPieceBytes = mPieceBytes;
    }
    std::copy(mText.cbegin() + from, mText.cend(), mText.begin());
    mText.resize(kept);
    mDecoder.decodeNext(mNextPieceBytes, mText);
    mSplitStart = 0;
    mSplitter = CsvSplitter(mText, mDelimiter, CsvSplitter::Mark::Keep);
}
