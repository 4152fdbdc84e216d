#pragma once

#include "platform/text/TextEncoding.h"

#include <QByteArray>
#include <QStringView>

// The bytes of a finished card. Cards are converted one by one, tens of thousands per export,
// so the common cases skip the general converter: UTF-8 is written into an array of the exact
// size (cards are kept in memory until the file is written), and a code page that holds every
// character in one byte is read from a table filled from the converter's own answers, one
// character the first time it is met.
namespace vCardOutputEncoding
{

// text as UTF-8, in an array no larger than it needs.
QByteArray toUtf8(QStringView text);

// text in encoding, with the same bytes as encoding.encode(text) ("?" for what the encoding
// cannot hold). lost, when given, is set when the bytes do not read back as text: a character
// the encoding lacks became "?" (or a look-alike).
QByteArray encode(QStringView text, const TextEncoding& encoding, bool* lost = nullptr);

} // namespace vCardOutputEncoding
