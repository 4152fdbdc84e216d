// Every encoding of the catalogue in both directions. The first byte picks the encoding, the
// rest is taken once as bytes in that encoding and once as UTF-8 text to write in it:
//   bytes -> text: no crash; bytes the encoding calls valid decode to text that encodes back
//                  and decodes to the same text.
//   text -> bytes: every character the encoding cannot hold becomes one "?", every other one
//                  comes back when the bytes are decoded.
#include "FuzzCheck.h"
#include "platform/text/TextEncoding.h"

#include <QHash>
#include <QPair>
#include <QStringView>

#include <cstddef>
#include <cstdint>

namespace
{

// Decoding drops a byte-order mark at the start of Unicode bytes, so a text that itself starts
// with U+FEFF cannot come back whole from them.
bool startsWithMark(const TextEncoding& encoding, const QString& text)
{
    return encoding.isUnicode() && text.startsWith(QChar(0xFEFF));
}

// Nor can a text that starts with the noncharacter U+FFFE: its bytes are the other byte
// order's mark.
bool startsWithReversedMark(const TextEncoding& encoding, const QString& text)
{
    return encoding.isUnicode() && text.startsWith(QChar(0xFFFE));
}

void checkBytes(const TextEncoding& encoding, QByteArrayView bytes)
{
    const QString text = encoding.decode(bytes);
    const bool valid = encoding.isValid(bytes);
    const QByteArray back = encoding.encode(text);
    if (!valid || startsWithMark(encoding, text) || startsWithReversedMark(encoding, text))
        return;
    const QString name = encoding.internetName();
    fuzzRequire(encoding.canEncode(text), "valid bytes decode to text the encoding cannot hold",
        [&] { return QString(name + u' ' + fuzzVisible(text)); });
    const QString again = encoding.decode(back);
    fuzzRequire(again == text, "valid bytes do not round-trip", [&] {
        return QString(name + QStringLiteral("\nfirst:  ") + fuzzVisible(text)
            + QStringLiteral("\nsecond: ") + fuzzVisible(again));
    });
}

// Whether the encoding holds one character; remembered, as testing it opens a converter.
bool holds(const TextEncoding& encoding, QStringView character)
{
    static QHash<QPair<QString, QString>, bool> known;
    const QPair<QString, QString> key { encoding.internetName(), character.toString() };
    const auto it = known.constFind(key);
    if (it != known.constEnd())
        return *it;
    const bool result = encoding.canEncode(character);
    if (known.size() < 200000)
        known.insert(key, result);
    return result;
}

// The text as the encoding can hold it: each character it cannot hold becomes "?".
QString heldText(const TextEncoding& encoding, const QString& text)
{
    QString held;
    held.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
            ? 2
            : 1;
        const QStringView character = QStringView(text).mid(i, units);
        if (holds(encoding, character))
            held += character;
        else
            held += QLatin1Char('?');
        i += units;
    }
    return held;
}

void checkText(const TextEncoding& encoding, const QString& text)
{
    if (startsWithReversedMark(encoding, text))
        return;
    const QByteArray bytes = encoding.encode(text);
    QString expected = heldText(encoding, text);
    if (startsWithMark(encoding, expected))
        expected.remove(0, 1);
    const QString back = encoding.decode(bytes);
    fuzzRequire(
        back == expected, "encoded text does not come back with \"?\" for what is lost", [&] {
            return QString(encoding.internetName() + QStringLiteral("\ntext:     ")
                + fuzzVisible(text) + QStringLiteral("\nexpected: ") + fuzzVisible(expected)
                + QStringLiteral("\ndecoded:  ") + fuzzVisible(back));
        });
}

} // namespace

inline int fuzzEncodingRoundTrip(const uint8_t* data, size_t size)
{
    const QList<TextEncoding>& all = TextEncoding::all();
    if (size < 1 || all.isEmpty())
        return 0;
    const TextEncoding& encoding = all.at(qsizetype(data[0] % all.size()));
    const QByteArrayView payload(data + 1, qsizetype(size - 1));
    checkBytes(encoding, payload);
    checkText(encoding, QString::fromUtf8(payload));
    return 0;
}

#ifndef TOLVANE_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzEncodingRoundTrip(data, size);
}
#endif
