#pragma once

#include "app/SystemInformation.h"

#include <QString>
#include <QStringView>
#include <concepts>
#include <initializer_list>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The text of one output content line, appended straight to the text it belongs to (a whole
// card), so that no line, value or TYPE list is built on its own first. The card writer and
// cvCardLine::tovCardString share it, so both render a line the same way.
//
// Out is a QString or any text with append(QStringView) and append(QChar).
namespace vCardLineText
{

using Version = SystemInformation::evCardFormatVersion;

namespace detail
{

// "\", ",", ";", CR and LF: one bit per ASCII character.
inline bool needsEscape(char16_t u)
{
    constexpr quint64 kLow = 1ull << '\n' | 1ull << '\r' | 1ull << ',' | 1ull << ';';
    constexpr quint64 kHigh = 1ull << ('\\' - 64);
    return u < 64 ? (kLow >> u) & 1 : u < 128 && (kHigh >> (u - 64)) & 1;
}

inline bool isLineEnd(char16_t u)
{
    return u == u'\r' || u == u'\n';
}

// The same without ",": in 2.1 a comma separates nothing.
inline bool needsEscapeButComma(char16_t u)
{
    return u != u',' && needsEscape(u);
}

#if defined(__SSE2__)
// Two bits for each of the eight characters of chars that any of the tests above may pick.
inline unsigned specialsIn(__m128i chars)
{
    __m128i hits = _mm_cmpeq_epi16(chars, _mm_set1_epi16('\n'));
    hits = _mm_or_si128(hits, _mm_cmpeq_epi16(chars, _mm_set1_epi16('\r')));
    hits = _mm_or_si128(hits, _mm_cmpeq_epi16(chars, _mm_set1_epi16(',')));
    hits = _mm_or_si128(hits, _mm_cmpeq_epi16(chars, _mm_set1_epi16(';')));
    hits = _mm_or_si128(hits, _mm_cmpeq_epi16(chars, _mm_set1_epi16('\\')));
    return unsigned(_mm_movemask_epi8(hits));
}
#endif

// Whether the eight characters at p may hold one that any of the tests above picks; false
// lets a scan pass over all eight at once. Always true without the instructions for it.
inline bool mayHoldSpecial([[maybe_unused]] const char16_t* p)
{
#if defined(__SSE2__)
    return specialsIn(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) != 0;
#else
    return true;
#endif
}

// An output that hands out room to write into (extend) and takes back what was not used
// (giveBack).
template <typename Out>
concept WritesInPlace = requires(Out& out, qsizetype count)
{
    {
        out.extend(count)
        } -> std::same_as<char16_t*>;
    out.giveBack(count);
};

// An output that wants to know when a text beyond ASCII was appended (markWide), so that it
// can tell an ASCII line from its length alone.
template <typename Out>
concept MarksWide = requires(Out& out)
{
    out.markWide();
};

// Tells out that units, the OR of appended units, went beyond ASCII.
template <typename Out> void noteUnits(Out& out, char16_t units)
{
    if constexpr (MarksWide<Out>) {
        if (units >= 0x80)
            out.markWide();
    }
}

// appendWith for an output that hands out room: the value is written in one pass, eight
// characters at a time where none of them needs an escape.
template <typename Out, typename IsSpecial>
void appendInPlace(Out& out, QStringView value, IsSpecial isSpecial, bool escapeSeparators)
{
    const char16_t* const data = value.utf16();
    const qsizetype n = value.size();
    // An escape makes two characters of one, so twice the value is enough.
    char16_t* const start = out.extend(2 * n);
    char16_t* to = start;
    char16_t units = 0;
#if defined(__SSE2__)
    __m128i wide = _mm_setzero_si128();
#endif
    qsizetype i = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (n - i >= 8) {
            // The eight are stored whole, and as many as come before the first that may need
            // an escape are taken: the room holds them (n - i >= 8 leaves twice that ahead).
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), chars);
            if constexpr (MarksWide<Out>)
                wide = _mm_or_si128(wide, chars);
            const unsigned specials = specialsIn(chars);
            const qsizetype plain = specials ? __builtin_ctz(specials) / 2 : 8;
            i += plain;
            to += plain;
            if (plain == 8)
                continue;
        }
#endif
        const char16_t u = data[i++];
        units |= u;
        if (!isSpecial(u)) {
            *to++ = u;
        } else if (isLineEnd(u)) {
            // CR LF, a lone CR and a lone LF each become one escaped line end.
            if (u == u'\r' && i < n && data[i] == u'\n')
                ++i;
            *to++ = u'\\';
            *to++ = u'n';
        } else if (escapeSeparators) {
            *to++ = u'\\';
            *to++ = u;
        }
    }
    out.giveBack(2 * n - (to - start));
#if defined(__SSE2__)
    if constexpr (MarksWide<Out>) {
        const __m128i high = _mm_and_si128(wide, _mm_set1_epi16(short(0xFF80)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
            units |= 0x80;
    }
#endif
    noteUnits(out, units);
}

// Appends value with the characters isSpecial picks escaped; runs of other characters are
// appended in one piece, so a value with nothing to escape is one append. isSpecial is a
// lambda rather than a function pointer, so the test of every character is inlined.
template <typename Out, typename IsSpecial>
void appendWith(Out& out, QStringView value, IsSpecial isSpecial, bool escapeSeparators)
{
    if constexpr (WritesInPlace<Out>) {
        appendInPlace(out, value, isSpecial, escapeSeparators);
        return;
    }
    const char16_t* const data = value.utf16();
    const qsizetype n = value.size();
    qsizetype plainStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        while (n - i >= 8 && !mayHoldSpecial(data + i))
            i += 8;
        if (i == n)
            break;
        const char16_t u = data[i];
        if (!isSpecial(u))
            continue;
        out.append(QStringView(data + plainStart, i - plainStart));
        if (isLineEnd(u)) {
            // CR LF, a lone CR and a lone LF each become one escaped line end.
            if (u == u'\r' && i + 1 < n && data[i + 1] == u'\n')
                ++i;
            out.append(QStringView(u"\\n"));
        } else if (escapeSeparators) {
            out.append(QChar(u'\\'));
            out.append(QChar(u));
        }
        plainStart = i + 1;
    }
    out.append(QStringView(data + plainStart, n - plainStart));
}

} // namespace detail

// Appends value with "\", "," and ";" escaped and every line end (CR LF, lone CR, lone LF)
// written as "\n".
template <typename Out> void appendEscaped(Out& out, QStringView value)
{
    detail::appendWith(
        out, value, [](char16_t u) { return detail::needsEscape(u); }, true);
}

// Appends a value whose commas stay as they are; the rest is escaped as appendEscaped does.
template <typename Out> void appendListEscaped(Out& out, QStringView value)
{
    detail::appendWith(
        out, value, [](char16_t u) { return detail::needsEscapeButComma(u); }, true);
}

// The same as appendEscaped as the version needs it: 2.1 leaves "," as it is.
template <typename Out> void appendEscaped(Out& out, QStringView value, Version version)
{
    if (version == Version::version21)
        appendListEscaped(out, value);
    else
        appendEscaped(out, value);
}

// Appends value with only its line ends written as "\n": for values written as they are,
// where a raw line end would start a property line of its own choosing.
template <typename Out> void appendWithEscapedLineEnds(Out& out, QStringView value)
{
    detail::appendWith(
        out, value, [](char16_t u) { return detail::isLineEnd(u); }, false);
}

// True when identifier names the GEO property, whose values are written as they are.
bool isVerbatim(QStringView identifier);

// Whether every unit of text is ASCII. (Asked of a line's worth of text at most.)
inline bool isAscii(QStringView text)
{
    char16_t all = 0;
    for (const QChar c : text)
        all |= c.unicode();
    return all < 0x80;
}

// Where the longest run of whole characters from start that takes at most octets octets of
// UTF-8 ends (text.size() when all of it fits): where a line is folded.
inline qsizetype utf8Prefix(QStringView text, qsizetype start, qsizetype octets)
{
    const char16_t* const data = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = start;
    for (; i < n; ++i) {
        const char16_t u = data[i];
        const bool pair
            = QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(data[i + 1]);
        const qsizetype width = pair ? 4 : 1 + (u >= 0x80) + (u >= 0x800);
        if (width > octets)
            return i;
        octets -= width;
        if (pair)
            ++i;
    }
    return n;
}

// The octets of text in UTF-8, or a few more where it holds surrogate pairs (each counted as
// six, not four): enough to tell that a line fits without finding its characters.
inline qsizetype utf8OctetsAtMost(QStringView text)
{
    const char16_t* const data = text.utf16();
    const qsizetype n = text.size();
    qsizetype octets = n;
    for (qsizetype i = 0; i < n; ++i)
        octets += (data[i] >= 0x80) + (data[i] >= 0x800);
    return octets;
}

// Appends the TYPE words in the form of the version: 2.1 ";"-joined bare words (nothing when
// the only word is empty), later versions ";TYPE=" and ","-joined words.
template <typename Out, typename Words>
void appendTypes(Out& out, const Words& types, Version version)
{
    const auto count = qsizetype(std::size(types));
    if (count == 0)
        return;
    const bool bare = version == Version::version21;
    if (bare) {
        if (count == 1 && QStringView(*std::begin(types)).isEmpty())
            return;
        out.append(QChar(u';'));
    } else {
        out.append(QStringView(u";TYPE="));
    }
    bool first = true;
    for (const auto& word : types) {
        if (!first)
            out.append(QChar(bare ? u';' : u','));
        first = false;
        out.append(QStringView(word));
    }
}

// Appends the whole line without a line end: identifier, TYPE words, ":", the values
// ";"-joined and escaped (GEO values as they are).
template <typename Out, typename Words, typename Values>
void appendLine(
    Out& out, QStringView identifier, const Words& types, const Values& values, Version version)
{
    out.append(identifier);
    appendTypes(out, types, version);
    out.append(QChar(u':'));
    const bool verbatim = isVerbatim(identifier);
    bool first = true;
    for (const auto& value : values) {
        if (!first)
            out.append(QChar(u';'));
        first = false;
        if (verbatim)
            out.append(QStringView(value));
        else
            appendEscaped(out, QStringView(value));
    }
}

// The same for lines written from literal lists.
template <typename Out>
void appendLine(Out& out, QStringView identifier, std::initializer_list<QStringView> types,
    std::initializer_list<QStringView> values, Version version)
{
    appendLine<Out, std::initializer_list<QStringView>, std::initializer_list<QStringView>>(
        out, identifier, types, values, version);
}

} // namespace vCardLineText
