/*
 * Parses XML handed over in chunks and reports each element start, element end and run of text to
 * mHandler, with element names stripped of any prefix. feed() drops the bytes already consumed
 * (counting their line ends for lineNumber()), turns CR LF and lone CR in the new bytes into LF,
 * and parses as far as whole constructs go. A tag, comment or entity reference cut by the chunk's
 * end waits at mPos for the next feed; finish() parses the rest as final and requires a closed
 * root element. During startElement the handler reads the tag's attributes through attribute() and
 * prefixedAttribute(); their values view the scanner's buffers, which the next start tag or feed
 * reuses. The first error is kept, and feed() and finish() answer false from then on; a DOCTYPE,
 * UTF-16 and encodings other than UTF-8 are refused.
 */
#include "platform/xl/XmlScanner.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xl
{

namespace
{

// One table lookup per byte of a name instead of a chain of comparisons: names are most of
// what a sheet's markup is.
enum CharClass : unsigned char { kSpace = 1, kEndsName = 2, kColon = 4, kLtOrAmp = 8 };

// Built at compile time. A space both is space and ends a name; '<' ends a name and marks markup;
// '&' marks markup but does not end a name; ':' only marks a colon. Every other byte, UTF-8 lead
// and continuation bytes included, is 0 and so counts as part of a name.
constexpr auto kCharClasses = [] {
    // A plain array cannot be returned from the lambda, so it travels inside a struct.
    struct Table {
        unsigned char of[256] {};
    } t;
    for (const unsigned char c : { ' ', '\n', '\r', '\t' })
        t.of[c] = kSpace | kEndsName;
    for (const unsigned char c : { '/', '>', '=', '<', '"', '\'' })
        t.of[c] = kEndsName;
    t.of[static_cast<unsigned char>(':')] = kColon;
    // These use |= so that '<' keeps the kEndsName bit it got above; ':' is set with = because it
    // had no bits before.
    t.of[static_cast<unsigned char>('<')] |= kLtOrAmp;
    t.of[static_cast<unsigned char>('&')] |= kLtOrAmp;
    return t;
}();

// The cast to unsigned char makes bytes from 0x80 up index 128 to 255 rather than a negative slot.
inline unsigned char classOf(char c)
{
    return kCharClasses.of[static_cast<unsigned char>(c)];
}

// The end of the name that begins at i (the first byte that ends a name, or n), and after the
// last colon in it (i when there is none).
inline qsizetype scanName(const char* b, qsizetype i, qsizetype n, qsizetype* local)
{
    *local = i;
    // With several colons the last one wins. For "a:b c" from 0, the ':' at 1 sets local to 2 and
    // the space at 3 ends the name: the result is 3, with local 2, so the local name is "b".
    for (; i < n; ++i) {
        const unsigned char k = classOf(b[i]);
        if (k & kEndsName)
            break;
        if (k & kColon)
            *local = i + 1;
    }
    return i;
}

// Only the four XML whitespace bytes count as space.
inline bool isSpace(char c)
{
    return kCharClasses.of[static_cast<unsigned char>(c)] & kSpace;
}

// Byte-wise equality with the lengths compared first: names are a few bytes long, shorter
// than a call into the library's general comparison takes to set out.
inline bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    for (qsizetype i = 0; i < a.size(); ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

// Line ends in a run of bytes: a part holds few, and memchr passes the rest quickly.
qint64 countLineEnds(const char* p, const char* end)
{
    // The buffer holds only LF by the time this runs, since normalizeLineEnds has rewritten CR LF
    // and lone CR, so each line end is counted once however it was written.
    qint64 lines = 0;
    while ((p = static_cast<const char*>(memchr(p, '\n', size_t(end - p))))) {
        ++lines;
        ++p;
    }
    return lines;
}

// The first byte equal to stop from p on, end when there is none; markup is set when a '<' or
// a '&' comes before it. Sixteen bytes at a time where the processor allows: the texts and
// attribute values between a sheet's tags are most of its bytes.
inline const char* scanTo(const char* p, const char* end, char stop, bool* markup)
{
#if defined(__SSE2__)
    const __m128i stops = _mm_set1_epi8(stop);
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bit k of found is set when byte k of the block equals stop; marks works the same way for
        // '<' and '&'.
        const unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, stops)));
        const unsigned marks = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp))));
        if (found) {
            const int at = __builtin_ctz(found);
            // Only marks below the first stop count. With the stop at 5 and an '&' at 3, the mask
            // (1 << 5) - 1 covers bit 3 and markup is set; an '&' at 9 in the same block is
            // ignored. When stop is '<', the stop's own bit lies outside the mask.
            if (marks & ((1u << at) - 1))
                *markup = true;
            return p + at;
        }
        // A block without the stop passes on its marks in full.
        if (marks)
            *markup = true;
    }
#endif
    // The tail shorter than 16 bytes, or the whole range when SSE2 is not there.
    for (; p < end; ++p) {
        if (*p == stop)
            return p;
        if (classOf(*p) & kLtOrAmp)
            *markup = true;
    }
    return end;
}

// indexOf answers -1 when what does not occur from from on, which callers read as NeedMore.
qsizetype find(const QByteArray& buf, qsizetype from, const char* what)
{
    return buf.indexOf(what, from);
}

// UTF-8 in one to four bytes. decode has already refused 0, surrogates and values above 0x10FFFF,
// so four bytes are enough. For 0xE9 the two bytes are 0xC3 and 0xA9.
void appendUtf8(QByteArray& out, uint cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

// Only the first message is kept, so a later failure that follows from it does not hide the cause;
// the false result lets callers write return fail(...).
bool XmlScanner::fail(const QString& message)
{
    if (mError.isEmpty())
        mError = message;
    return false;
}

// Lines dropped by earlier feeds plus the line ends before mPos, plus one because lines count from
// 1: with mLinesBefore 4 and two LF before mPos, the answer is 7.
qint64 XmlScanner::lineNumber() const
{
    const qsizetype upTo = std::min(mPos, mBuf.size());
    return mLinesBefore + countLineEnds(mBuf.constData(), mBuf.constData() + upTo) + 1;
}

// Matched on the local name, so "r" finds both r and x:r; the first in document order wins, and a
// default-constructed view comes back when none matches.
QByteArrayView XmlScanner::attribute(QByteArrayView localName) const
{
    for (const Attribute& a : mAttributes)
        if (sameName(a.local, localName))
            return a.value;
    return {};
}

// qualified is longer than local only when a prefix was written, so "id" finds r:id but not a
// plain id.
QByteArrayView XmlScanner::prefixedAttribute(QByteArrayView localName) const
{
    for (const Attribute& a : mAttributes)
        if (sameName(a.local, localName) && a.qualified.size() != a.local.size())
            return a.value;
    return {};
}

bool XmlScanner::feed(const char* data, qsizetype size)
{
    if (!mError.isEmpty())
        return false;
    // The consumed prefix goes, so the buffer holds only the unparsed tail; its line ends are
    // counted first so that lineNumber() stays right.
    if (mPos > 0) {
        mLinesBefore += countLineEnds(mBuf.constData(), mBuf.constData() + mPos);
        mBuf.remove(0, mPos);
        mPos = 0;
    }
    // Only the appended bytes are normalized, since the kept tail was already; a CR that ended the
    // previous chunk is carried in mCrBefore.
    const qsizetype from = mBuf.size();
    mBuf.append(data, size);
    normalizeLineEnds(from);
    return parse(false);
}

// parse(true) treats the end of the buffer as the end of the document: cut markup fails, and
// trailing text is no longer held back for a split entity. Empty input fails here, since no root
// was seen.
bool XmlScanner::finish()
{
    if (!mError.isEmpty() || !parse(true))
        return false;
    if (!mRootSeen || mDepth > 0)
        return fail(QStringLiteral("premature end of document"));
    return true;
}

// Expands the five predefined entities and numeric character references into out, which is cleared
// first so that mScratch and the mDecoded entries can be reused; any other name fails.
bool XmlScanner::decode(QByteArrayView in, QByteArray& out)
{
    out.clear();
    qsizetype i = 0;
    const qsizetype n = in.size();
    while (i < n) {
        const qsizetype amp = in.indexOf('&', i);
        if (amp < 0) {
            out.append(in.sliced(i));
            break;
        }
        out.append(in.sliced(i, amp - i));
        const qsizetype semi = in.indexOf(';', amp);
        // From '&' to ';' at most 12 bytes, so the name has at most 11: "&#x1F600;" spans 8.
        if (semi < 0 || semi - amp > 12)
            return fail(QStringLiteral("unterminated entity reference"));
        const QByteArrayView name = in.sliced(amp + 1, semi - amp - 1);
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.startsWith('#')) {
            bool ok = false;
            // Only a lowercase x marks hexadecimal, as XML has it: "&#x41;" and "&#65;" both give
            // 'A', while "&#X41;" goes the decimal way and fails. An empty number ("&#;") fails in
            // toUInt.
            const uint cp = name.startsWith("#x")
                ? QByteArray(name.data() + 2, name.size() - 2).toUInt(&ok, 16)
                : QByteArray(name.data() + 1, name.size() - 1).toUInt(&ok, 10);
            if (!ok || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return fail(QStringLiteral("invalid character reference"));
            appendUtf8(out, cp);
        } else {
            return fail(QStringLiteral("entity '%1' not declared")
                            .arg(QString::fromUtf8(name.data(), name.size())));
        }
        i = semi + 1;
    }
    return true;
}

// Works in place: the bytes between CRs are moved down with memmove, each CR or CR LF becomes one
// LF, and the buffer is cut to the new length. "a\r\nb\rc" becomes "a\nb\nc", six bytes to five.
void XmlScanner::normalizeLineEnds(qsizetype from)
{
    // XML reads CR LF and a lone CR as LF, as if the input had them so; a CR written as a
    // reference (&#13;, or "_x000D_" in a workbook) is kept. A chunk that ends in CR may see
    // the LF of the pair at the start of the next.
    char* const begin = mBuf.data() + from;
    char* const end = mBuf.data() + mBuf.size();
    char* in = begin;
    if (in == end)
        return;
    // This LF completes a CR that ended the last chunk; that CR has already become an LF.
    if (mCrBefore && *in == '\n')
        ++in;
    mCrBefore = false;
    char* cr = static_cast<char*>(memchr(in, '\r', size_t(end - in)));
    // Nothing skipped and no CR: the bytes stay as they are.
    if (!cr && in == begin)
        return;
    char* out = begin;
    while (in < end) {
        if (!cr) {
            memmove(out, in, size_t(end - in));
            out += end - in;
            break;
        }
        memmove(out, in, size_t(cr - in));
        out += cr - in;
        *out++ = '\n';
        in = cr + 1;
        // A CR as the last byte may be half of a pair whose LF comes with the next chunk.
        if (in == end)
            mCrBefore = true;
        else if (*in == '\n')
            ++in;
        cr = in < end ? static_cast<char*>(memchr(in, '\r', size_t(end - in))) : nullptr;
    }
    mBuf.truncate(out - mBuf.data());
}

bool XmlScanner::text(qsizetype from, qsizetype to, bool entities)
{
    if (from >= to)
        return true;
    const QByteArrayView piece(mBuf.constData() + from, to - from);
    // Outside the root only whitespace is allowed; the message tells text before the root from
    // text after it.
    if (mDepth == 0) {
        for (char c : piece)
            if (!isSpace(c))
                return fail(mRootClosed ? QStringLiteral("extra content at the end of the document")
                                        : QStringLiteral("start tag expected"));
        return true;
    }
    // With no '&' in the run the bytes are handed over as they lie in the buffer, with no copy.
    if (!entities) {
        if (!mHandler.characters(piece))
            return fail(mHandler.error);
        return true;
    }
    if (!decode(piece, mScratch))
        return false;
    if (!mHandler.characters(mScratch))
        return fail(mHandler.error);
    return true;
}

// Entered with mPos at "</". When the buffer ends before the '>', mPos stays put and the whole tag
// is read again after the next feed.
XmlScanner::Step XmlScanner::endTag()
{
    const char* b = mBuf.constData();
    const qsizetype n = mBuf.size();
    qsizetype local = 0;
    const qsizetype nameEnd = scanName(b, mPos + 2, n, &local);
    const char* gt = b + nameEnd;
    while (gt < b + n && isSpace(*gt))
        ++gt;
    if (gt == b + n)
        return Step::NeedMore;
    if (*gt != '>') {
        fail(QStringLiteral("unexpected character in an end tag"));
        return Step::Failed;
    }
    const QByteArrayView name(b + mPos + 2, nameEnd - mPos - 2);
    // mOpenNames holds the qualified names of all open elements end to end, and mOpenStarts[d] is
    // where depth d's name begins. After <a><bc>, mOpenNames is "abc" with starts {0, 1}, and
    // "</bc>" is compared with the slice from 1. Prefixes must match too.
    if (mDepth == 0
        || !sameName(QByteArrayView(mOpenNames).sliced(qsizetype(mOpenStarts[mDepth - 1])), name)) {
        fail(QStringLiteral("opening and ending tag mismatch"));
        return Step::Failed;
    }
    --mDepth;
    // Cutting at the innermost name's start drops that name.
    mOpenNames.resize(mOpenStarts[mDepth]);
    if (mDepth == 0)
        mRootClosed = true;
    mPos = gt - b + 1;
    // The handler gets the local name; the full name was needed only for the match.
    if (!mHandler.endElement(QByteArrayView(b + local, nameEnd - local))) {
        fail(mHandler.error);
        return Step::Failed;
    }
    return Step::Done;
}

// Entered with mPos at '<'. Each NeedMore leaves mPos unchanged, so the tag is scanned again from
// its start once more bytes come; mAttributes is cleared for that reason.
XmlScanner::Step XmlScanner::startTag()
{
    const char* b = mBuf.constData();
    const qsizetype n = mBuf.size();
    qsizetype nameLocal = 0;
    qsizetype i = scanName(b, mPos + 1, n, &nameLocal);
    if (i >= n)
        return Step::NeedMore;
    const QByteArrayView name(b + mPos + 1, i - mPos - 1);
    // "< a" gives an empty name, which is refused here, as are names that start or end with a
    // colon.
    if (name.isEmpty() || name.front() == ':' || name.back() == ':') {
        fail(QStringLiteral("invalid element name"));
        return Step::Failed;
    }
    mAttributes.clear();
    // Each value with references is decoded into its own mDecoded entry, so earlier values of the
    // tag keep their bytes while later ones are decoded; the next tag reuses the entries from the
    // first.
    size_t decodedUsed = 0;
    bool empty = false;
    for (;;) {
        while (i < n && isSpace(b[i]))
            ++i;
        if (i >= n)
            return Step::NeedMore;
        if (b[i] == '>') {
            ++i;
            break;
        }
        if (b[i] == '/') {
            if (i + 1 >= n)
                return Step::NeedMore;
            if (b[i + 1] != '>') {
                fail(QStringLiteral("expected '>' after '/'"));
                return Step::Failed;
            }
            i += 2;
            empty = true;
            break;
        }
        const qsizetype attrStart = i;
        qsizetype attrLocal = 0;
        i = scanName(b, i, n, &attrLocal);
        if (i >= n)
            return Step::NeedMore;
        const QByteArrayView attrName(b + attrStart, i - attrStart);
        while (i < n && isSpace(b[i]))
            ++i;
        if (i >= n)
            return Step::NeedMore;
        // An attribute name must be followed, after any spaces, by '='; a quote where a name
        // should start gives an empty name.
        if (attrName.isEmpty() || b[i] != '=') {
            fail(QStringLiteral("malformed attribute in <%1>")
                     .arg(QString::fromUtf8(name.data(), name.size())));
            return Step::Failed;
        }
        ++i;
        while (i < n && isSpace(b[i]))
            ++i;
        if (i >= n)
            return Step::NeedMore;
        const char quote = b[i];
        if (quote != '"' && quote != '\'') {
            fail(QStringLiteral("attribute value without quotes"));
            return Step::Failed;
        }
        // The closing quote, and whether a '<' or an entity came before it, in one pass.
        bool markup = false;
        const char* close = scanTo(b + i + 1, b + n, quote, &markup);
        if (close == b + n)
            return Step::NeedMore;
        QByteArrayView value(b + i + 1, close - (b + i + 1));
        // '<' is searched for only when the scan saw a '<' or an '&'.
        if (markup && value.indexOf('<') >= 0) {
            fail(QStringLiteral("'<' in an attribute value"));
            return Step::Failed;
        }
        // Here markup can only mean an '&', since a '<' failed just above.
        if (markup) {
            if (mDecoded.size() <= decodedUsed)
                mDecoded.resize(decodedUsed + 1);
            if (!decode(value, mDecoded[decodedUsed]))
                return Step::Failed;
            value = mDecoded[decodedUsed++];
        }
        // Compared on qualified names, so a:x and b:x may both appear.
        for (const Attribute& a : mAttributes)
            if (sameName(a.qualified, attrName)) {
                fail(QStringLiteral("duplicate attribute"));
                return Step::Failed;
            }
        // Namespace declarations are not attributes of the element.
        if (attrName.front() != 'x' || (attrName != "xmlns" && !attrName.startsWith("xmlns:")))
            mAttributes.push_back({ attrName,
                QByteArrayView(b + attrLocal, attrStart + attrName.size() - attrLocal), value });
        // After the closing quote comes a space, '>' or '/': a="1"b="2" is refused. At the
        // buffer's end the check waits for the loop's next turn, which asks for more.
        i = close - b + 1;
        if (i < n && !isSpace(b[i]) && b[i] != '>' && b[i] != '/') {
            fail(QStringLiteral("expected whitespace between attributes"));
            return Step::Failed;
        }
    }
    // Checked only once the whole tag is read, so a cut tag waits for its end before this refusal.
    if (mRootClosed) {
        fail(QStringLiteral("extra content at the end of the document"));
        return Step::Failed;
    }
    mRootSeen = true;
    // The local name runs from after the last colon to the name's end. With mPos 0 and "<x:row",
    // nameLocal is 3 and the name is 5 bytes long, which leaves 5 - (3 - 0 - 1) = 3 bytes: "row".
    const QByteArrayView local(b + nameLocal, name.size() - (nameLocal - mPos - 1));
    if (!mHandler.startElement(local, *this)) {
        fail(mHandler.error);
        return Step::Failed;
    }
    // An empty-element tag gives start and end at once and opens nothing; an empty root closes the
    // document.
    if (empty) {
        if (!mHandler.endElement(local)) {
            fail(mHandler.error);
            return Step::Failed;
        }
        if (mDepth == 0)
            mRootClosed = true;
    } else {
        // mOpenStarts grows to the deepest level seen and is reused from then on. The name is
        // copied because a later feed may drop its bytes from the buffer.
        if (mOpenStarts.size() <= mDepth)
            mOpenStarts.resize(mDepth + 1);
        mOpenStarts[mDepth] = mOpenNames.size();
        mOpenNames.append(name.data(), size_t(name.size()));
        ++mDepth;
    }
    // mPos moves past the tag only after the handler has accepted it.
    mPos = i;
    return Step::Done;
}

// Entered with mPos at '<'; the byte after it chooses end tag, processing instruction, comment,
// CDATA or start tag.
XmlScanner::Step XmlScanner::markup()
{
    const qsizetype n = mBuf.size();
    if (mPos + 1 >= n)
        return Step::NeedMore;
    const char next = mBuf.at(mPos + 1);
    if (next == '/')
        return endTag();
    if (next == '?') {
        // Processing instructions are skipped whole; only the XML declaration is looked into.
        const qsizetype end = find(mBuf, mPos + 2, "?>");
        if (end < 0)
            return Step::NeedMore;
        const QByteArrayView pi(mBuf.constData() + mPos, end - mPos);
        // The space after "<?xml" keeps instructions whose target merely begins with xml from
        // being taken for the declaration.
        if (pi.startsWith("<?xml") && pi.size() > 5 && isSpace(pi.at(5))) {
            const qsizetype enc = pi.indexOf("encoding");
            if (enc >= 0) {
                qsizetype q = enc + 8;
                while (q < pi.size() && pi.at(q) != '"' && pi.at(q) != '\'')
                    ++q;
                QByteArray value;
                if (q < pi.size()) {
                    const qsizetype close = pi.indexOf(pi.at(q), q + 1);
                    value = (close < 0 ? pi.sliced(q + 1) : pi.sliced(q + 1, close - q - 1))
                                .toByteArray()
                                .toLower();
                }
                // The value sits between the first quote after "encoding" and its match, lowered:
                // 'UTF-8' passes, "ISO-8859-1" is refused, and so is an encoding with no quoted
                // value at all. A declaration with no encoding passes.
                if (value != "utf-8" && value != "utf8") {
                    fail(QStringLiteral("the encoding \"%1\" is not supported")
                             .arg(QString::fromLatin1(value)));
                    return Step::Failed;
                }
            }
        }
        mPos = end + 2;
        return Step::Done;
    }
    if (next == '!') {
        // Nine bytes, the length of "<![CDATA[", are waited for before the "<!" forms are told
        // apart.
        if (n - mPos < 9)
            return Step::NeedMore;
        const QByteArrayView rest(mBuf.constData() + mPos, n - mPos);
        if (rest.startsWith("<!--")) {
            // Comments are not reported. The search starts after "<!--", so "<!-->" is not closed
            // by the dashes of its own opener.
            const qsizetype end = find(mBuf, mPos + 4, "-->");
            if (end < 0)
                return Step::NeedMore;
            mPos = end + 3;
            return Step::Done;
        }
        if (rest.startsWith("<![CDATA[")) {
            const qsizetype end = find(mBuf, mPos + 9, "]]>");
            if (end < 0)
                return Step::NeedMore;
            if (mDepth == 0) {
                fail(QStringLiteral("CDATA outside the document element"));
                return Step::Failed;
            }
            // CDATA goes to the handler raw: its '&' and '<' are text, with no entity decoding.
            if (!mHandler.characters(QByteArrayView(mBuf.constData() + mPos + 9, end - mPos - 9))) {
                fail(mHandler.error);
                return Step::Failed;
            }
            mPos = end + 3;
            return Step::Done;
        }
        // Document type declarations are how entity-expansion bombs arrive; no part needs one.
        fail(QStringLiteral("a document type declaration (DOCTYPE) is not allowed"));
        return Step::Failed;
    }
    return startTag();
}

bool XmlScanner::parse(bool final)
{
    // The first parse waits for three bytes, a UTF-8 byte order mark's length, unless the input is
    // final. A zero byte among the first two is taken as UTF-16 without a mark.
    if (!mStarted) {
        if (mBuf.size() < 3 && !final)
            return true;
        mStarted = true;
        if (mBuf.startsWith("\xEF\xBB\xBF"))
            mPos = 3;
        else if (mBuf.startsWith("\xFF\xFE") || mBuf.startsWith("\xFE\xFF")
            || (mBuf.size() > 1 && (mBuf.at(0) == 0 || mBuf.at(1) == 0)))
            return fail(QStringLiteral("the encoding UTF-16 is not supported"));
    }
    const qsizetype n = mBuf.size();
    while (mPos < n) {
        const char* b = mBuf.constData();
        if (b[mPos] != '<') {
            // Texts between tags are short: one pass finds the next tag and any entity.
            bool entities = false;
            // With '<' as the stop, entities can only be set by an '&'.
            const char* lt = scanTo(b + mPos, b + n, '<', &entities);
            if (lt == b + n)
                lt = nullptr;
            qsizetype end = lt ? lt - b : n;
            // Text that runs to the buffer's end may go on in the next chunk. If it ends in "a
            // &am", the last '&' has no ';' after it, so "a " is handed over now and "&am" waits.
            // One text may thus reach the handler in several pieces.
            if (!lt && !final) {
                // Hand over what is complete; keep a split entity reference for the next chunk.
                const QByteArrayView tail(b + mPos, end - mPos);
                const qsizetype amp = tail.lastIndexOf('&');
                if (amp >= 0 && tail.indexOf(';', amp) < 0)
                    end = mPos + amp;
            }
            if (!text(mPos, end, entities))
                return false;
            mPos = end;
            if (!lt)
                break;
            continue;
        }
        // NeedMore leaves the cut construct at mPos for the next feed; in the final pass the
        // document ends there, too early.
        const Step step = markup();
        if (step == Step::Failed)
            return false;
        if (step == Step::NeedMore) {
            if (final)
                return fail(QStringLiteral("premature end of document"));
            break;
        }
    }
    return true;
}

} // namespace xl
