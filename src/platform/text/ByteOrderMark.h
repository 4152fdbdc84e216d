#pragma once

#include "platform/text/TextEncoding.h"

#include <QByteArrayView>

// The Unicode byte-order mark a run of bytes begins with.
enum class ByteOrderMark {
    None,
    UTF8, // EF BB BF
    UTF16BE, // FE FF
    UTF16LE, // FF FE (not followed by 00 00)
    UTF32BE, // 00 00 FE FF
    UTF32LE, // FF FE 00 00
    // A mark of an encoding the program does not read: UTF-7 (2B 2F 76 38/39/2B/2F),
    // UTF-1 (F7 64 4C), UTF-EBCDIC (DD 73 66 73), SCSU (0E FE FF), BOCU-1 (FB EE 28),
    // GB18030 (84 31 95 33).
    Other,
};

namespace ByteOrderMarks
{

// Which mark bytes begin with. FF FE 00 00 is taken for UTF-32 little-endian.
ByteOrderMark detect(QByteArrayView bytes);
// Number of bytes the mark takes (0 for None).
int length(ByteOrderMark mark);
int length(QByteArrayView bytes);
// The explicit-order encoding a mark names; null for None and Other.
TextEncoding encodingOf(ByteOrderMark mark);
// bytes without the mark they begin with, if any.
QByteArrayView withoutMark(QByteArrayView bytes);

} // namespace ByteOrderMarks
