#include "vcard/vCardLineReader.h"

#include "vcard/vCardDecoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace vCardDecoding;

namespace
{

// The first CR or LF at or after from, else end. Photos make most of a file's bytes, so the
// search looks at sixteen bytes at a time where it can.
qsizetype findLineEnd(const char* data, qsizetype from, qsizetype end)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= end; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int mask
            = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
        if (mask)
            return i + __builtin_ctz(unsigned(mask));
    }
#endif
    while (i < end && data[i] != '\n' && data[i] != '\r')
        ++i;
    return i;
}

// Whether the label (the text before the first colon) holds QUOTED-PRINTABLE, any case. Few
// labels hold a hyphen, so the word is looked for around each one only.
bool isQuotedPrintableLine(QByteArrayView line)
{
    constexpr QByteArrayView kWord("QUOTED-PRINTABLE");
    constexpr qsizetype kHyphenAt = 6;
    const qsizetype colon = indexOfByte(line, ':');
    if (colon <= 0)
        return false;
    const QByteArrayView label = line.first(colon);
    for (qsizetype hyphen = indexOfByte(label, '-', kHyphenAt); hyphen >= 0;
         hyphen = indexOfByte(label, '-', hyphen + 1)) {
        if (hyphen - kHyphenAt + kWord.size() <= label.size()
            && equalsIgnoringCase(label.sliced(hyphen - kHyphenAt, kWord.size()), kWord))
            return true;
    }
    return false;
}

// Whether a line is BEGIN:VCARD or END:VCARD and nothing more (blanks after it aside): after a
// soft break, a line that only begins so is the value's text, as in a note that quotes a card
// ("BEGIN:VCARD=0D=0A=").
bool isCardBoundary(QByteArrayView line)
{
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    const QByteArrayView whole = line.first(end);
    return equalsIgnoringCase(whole, "END:VCARD") || equalsIgnoringCase(whole, "BEGIN:VCARD");
}

// Whether a trimmed content line names the AGENT property, with a group or not.
bool isAgent(QByteArrayView whole)
{
    qsizetype end = 0;
    while (end < whole.size() && whole[end] != ';' && whole[end] != ':')
        ++end;
    const QByteArrayView identifier = trimmed(whole.first(end));
    const qsizetype dot = lastIndexOfByte(identifier, '.');
    return equalsIgnoringCase(dot < 0 ? identifier : identifier.sliced(dot + 1), "AGENT");
}

bool isContinuation(QByteArrayView line)
{
    return !line.isEmpty() && (line.front() == ' ' || line.front() == '\t');
}

// A value cut by a backslash and a line break: the backslash escapes the break. Some Android
// phones write multi-line streets of 2.1 addresses this way.
bool endsWithEscapedBreak(QByteArrayView line)
{
    qsizetype backslashes = 0;
    for (qsizetype i = line.size() - 1; i >= 0 && line[i] == '\\'; --i)
        ++backslashes;
    return backslashes % 2 == 1;
}

bool isNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
        || c == '_';
}

// Whether a line reads as a content line of its own: a property name (a group prefix allowed),
// then parameters or not, then a colon.
bool looksLikeContentLine(QByteArrayView line)
{
    qsizetype i = 0;
    for (int part = 0; part < 2; ++part) {
        const qsizetype start = i;
        while (i < line.size() && isNameCharacter(line[i]))
            ++i;
        if (i == start || i == line.size())
            return false;
        if (line[i] != '.')
            break;
        ++i;
    }
    if (i >= line.size())
        return false;
    if (line[i] == ':')
        return true;
    return line[i] == ';' && labelColon(line) > i;
}

} // namespace

bool vCardLineReader::scan(qsizetype& pos, QByteArrayView& line) const
{
    const qsizetype size = mBytes.size();
    if (pos >= size)
        return false;
    const char* data = mBytes.data();
    const qsizetype end = findLineEnd(data, pos, size);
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
            mJoined.assign(first.data(), size_t(first.size())); // keeps the capacity
            mAskAt = mJoined.size() + kJoinedBytesPerQuestion;
            joined = true;
        }
    };
    auto current = [&]() -> QByteArrayView {
        return joined ? QByteArrayView(mJoined.data(), qsizetype(mJoined.size())) : first;
    };

    while (!joined || mayJoinMore()) {
        if (quotedPrintable && current().endsWith('=') && peekPhysical(peeked)
            && (!peeked.isEmpty() || valueGoesOnAfterEmptyLines(peeked))
            && !isCardBoundary(peeked)) {
            startJoin();
            mJoined.pop_back(); // the soft break's "="
            mJoined.append(peeked.data(), size_t(peeked.size()));
            nextPhysical(peeked);
            continue;
        }
        // Empty lines go before unfolding, so a blank line inside a folded value is skipped.
        while (peekPhysical(peeked) && peeked.isEmpty())
            nextPhysical(peeked);
        if (peekPhysical(peeked) && isContinuation(peeked)) {
            startJoin();
            mJoined.append(peeked.data() + 1, size_t(peeked.size() - 1));
            nextPhysical(peeked);
            continue;
        }
        if (!quotedPrintable && endsWithEscapedBreak(current()) && peekPhysical(peeked)
            && !isCardBoundary(peeked) && !looksLikeContentLine(peeked)) {
            // Kept as the escape of a line end, which the value's reader turns into one.
            startJoin();
            mJoined.push_back('n');
            mJoined.append(peeked.data(), size_t(peeked.size()));
            nextPhysical(peeked);
            continue;
        }
        break;
    }
    line = current();
    return true;
}

bool vCardLineReader::valueGoesOnAfterEmptyLines(QByteArrayView& peeked)
{
    // Some producers write each soft break as "=", a line end and an empty line. The value
    // goes on only where what follows the empty lines cannot be a property line ("=A4 Ende");
    // otherwise the empty line ends the value, as it always did.
    qsizetype pos = mPeekNext;
    QByteArrayView after;
    while (scan(pos, after) && after.isEmpty()) { }
    if (after.isEmpty() || looksLikeContentLine(after))
        return false;
    mPos = mPeekNext;
    mHavePeek = false;
    while (peekPhysical(peeked) && peeked.isEmpty())
        nextPhysical(peeked);
    return true;
}

bool vCardLineReader::mayJoinMore()
{
    if (mJoined.size() < mAskAt)
        return true;
    mAskAt = mJoined.size() + kJoinedBytesPerQuestion;
    // A line this long gets room for the rest of the bytes at once: growing by doubling
    // would copy tens of megabytes into fresh memory in one go, holding the window.
    const size_t rest = size_t(mBytes.size() - mPos);
    if (mJoined.capacity() < mJoined.size() + rest)
        mJoined.reserve(mJoined.size() + rest);
    return !mKeepGoing || (*mKeepGoing)();
}

vCardLineReader::Boundary vCardLineReader::boundaryOf(QByteArrayView line)
{
    if (line.isEmpty())
        return Boundary::None;
    if (lowerAscii(line.front()) == 'e' && startsWithIgnoringCase(line, "END:VCARD"))
        return Boundary::End;
    // BEGIN:VCARD and AGENT:BEGIN:VCARD end in "D" (blanks aside); most lines do not.
    const char last = lowerAscii(line.back());
    if (last != 'd' && !isAsciiSpace(last))
        return Boundary::None;
    const QByteArrayView whole = trimmed(line);
    if (whole.size() < 11 || lowerAscii(whole.back()) != 'd'
        || !startsWithIgnoringCase(whole.last(11), "BEGIN:VCARD"))
        return Boundary::None;
    if (whole.size() == 11)
        return Boundary::Begin;
    // "AGENT:BEGIN:VCARD", perhaps with a group or parameters before the colon.
    const qsizetype colon = labelColon(whole);
    const QByteArrayView value = trimmed(whole.sliced(colon + 1));
    if (equalsIgnoringCase(value, "BEGIN:VCARD") && isAgent(whole))
        return Boundary::AgentBegin;
    return Boundary::None;
}

bool vCardLineReader::isEmptyAgent(QByteArrayView line)
{
    const QByteArrayView whole = trimmed(line);
    return !whole.isEmpty() && whole.back() == ':' && labelColon(whole) == whole.size() - 1
        && isAgent(whole);
}
