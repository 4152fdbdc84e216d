#include "vcard/vCardLineReader.h"

#include "vcard/vCardDecoding.h"

using namespace vCardDecoding;

namespace
{

bool isQuotedPrintableLine(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    return colon > 0 && containsIgnoringCase(line.first(colon), "QUOTED-PRINTABLE");
}

bool isCardBoundary(QByteArrayView line)
{
    return startsWithIgnoringCase(line, "END:VCARD") || startsWithIgnoringCase(line, "BEGIN:VCARD");
}

bool isContinuation(QByteArrayView line)
{
    return !line.isEmpty() && (line.front() == ' ' || line.front() == '\t');
}

} // namespace

bool vCardLineReader::scan(qsizetype& pos, QByteArrayView& line) const
{
    const qsizetype size = mBytes.size();
    if (pos >= size)
        return false;
    const char* data = mBytes.data();
    qsizetype end = pos;
    while (end < size && data[end] != '\n' && data[end] != '\r')
        ++end;
    line = mBytes.sliced(pos, end - pos);
    if (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n')
        pos = end + 2;
    else
        pos = end + 1;
    return true;
}

bool vCardLineReader::peekPhysical(QByteArrayView& line)
{
    if (!mHavePeek) {
        mPeekNext = mPos;
        mPeekFound = scan(mPeekNext, mPeekLine);
        mHavePeek = true;
    }
    line = mPeekLine;
    return mPeekFound;
}

bool vCardLineReader::nextPhysical(QByteArrayView& line)
{
    if (!peekPhysical(line))
        return false;
    mPos = mPeekNext;
    mHavePeek = false;
    return true;
}

bool vCardLineReader::next(QByteArrayView& line)
{
    QByteArrayView first;
    do {
        if (!nextPhysical(first))
            return false;
    } while (first.isEmpty());

    const bool quotedPrintable = isQuotedPrintableLine(first);
    bool joined = false;
    QByteArrayView peeked;
    auto startJoin = [&] {
        if (!joined) {
            mJoined.resize(0); // keeps the capacity for the next joined line
            mJoined.append(first);
            joined = true;
        }
    };
    auto current = [&]() -> QByteArrayView { return joined ? QByteArrayView(mJoined) : first; };

    while (true) {
        if (quotedPrintable && current().endsWith('=') && peekPhysical(peeked) && !peeked.isEmpty()
            && !isCardBoundary(peeked)) {
            startJoin();
            mJoined.chop(1); // the soft break's "="
            mJoined.append(peeked);
            nextPhysical(peeked);
            continue;
        }
        // Empty lines go before unfolding, so a blank line inside a folded value is skipped.
        while (peekPhysical(peeked) && peeked.isEmpty())
            nextPhysical(peeked);
        if (peekPhysical(peeked) && isContinuation(peeked)) {
            startJoin();
            mJoined.append(peeked.sliced(1));
            nextPhysical(peeked);
            continue;
        }
        break;
    }
    line = current();
    return true;
}
