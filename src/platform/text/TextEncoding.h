#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <functional>

// One text encoding of the program's catalogue: a small value (a reference into the one
// catalogue) that may also be "no encoding" (isNull()), the way callers hold "none".
//
// Conversion goes through QStringDecoder/QStringEncoder (named code pages come from ICU);
// validity goes through iconv, because ICU maps undefined bytes to U+FFFD silently.
class TextEncoding
{
public:
    // No encoding.
    TextEncoding() = default;

    // The catalogue, in the order every encoding popup shows it; each encoding once.
    static const QList<TextEncoding>& all();
    // Works the catalogue out on another thread, once per process: it asks iconv about every
    // code page, dozens of module loads that took the first CSV open a tenth of a second.
    // Whoever needs it before that thread is done waits for it.
    static void prepareInBackground();
    // The catalogue entry whose internet name (or a well-known alias such as "utf8",
    // "latin1", "cp1252") equals name ignoring case; a null encoding when there is none.
    static TextEncoding fromInternetName(QStringView name);

    static TextEncoding utf8();
    // Generic UTF-16/UTF-32: the platform's native byte order, no order in the name; a
    // byte-order mark at the start of decoded bytes wins over the native order.
    static TextEncoding utf16();
    static TextEncoding utf16BE();
    static TextEncoding utf16LE();
    static TextEncoding utf32();
    static TextEncoding utf32BE();
    static TextEncoding utf32LE();
    static TextEncoding ascii();
    static TextEncoding windows1252();
    // The system's default encoding. Qt uses UTF-8 as the local 8-bit encoding on every
    // Unix system, so this is UTF-8 here.
    static TextEncoding systemDefault();
    // True when the generic UTF-16/UTF-32 encodings are big-endian on this machine.
    static bool nativeIsBigEndian();

    bool isNull() const { return mIndex < 0; }
    explicit operator bool() const { return !isNull(); }
    // The IANA charset name ("UTF-8", "windows-1252"); empty for a null encoding.
    QString internetName() const;
    // Bytes per code unit: 2 for UTF-16, 4 for UTF-32, 1 for everything else.
    int codeUnitSize() const;
    bool isUnicode() const;

    // Bytes to text. Ill-formed bytes, a sequence cut off at the end included, become a
    // substitute (U+FFFD; some code-page converters give U+001A); nothing is dropped.
    // A byte-order mark of this encoding at the start is removed.
    QString decode(QByteArrayView bytes) const;
    // Text to bytes, without a byte-order mark. A character this encoding cannot hold
    // becomes "?". A null encoding encodes as UTF-8.
    QByteArray encode(QStringView text) const;
    // True when every character of text can be written in this encoding.
    bool canEncode(QStringView text) const;
    // True when bytes are only well-formed, defined characters of this encoding (for a
    // single-byte code page: no byte the code page leaves undefined). A leading byte-order
    // mark of this encoding counts as well-formed.
    bool isValid(QByteArrayView bytes) const;
    // The same answer for hundreds of megabytes with the window live: for UTF-8, ASCII, Latin-1
    // and the single-byte code pages, whose bytes are judged alike piece by piece, between is
    // called after each few megabytes (it may throw); any other encoding is judged whole.
    bool isValid(QByteArrayView bytes, const std::function<void()>& between) const;

    // Decodes bytes a piece at a time into the same text decode() gives for all of them, so a
    // long file never needs its whole text at once. A piece ends only where no character is
    // cut (for a code page whose converter keeps state between bytes: after a line feed), so
    // a piece may be somewhat longer than asked. Only the first piece drops a byte-order mark.
    // The bytes must outlive the decoder.
    class PieceDecoder
    {
    public:
        PieceDecoder(const TextEncoding& encoding, QByteArrayView bytes);
        bool atEnd() const { return mPos >= mBytes.size(); }
        // Bytes decoded so far.
        qsizetype position() const { return mPos; }
        // Decodes about pieceBytes more bytes (at least one character) and appends their text.
        void decodeNext(qsizetype pieceBytes, QString& out);

    private:
        qsizetype pieceEnd(qsizetype pieceBytes) const;

        int mIndex = -1;
        // The explicit byte order of a generic UTF-16/UTF-32, as the first piece settles it.
        int mLaterIndex = -1;
        QByteArrayView mBytes;
        qsizetype mPos = 0;
    };

    friend bool operator==(const TextEncoding& a, const TextEncoding& b)
    {
        return a.mIndex == b.mIndex;
    }
    friend bool operator!=(const TextEncoding& a, const TextEncoding& b)
    {
        return a.mIndex != b.mIndex;
    }

private:
    explicit TextEncoding(int index)
        : mIndex(index)
    {
    }
    int mIndex = -1;

    friend class TextEncodingCatalogue;
};

Q_DECLARE_METATYPE(TextEncoding)
