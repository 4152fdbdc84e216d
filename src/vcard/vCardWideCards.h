#pragma once

#include "platform/text/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>

// Cards written in UTF-16 or UTF-32 inside a file of 8-bit text: files joined from exports of
// different programs hold them. Read as 8-bit text such a card is NUL bytes between letters,
// with every line end split in two; it is found by its BEGIN:VCARD and END:VCARD lines and
// read in its own encoding.
namespace vCardWideCards
{

// A BEGIN:VCARD written in UTF-16 or UTF-32 in a line cut from the 8-bit text: the encoding,
// and its bytes from the first byte of its first character to the last byte of its last one
// (a byte-order mark before it and the NUL halves of line ends around it left out).
struct Begin {
    TextEncoding encoding;
    QByteArrayView bytes;
};

// The BEGIN:VCARD a line holds in UTF-16 or UTF-32, in either byte order (any letter case):
// at its start after a byte-order mark or NUL bytes, with nothing but NUL bytes after it. A null
// encoding when the line holds no such thing.
Begin beginOf(QByteArrayView line);

// The bytes of the END:VCARD a line holds in encoding, as beginOf finds BEGIN:VCARD; null when
// the line holds none.
QByteArrayView endOf(QByteArrayView line, const TextEncoding& encoding);

// Whether text holds a NUL byte, which 8-bit text does not.
bool holdsNul(QByteArrayView text);

// Whether the start of a file is 8-bit text: a BEGIN:VCARD written in 8-bit text comes before
// any NUL byte. A file that starts so is not in UTF-16 or UTF-32, whatever NUL bytes of a card
// in those encodings follow.
bool startsAsEightBitCards(QByteArrayView head);

// The card from the first byte of its BEGIN:VCARD to the last byte of its END:VCARD (lying in
// the same bytes after it), decoded in the encoding of its BEGIN:VCARD, as UTF-8 with a line end
// after END:VCARD.
QByteArray cardAsUtf8(const Begin& begin, QByteArrayView end);

} // namespace vCardWideCards
