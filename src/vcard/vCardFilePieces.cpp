#include "vcard/vCardFilePieces.h"

#include "platform/text/ByteOrderMark.h"
#include "platform/text/TextDetection.h"
#include "vcard/vCardDecoding.h"
#include "vcard/vCardEncodingRuns.h"

#include <QFile>

#include <algorithm>
#include <cstring>

using namespace vCardDecoding;

namespace
{

constexpr QByteArrayView kBegin("BEGIN:VCARD");
// What the test for text in UTF-16 or UTF-32 without a mark looks at.
constexpr qsizetype kHeadBytes = 4096;

} // namespace

vCardFilePieces::vCardFilePieces(QFile& file, KeepGoing keepGoing)
    : mFile(file)
    , mKeepGoing(std::move(keepGoing))
{
}

namespace
{

// Whether the line at p ends right after BEGIN:VCARD (blanks aside), its line end read.
bool endsAfterBegin(QByteArrayView text, qsizetype p)
{
    qsizetype end = p + kBegin.size();
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
        ++end;
    return end < text.size() && (text[end] == '\r' || text[end] == '\n');
}

} // namespace

qsizetype vCardFilePieces::lastCardStart(QByteArrayView text, qsizetype from)
{
    const char* data = text.data();
    for (qsizetype p = text.size() - kBegin.size() - 1; p >= std::max<qsizetype>(from, 1); --p) {
        if (lowerAscii(data[p]) == 'b' && (data[p - 1] == '\n' || data[p - 1] == '\r')
            && equalsIgnoringCase(text.sliced(p, kBegin.size()), kBegin) && endsAfterBegin(text, p))
            return p;
    }
    return 0;
}

bool vCardFilePieces::readMore()
{
    if (mCapacity - mSize < kReadBytes) {
        // Room for a few reads at first. A card longer than that gets room for the rest of
        // the file (and one read more, which finds its end) at once, so what was read is
        // copied while it is short and never again: copying tens of megabytes into fresh
        // memory in one go would hold the window.
        const qint64 rest = mCapacity == 0 ? 0 : mFile.size() - mFile.pos();
        const qsizetype capacity = std::max({ 4 * kReadBytes, 2 * mCapacity,
            mSize + kReadBytes + qsizetype(std::clamp<qint64>(rest, 0, PTRDIFF_MAX / 2)) });
        std::unique_ptr<char[]> larger(new char[size_t(capacity)]);
        if (mSize > 0)
            std::memcpy(larger.get(), mBuffer.get(), size_t(mSize));
        mBuffer = std::move(larger);
        mCapacity = capacity;
    }
    const qint64 n = mFile.read(mBuffer.get() + mSize, kReadBytes);
    if (n < 0) {
        mFailure = mFile.errorString();
        return false;
    }
    if (n == 0)
        mAtEnd = true;
    mSize += qsizetype(n);
    return true;
}

bool vCardFilePieces::readWhole(QByteArray& all)
{
    all = QByteArray(mBuffer.get(), mSize);
    mBuffer.reset();
    mCapacity = 0;
    mSize = 0;
    const QByteArray rest = mFile.readAll();
    if (mFile.error() != QFileDevice::NoError) {
        mFailure = mFile.errorString();
        return false;
    }
    all += rest;
    return true;
}

vCardFilePieces::Head vCardFilePieces::headOf(QByteArrayView head)
{
    Head told;
    const ByteOrderMark mark = ByteOrderMarks::detect(head);
    switch (mark) {
    case ByteOrderMark::None:
        // A file that starts with cards in 8-bit text is none in UTF-16 or UTF-32, whatever
        // follows.
        if (!vCardEncodingRuns::startsAsEightBitCards(head))
            told.whole = TextDetection::unicodeWithoutMark(head);
        break;
    case ByteOrderMark::UTF8:
        told.skip = ByteOrderMarks::length(mark);
        break;
    case ByteOrderMark::UTF16BE:
    case ByteOrderMark::UTF16LE:
    case ByteOrderMark::UTF32BE:
    case ByteOrderMark::UTF32LE:
        told.whole = ByteOrderMarks::encodingOf(mark);
        break;
    case ByteOrderMark::Other:
        told.foreignMark = true;
        break;
    }
    return told;
}

// The mark and the encoding are told by the first bytes.
bool vCardFilePieces::start()
{
    while (mSize < kHeadBytes && !mAtEnd)
        if (!readMore())
            return false;
    const Head head = headOf(QByteArrayView(mBuffer.get(), mSize));
    if (head.foreignMark) {
        // A mark of an encoding we do not read: no cards, and nothing to explain.
        mAtEnd = true;
        mSize = 0;
        return true;
    }
    mHandedOut = head.skip;
    if (head.whole.isNull())
        return true;
    QByteArray all;
    if (!readWhole(all))
        return false;
    vCardEncodingRuns::Text text = vCardEncodingRuns::toUtf8(all, head.whole);
    mWhole = std::move(text.utf8);
    mCardsLeftOut += text.cardsLeftOut;
    return true;
}

bool vCardFilePieces::next(QByteArrayView& piece)
{
    if (!mStarted) {
        mStarted = true;
        if (!start())
            return false;
        if (!mWhole.isNull()) {
            piece = mWhole;
            mAtEnd = true;
            return true;
        }
    } else if (!mWhole.isNull()) {
        mWhole = QByteArray();
        return false;
    }
    if (mHandedOut > 0) {
        mSize -= mHandedOut;
        std::memmove(mBuffer.get(), mBuffer.get() + mHandedOut, size_t(mSize));
        mScanFrom = std::max<qsizetype>(0, mScanFrom - mHandedOut);
        mHandedOut = 0;
    }
    while (true) {
        const QByteArrayView text(mBuffer.get(), mSize);
        const qsizetype cut = lastCardStart(text, mScanFrom);
        // A card start whose BEGIN:VCARD line is not all read yet, its line end included, is
        // found after the next read.
        mScanFrom = std::max<qsizetype>(0, mSize - kBegin.size());
        if (cut > 0 || (mAtEnd && mSize > 0)) {
            mHandedOut = cut > 0 ? cut : mSize;
            piece = text.first(mHandedOut);
            if (vCardEncodingRuns::holdsNul(piece)) {
                // Cards in UTF-16 or UTF-32 among the 8-bit text.
                vCardEncodingRuns::Text converted = vCardEncodingRuns::toUtf8(piece, {});
                mConverted = std::move(converted.utf8);
                mCardsLeftOut += converted.cardsLeftOut;
                piece = mConverted;
            }
            return true;
        }
        if (mAtEnd)
            return false;
        if (mSize > 0 && mKeepGoing && !mKeepGoing()) {
            mStopped = true;
            return false;
        }
        if (!readMore())
            return false;
    }
}
