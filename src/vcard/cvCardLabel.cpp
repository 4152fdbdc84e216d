#include "vcard/cvCardLabel.h"

#include "vcard/vCardDecoding.h"

#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <iterator>

using namespace vCardDecoding;

namespace
{

QByteArrayView unquoted(QByteArrayView text)
{
    // Most words are bare.
    if (!text.isEmpty() && text.front() != '"' && !isAsciiSpace(text.front())
        && !isAsciiSpace(text.back()))
        return text;
    text = trimmed(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = trimmed(text.sliced(1, text.size() - 2));
    else if (text.size() == 1 && text.front() == '"')
        return {};
    return text;
}

QByteArrayView afterLastEquals(QByteArrayView part)
{
    const qsizetype eq = lastIndexOfByte(part, '=');
    return eq < 0 ? part : part.sliced(eq + 1);
}

// Calls f(part) for every ";"-separated part after the first; stops when f returns true.
template <typename F> bool anyParameter(QByteArrayView label, F f)
{
    qsizetype start = indexOfByte(label, ';');
    while (start >= 0) {
        const qsizetype next = indexOfByte(label, ';', start + 1);
        const QByteArrayView part
            = next < 0 ? label.sliced(start + 1) : label.sliced(start + 1, next - start - 1);
        if (f(part))
            return true;
        start = next;
    }
    return false;
}

// Whether a parameter may be the bare word BASE64 or QUOTED-PRINTABLE, perhaps quoted or with
// blanks around it: it ends in their last letter (or a quote or blank) and is long enough.
bool mayBeEncodingWord(QByteArrayView part)
{
    if (part.size() < 6) // "BASE64" is the shortest word
        return false;
    const char last = lowerAscii(part.back());
    return last == '4' || last == 'e' || last == '"' || isAsciiSpace(last);
}

// The encoding a CHARSET parameter names. A file names the same one or two on line after line,
// and looking a name up costs more than reading the line, so the last few are remembered.
TextEncoding encodingNamed(QByteArrayView name)
{
    if (name.isEmpty())
        return {};
    struct Named {
        QByteArray name;
        TextEncoding encoding;
    };
    thread_local Named recent[4];
    thread_local size_t next = 0;
    for (const Named& known : recent)
        if (!known.name.isEmpty() && QByteArrayView(known.name) == name)
            return known.encoding;
    Named& slot = recent[next++ % std::size(recent)];
    slot.name = name.toByteArray();
    slot.encoding = TextEncoding::fromInternetName(QString::fromLatin1(name));
    return slot.encoding;
}

} // namespace

cvCardLabel::cvCardLabel(QByteArrayView label)
    : mCompleteString(label.toByteArray())
{
    parse();
}

cvCardLabel::cvCardLabel(const QByteArray& label)
    : mCompleteString(label)
{
    parse();
}

cvCardLabel::cvCardLabel(const QString& label)
    : mCompleteString(label.toUtf8())
{
    parse();
}

void cvCardLabel::parse()
{
    const QByteArrayView label(mCompleteString);
    const qsizetype semicolon = indexOfByte(label, ';');
    mIdentifierLength = semicolon < 0 ? label.size() : semicolon;

    qsizetype start = 0;
    bool first = true;
    while (start <= label.size()) {
        qsizetype end = indexOfByte(label, ';', start);
        if (end < 0)
            end = label.size();
        const QByteArrayView part = label.sliced(start, end - start);
        // Most parts are TYPE words; their first letter rules out the tests below.
        const char initial = part.isEmpty() ? '\0' : lowerAscii(part.front());
        if (initial == 'c' && startsWithIgnoringCase(part, "Charset=")) {
            // A later CHARSET wins, also when it names nothing known.
            mTextEncoding = encodingNamed(unquoted(afterLastEquals(part)));
        } else if (initial == 'e' && startsWithIgnoringCase(part, "ENCODING")) {
            const QByteArrayView word = unquoted(afterLastEquals(part));
            if (equalsIgnoringCase(word, "BASE64") || equalsIgnoringCase(word, "b"))
                mISB64Encoded = true;
            else if (equalsIgnoringCase(word, "QUOTED-PRINTABLE"))
                mIsQuotedPrintableEncoded = true;
        } else if (!first && mayBeEncodingWord(part)) {
            // vCard 2.1 names the encoding with a bare word.
            const QByteArrayView word = unquoted(part);
            if (equalsIgnoringCase(word, "BASE64"))
                mISB64Encoded = true;
            else if (equalsIgnoringCase(word, "QUOTED-PRINTABLE"))
                mIsQuotedPrintableEncoded = true;
        }
        first = false;
        start = end + 1;
    }
}

QByteArrayView cvCardLabel::parameterValue(QByteArrayView name) const
{
    QByteArrayView value;
    anyParameter(mCompleteString, [&](QByteArrayView part) {
        const qsizetype eq = indexOfByte(part, '=');
        if (eq < 0 || !equalsIgnoringCase(trimmed(part.first(eq)), name))
            return false;
        value = unquoted(part.sliced(eq + 1));
        return true;
    });
    return value;
}

QString cvCardLabel::Identifier() const
{
    return QString::fromUtf8(identifierBytes());
}

quint16 cvCardLabel::wordMark(QByteArrayView word)
{
    switch (word.size()) {
    case 3:
        return equalsIgnoringCase(word, "FAX") ? kFaxWord : 0;
    case 4:
        if (equalsIgnoringCase(word, "WORK"))
            return kWorkWord;
        if (equalsIgnoringCase(word, "HOME"))
            return kHomeWord;
        return equalsIgnoringCase(word, "CELL") ? kCellWord : 0;
    case 5:
        return equalsIgnoringCase(word, "OTHER") ? kOtherWord : 0;
    default:
        return 0;
    }
}

// Calls f(word) for every TYPE word of label: a bare parameter or an item of a TYPE= list,
// quotes stripped; stops when f returns true.
template <typename F> static bool anyTypeWord(QByteArrayView label, F f)
{
    return anyParameter(label, [&f](QByteArrayView part) {
        const qsizetype eq = indexOfByte(part, '=');
        if (eq < 0)
            return f(unquoted(part));
        if (!equalsIgnoringCase(trimmed(part.first(eq)), "TYPE"))
            return false;
        QByteArrayView list = unquoted(part.sliced(eq + 1));
        while (true) {
            const qsizetype comma = indexOfByte(list, ',');
            const QByteArrayView item = comma < 0 ? list : list.first(comma);
            if (f(unquoted(item)))
                return true;
            if (comma < 0)
                return false;
            list = list.sliced(comma + 1);
        }
    });
}

namespace
{

// Four bytes of text with ASCII letters in lower case; other bytes may change too, so only
// compare the result with letters.
quint32 fourLower(const char* p)
{
    quint32 v;
    std::memcpy(&v, p, 4);
    return v | 0x20202020u;
}

constexpr quint32 fourLetters(const char (&word)[5])
{
    return quint32(uchar(word[0])) | quint32(uchar(word[1])) << 8 | quint32(uchar(word[2])) << 16
        | quint32(uchar(word[3])) << 24;
}

} // namespace

// The substring marks that start at position i ("work;", "=work", "home;", "=home", "other",
// any case); i + 4 <= size.
quint16 cvCardLabel::substringMarksAt(const char* data, qsizetype size, qsizetype i)
{
    const quint32 four = fourLower(data + i);
    const bool bounded = (i + 4 < size && data[i + 4] == ';') || (i > 0 && data[i - 1] == '=');
    if (four == qFromLittleEndian(fourLetters("work")))
        return bounded ? kWorkText : 0;
    if (four == qFromLittleEndian(fourLetters("home")))
        return bounded ? kHomeText : 0;
    if (four == qFromLittleEndian(fourLetters("othe")))
        return i + 4 < size && lowerAscii(data[i + 4]) == 'r' ? kOtherText : 0;
    return 0;
}

namespace
{

// The label with the quoted value of a LABEL parameter (a 4.0 address as one text) blanked: its
// words are the address's, not the line's kind ("Work; Home 1" in a home address).
QByteArray withoutAddressText(QByteArrayView label)
{
    QByteArray blanked = label.toByteArray();
    const QByteArray lower = blanked.toLower();
    for (qsizetype at = lower.indexOf("label=\""); at >= 0; at = lower.indexOf("label=\"", at)) {
        for (at += 7; at < blanked.size() && blanked[at] != '"'; ++at)
            blanked[at] = ' ';
    }
    return blanked;
}

} // namespace

quint16 cvCardLabel::marks() const
{
    if (mMarks & kMarksFound)
        return mMarks;
    QByteArray blanked;
    QByteArrayView label(mCompleteString);
    if (containsIgnoringCase(label, "LABEL=\"")) {
        blanked = withoutAddressText(label);
        label = blanked;
    }
    quint16 found = kMarksFound;
    // The substring forms, looked for where a "w", "h" or "o" (any case) stands.
    const char* data = label.data();
    const qsizetype n = label.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lower = _mm_set1_epi8(0x20);
    for (; i + 16 <= n; i += 16) {
        const __m128i chunk
            = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), lower);
        unsigned hits = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('w')),
                                               _mm_cmpeq_epi8(chunk, _mm_set1_epi8('h'))),
                _mm_cmpeq_epi8(chunk, _mm_set1_epi8('o')))));
        for (; hits; hits &= hits - 1) {
            const qsizetype at = i + __builtin_ctz(hits);
            if (at + 4 <= n)
                found |= substringMarksAt(data, n, at);
        }
    }
#endif
    for (; i + 4 <= n; ++i) {
        const char c = char(data[i] | 0x20);
        if (c == 'w' || c == 'h' || c == 'o')
            found |= substringMarksAt(data, n, i);
    }
    anyTypeWord(label, [&found](QByteArrayView word) {
        found |= wordMark(word);
        return false;
    });
    mMarks = found;
    return found;
}

bool cvCardLabel::scanTypeWords(QByteArrayView word) const
{
    return anyTypeWord(QByteArrayView(mCompleteString),
        [word](QByteArrayView candidate) { return equalsIgnoringCase(candidate, word); });
}

bool cvCardLabel::hasTypeWord(QByteArrayView word) const
{
    const quint16 mark = wordMark(word);
    return mark ? (marks() & mark) != 0 : scanTypeWords(word);
}

bool cvCardLabel::ContainsWork() const
{
    return marks() & (kWorkText | kWorkWord);
}

bool cvCardLabel::ContainsHome() const
{
    return marks() & (kHomeText | kHomeWord);
}

bool cvCardLabel::ContainsOther() const
{
    // "other" anywhere, inside longer words too (X-OTHERNAME).
    return marks() & kOtherText;
}
