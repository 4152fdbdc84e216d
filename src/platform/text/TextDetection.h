#pragma once

#include "platform/text/TextEncoding.h"

#include <QByteArrayView>

// What bytes without a byte-order mark are, where nothing in the bytes says so.
namespace TextDetection
{

// UTF-32 or UTF-16 (explicit byte order) when the first bytes show the NUL-byte pattern of
// such text: in UTF-32 two bytes of every four are zero, in UTF-16 text of Latin letters,
// digits and punctuation one byte of every two. A null encoding for anything else (8-bit and
// UTF-8 text hold no NUL bytes, and UTF-16 text without Latin characters shows no pattern).
TextEncoding unicodeWithoutMark(QByteArrayView bytes);

// The 8-bit code page that a sample of undeclared text (not UTF-8) is written in, as a
// maintained detector finds it: windows-1250, windows-1251, windows-1253, KOI8-R, Shift_JIS
// and so on. windows-1252 when the sample holds nothing to detect, when the detector gives no
// answer or an answer it often gives wrongly for short Western text (Latin-3, -4, -10, -13,
// -14, -16, the DOS and Mac code pages), or when the sample is not valid in its answer.
// ISO-8859-1 and -15 come back as windows-1252 and ISO-8859-9 as windows-1254, the supersets
// that Windows writes.
TextEncoding codePageOf(QByteArrayView sample);

} // namespace TextDetection
