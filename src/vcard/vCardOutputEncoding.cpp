#include "vcard/vCardOutputEncoding.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vCardOutputEncoding
{

namespace
{

// Copies the run of ASCII characters at in to out as bytes and moves both past it: four
// characters at a time while whole blocks are ASCII, which is most of every card.
void copyAsciiRun(const char16_t*& in, const char16_t* end, char*& out)
{
#if defined(__SSE2__)
    // Eight at a time where the processor has the instructions: one test, one pack.
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    while (end - in >= 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i highBits = _mm_and_si128(chars, high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(highBits, _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(chars, chars));
        in += 8;
        out += 8;
    }
#endif
    while (end - in >= 4) {
        quint64 block;
        std::memcpy(&block, in, sizeof block);
        if (block & 0xFF80FF80FF80FF80ull)
            break;
        out[0] = char(in[0]);
        out[1] = char(in[1]);
        out[2] = char(in[2]);
        out[3] = char(in[3]);
        in += 4;
        out += 4;
    }
    while (in < end && *in < 0x80)
        *out++ = char(*in++);
}

// One byte per BMP character, learnt from the converter one character at a time. Taking a
// text apart character by character gives the converter's own result only for a code page
// without shift states; a character that takes any other number of bytes than one (a
// multi-byte code page, or a stateful one that shifts) shows that the table cannot stand in
// for the converter, and the encoding is then always converted whole.
class SingleByteTable
{
public:
    explicit SingleByteTable(const TextEncoding& encoding)
        : mEncoding(encoding)
    {
        mBytes.fill(kUnknown);
        for (char16_t u = 0xD800; u <= 0xDFFF; ++u)
            mBytes[u] = kSurrogate;
        // Most code pages write ASCII as it is; those are copied without the table.
        mAsciiAsIs = true;
        for (char16_t u = 0; u < 0x80 && mUsable; ++u)
            mAsciiAsIs = learn(u) == std::int16_t(u) && mAsciiAsIs;
    }

    const TextEncoding& encoding() const { return mEncoding; }

    // False when the table cannot stand in for the converter on text; out is then undefined.
    // lost is set when a character the encoding lacks was met.
    bool encode(QStringView text, QByteArray& out, bool& lost)
    {
        if (!mUsable)
            return false;
        out.resize(text.size());
        char* p = out.data();
        const char16_t* in = text.utf16();
        const char16_t* const end = in + text.size();
        while (in < end) {
            if (mAsciiAsIs) {
                copyAsciiRun(in, end, p);
                if (in == end)
                    break;
            }
            const char16_t u = *in++;
            std::int16_t byte = mBytes[u];
            // One test for the rare cases: not learnt yet, a surrogate, a character lacked.
            if (std::uint16_t(byte) > 0xFF) {
                if (byte == kSurrogate)
                    return false; // pairs and lone halves are rare: the converter decides
                if (byte < 0)
                    byte = learn(u);
                if (!mUsable)
                    return false;
                lost = lost || (byte & kLacked) != 0;
                byte &= 0xFF;
            }
            *p++ = char(byte);
        }
        return true;
    }

private:
    static constexpr std::int16_t kUnknown = -1;
    static constexpr std::int16_t kSurrogate = -2;
    // Beside the byte of a character the encoding lacks (its "?" or a look-alike).
    static constexpr std::int16_t kLacked = 0x100;

    std::int16_t learn(char16_t u)
    {
        const QChar c(u);
        const QByteArray bytes = mEncoding.encode(QStringView(&c, 1));
        if (bytes.size() != 1) {
            mUsable = false;
            return kUnknown;
        }
        // A character that does not read back is lost in this encoding.
        const bool lacked = mEncoding.decode(bytes) != QStringView(&c, 1);
        mBytes[u] = std::int16_t(uchar(bytes[0]) | (lacked ? kLacked : 0));
        return mBytes[u];
    }

    TextEncoding mEncoding;
    bool mUsable = true;
    bool mAsciiAsIs = false;
    std::array<std::int16_t, 0x10000> mBytes;
};

SingleByteTable& tableFor(const TextEncoding& encoding)
{
    // One export uses one encoding, so one table (the last one) is kept per thread.
    thread_local std::unique_ptr<SingleByteTable> table;
    if (!table || table->encoding() != encoding)
        table = std::make_unique<SingleByteTable>(encoding);
    return *table;
}

} // namespace

QByteArray toUtf8(QStringView text)
{
    // Written into a reused buffer of the worst-case size; the card takes a copy of exactly
    // its own size. A card with a large photo gets a buffer of its own, so that the thread
    // does not keep megabytes for the rest of its life.
    constexpr qsizetype kKeptBufferSize = 256 * 1024;
    const qsizetype needed = 3 * text.size();
    thread_local QByteArray kept;
    QByteArray own;
    QByteArray& buffer = needed <= kKeptBufferSize ? kept : own;
    if (buffer.size() < needed)
        buffer.resize(needed);

    char* out = buffer.data();
    const char16_t* in = text.utf16();
    const char16_t* const end = in + text.size();
    while (in < end) {
        copyAsciiRun(in, end, out);
        if (in == end)
            break;
        const char16_t u = *in++;
        if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            // Pairs and lone halves are rare: Qt's own conversion decides.
            QByteArray bytes = text.toUtf8();
            bytes.squeeze();
            return bytes;
        }
    }
    return QByteArray(buffer.constData(), out - buffer.constData());
}

QByteArray encode(QStringView text, const TextEncoding& encoding, bool* lost)
{
    if (encoding.isNull() || encoding == TextEncoding::utf8())
        return toUtf8(text);
    if (!encoding.isUnicode()) {
        QByteArray bytes;
        bool lacked = false;
        if (tableFor(encoding).encode(text, bytes, lacked)) {
            if (lost)
                *lost = lacked;
            return bytes;
        }
    }
    QByteArray bytes = encoding.encode(text);
    // A Unicode encoding holds every character.
    if (lost)
        *lost = !encoding.isUnicode() && encoding.decode(bytes) != text;
    return bytes;
}

} // namespace vCardOutputEncoding
