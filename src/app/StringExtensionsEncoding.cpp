#include "app/StringExtensions.h"

#include "platform/text/ByteOrderMark.h"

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

    bool ascii = true;
    for (const char c : bytes) {
        if (quint8(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return TextEncoding::ascii();

    // UTF-16 without a mark: the high bytes of Latin text are zero, all at one parity.
    // Counted in pairs, which the compiler turns into vector code: this looks at every byte
    // of files of tens of megabytes.
    qint64 evenZeros = 0, oddZeros = 0;
    const char* data = bytes.constData();
    qsizetype i = 0;
    for (; i + 1 < n; i += 2) {
        evenZeros += data[i] == 0;
        oddZeros += data[i + 1] == 0;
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
        if (!candidate.isNull() && candidate.isValid(bytes))
            return candidate;
    }
    return TextEncoding::systemDefault();
}

} // namespace StringExtensions
