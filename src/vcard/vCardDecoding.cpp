/*
 * Decodes vCard values: Base64 and quoted-printable bodies, backslash escapes in UTF-16 and UTF-8
 * text, ";"-separated components, the colon that ends a line's label, and ASCII case-insensitive
 * search. Undoing escapes in UTF-8 comes in three forms: plain, one that writes into a
 * vCardTextArena with ASCII fast paths, and one that decodes long values piece by piece and asks a
 * callback between pieces whether to go on. isPlainUtf8 tells whether bytes can be decoded in
 * parts with the same result as decoding them whole.
 */
#include "vcard/vCardDecoding.h"

#include "platform/base/LineEnd.h"
#include "vcard/vCardTextArena.h"

#include <QStringDecoder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace vCardDecoding
{

namespace
{

// Maps each byte to its sextet, from 0 to 63, or to -1 for any byte outside the alphabet, such as
// '=' padding, line breaks and blanks. One sign test then tells data from everything else.
constexpr std::array<signed char, 256> makeBase64Table()
{
    std::array<signed char, 256> table {};
    for (auto& v : table)
        v = -1;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return table;
}
constexpr std::array<signed char, 256> kBase64 = makeBase64Table();

// Returns -1 for a non-hex character, which makes decodeQuotedPrintable copy the '=' as written.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

QByteArray decodeBase64(QByteArrayView encoded)
{
    QByteArray out;
    // Allows three bytes per whole group of four, plus room for the at most two bytes a trailing
    // partial group yields. Skipped characters only lower the count, and truncate trims what is
    // unused.
    out.resize(encoded.size() / 4 * 3 + 3);
    char* dst = out.data();
    const uchar* src = reinterpret_cast<const uchar*>(encoded.data());
    const uchar* const end = src + encoded.size();
    // Whole groups of four alphabet characters, the usual case, go four at a time; the first
    // group holding anything else falls through to the character loop, which skips it.
    while (end - src >= 4) {
        const int a = kBase64[src[0]];
        const int b = kBase64[src[1]];
        const int c = kBase64[src[2]];
        const int d = kBase64[src[3]];
        // A negative entry in any of the four sets the sign bit of the OR, so one test catches
        // every non-alphabet character.
        if ((a | b | c | d) < 0)
            break;
        const quint32 acc
            = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | quint32(d);
        dst[0] = char(acc >> 16);
        dst[1] = char(acc >> 8);
        dst[2] = char(acc);
        dst += 3;
        src += 4;
    }
    quint32 acc = 0;
    int sextets = 0;
    // Picks up where the fast loop stopped and skips non-alphabet bytes wherever they fall. For
    // "QQ==", the fast loop breaks at once, and this loop leaves two sextets with acc = 16 << 6 |
    // 16 = 1040.
    for (; src < end; ++src) {
        const int v = kBase64[*src];
        if (v < 0)
            continue;
        acc = (acc << 6) | quint32(v);
        if (++sextets == 4) {
            *dst++ = char(acc >> 16);
            *dst++ = char(acc >> 8);
            *dst++ = char(acc);
            acc = 0;
            sextets = 0;
        }
    }
    // Two leftover sextets hold 12 bits, of which the top 8 make one byte: 1040 >> 4 = 65, 'A'.
    // Three sextets hold 18 bits and make two bytes. A lone sextet cannot make a byte and is
    // dropped.
    if (sextets == 2) {
        *dst++ = char(acc >> 4);
    } else if (sextets == 3) {
        *dst++ = char(acc >> 10);
        *dst++ = char(acc >> 2);
    }
    out.truncate(dst - out.constData());
    return out;
}

QByteArray decodeQuotedPrintable(QByteArrayView encoded)
{
    QByteArray out(encoded.size(), Qt::Uninitialized); // no byte grows
    char* dst = out.data();
    const qsizetype n = encoded.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = encoded[i];
        if (c == '=' && i + 1 == n)
            break; // a soft line break with no line after it
        // An '=' counts as an escape only with two hex digits after it, so "=41" gives 4 * 16 + 1
        // = 65. Otherwise, or when fewer characters follow, the '=' is copied as written.
        if (c == '=' && i + 2 < n) {
            const int hi = hexValue(encoded[i + 1]);
            const int lo = hexValue(encoded[i + 2]);
            if (hi >= 0 && lo >= 0) {
                *dst++ = char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        *dst++ = c;
    }
    out.truncate(dst - out.constData());
    return out;
}

QString unescape(QStringView value)
{
    if (!value.contains(u'\\'))
        return value.toString();
    QString out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        // A backslash before any other character, or at the very end, is kept, and the character
        // after it is copied on the next turn. \n or \N becomes LineEnd::text().
        if (c == u'\\' && i + 1 < n) {
            const QChar next = value[i + 1];
            if (next == u'\\' || next == u';' || next == u',' || next == u':' || next == u'"') {
                out.append(next);
                ++i;
                continue;
            }
            if (next == u'n' || next == u'N') {
                out.append(LineEnd::text());
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

// A text with no backslash comes back as the QString given, without a scan of its own.
QString unescape(const QString& value)
{
    return value.contains(u'\\') ? unescape(QStringView(value)) : value;
}

// Splits at each ';' that no backslash precedes and unescapes each part, so "a\;b;c" gives "a;b"
// and "c". An empty value gives one empty part, and a trailing ';' adds an empty last part.
QStringList components(QStringView value)
{
    QStringList parts;
    parts.reserve(value.count(u';') + 1);
    qsizetype start = 0;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        if (c == u'\\') {
            ++i; // the escaped character never separates
        } else if (c == u';') {
            parts.append(unescape(value.sliced(start, i - start)));
            start = i + 1;
        }
    }
    parts.append(unescape(value.sliced(qMin(start, n))));
    return parts;
}

bool isPlainUtf8(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
#if defined(__SSE2__)
    // Sixteen bytes at a time: movemask gathers their high bits, so a zero result means all
    // sixteen are ASCII.
    while (
        end - p >= 16 && !_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))))
        p += 16;
#endif
    while (p < end && uchar(*p) < 0x80)
        ++p;
    // Every byte before p is ASCII, so the search for byte-order marks below can start at p.
    if (p == end)
        return true;
    // The decoder drops a byte-order mark at the start of every text it decodes, so a value
    // cut into parts would lose marks the whole value keeps.
    if (!bytes.isValidUtf8())
        return false;
    // In valid UTF-8 a mark's first byte starts a sequence, so looking at each 0xEF will do.
    for (const char* mark = p;
         (mark = static_cast<const char*>(std::memchr(mark, '\xEF', size_t(end - mark)))); ++mark)
        if (end - mark >= 3 && mark[1] == '\xBB' && mark[2] == '\xBF')
            return false;
    return true;
}

// Bytes before the first backslash are copied in one step, and a value of up to 512 bytes needs no
// heap buffer for the unescaped bytes.
QString unescapeUtf8(QByteArrayView value)
{
    // memchr is never handed the data of an empty view.
    const char* backslash = value.isEmpty()
        ? nullptr
        : static_cast<const char*>(std::memchr(value.data(), '\\', size_t(value.size())));
    if (!backslash)
        return QString::fromUtf8(value);
    QVarLengthArray<char, 512> out;
    out.reserve(value.size()); // no escape grows: "\n" and the line end are two bytes each
    out.append(value.data(), backslash - value.data());
    const qsizetype n = value.size();
    for (qsizetype i = backslash - value.data(); i < n; ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < n) {
            const char next = value[i + 1];
            if (next == '\\' || next == ';' || next == ',' || next == ':' || next == '"') {
                out.append(next);
                ++i;
                continue;
            }
            if (next == 'n' || next == 'N') {
                out.append(LineEnd::kBytes, sizeof(LineEnd::kBytes) - 1);
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out.constData(), out.size());
}

namespace
{

// What a value's bytes hold beside plain ASCII letters: a byte of 0x80 or more, a backslash.
struct ValueBytes {
    bool eightBit = false;
    bool backslash = false;
};

// ORs the flags over the whole value rather than stopping early. SSE2 handles whole 16-byte
// blocks, and the byte loop handles the tail.
ValueBytes scanValue(const char* data, qsizetype size)
{
    qsizetype i = 0;
    int high = 0;
    int backslash = 0;
#if defined(__SSE2__)
    const __m128i slash = _mm_set1_epi8('\\');
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        high |= _mm_movemask_epi8(chunk);
        backslash |= _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, slash));
    }
#endif
    for (; i < size; ++i) {
        high |= uchar(data[i]) & 0x80;
        backslash |= data[i] == '\\';
    }
    return { high != 0, backslash != 0 };
}

// ASCII bytes as UTF-16, sixteen at a time where the instructions are there.
void widenAscii(const char* from, qsizetype size, char16_t* to)
{
    // Pairing each byte with a zero byte gives its little-endian UTF-16 unit: unpacklo widens
    // bytes 0 to 7 and unpackhi widens bytes 8 to 15.
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
#endif
    for (; i < size; ++i)
        to[i] = char16_t(uchar(from[i]));
}

// ASCII bytes as UTF-16 with the escapes undone as unescapeUtf8 undoes them; the count written.
qsizetype widenAsciiUnescaped(const char* from, qsizetype size, char16_t* to)
{
    // Every byte here is below 0x80, so each one maps to one UTF-16 unit, and the count returned
    // is never more than size.
    char16_t* out = to;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = from[i];
        if (c == '\\' && i + 1 < size) {
            const char next = from[i + 1];
            if (next == '\\' || next == ';' || next == ',' || next == ':' || next == '"') {
                *out++ = char16_t(next);
                ++i;
                continue;
            }
            if (next == 'n' || next == 'N') {
                for (const char e : QByteArrayView(LineEnd::kBytes, sizeof(LineEnd::kBytes) - 1))
                    *out++ = char16_t(e);
                ++i;
                continue;
            }
        }
        *out++ = char16_t(uchar(c));
    }
    return out - to;
}

} // namespace

QString unescapeUtf8(QByteArrayView value, vCardTextArena& arena)
{
    // Empty values, and values longer than the arena takes, go through the plain form.
    if (value.isEmpty() || value.size() > vCardTextArena::kLongestText)
        return unescapeUtf8(value);
    const ValueBytes held = scanValue(value.data(), value.size());
    // Any byte of 0x80 or more needs a real UTF-8 decoder, so the value is decoded first and then
    // passed to arena.copy.
    if (held.eightBit)
        return arena.copy(unescapeUtf8(value));
    // No escape grows: "\\n" and the line end are two characters each.
    char16_t* const to = arena.room(value.size());
    // Without escapes, exactly value.size() units are taken; with escapes, only as many as
    // widenAsciiUnescaped wrote.
    if (!held.backslash) {
        widenAscii(value.data(), value.size(), to);
        return arena.take(value.size());
    }
    return arena.take(widenAsciiUnescaped(value.data(), value.size(), to));
}

std::optional<QString> unescapeUtf8(QByteArrayView value, const std::function<bool()>& keepGoing)
{
    // Without a callback, or at kValuePieceBytes or fewer, the value is decoded in one go.
    // Otherwise each piece of up to kValuePieceBytes bytes is unescaped into piece and fed to one
    // decoder.
    if (value.size() <= kValuePieceBytes || !keepGoing)
        return unescapeUtf8(value);
    // UTF-8 never takes fewer bytes than UTF-16 takes code units, and no escape grows.
    QString text(value.size(), Qt::Uninitialized);
    QChar* out = text.data();
    // Stateful: a character whose bytes straddle two pieces is decoded whole.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    std::string piece;
    piece.reserve(size_t(kValuePieceBytes) + 2);
    const char* const data = value.data();
    const qsizetype n = value.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype stop = std::min(n, i + kValuePieceBytes);
        piece.clear();
        while (i < stop) {
            const void* found = std::memchr(data + i, '\\', size_t(stop - i));
            // run is the index of the next backslash in this piece, or stop when none is left, and
            // the bytes before it go in unchanged.
            const qsizetype run = found ? static_cast<const char*>(found) - data : stop;
            piece.append(data + i, size_t(run - i));
            i = run;
            if (i == stop)
                break;
            // An escape may end one byte past the piece; the next piece starts after it.
            const char next = i + 1 < n ? data[i + 1] : '\0';
            if (next == '\\' || next == ';' || next == ',' || next == ':' || next == '"') {
                piece.push_back(next);
                i += 2;
            } else if (next == 'n' || next == 'N') {
                piece.append(LineEnd::kBytes, sizeof(LineEnd::kBytes) - 1);
                i += 2;
            } else {
                // A backslash before any other byte, or as the last byte (where next is '\0'), is
                // kept, and the byte after it is read as ordinary text.
                piece.push_back('\\');
                ++i;
            }
        }
        out = utf8.appendToBuffer(out, QByteArrayView(piece.data(), qsizetype(piece.size())));
        // keepGoing is asked only while bytes remain, so a value that ends with this piece is
        // finished even if the answer would be false.
        if (i < n && !keepGoing())
            return std::nullopt;
    }
    // Escapes and multi-byte characters leave fewer units than value.size(), so the text is cut to
    // what the decoder wrote.
    text.truncate(out - text.constData());
    return text;
}

// Splits the same way as components, but each part is a view into value with its escapes still in
// it. parts is cleared first, so one list can be passed again for each line.
void componentBytes(QByteArrayView value, ComponentViews& parts)
{
    parts.clear();
    qsizetype start = 0;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = value[i];
        if (c == '\\') {
            ++i; // the escaped character never separates
        } else if (c == ';') {
            parts.append(value.sliced(start, i - start));
            start = i + 1;
        }
    }
    parts.append(value.sliced(qMin(start, n)));
}

// Returns the index of the colon that ends a line's name and parameters, or -1 when there is none.
// Colons inside double-quoted parameter values don't count: in X;LABEL="a:b":v, the colon before v
// is returned.
qsizetype labelColon(QByteArrayView line)
{
    const char* data = line.data();
    const size_t size = size_t(line.size());
    const char* colon = size ? static_cast<const char*>(std::memchr(data, ':', size)) : nullptr;
    if (!colon)
        return -1;
    // Most labels hold no quote before their colon.
    if (!std::memchr(data, '"', size_t(colon - data)))
        return colon - data;
    // Scans the whole line, toggling on each quote. If no colon stands outside quotes, as when a
    // quote never closes, the first colon is returned after all.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return colon - data;
}

bool containsIgnoringCase(QByteArrayView haystack, QByteArrayView needle)
{
    // An empty needle, or one longer than haystack, gives false.
    if (needle.isEmpty() || haystack.size() < needle.size())
        return false;
    const char first = lowerAscii(needle[0]);
    const QByteArrayView rest = needle.sliced(1);
    // last is the final start that leaves room for the whole needle, so a haystack of 10 and a
    // needle of 2 give 8. Only starts whose lower-cased first byte matches get the full
    // comparison.
    const qsizetype last = haystack.size() - needle.size();
    for (qsizetype i = 0; i <= last; ++i)
        if (lowerAscii(haystack[i]) == first
            && equalsIgnoringCase(haystack.sliced(i + 1, rest.size()), rest))
            return true;
    return false;
}

} // namespace vCardDecoding
