#include "app/StringExtensions.h"

#include "platform/text/ByteOrderMark.h"

#include <algorithm>

namespace StringExtensions
{

namespace
{

// Worked out once per process from how the generic UTF-16 writes U+FEFF.
bool nativeIsBigEndian()
{
    static const bool bigEndian = [] {
        const QByteArray mark = TextEncoding::utf16().encode(QString(QChar(0xFEFF)));
        return !mark.isEmpty() && quint8(mark.at(0)) == 0xFE;
    }();
    return bigEndian;
}

// The popup lists the generic UTF-16/32 under their own names, so the byte order that
// is native must come back as the generic encoding, the other one as the explicit.
TextEncoding utf16(bool bigEndian)
{
    if (bigEndian)
        return nativeIsBigEndian() ? TextEncoding::utf16() : TextEncoding::utf16BE();
    return nativeIsBigEndian() ? TextEncoding::utf16LE() : TextEncoding::utf16();
}

TextEncoding utf32(bool bigEndian)
{
    if (bigEndian)
        return nativeIsBigEndian() ? TextEncoding::utf32() : TextEncoding::utf32BE();
    return nativeIsBigEndian() ? TextEncoding::utf32LE() : TextEncoding::utf32();
}

constexpr qsizetype kGuessPieceBytes = qsizetype(2) << 20;

quint8 byteAt(const QByteArray& bytes, qsizetype i)
{
    return i < bytes.size() ? quint8(bytes.at(i)) : 0;
}

} // namespace

QString DeclaredText::toString() const
{
    if (encoding.isNull())
        return QString();
    QString text = encoding.decode(bytes);
    // Declaring converts nothing: the mark stays part of the text, as its first character.
    const ByteOrderMark mark = ByteOrderMarks::detect(bytes);
    if (mark != ByteOrderMark::None && mark != ByteOrderMark::Other
        && ByteOrderMarks::encodingOf(mark) == encoding && !text.startsWith(QChar(0xFEFF)))
        text.prepend(QChar(0xFEFF));
    return text;
}

DeclaredText defineEncodingByReadingBOM(const QByteArray& bytes)
{
    switch (ByteOrderMarks::detect(bytes)) {
    case ByteOrderMark::None:
    case ByteOrderMark::UTF8:
        return { bytes, TextEncoding::utf8() };
    case ByteOrderMark::UTF16BE:
        return { bytes, TextEncoding::utf16BE() };
    case ByteOrderMark::UTF16LE:
        return { bytes, TextEncoding::utf16LE() };
    case ByteOrderMark::UTF32BE:
        return { bytes, TextEncoding::utf32BE() };
    case ByteOrderMark::UTF32LE:
        return { bytes, TextEncoding::utf32LE() };
    case ByteOrderMark::Other:
        break;
    }
    return {};
}

TextEncoding guessEncoding(const QByteArray& bytes)
{
    return guessEncoding(bytes, {});
}

TextEncoding guessEncoding(const QByteArray& bytes, const std::function<void()>& between)
{
    const qsizetype n = bytes.size();
    const quint8 b1 = byteAt(bytes, 0), b2 = byteAt(bytes, 1), b3 = byteAt(bytes, 2),
                 b4 = byteAt(bytes, 3);
    nativeIsBigEndian();

    if (b1 == 0x00 && b2 == 0x00 && b3 == 0xFE && b4 == 0xFF)
        return utf32(true);
    if (b1 == 0xFF && b2 == 0xFE && b3 == 0x00 && b4 == 0x00 && n >= 4)
        return utf32(false);
    if (b1 == 0xFE && b2 == 0xFF)
        return utf16(true);
    if (b1 == 0xFF && b2 == 0xFE)
        return utf16(false);

    // Each pass looks at every byte: for hundreds of megabytes between is called after each
    // piece (an even number of bytes, so that pairs stay pairs).
    const char* data = bytes.constData();
    const auto pieceEnd = [n](qsizetype from) { return std::min(n, from + kGuessPieceBytes); };
    bool ascii = true;
    for (qsizetype from = 0; ascii && from < n; from = pieceEnd(from)) {
        for (qsizetype i = from; i < pieceEnd(from); ++i) {
            if (quint8(data[i]) >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (between && pieceEnd(from) < n)
            between();
    }
    if (ascii)
        return TextEncoding::ascii();

    // UTF-16 without a mark: the high bytes of Latin text are zero, all at one parity.
    // Counted in pairs, which the compiler turns into vector code: this looks at every byte
    // of files of tens of megabytes.
    qint64 evenZeros = 0, oddZeros = 0;
    qsizetype i = 0;
    for (qsizetype from = 0; from < n; from = pieceEnd(from)) {
        for (const qsizetype end = pieceEnd(from); i + 1 < end; i += 2) {
            evenZeros += data[i] == 0;
            oddZeros += data[i + 1] == 0;
        }
        if (between && pieceEnd(from) < n)
            between();
    }
    if (i < n)
        evenZeros += data[i] == 0;
    const qint64 half = (n - 1) / 2;
    if (2 * oddZeros < evenZeros && evenZeros > half)
        return utf16(true);
    if (2 * evenZeros < oddZeros && oddZeros > half)
        return utf16(false);

    const TextEncoding candidates[] = {
        TextEncoding::utf8(),
        TextEncoding::systemDefault(),
        TextEncoding::windows1252(),
        TextEncoding::fromInternetName(u"windows-1250"),
        TextEncoding::fromInternetName(u"windows-1256"),
        TextEncoding::fromInternetName(u"windows-1251"),
    };
    for (const TextEncoding& candidate : candidates) {
        if (!candidate.isNull() && candidate.isValid(bytes, between))
            return candidate;
    }
    return TextEncoding::systemDefault();
}

} // namespace StringExtensions
