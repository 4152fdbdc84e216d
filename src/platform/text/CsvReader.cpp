#include "platform/text/CsvReader.h"

#include "platform/base/PieceRelease.h"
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
    mSeparator = CsvSplitter::detectSeparator(mText);
    mSplitStart = mSeparator.dataStart;
    mSplitter = CsvSplitter(unsplit(mSplitStart), mSeparator.delimiter);
    mSplitter.setMoreToCome(!mDecoder.atEnd());
}

bool CsvReader::next(CsvSplitter::Record& record)
{
    if (mReleased)
        return false;
    for (;;) {
        if (!mToldAllDecoded && mDecoder.atEnd()) {
            mToldAllDecoded = true;
            if (mOnAllDecoded)
                mOnAllDecoded();
        }
        if (mSplitter.next(record))
            return true;
        if (mDecoder.atEnd())
            return false;
        decodeMore();
    }
}

void CsvReader::decodeMore()
{
    // The splitter goes on where the piece ended; only the text of the record under way is
    // kept, and while one record fills whole pieces they grow, so that it takes few steps.
    const qsizetype dropped = mSplitter.recordStart();
    const qsizetype from = mSplitStart + dropped;
    const bool stalled = dropped == 0;
    if (stalled) {
        if (mOnLongRecord)
            mOnLongRecord();
        mNextPieceBytes = std::min(mNextPieceBytes * 2, std::max(kLongPieceBytes, mPieceBytes));
    } else {
        mNextPieceBytes = mPieceBytes;
    }
    if (from > 0) {
        std::copy(mText.cbegin() + from, mText.cend(), mText.begin());
        mText.resize(mText.size() - from);
    }
    mDecoder.decodeNext(mNextPieceBytes, mText);
    mSplitStart = 0;
    mSplitter.continueWith(mText, dropped);
    mSplitter.setMoreToCome(!mDecoder.atEnd());
}

void CsvReader::release(CsvSplitter::Record& record, const std::function<void()>& between)
{
    mReleased = true;
    mSplitter.release(record, between);
    PieceRelease::release(mText, between);
}
