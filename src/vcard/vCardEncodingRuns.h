#pragma once

#include "platform/text/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>

// Files joined from the exports of different programs ("cat a.vcf b.vcf") hold cards in more
// than one encoding: UTF-8 (or another 8-bit text), UTF-16 and UTF-32 in either byte order.
// Each card is read in its own. Wherever a card may begin, at the start of a line and right
// after an END:VCARD that no line end follows, a byte-order mark with a BEGIN:VCARD after it,
// or a BEGIN:VCARD written in another of these encodings, starts a new encoding.
namespace vCardEncodingRuns
{

struct Text {
    // The cards as UTF-8; 8-bit text is kept as it stands. A line end separates the cards of
    // two encodings.
    QByteArray utf8;
    // Cards cut off before their END:VCARD line where a card in another encoding begins, or,
    // in an encoding other than the text's own, by the end of the text, are kept as far as
    // they go; those whose bytes are no text of their encoding are left out and counted here.
    qsizetype cardsLeftOut = 0;
};

// own: the encoding the text begins in, UTF-16 or UTF-32; null for 8-bit text. A byte-order
// mark of that encoding at the start is skipped.
Text toUtf8(QByteArrayView bytes, const TextEncoding& own);

// Whether 8-bit text may hold cards in other encodings: it holds a NUL byte, which UTF-16 and
// UTF-32 text always does (its BEGIN:VCARD) and 8-bit text does not.
bool holdsNul(QByteArrayView text);

// Whether the start of a file is 8-bit text: a BEGIN:VCARD written in 8-bit text comes before
// any NUL byte. A file that starts so is not in UTF-16 or UTF-32, whatever NUL bytes of a card
// in those encodings follow.
bool startsAsEightBitCards(QByteArrayView head);

} // namespace vCardEncodingRuns
