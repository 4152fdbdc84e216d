#include "platform/text/TextDetection.h"

#include <uchardet/uchardet.h>

#include <array>
#include <memory>

namespace TextDetection
{

namespace
{

// Enough characters to see the pattern, few enough to cost nothing on a large file.
constexpr qsizetype kSample = 4096;

// Zero bytes at each position of the groups of width bytes that the sample holds.
template <int width> std::array<qsizetype, width> zerosByPosition(QByteArrayView sample)
{
    std::array<qsizetype, width> zeros {};
    for (qsizetype i = 0; i < sample.size(); ++i)
        if (sample[i] == 0)
            ++zeros[size_t(i % width)];
    return zeros;
}

// In UTF-32 the top byte of every character is zero and the next one nearly always (only
// characters beyond the first 65,536 set it); the lowest byte is zero only in rare characters.
TextEncoding utf32Pattern(QByteArrayView bytes)
{
    const qsizetype groups = qMin(bytes.size(), kSample) / 4;
    if (groups < 1)
        return {};
    const auto z = zerosByPosition<4>(bytes.first(groups * 4));
    if (z[3] == groups && z[2] * 10 >= groups * 9 && z[0] * 10 <= groups)
        return TextEncoding::utf32LE();
    if (z[0] == groups && z[1] * 10 >= groups * 9 && z[3] * 10 <= groups)
        return TextEncoding::utf32BE();
    return {};
}

// How far the high bytes of UTF-16 code units at offset high (0 or 1) of each pair look like
// text: zero for a Latin letter, digit, blank or punctuation mark; otherwise, in text of one
// other script, mostly the byte of that script's block. A zero low byte is rare.
bool looksLikeUtf16(QByteArrayView pairsOfBytes, int high)
{
    const qsizetype pairs = pairsOfBytes.size() / 2;
    qsizetype zeroHigh = 0;
    qsizetype zeroLow = 0;
    std::array<qsizetype, 256> highBytes {};
    for (qsizetype i = 0; i < pairs; ++i) {
        const uchar h = uchar(pairsOfBytes[2 * i + high]);
        const uchar l = uchar(pairsOfBytes[2 * i + 1 - high]);
        ++highBytes[h];
        zeroHigh += h == 0;
        zeroLow += l == 0;
    }
    if (zeroHigh * 8 < pairs || zeroLow * 8 > zeroHigh)
        return false;
    if (zeroHigh * 2 >= pairs)
        return true;
    // Fewer than half are Latin: the rest must come from one block, as letters of one script
    // do; 8-bit text with a stray NUL read in pairs gives high bytes of every kind.
    const qsizetype others = pairs - zeroHigh;
    qsizetype commonest = 0;
    for (int b = 1; b < 256; ++b)
        commonest = qMax(commonest, highBytes[size_t(b)]);
    return commonest * 2 >= others;
}

TextEncoding utf16Pattern(QByteArrayView bytes)
{
    const qsizetype pairs = qMin(bytes.size(), kSample) / 2;
    if (pairs < 1)
        return {};
    const QByteArrayView sample = bytes.first(pairs * 2);
    if (looksLikeUtf16(sample, 1))
        return TextEncoding::utf16LE();
    if (looksLikeUtf16(sample, 0))
        return TextEncoding::utf16BE();
    return {};
}

struct DetectorDeleter {
    void operator()(uchardet* detector) const { uchardet_delete(detector); }
};

// The detector's name for the sample; empty when it has no answer.
QString detectedName(QByteArrayView sample)
{
    const std::unique_ptr<uchardet, DetectorDeleter> detector(uchardet_new());
    if (!detector)
        return {};
    if (uchardet_handle_data(detector.get(), sample.data(), size_t(sample.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    return QString::fromLatin1(uchardet_get_charset(detector.get()));
}

// The detector's answers that are trusted, as catalogue names. Short Western text (a name, a
// street) makes the detector answer with Latin-3, -4, -10, -13, -14, -16, a DOS or a Mac code
// page as often as not; those answers are not taken.
QString trustedName(const QString& detected)
{
    struct Mapping {
        const char* detected;
        const char* encoding;
    };
    static const Mapping kTrusted[] = {
        { "ISO-8859-1", "windows-1252" },
        { "ISO-8859-15", "windows-1252" },
        { "WINDOWS-1252", "windows-1252" },
        { "ISO-8859-2", "ISO-8859-2" },
        { "WINDOWS-1250", "windows-1250" },
        { "ISO-8859-5", "ISO-8859-5" },
        { "WINDOWS-1251", "windows-1251" },
        { "KOI8-R", "KOI8-R" },
        { "KOI8-U", "KOI8-U" },
        { "ISO-8859-7", "ISO-8859-7" },
        { "WINDOWS-1253", "windows-1253" },
        { "ISO-8859-9", "windows-1254" },
        { "WINDOWS-1254", "windows-1254" },
        { "ISO-8859-8", "ISO-8859-8" },
        { "WINDOWS-1255", "windows-1255" },
        { "ISO-8859-6", "ISO-8859-6" },
        { "WINDOWS-1256", "windows-1256" },
        { "WINDOWS-1258", "windows-1258" },
        { "TIS-620", "windows-874" },
        { "SHIFT_JIS", "Shift_JIS" },
        { "EUC-JP", "EUC-JP" },
        { "ISO-2022-JP", "ISO-2022-JP" },
        { "GB18030", "GB18030" },
        { "BIG5", "Big5" },
        { "EUC-KR", "EUC-KR" },
        { "UHC", "EUC-KR" },
    };
    for (const Mapping& m : kTrusted)
        if (detected.compare(QLatin1String(m.detected), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(m.encoding);
    return {};
}

bool hasEightBitByte(QByteArrayView sample)
{
    for (const char c : sample)
        if (uchar(c) >= 0x80)
            return true;
    return false;
}

} // namespace

TextEncoding unicodeWithoutMark(QByteArrayView bytes)
{
    if (const TextEncoding utf32 = utf32Pattern(bytes))
        return utf32;
    return utf16Pattern(bytes);
}

TextEncoding codePageOf(QByteArrayView sample)
{
    const TextEncoding fallback = TextEncoding::windows1252();
    if (!hasEightBitByte(sample))
        return fallback;
    const TextEncoding detected = TextEncoding::fromInternetName(trustedName(detectedName(sample)));
    if (detected.isNull() || !detected.isValid(sample))
        return fallback;
    return detected;
}

} // namespace TextDetection
