/*
 * Recognises a byte-order mark at the start of a text's bytes, gives its length and the
 * TextEncoding it implies, and cuts it off. length(bytes) and withoutMark go through detect(), so
 * all of them share its order of tests and its choice of which marks count.
 */
#include "platform/text/ByteOrderMark.h"

namespace ByteOrderMarks
{

namespace
{
bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> mark)
{
    // A view shorter than the mark never matches, so empty bytes give None.
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : mark)
        if (uchar(bytes[i++]) != b)
            return false;
    return true;
}
} // namespace

ByteOrderMark detect(QByteArrayView bytes)
{
    if (startsWith(bytes, { 0xEF, 0xBB, 0xBF }))
        return ByteOrderMark::UTF8;
    // The four-byte marks are tested before the two-byte ones because FF FE 00 00 also begins with
    // FF FE and would otherwise be taken for UTF-16LE.
    if (startsWith(bytes, { 0x00, 0x00, 0xFE, 0xFF }))
        return ByteOrderMark::UTF32BE;
    if (startsWith(bytes, { 0xFF, 0xFE, 0x00, 0x00 }))
        return ByteOrderMark::UTF32LE;
    if (startsWith(bytes, { 0xFE, 0xFF }))
        return ByteOrderMark::UTF16BE;
    if (startsWith(bytes, { 0xFF, 0xFE }))
        return ByteOrderMark::UTF16LE;
    // These three bytes count as a mark only when a fourth byte follows and is '8', '9', '+' or
    // '/'; three bytes alone, or any other fourth byte, give None.
    if (startsWith(bytes, { 0x2B, 0x2F, 0x76 })) {
        if (bytes.size() >= 4) {
            const char c = bytes[3];
            if (c == '8' || c == '9' || c == '+' || c == '/')
                return ByteOrderMark::Other;
        }
        return ByteOrderMark::None;
    }
    // Marks that are recognised but not read give Other, for which length() gives 0 and
    // encodingOf() a default TextEncoding.
    if (startsWith(bytes, { 0xF7, 0x64, 0x4C }) || startsWith(bytes, { 0xDD, 0x73, 0x66, 0x73 })
        || startsWith(bytes, { 0x0E, 0xFE, 0xFF }) || startsWith(bytes, { 0xFB, 0xEE, 0x28 })
        || startsWith(bytes, { 0x84, 0x31, 0x95, 0x33 }))
        return ByteOrderMark::Other;
    return ByteOrderMark::None;
}

int length(ByteOrderMark mark)
{
    switch (mark) {
    case ByteOrderMark::None:
        return 0;
    case ByteOrderMark::UTF8:
        return 3;
    case ByteOrderMark::UTF16BE:
    case ByteOrderMark::UTF16LE:
        return 2;
    case ByteOrderMark::UTF32BE:
    case ByteOrderMark::UTF32LE:
        return 4;
    case ByteOrderMark::Other:
        break;
    }
    return 0; // the program does not read these encodings, so it never strips their marks
}

int length(QByteArrayView bytes)
{
    return length(detect(bytes));
}

TextEncoding encodingOf(ByteOrderMark mark)
{
    switch (mark) {
    case ByteOrderMark::UTF8:
        return TextEncoding::utf8();
    case ByteOrderMark::UTF16BE:
        return TextEncoding::utf16BE();
    case ByteOrderMark::UTF16LE:
        return TextEncoding::utf16LE();
    case ByteOrderMark::UTF32BE:
        return TextEncoding::utf32BE();
    case ByteOrderMark::UTF32LE:
        return TextEncoding::utf32LE();
    case ByteOrderMark::None:
    case ByteOrderMark::Other:
        break;
    }
    return {};
}

QByteArrayView withoutMark(QByteArrayView bytes)
{
    // With no mark, or an Other one, sliced(0) returns the whole view.
    return bytes.sliced(length(bytes));
}

} // namespace ByteOrderMarks
