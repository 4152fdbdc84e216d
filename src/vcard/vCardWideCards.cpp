#include "vcard/vCardWideCards.h"

#include "vcard/vCardDecoding.h"

#include <cstring>

using namespace vCardDecoding;

namespace vCardWideCards
{

namespace
{

constexpr QByteArrayView kBegin("BEGIN:VCARD");
constexpr QByteArrayView kEnd("END:VCARD");

bool allNul(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (c != '\0')
            return false;
    return true;
}

// Whether word is written from at in characters of width bytes, each letter in the byte the
// byte order puts it in and every other byte NUL: the bytes from the first to the last letter.
bool lettersAt(QByteArrayView line, qsizetype at, int width, QByteArrayView word)
{
    const qsizetype last = at + (word.size() - 1) * width;
    if (last >= line.size())
        return false;
    for (qsizetype k = 0; k < word.size(); ++k) {
        const qsizetype letter = at + k * width;
        if (lowerAscii(line[letter]) != lowerAscii(word[k]))
            return false;
        if (k + 1 < word.size() && !allNul(line.sliced(letter + 1, width - 1)))
            return false;
    }
    return true;
}

struct Form {
    int width;
    bool bigEndian;
};

// The bytes of word in form from its first letter at in line, through the last byte of its last
// character; null when they do not lie in the line or anything but NUL bytes follows them.
QByteArrayView wordBytes(QByteArrayView line, qsizetype at, Form form, QByteArrayView word)
{
    const qsizetype first = form.bigEndian ? at - (form.width - 1) : at;
    const qsizetype end = at + (word.size() - 1) * form.width + (form.bigEndian ? 1 : form.width);
    if (first < 0 || end > line.size() || !allNul(line.sliced(first, at - first))
        || !allNul(line.sliced(end)))
        return {};
    if (!form.bigEndian && !allNul(line.sliced(end - (form.width - 1), form.width - 1)))
        return {};
    return line.sliced(first, end - first);
}

TextEncoding encodingOf(Form form)
{
    if (form.width == 2)
        return form.bigEndian ? TextEncoding::utf16BE() : TextEncoding::utf16LE();
    return form.bigEndian ? TextEncoding::utf32BE() : TextEncoding::utf32LE();
}

bool formOf(const TextEncoding& encoding, Form& form)
{
    const Form forms[] = { { 2, false }, { 2, true }, { 4, false }, { 4, true } };
    for (const Form& candidate : forms) {
        if (encodingOf(candidate) == encoding) {
            form = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

bool holdsNul(QByteArrayView text)
{
    return !text.isEmpty() && std::memchr(text.data(), '\0', size_t(text.size()));
}

bool startsAsEightBitCards(QByteArrayView head)
{
    if (head.isEmpty())
        return false;
    const char* nul = static_cast<const char*>(std::memchr(head.data(), '\0', size_t(head.size())));
    const QByteArrayView before = nul ? head.first(nul - head.data()) : head;
    return containsIgnoringCase(before, kBegin);
}

Begin beginOf(QByteArrayView line)
{
    // Byte-order marks are made of the bytes FF, FE and NUL.
    qsizetype at = 0;
    while (at < line.size() && (line[at] == '\0' || uchar(line[at]) >= 0xFE))
        ++at;
    for (const int width : { 2, 4 }) {
        if (!lettersAt(line, at, width, kBegin))
            continue;
        // Big-endian puts the NUL bytes of a character before its letter; a mark before it
        // ends in FE or FF, not NUL.
        const bool bigEndian = at >= width - 1 && allNul(line.sliced(at - (width - 1), width - 1));
        const Form form { width, bigEndian };
        const QByteArrayView bytes = wordBytes(line, at, form, kBegin);
        if (!bytes.isNull())
            return { encodingOf(form), bytes };
    }
    return {};
}

QByteArrayView endOf(QByteArrayView line, const TextEncoding& encoding)
{
    Form form {};
    if (!formOf(encoding, form))
        return {};
    qsizetype at = 0;
    while (at < line.size() && line[at] == '\0')
        ++at;
    if (!lettersAt(line, at, form.width, kEnd))
        return {};
    return wordBytes(line, at, form, kEnd);
}

QByteArray cardAsUtf8(const Begin& begin, QByteArrayView end)
{
    const char* const from = begin.bytes.data();
    const QByteArrayView card(from, end.data() + end.size() - from);
    return begin.encoding.decode(card).toUtf8() + "\r\n";
}

} // namespace vCardWideCards
