#include "platform/text/TextEncoding.h"

#include "platform/text/ByteOrderMark.h"
#include "platform/text/Utf8Validity.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace
{

// MultiByte: code pages whose converters keep state between bytes (a pending lead byte, a
// shift sequence), which must be flushed at the end of every conversion.
enum class Kind {
    Utf8,
    Utf16,
    Utf16BE,
    Utf16LE,
    Utf32,
    Utf32BE,
    Utf32LE,
    Ascii,
    Latin1,
    CodePage,
    MultiByte
};

struct Entry {
    const char* internetName;
    const char* iconvName; // glibc's name for the validity test
    Kind kind;
};

// The order every encoding popup shows. Entries the installed ICU or iconv do not know
// are left out when the catalogue is built.
constexpr Entry kEntries[] = {
    { "UTF-8", "UTF-8", Kind::Utf8 },
    { "UTF-16", nullptr, Kind::Utf16 },
    { "UTF-16BE", "UTF-16BE", Kind::Utf16BE },
    { "UTF-16LE", "UTF-16LE", Kind::Utf16LE },
    { "UTF-32", nullptr, Kind::Utf32 },
    { "UTF-32BE", "UTF-32BE", Kind::Utf32BE },
    { "UTF-32LE", "UTF-32LE", Kind::Utf32LE },
    { "US-ASCII", "ASCII", Kind::Ascii },
    { "ISO-8859-1", "ISO-8859-1", Kind::Latin1 },
    { "ISO-8859-2", "ISO-8859-2", Kind::CodePage },
    { "ISO-8859-3", "ISO-8859-3", Kind::CodePage },
    { "ISO-8859-4", "ISO-8859-4", Kind::CodePage },
    { "ISO-8859-5", "ISO-8859-5", Kind::CodePage },
    { "ISO-8859-6", "ISO-8859-6", Kind::CodePage },
    { "ISO-8859-7", "ISO-8859-7", Kind::CodePage },
    { "ISO-8859-8", "ISO-8859-8", Kind::CodePage },
    { "ISO-8859-9", "ISO-8859-9", Kind::CodePage },
    { "ISO-8859-10", "ISO-8859-10", Kind::CodePage },
    { "ISO-8859-13", "ISO-8859-13", Kind::CodePage },
    { "ISO-8859-14", "ISO-8859-14", Kind::CodePage },
    { "ISO-8859-15", "ISO-8859-15", Kind::CodePage },
    { "windows-1250", "CP1250", Kind::CodePage },
    { "windows-1251", "CP1251", Kind::CodePage },
    { "windows-1252", "CP1252", Kind::CodePage },
    { "windows-1253", "CP1253", Kind::CodePage },
    { "windows-1254", "CP1254", Kind::CodePage },
    { "windows-1255", "CP1255", Kind::CodePage },
    { "windows-1256", "CP1256", Kind::CodePage },
    { "windows-1257", "CP1257", Kind::CodePage },
    { "windows-1258", "CP1258", Kind::CodePage },
    { "windows-874", "CP874", Kind::CodePage },
    { "macintosh", "MACINTOSH", Kind::CodePage },
    { "IBM437", "IBM437", Kind::CodePage },
    { "IBM850", "IBM850", Kind::CodePage },
    { "IBM852", "IBM852", Kind::CodePage },
    { "IBM866", "IBM866", Kind::CodePage },
    { "KOI8-R", "KOI8-R", Kind::CodePage },
    { "KOI8-U", "KOI8-U", Kind::CodePage },
    { "Shift_JIS", "SHIFT_JIS", Kind::MultiByte },
    { "EUC-JP", "EUC-JP", Kind::MultiByte },
    { "ISO-2022-JP", "ISO-2022-JP", Kind::MultiByte },
    { "GBK", "GBK", Kind::MultiByte },
    { "GB18030", "GB18030", Kind::MultiByte },
    { "Big5", "BIG5", Kind::MultiByte },
    { "EUC-KR", "EUC-KR", Kind::MultiByte },
};

struct Alias {
    const char* alias;
    const char* internetName;
};

// Spellings that other programs write into CHARSET parameters and settings.
constexpr Alias kAliases[] = {
    { "utf8", "UTF-8" },
    { "ascii", "US-ASCII" },
    { "us", "US-ASCII" },
    { "latin1", "ISO-8859-1" },
    { "iso8859-1", "ISO-8859-1" },
    { "iso_8859-1", "ISO-8859-1" },
    { "latin2", "ISO-8859-2" },
    { "iso8859-2", "ISO-8859-2" },
    { "latin9", "ISO-8859-15" },
    { "iso8859-15", "ISO-8859-15" },
    { "cp1250", "windows-1250" },
    { "cp1251", "windows-1251" },
    { "cp1252", "windows-1252" },
    { "cp1253", "windows-1253" },
    { "cp1254", "windows-1254" },
    { "cp1255", "windows-1255" },
    { "cp1256", "windows-1256" },
    { "cp1257", "windows-1257" },
    { "cp1258", "windows-1258" },
    { "cp437", "IBM437" },
    { "cp850", "IBM850" },
    { "cp852", "IBM852" },
    { "cp866", "IBM866" },
    { "sjis", "Shift_JIS" },
    { "x-sjis", "Shift_JIS" },
    { "mac", "macintosh" },
    { "x-mac-roman", "macintosh" },
    { "ucs-2", "UTF-16" },
};

bool nativeBigEndian()
{
    return QSysInfo::ByteOrder == QSysInfo::BigEndian;
}

std::optional<QStringConverter::Encoding> builtin(Kind kind)
{
    switch (kind) {
    case Kind::Utf8:
        return QStringConverter::Utf8;
    case Kind::Utf16:
        return QStringConverter::Utf16;
    case Kind::Utf16BE:
        return QStringConverter::Utf16BE;
    case Kind::Utf16LE:
        return QStringConverter::Utf16LE;
    case Kind::Utf32:
        return QStringConverter::Utf32;
    case Kind::Utf32BE:
        return QStringConverter::Utf32BE;
    case Kind::Utf32LE:
        return QStringConverter::Utf32LE;
    case Kind::Latin1:
        return QStringConverter::Latin1;
    case Kind::Ascii:
    case Kind::CodePage:
    case Kind::MultiByte:
        break;
    }
    return std::nullopt;
}

bool iconvKnows(const char* name)
{
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

// iconv_open costs about a millisecond (module look-up), so each thread keeps its
// descriptors for the life of the thread.
class IconvCache
{
public:
    ~IconvCache()
    {
        for (iconv_t cd : std::as_const(mOpen))
            iconv_close(cd);
    }
    iconv_t get(const char* name)
    {
        auto it = mOpen.constFind(name);
        if (it != mOpen.constEnd()) {
            iconv(*it, nullptr, nullptr, nullptr, nullptr); // back to the initial state
            return *it;
        }
        iconv_t cd = iconv_open("UTF-8", name);
        if (cd != reinterpret_cast<iconv_t>(-1))
            mOpen.insert(name, cd);
        return cd;
    }

private:
    QHash<QByteArray, iconv_t> mOpen;
};

bool iconvAccepts(const char* name, QByteArrayView bytes)
{
    thread_local IconvCache cache;
    iconv_t cd = cache.get(name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char buffer[16384];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1) && errno != E2BIG)
            return false; // EILSEQ: undefined or ill-formed; EINVAL: cut off at the end
    }
    // Stateful encodings (ISO-2022-JP) must end in their initial state.
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    return iconv(cd, nullptr, nullptr, &out, &outLeft) != size_t(-1);
}

} // namespace

class TextEncodingCatalogue
{
public:
    static const TextEncodingCatalogue& get()
    {
        static const TextEncodingCatalogue catalogue;
        return catalogue;
    }

    QList<const Entry*> entries;
    QList<TextEncoding> list;

    static TextEncoding make(int index) { return TextEncoding(index); }

    int indexOf(const char* internetName) const
    {
        for (int i = 0; i < entries.size(); ++i)
            if (qstricmp(entries[i]->internetName, internetName) == 0)
                return i;
        return -1;
    }

private:
    TextEncodingCatalogue()
    {
        for (const Entry& entry : kEntries) {
            if (!builtin(entry.kind)) {
                if (!QStringDecoder(entry.internetName).isValid()
                    || !QStringEncoder(entry.internetName).isValid())
                    continue;
            }
            if (entry.iconvName && !iconvKnows(entry.iconvName))
                continue;
            list.append(TextEncoding(int(entries.size())));
            entries.append(&entry);
        }
    }
};

namespace
{

const Entry* entryOf(int index)
{
    const auto& catalogue = TextEncodingCatalogue::get();
    return index >= 0 && index < catalogue.entries.size() ? catalogue.entries[index] : nullptr;
}

TextEncoding named(const char* internetName)
{
    return TextEncodingCatalogue::make(TextEncodingCatalogue::get().indexOf(internetName));
}

// Converters are made in place and never moved: Qt's ICU backend points ICU's error
// callback at the converter's own state, which a move would leave behind.
QStringEncoder makeEncoder(const Entry* entry)
{
    if (auto encoding = builtin(entry->kind))
        return QStringEncoder(*encoding, QStringConverter::Flag::Stateless);
    return QStringEncoder(entry->internetName);
}

std::unique_ptr<QStringEncoder> newEncoder(const Entry* entry)
{
    if (auto encoding = builtin(entry->kind))
        return std::make_unique<QStringEncoder>(*encoding, QStringConverter::Flag::Stateless);
    return std::make_unique<QStringEncoder>(entry->internetName);
}

std::unique_ptr<QStringDecoder> newDecoder(const Entry* entry)
{
    if (auto encoding = builtin(entry->kind))
        return std::make_unique<QStringDecoder>(*encoding, QStringConverter::Flag::Stateless);
    return std::make_unique<QStringDecoder>(entry->internetName);
}

QStringDecoder makeDecoder(const Entry* entry)
{
    // Stateless: an incomplete sequence at the end becomes U+FFFD instead of vanishing
    // with the decoder's state.
    if (auto encoding = builtin(entry->kind))
        return QStringDecoder(*encoding, QStringConverter::Flag::Stateless);
    return QStringDecoder(entry->internetName);
}

// Opening an ICU converter costs about a microsecond, more than converting a short value,
// so each thread keeps one decoder and one encoder per code page, reset after each use.
class ConverterCache
{
public:
    QStringDecoder& decoder(const Entry* entry)
    {
        auto& slot = mDecoders[entry];
        if (!slot)
            slot = newDecoder(entry);
        return *slot;
    }
    QStringEncoder& encoder(const Entry* entry)
    {
        auto& slot = mEncoders[entry];
        if (!slot)
            slot = newEncoder(entry);
        return *slot;
    }

    void dropEncoder(const Entry* entry) { mEncoders.erase(entry); }

private:
    std::unordered_map<const Entry*, std::unique_ptr<QStringDecoder>> mDecoders;
    std::unordered_map<const Entry*, std::unique_ptr<QStringEncoder>> mEncoders;
};

ConverterCache& converters()
{
    thread_local ConverterCache cache;
    return cache;
}

// ICU converters only finish a pending lead byte or shift state when more input follows:
// a line feed (plain ASCII in every such code page) is added and its output removed again.
QString decodeMultiByte(QStringDecoder& decoder, QByteArrayView bytes)
{
    QByteArray input;
    input.reserve(bytes.size() + 1);
    input.append(bytes.data(), bytes.size()).append('\n');
    QString text = decoder.decode(input);
    decoder.resetState();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Encodes text with a (cached or fresh) encoder and resets it. The line feed added for
// multi-byte code pages makes a stateful encoder (ISO-2022-JP) shift back to ASCII, so
// every piece ends in ASCII mode and pieces can be joined.
QByteArray encodePiece(QStringEncoder& encoder, const Entry* entry, QStringView text, bool* failed)
{
    QByteArray out;
    if (entry->kind == Kind::MultiByte) {
        out = encoder.encode(text.toString() + QLatin1Char('\n'));
        if (out.endsWith('\n'))
            out.chop(1);
    } else {
        out = encoder.encode(text);
    }
    *failed = encoder.hasError();
    encoder.resetState();
    return out;
}

// ICU substitutes its own byte (often SUB, 0x1A) for a character a code page lacks; the
// program promises "?", so each character is tested on its own. The runs of characters that
// can be written are converted whole: a stateful encoding (ISO-2022-JP) taken one character at
// a time would write empty segments between shifts, which decoders reject.
QByteArray encodeWithQuestionMarks(const Entry* entry, QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    std::unique_ptr<QStringEncoder> probe = newEncoder(entry);
    std::unique_ptr<QStringEncoder> encoder = newEncoder(entry);
    QSet<char32_t> known;
    QSet<char32_t> unencodable;
    const auto holds = [&](QStringView character, char32_t codePoint) {
        if (known.contains(codePoint))
            return true;
        if (unencodable.contains(codePoint))
            return false;
        bool failed = false;
        encodePiece(*probe, entry, character, &failed);
        if (failed) {
            unencodable.insert(codePoint);
            probe = newEncoder(entry); // the error flag outlives resetState()
            return false;
        }
        known.insert(codePoint);
        return true;
    };
    qsizetype runStart = 0;
    const auto writeRun = [&](qsizetype end) {
        if (end > runStart) {
            bool failed = false;
            out.append(encodePiece(*encoder, entry, text.mid(runStart, end - runStart), &failed));
        }
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair
            = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype step = pair ? 2 : 1;
        const char32_t codePoint
            = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (!holds(text.mid(i, step), codePoint)) {
            writeRun(i);
            out.append('?');
            runStart = i + step;
        }
        i += step;
    }
    writeRun(text.size());
    return out;
}

bool icuDecodesCleanly(const Entry* entry, QByteArrayView bytes)
{
    QStringDecoder decoder(entry->internetName);
    // As in decodeMultiByte: a line feed makes the converter finish what it holds.
    if (entry->kind == Kind::MultiByte)
        (void)QString(decoder.decode(bytes.toByteArray() + '\n'));
    else
        (void)QString(decoder.decode(bytes));
    return !decoder.hasError();
}

} // namespace

const QList<TextEncoding>& TextEncoding::all()
{
    return TextEncodingCatalogue::get().list;
}

void TextEncoding::prepareInBackground()
{
    static std::once_flag started;
    std::call_once(started,
        [] { QThreadPool::globalInstance()->start([] { TextEncodingCatalogue::get(); }); });
}

TextEncoding TextEncoding::fromInternetName(QStringView name)
{
    const QString trimmed = name.trimmed().toString();
    if (trimmed.isEmpty())
        return {};
    const QByteArray latin = trimmed.toLatin1();
    const auto& catalogue = TextEncodingCatalogue::get();
    int index = catalogue.indexOf(latin.constData());
    if (index < 0) {
        for (const Alias& alias : kAliases) {
            if (qstricmp(alias.alias, latin.constData()) == 0) {
                index = catalogue.indexOf(alias.internetName);
                break;
            }
        }
    }
    return TextEncoding(index);
}

TextEncoding TextEncoding::utf8()
{
    return named("UTF-8");
}
TextEncoding TextEncoding::utf16()
{
    return named("UTF-16");
}
TextEncoding TextEncoding::utf16BE()
{
    return named("UTF-16BE");
}
TextEncoding TextEncoding::utf16LE()
{
    return named("UTF-16LE");
}
TextEncoding TextEncoding::utf32()
{
    return named("UTF-32");
}
TextEncoding TextEncoding::utf32BE()
{
    return named("UTF-32BE");
}
TextEncoding TextEncoding::utf32LE()
{
    return named("UTF-32LE");
}
TextEncoding TextEncoding::ascii()
{
    return named("US-ASCII");
}
TextEncoding TextEncoding::windows1252()
{
    return named("windows-1252");
}
TextEncoding TextEncoding::systemDefault()
{
    return utf8();
}

bool TextEncoding::nativeIsBigEndian()
{
    return nativeBigEndian();
}

QString TextEncoding::internetName() const
{
    const Entry* entry = entryOf(mIndex);
    return entry ? QString::fromLatin1(entry->internetName) : QString();
}

int TextEncoding::codeUnitSize() const
{
    const Entry* entry = entryOf(mIndex);
    if (!entry)
        return 1;
    switch (entry->kind) {
    case Kind::Utf16:
    case Kind::Utf16BE:
    case Kind::Utf16LE:
        return 2;
    case Kind::Utf32:
    case Kind::Utf32BE:
    case Kind::Utf32LE:
        return 4;
    default:
        return 1;
    }
}

bool TextEncoding::isUnicode() const
{
    const Entry* entry = entryOf(mIndex);
    return entry && entry->kind <= Kind::Utf32LE;
}

QString TextEncoding::decode(QByteArrayView bytes) const
{
    const Entry* entry = entryOf(mIndex);
    if (!entry)
        return QString::fromUtf8(bytes);
    switch (entry->kind) {
    case Kind::Ascii: {
        QString text(bytes.size(), Qt::Uninitialized);
        QChar* out = text.data();
        for (char c : bytes)
            *out++ = (uchar(c) < 0x80) ? QChar(uchar(c)) : QChar(QChar::ReplacementCharacter);
        return text;
    }
    case Kind::Utf32:
    case Kind::Utf32BE:
    case Kind::Utf32LE: {
        // Qt drops a cut-off last unit silently; it becomes one replacement character.
        const qsizetype whole = bytes.size() - bytes.size() % 4;
        QStringDecoder decoder = makeDecoder(entry);
        QString text = decoder.decode(bytes.first(whole));
        if (whole < bytes.size())
            text.append(QChar(QChar::ReplacementCharacter));
        return text;
    }
    case Kind::CodePage: {
        QStringDecoder& decoder = converters().decoder(entry);
        QString text = decoder.decode(bytes);
        decoder.resetState();
        return text;
    }
    case Kind::MultiByte:
        return decodeMultiByte(converters().decoder(entry), bytes);
    default:
        break;
    }
    QStringDecoder decoder = makeDecoder(entry);
    return decoder.decode(bytes);
}

QByteArray TextEncoding::encode(QStringView text) const
{
    const Entry* entry = entryOf(mIndex);
    if (!entry)
        return text.toUtf8();
    switch (entry->kind) {
    case Kind::Utf8:
        return text.toUtf8();
    case Kind::Latin1:
    case Kind::Ascii: {
        // Each character beyond the code page's range becomes one "?" (Qt's toLatin1 would
        // write two for a character outside the BMP).
        const char16_t limit = entry->kind == Kind::Ascii ? 0x80 : 0x100;
        QByteArray out(text.size(), Qt::Uninitialized);
        char* p = out.data();
        qsizetype n = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            p[n++] = c.unicode() < limit ? char(c.unicode()) : '?';
        }
        out.truncate(n);
        return out;
    }
    default:
        break;
    }
    QStringEncoder& encoder = converters().encoder(entry);
    bool failed = false;
    const QByteArray out = encodePiece(encoder, entry, text, &failed);
    if (!failed)
        return out;
    converters().dropEncoder(entry); // the error flag outlives resetState()
    return encodeWithQuestionMarks(entry, text);
}

bool TextEncoding::canEncode(QStringView text) const
{
    const Entry* entry = entryOf(mIndex);
    if (!entry || isUnicode())
        return true;
    if (entry->kind == Kind::Ascii || entry->kind == Kind::Latin1) {
        const ushort limit = entry->kind == Kind::Ascii ? 0x80 : 0x100;
        for (QChar c : text)
            if (c.unicode() >= limit)
                return false;
        return true;
    }
    QStringEncoder encoder = makeEncoder(entry);
    const QByteArray bytes = encoder.encode(text); // converts only when taken as bytes
    return !encoder.hasError();
}

bool TextEncoding::isValid(QByteArrayView bytes) const
{
    const Entry* entry = entryOf(mIndex);
    if (!entry)
        return false;
    switch (entry->kind) {
    case Kind::Utf8:
        return Utf8Validity::isValid(bytes);
    case Kind::Ascii:
        for (char c : bytes)
            if (uchar(c) >= 0x80)
                return false;
        return true;
    case Kind::Utf16: {
        const ByteOrderMark mark = ByteOrderMarks::detect(bytes);
        if (mark == ByteOrderMark::UTF16BE)
            return iconvAccepts("UTF-16BE", bytes.sliced(2));
        if (mark == ByteOrderMark::UTF16LE)
            return iconvAccepts("UTF-16LE", bytes.sliced(2));
        return iconvAccepts(nativeBigEndian() ? "UTF-16BE" : "UTF-16LE", bytes);
    }
    case Kind::Utf32: {
        const ByteOrderMark mark = ByteOrderMarks::detect(bytes);
        if (mark == ByteOrderMark::UTF32BE)
            return iconvAccepts("UTF-32BE", bytes.sliced(4));
        if (mark == ByteOrderMark::UTF32LE)
            return iconvAccepts("UTF-32LE", bytes.sliced(4));
        return iconvAccepts(nativeBigEndian() ? "UTF-32BE" : "UTF-32LE", bytes);
    }
    case Kind::CodePage:
    case Kind::MultiByte:
        // The text comes from ICU, whose tables differ from iconv's here and there (the euro
        // sign in EUC-KR, a few bytes of IBM852, empty ISO-2022-JP segments): bytes only one
        // of them accepts would decode with replacement characters.
        return iconvAccepts(entry->iconvName, bytes) && icuDecodesCleanly(entry, bytes);
    default:
        break;
    }
    return iconvAccepts(entry->iconvName, bytes);
}

namespace
{

// Bytes judged between two calls of a caller's between.
constexpr qsizetype kValidityPieceBytes = qsizetype(2) << 20;

bool isLeadOrAscii(uchar byte)
{
    return (byte & 0xC0) != 0x80;
}

// Where a UTF-8 piece that should end at end may end: before a sequence the end would cut.
qsizetype utf8PieceEnd(QByteArrayView bytes, qsizetype end)
{
    for (qsizetype back = 1; back <= 3 && end - back >= 0; ++back) {
        const uchar byte = uchar(bytes[end - back]);
        if (isLeadOrAscii(byte))
            return byte >= 0xC0 ? end - back : end;
    }
    return end;
}

qsizetype utf16PieceEnd(QByteArrayView bytes, qsizetype end, bool bigEndian)
{
    end -= end % 2;
    if (end >= 2) {
        const uchar high = uchar(bytes[bigEndian ? end - 2 : end - 1]);
        if ((high & 0xFC) == 0xD8) // a high surrogate waits for its low half
            end -= 2;
    }
    return end;
}

} // namespace

TextEncoding::PieceDecoder::PieceDecoder(const TextEncoding& encoding, QByteArrayView bytes)
    : mIndex(encoding.mIndex)
    , mLaterIndex(encoding.mIndex)
    , mBytes(bytes)
{
    const Entry* entry = entryOf(mIndex);
    if (!entry)
        return;
    // The generic decoders take the order from a mark at the start, else the machine's own.
    const ByteOrderMark mark = ByteOrderMarks::detect(bytes);
    if (entry->kind == Kind::Utf16) {
        const bool big = mark == ByteOrderMark::UTF16BE
            || (mark != ByteOrderMark::UTF16LE && mark != ByteOrderMark::UTF32LE
                && nativeBigEndian());
        mLaterIndex = (big ? utf16BE() : utf16LE()).mIndex;
    } else if (entry->kind == Kind::Utf32) {
        const bool big = mark == ByteOrderMark::UTF32BE
            || (mark != ByteOrderMark::UTF32LE && nativeBigEndian());
        mLaterIndex = (big ? utf32BE() : utf32LE()).mIndex;
    }
}

bool TextEncoding::isValid(QByteArrayView bytes, const std::function<void()>& between) const
{
    const Entry* entry = entryOf(mIndex);
    if (!entry || !between || bytes.size() <= kValidityPieceBytes)
        return isValid(bytes);
    switch (entry->kind) {
    case Kind::Utf8:
    case Kind::Ascii:
    case Kind::Latin1:
    case Kind::CodePage:
        break;
    default:
        return isValid(bytes);
    }
    for (qsizetype pos = 0; pos < bytes.size();) {
        const QByteArrayView rest = bytes.sliced(pos);
        qsizetype end = std::min(rest.size(), kValidityPieceBytes);
        // A UTF-8 piece ends before a character the cut would split.
        if (entry->kind == Kind::Utf8 && end < rest.size())
            end = utf8PieceEnd(rest, end);
        if (end <= 0)
            end = std::min(rest.size(), kValidityPieceBytes);
        if (!isValid(rest.first(end)))
            return false;
        pos += end;
        between();
    }
    return true;
}

qsizetype TextEncoding::PieceDecoder::pieceEnd(qsizetype pieceBytes) const
{
    const QByteArrayView rest = mBytes.sliced(mPos);
    const Entry* entry = entryOf(mLaterIndex);
    for (qsizetype wanted = std::max<qsizetype>(pieceBytes, 1);; wanted *= 2) {
        if (wanted >= rest.size())
            return rest.size();
        qsizetype end = wanted;
        switch (entry ? entry->kind : Kind::Utf8) {
        case Kind::Utf8:
            end = utf8PieceEnd(rest, wanted);
            break;
        case Kind::Utf16:
        case Kind::Utf16BE:
        case Kind::Utf16LE:
            end = utf16PieceEnd(rest, wanted, entry->kind == Kind::Utf16BE);
            break;
        case Kind::Utf32:
        case Kind::Utf32BE:
        case Kind::Utf32LE:
            end = wanted - wanted % 4;
            break;
        case Kind::MultiByte:
            // A converter that shifts between character sets may not be back in its first
            // state even after a line feed: it gets the whole rest at once.
            if (qstricmp(entry->internetName, "ISO-2022-JP") == 0)
                return rest.size();
            end = rest.first(wanted).lastIndexOf('\n') + 1;
            break;
        case Kind::Ascii:
        case Kind::Latin1:
        case Kind::CodePage:
            break;
        }
        // Qt decodes a lone odd byte at the end as nothing when it comes alone, as a
        // substitute after other units: it stays with the unit before it.
        if (end > 0 && rest.size() - end < TextEncoding(mLaterIndex).codeUnitSize())
            return rest.size();
        if (end > 0)
            return end;
    }
}

void TextEncoding::PieceDecoder::decodeNext(qsizetype pieceBytes, QString& out)
{
    if (atEnd())
        return;
    const qsizetype end = mPos + pieceEnd(pieceBytes);
    const QByteArrayView piece = mBytes.sliced(mPos, end - mPos);
    const bool first = mPos == 0;
    mPos = end;
    const int index = first ? mIndex : mLaterIndex;
    const Entry* entry = entryOf(index);
    const std::optional<QStringConverter::Encoding> builtinEncoding
        = entry ? builtin(entry->kind) : std::nullopt;
    if (!builtinEncoding) {
        out.append(TextEncoding(index).decode(piece));
        return;
    }
    // A mark after the first piece is a character (ZERO WIDTH NO-BREAK SPACE), as it is in
    // the middle of the whole text.
    QStringConverter::Flags flags = QStringConverter::Flag::Stateless;
    if (!first)
        flags |= QStringConverter::Flag::ConvertInitialBom;
    QStringDecoder decoder(*builtinEncoding, flags);
    const bool utf32 = TextEncoding(index).codeUnitSize() == 4;
    const qsizetype whole = utf32 ? piece.size() - piece.size() % 4 : piece.size();
    // Straight into out's room, which grows by doubling: no string per piece, so the same
    // memory serves every piece.
    const qsizetype size = out.size();
    const qsizetype needed = size + decoder.requiredSpace(whole) + 1;
    if (out.capacity() < needed)
        out.reserve(std::max(needed, 2 * out.capacity()));
    out.resize(needed);
    QChar* written = decoder.appendToBuffer(out.data() + size, piece.first(whole));
    out.resize(written - out.constData());
    if (whole < piece.size()) // a cut-off last unit, as decode() gives it
        out.append(QChar(QChar::ReplacementCharacter));
}
