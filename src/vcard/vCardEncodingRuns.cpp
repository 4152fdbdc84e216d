#include "vcard/vCardEncodingRuns.h"

#include "platform/text/ByteOrderMark.h"
#include "vcard/vCardDecoding.h"

#include <cstring>
#include <optional>

using namespace vCardDecoding;

namespace vCardEncodingRuns
{

namespace
{

constexpr QByteArrayView kBegin("BEGIN:VCARD");
constexpr QByteArrayView kEnd("END:VCARD");

// How characters are written: one byte (8-bit text), or two or four in either byte order.
struct Form {
    int width = 1;
    bool bigEndian = false;
    bool operator==(const Form&) const = default;
};

constexpr Form kForms[] = { { 1, false }, { 2, false }, { 2, true }, { 4, false }, { 4, true } };

Form formOf(const TextEncoding& encoding)
{
    if (encoding == TextEncoding::utf16LE())
        return { 2, false };
    if (encoding == TextEncoding::utf16BE())
        return { 2, true };
    if (encoding == TextEncoding::utf32LE())
        return { 4, false };
    if (encoding == TextEncoding::utf32BE())
        return { 4, true };
    return {};
}

TextEncoding encodingOf(Form form)
{
    if (form.width == 2)
        return form.bigEndian ? TextEncoding::utf16BE() : TextEncoding::utf16LE();
    if (form.width == 4)
        return form.bigEndian ? TextEncoding::utf32BE() : TextEncoding::utf32LE();
    return {};
}

// The form of the encoding a mark names; none for no mark or one of an encoding not read.
std::optional<Form> formOfMark(ByteOrderMark mark)
{
    const TextEncoding encoding = ByteOrderMarks::encodingOf(mark);
    if (encoding.isNull())
        return std::nullopt;
    return formOf(encoding);
}

constexpr int kNotAscii = 0x100;

// The character at pos in form: its byte for 8-bit text, else its low byte when the others are
// NUL (kNotAscii when not); -1 when it does not lie in the bytes.
int charAt(QByteArrayView bytes, qsizetype pos, Form form)
{
    if (pos < 0 || pos + form.width > bytes.size())
        return -1;
    if (form.width == 1)
        return uchar(bytes[pos]);
    const qsizetype low = form.bigEndian ? pos + form.width - 1 : pos;
    for (qsizetype k = pos; k < pos + form.width; ++k)
        if (k != low && bytes[k] != '\0')
            return kNotAscii;
    return uchar(bytes[low]);
}

// Whether word (ASCII, any letter case) is written at pos in form.
bool wordAt(QByteArrayView bytes, qsizetype pos, Form form, QByteArrayView word)
{
    if (pos + word.size() * form.width > bytes.size())
        return false;
    for (qsizetype k = 0; k < word.size(); ++k) {
        const int c = charAt(bytes, pos + k * form.width, form);
        if (c >= kNotAscii || lowerAscii(char(c)) != lowerAscii(word[k]))
            return false;
    }
    return true;
}

bool isLineEnd(int c)
{
    return c == '\r' || c == '\n';
}

// Past blanks, tabs and line ends written in form.
qsizetype skipSpace(QByteArrayView bytes, qsizetype pos, Form form)
{
    for (int c = charAt(bytes, pos, form); c == ' ' || c == '\t' || isLineEnd(c);
         c = charAt(bytes, pos, form))
        pos += form.width;
    return pos;
}

// Where a new encoding starts at pos: the form and the bytes of a mark to pass over.
struct Switch {
    Form form;
    qsizetype skip = 0;
};

std::optional<Switch> switchAt(QByteArrayView bytes, qsizetype pos, Form current)
{
    const QByteArrayView rest = bytes.sliced(pos);
    if (rest.isEmpty())
        return std::nullopt;
    const uchar first = uchar(rest.front());
    // Marks begin with EF, FE, FF or NUL; BEGIN:VCARD with B, b or NUL.
    if (first != 0xEF && first != 0xFE && first != 0xFF && first != '\0' && first != 'B'
        && first != 'b')
        return std::nullopt;
    const ByteOrderMark mark = ByteOrderMarks::detect(rest);
    if (const std::optional<Form> marked = formOfMark(mark)) {
        const qsizetype skip = ByteOrderMarks::length(mark);
        // A card follows the mark; a mark elsewhere is text.
        if (wordAt(bytes, skipSpace(bytes, pos + skip, *marked), *marked, kBegin))
            return Switch { *marked, skip };
        return std::nullopt;
    }
    for (const Form form : kForms) {
        if (wordAt(bytes, pos, form, kBegin))
            return form == current ? std::nullopt : std::optional<Switch>(Switch { form, 0 });
    }
    return std::nullopt;
}

// Where the line that begins at pos ends (its first CR or LF in form, else the last whole
// character), and where the next one begins.
void lineAt(QByteArrayView bytes, qsizetype pos, Form form, qsizetype& end, qsizetype& next)
{
    const qsizetype size = bytes.size();
    if (form.width == 1) {
        end = pos;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
    } else {
        end = pos;
        while (end + form.width <= size && !isLineEnd(charAt(bytes, end, form)))
            end += form.width;
        if (end + form.width > size) {
            end = next = size;
            return;
        }
    }
    next = end + form.width;
    if (next < size && charAt(bytes, end, form) == '\r' && charAt(bytes, next, form) == '\n')
        next += form.width;
    next = std::min(next, size);
}

class Runs
{
public:
    Runs(QByteArrayView bytes, Form own)
        : mBytes(bytes)
        , mOwn(own)
        , mForm(own)
    {
    }

    Text take()
    {
        if (!(mOwn == Form {})) {
            const ByteOrderMark mark = ByteOrderMarks::detect(mBytes);
            if (formOfMark(mark) == mOwn)
                mRunStart = ByteOrderMarks::length(mark);
        }
        qsizetype pos = mRunStart;
        while (pos < mBytes.size()) {
            if (const std::optional<Switch> s = switchAt(mBytes, pos, mForm)) {
                // A card still open here is cut off by one in another encoding.
                start(*s, pos, mCardAt >= 0 ? keepCut(mCardAt, pos) : pos);
                pos = mRunStart;
                continue;
            }
            qsizetype end = 0, next = 0;
            lineAt(mBytes, pos, mForm, end, next);
            const qsizetype text = skipSpace(mBytes.first(end), pos, mForm);
            if (wordAt(mBytes, text, mForm, kBegin)) {
                if (mCardAt < 0)
                    mCardAt = pos;
            } else if (wordAt(mBytes, text, mForm, kEnd)) {
                mCardAt = -1;
                // A card without a line end after its END:VCARD, and another card right after.
                const qsizetype after = text + kEnd.size() * mForm.width;
                if (after < end) {
                    if (const std::optional<Switch> s = switchAt(mBytes, after, mForm)) {
                        start(*s, after, after);
                        pos = mRunStart;
                        continue;
                    }
                }
            }
            pos = next;
        }
        // The text may end inside a card, which is then read as far as it goes.
        append(mCardAt >= 0 && !(mForm == mOwn) ? keepCut(mCardAt, mBytes.size()) : mBytes.size());
        return std::move(mText);
    }

private:
    // A new run at pos in the form of s; the one before it keeps its bytes up to keepTo.
    void start(const Switch& s, qsizetype pos, qsizetype keepTo)
    {
        append(keepTo);
        mForm = s.form;
        mRunStart = pos + s.skip;
        mCardAt = -1;
    }

    // Where the run keeps its bytes to when its card that begins at cardAt is cut off at end:
    // the card is kept as far as it goes (a character cut off at the end of the text aside),
    // unless its bytes are no text of the run's encoding; then it is left out, and counted.
    qsizetype keepCut(qsizetype cardAt, qsizetype end)
    {
        if (mForm.width == 1)
            return end;
        end -= (end - mRunStart) % mForm.width;
        if (encodingOf(mForm).isValid(mBytes.sliced(cardAt, end - cardAt)))
            return end;
        ++mText.cardsLeftOut;
        return cardAt;
    }

    void append(qsizetype end)
    {
        if (end <= mRunStart)
            return;
        const QByteArrayView run = mBytes.sliced(mRunStart, end - mRunStart);
        QByteArray& out = mText.utf8;
        if (!out.isEmpty() && out.back() != '\n' && out.back() != '\r')
            out += "\r\n";
        if (mForm.width == 1)
            out += run;
        else
            out += encodingOf(mForm).decode(run).toUtf8();
    }

    QByteArrayView mBytes;
    const Form mOwn;
    Form mForm;
    qsizetype mRunStart = 0;
    qsizetype mCardAt = -1; // where the open card's BEGIN:VCARD line begins
    Text mText;
};

} // namespace

Text toUtf8(QByteArrayView bytes, const TextEncoding& own)
{
    return Runs(bytes, formOf(own)).take();
}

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

} // namespace vCardEncodingRuns
