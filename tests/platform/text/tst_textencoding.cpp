/*
 * Tests the TextEncoding catalogue, lookup by internet name, encoding and decoding, byte
 * validation and the ByteOrderMarks helpers. Lookup is checked for case, padding and aliases, and
 * every catalogue entry must be found again under its own canonical name. Conversion tests check
 * that unencodable characters become one "?" each, that decode drops a matching mark and leaves a
 * substitute for cut-off bytes, and that reused converters carry no state between calls.
 * Validation is checked on short samples and on multi-megabyte inputs, where an optional callback
 * is called between pieces and may abort the check by throwing.
 */
#include "platform/text/ByteOrderMark.h"
#include "platform/text/TextEncoding.h"

#include <QSet>
#include <QTest>

class TestTextEncoding : public QObject
{
    Q_OBJECT

private slots:
    void catalogueListsEachEncodingOnce();
    void catalogueHoldsTheCommonEncodings_data();
    void catalogueHoldsTheCommonEncodings();
    void lookupIgnoresCase_data();
    void lookupIgnoresCase();
    void windows1252RoundTrip();
    void encodeReplacesUnencodable_data();
    void encodeReplacesUnencodable();
    void decodeRoundTripsEveryEntry();
    void validity_data();
    void validity();
    void validityOfMegabytesPieceByPiece_data();
    void validityOfMegabytesPieceByPiece();
    void byteOrderMarks_data();
    void byteOrderMarks();
    void decodeDropsMatchingMark_data();
    void decodeDropsMatchingMark();
    void decodeKeepsCutOffEnd_data();
    void decodeKeepsCutOffEnd();
    void statefulEncodingEndsInAscii();
    void repeatedConversionsAreIndependent();
};

void TestTextEncoding::catalogueListsEachEncodingOnce()
{
    const auto& all = TextEncoding::all();
    // A lower bound only, so adding encodings never breaks this test.
    QVERIFY(all.size() >= 30);
    QSet<QString> names;
    for (const TextEncoding& e : all) {
        QVERIFY(!e.isNull());
        // Names are compared lower-cased, so two entries differing only in case count as
        // duplicates, since lookup ignores case.
        const QString key = e.internetName().toLower();
        QVERIFY2(!names.contains(key), qPrintable(e.internetName()));
        names.insert(key);
        // Every entry is found again under its own name.
        QCOMPARE(TextEncoding::fromInternetName(e.internetName()), e);
    }
    // The catalogue must start with UTF-8.
    QCOMPARE(all.first(), TextEncoding::utf8());
}

void TestTextEncoding::catalogueHoldsTheCommonEncodings_data()
{
    QTest::addColumn<QString>("name");
    for (const char* n : { "UTF-8", "UTF-16", "UTF-16BE", "UTF-16LE", "UTF-32", "UTF-32BE",
             "UTF-32LE", "US-ASCII", "ISO-8859-1", "ISO-8859-2", "ISO-8859-15", "windows-1250",
             "windows-1251", "windows-1252", "windows-1256", "windows-1258", "macintosh", "IBM437",
             "IBM850", "KOI8-R", "Shift_JIS", "EUC-JP", "GB18030", "Big5" })
        QTest::addRow("%s", n) << QString::fromLatin1(n);
}

void TestTextEncoding::catalogueHoldsTheCommonEncodings()
{
    QFETCH(QString, name);
    const TextEncoding e = TextEncoding::fromInternetName(name);
    QVERIFY(!e.isNull());
    // The canonical spelling comes back exactly, for example "Shift_JIS" with its mixed case, not
    // the spelling the caller used.
    QCOMPARE(e.internetName(), name);
    // Relies on TextEncoding equality to find the looked-up value in the list.
    QVERIFY(TextEncoding::all().contains(e));
}

void TestTextEncoding::lookupIgnoresCase_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found"); // empty: no encoding
    QTest::addRow("utf-8 small") << "utf-8"
                                 << "UTF-8";
    QTest::addRow("Windows-1252 capital") << "Windows-1252"
                                          << "windows-1252";
    // Surrounding blanks are ignored, and aliases such as UTF8, cp1252 and Latin1 resolve to the
    // canonical name.
    QTest::addRow("padded") << " utf-16le "
                            << "UTF-16LE";
    QTest::addRow("alias utf8") << "UTF8"
                                << "UTF-8";
    QTest::addRow("alias cp1252") << "cp1252"
                                  << "windows-1252";
    QTest::addRow("alias latin1") << "Latin1"
                                  << "ISO-8859-1";
    QTest::addRow("shift_jis") << "SHIFT_JIS"
                               << "Shift_JIS";
    // Unknown and empty names both give a null encoding.
    QTest::addRow("unknown") << "klingon-7"
                             << "";
    QTest::addRow("empty") << ""
                           << "";
}

void TestTextEncoding::lookupIgnoresCase()
{
    QFETCH(QString, asked);
    QFETCH(QString, found);
    const TextEncoding e = TextEncoding::fromInternetName(asked);
    // Null exactly when no name is expected; the next check then also requires a null encoding to
    // report an empty name.
    QCOMPARE(e.isNull(), found.isEmpty());
    QCOMPARE(e.internetName(), found);
}

void TestTextEncoding::windows1252RoundTrip()
{
    const TextEncoding cp = TextEncoding::windows1252();
    const QString text = QString::fromUtf8("Grüße €");
    const QByteArray bytes = cp.encode(text);
    // Seven characters give seven bytes, so each one, the euro sign included, is a single byte in
    // windows-1252.
    QCOMPARE(bytes, QByteArray::fromHex("4772FCDF652080"));
    QVERIFY(cp.canEncode(text));
    QCOMPARE(cp.decode(bytes), text);
    QVERIFY(cp.isValid(bytes));
}

void TestTextEncoding::encodeReplacesUnencodable_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    const QString mixed = QString::fromUtf8("a€中b");
    // The same text loses one character in windows-1252, which has the euro sign at 0x80, but two
    // in ISO-8859-1 and US-ASCII.
    QTest::addRow("windows-1252") << "windows-1252" << mixed << QByteArray("a\x80?b");
    QTest::addRow("ISO-8859-1") << "ISO-8859-1" << mixed << QByteArray("a??b");
    QTest::addRow("US-ASCII") << "US-ASCII" << mixed << QByteArray("a??b");
    // A character outside the BMP is two UTF-16 units in the QString but is replaced by a single
    // "?".
    QTest::addRow("ascii astral is one character")
        << "US-ASCII" << QString::fromUtf8("x😀y") << QByteArray("x?y");
    QTest::addRow("KOI8-R") << "KOI8-R" << QString::fromUtf8("Жü") << QByteArray("\xf6?");
    QTest::addRow("windows-1251 astral")
        << "windows-1251" << QString::fromUtf8("Я😀") << QByteArray("\xdf?");
    QTest::addRow("utf-8 keeps all") << "UTF-8" << mixed << mixed.toUtf8();
    QTest::addRow("latin-1 astral is one character")
        << "ISO-8859-1" << QString::fromUtf8("\u00e9\U0001F600") << QByteArray("\xe9?");
    // The characters it can hold are written in runs: one shift out and back per run, never
    // an empty segment between two shifts.
    QTest::addRow("iso-2022-jp with an unencodable character")
        << "ISO-2022-JP" << QString::fromUtf8("\u0391\u03b8\u03ae\u03bd")
        << QByteArray("\x1b$B&!&H\x1b(B?\x1b$B&M\x1b(B");
}

void TestTextEncoding::encodeReplacesUnencodable()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const TextEncoding e = TextEncoding::fromInternetName(encoding);
    QVERIFY(!e.isNull());
    QCOMPARE(e.encode(text), bytes);
    // Each row's text holds a character the legacy encodings lose, so canEncode must be true just
    // for the Unicode ones.
    QCOMPARE(e.canEncode(text), e.isUnicode());
    // What comes back is the text with a "?" for each character that was lost.
    QCOMPARE(e.decode(bytes).count(u'?'), bytes.count('?'));
}

void TestTextEncoding::decodeRoundTripsEveryEntry()
{
    // Plain ASCII letters survive every encoding the popups offer except the stateful
    // and Unicode ones, which still decode what they encode.
    const QString text = QStringLiteral("Anna Smith, 12 Main St.");
    // Runs over every catalogue entry, wide and stateful ones included.
    for (const TextEncoding& e : TextEncoding::all()) {
        const QByteArray bytes = e.encode(text);
        QVERIFY2(e.decode(bytes) == text, qPrintable(e.internetName()));
        QVERIFY2(e.isValid(bytes), qPrintable(e.internetName()));
        // Encodings with one-byte code units, except ISO-2022-JP, must give the ASCII text byte
        // for byte; the others need only decode it back.
        if (e.codeUnitSize() == 1 && e.internetName() != QLatin1String("ISO-2022-JP"))
            QCOMPARE(bytes, text.toLatin1());
    }
}

void TestTextEncoding::validity_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    // In windows-1252, 0x81 is refused while 0x80 is accepted.
    QTest::addRow("1252 rejects 0x81") << "windows-1252" << QByteArray("ab\x81") << false;
    QTest::addRow("1252 accepts 0x80") << "windows-1252" << QByteArray("ab\x80") << true;
    QTest::addRow("utf8 lone trailing E4") << "UTF-8" << QByteArray("Gr\xe4") << false;
    QTest::addRow("utf8 well formed") << "UTF-8" << QString::fromUtf8("Grüße").toUtf8() << true;
    QTest::addRow("utf8 overlong") << "UTF-8" << QByteArray("\xc0\xaf") << false;
    QTest::addRow("utf8 empty") << "UTF-8" << QByteArray() << true;
    QTest::addRow("ascii high byte") << "US-ASCII" << QByteArray("a\xa0") << false;
    // An odd byte count cannot be whole UTF-16 units.
    QTest::addRow("utf16le odd length") << "UTF-16LE" << QByteArray("A\0B", 3) << false;
    QTest::addRow("utf16le lone surrogate") << "UTF-16LE" << QByteArray("\x00\xd8", 2) << false;
    // The generic UTF-16 entry takes its byte order from the mark and accepts it.
    QTest::addRow("utf16 with BE mark") << "UTF-16" << QByteArray("\xfe\xff\x00\x41", 4) << true;
    QTest::addRow("utf32le valid") << "UTF-32LE" << QByteArray("A\0\0\0", 4) << true;
    QTest::addRow("utf32le beyond unicode") << "UTF-32LE" << QByteArray("\0\0\x11\0", 4) << false;
    QTest::addRow("1251 cyrillic") << "windows-1251" << QByteArray("\xcf\xf0\xe8") << true;
    QTest::addRow("shift_jis cut off") << "Shift_JIS" << QByteArray("a\x82") << false;
    // Bytes iconv accepts but the decoder would turn into replacement characters.
    QTest::addRow("euc-kr euro sign") << "EUC-KR" << QByteArray("12 \xa2\xe6") << false;
    // Shifting into the double-byte set and straight back with nothing between is refused; with
    // characters between, the same shifts are accepted.
    QTest::addRow("iso-2022-jp empty segment")
        << "ISO-2022-JP" << QByteArray("a\x1b$B\x1b(Bb") << false;
    QTest::addRow("iso-2022-jp shifted text")
        << "ISO-2022-JP" << QByteArray("a\x1b$B&!\x1b(Bb") << true;
}

void TestTextEncoding::validity()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    const TextEncoding e = TextEncoding::fromInternetName(encoding);
    QVERIFY(!e.isNull());
    QCOMPARE(e.isValid(bytes), valid);
}

// Hundreds of megabytes are judged a piece at a time with the window live in between; the
// answer is the one for the bytes as a whole, also where a character lies across two pieces.
void TestTextEncoding::validityOfMegabytesPieceByPiece_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("inPieces");
    // Builds `size` bytes of 'a' with a newline every 4096 bytes from offset 64, then appends
    // `then`, so the tail starts exactly at offset `size`.
    const auto filled = [](qsizetype size, const QByteArray& then) {
        QByteArray bytes(size, 'a');
        for (qsizetype i = 64; i < size; i += 4096)
            bytes[i] = '\n';
        return bytes + then;
    };
    const qsizetype mb = qsizetype(1) << 20;
    // Places multi-byte sequences across the 2 MiB and 4 MiB offsets: at 2 MiB - 1 the two-byte
    // sequence takes offsets 2097151 and 2097152, and at 2 MiB - 3 the four-byte one ends exactly
    // on 2 MiB.
    for (const qsizetype at : { 2 * mb - 1, 2 * mb - 2, 2 * mb - 3, 4 * mb - 1 }) {
        QTest::addRow("utf8 two bytes at %lld", qlonglong(at))
            << "UTF-8" << filled(at, "\xc3\xbc" + QByteArray(100, 'b')) << true << true;
        QTest::addRow("utf8 four bytes at %lld", qlonglong(at))
            << "UTF-8" << filled(at, "\xf0\x9f\x98\x80" + QByteArray(100, 'b')) << true << true;
    }
    // The input ends on a lead byte with no continuation after it.
    QTest::addRow("utf8 cut off at the end") << "UTF-8" << filled(5 * mb, "\xe4") << false << true;
    // A continuation byte with no lead byte sits exactly at 2 MiB.
    QTest::addRow("utf8 stray continuation after a piece")
        << "UTF-8" << filled(2 * mb, QByteArray("\x80") + "abc") << false << true;
    QTest::addRow("utf8 overlong in a later piece")
        << "UTF-8" << filled(3 * mb, "\xc0\xaf") << false << true;
    QTest::addRow("1252 undefined byte in a later piece")
        << "windows-1252" << filled(5 * mb, "\x81") << false << true;
    QTest::addRow("1252 euro sign in a later piece")
        << "windows-1252" << filled(5 * mb, "\x80") << true << true;
    QTest::addRow("ascii high byte in a later piece")
        << "US-ASCII" << filled(5 * mb, "\xa0") << false << true;
    // Judged whole: a converter that may keep state from piece to piece.
    QTest::addRow("shift_jis whole") << "Shift_JIS" << filled(3 * mb, "\x82\xa0") << true << false;
    // Three MiB of zero bytes are valid UTF-16LE text, all U+0000.
    QTest::addRow("utf16le whole") << "UTF-16LE" << QByteArray(3 * mb, '\0') << true << false;
}

void TestTextEncoding::validityOfMegabytesPieceByPiece()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(bool, inPieces);
    const TextEncoding e = TextEncoding::fromInternetName(encoding);
    QVERIFY(!e.isNull());
    // The answer without a callback is checked first, so both paths must agree.
    QCOMPARE(e.isValid(bytes), valid);
    int calls = 0;
    // The callback only counts its calls; for whole-judged rows it must never be called, for
    // piecewise rows at least once.
    QCOMPARE(e.isValid(bytes, [&calls] { ++calls; }), valid);
    QCOMPARE(calls > 0, inPieces);
    if (inPieces) {
        struct Stop {
        };
        // An exception thrown from the callback must leave isValid, so a caller can stop a long
        // check; tried only for rows whose callback gets called.
        QVERIFY_THROWS_EXCEPTION(Stop, e.isValid(bytes, [] { throw Stop(); }));
    }
}

void TestTextEncoding::byteOrderMarks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("encoding");
    using M = ByteOrderMark;
    QTest::addRow("none") << QByteArray("BEGIN") << int(M::None) << 0 << "";
    QTest::addRow("empty") << QByteArray() << int(M::None) << 0 << "";
    QTest::addRow("utf8") << QByteArray("\xef\xbb\xbfx") << int(M::UTF8) << 3 << "UTF-8";
    QTest::addRow("utf8 cut") << QByteArray("\xef\xbb") << int(M::None) << 0 << "";
    QTest::addRow("utf16be") << QByteArray("\xfe\xff\0A", 4) << int(M::UTF16BE) << 2 << "UTF-16BE";
    QTest::addRow("utf16le alone") << QByteArray("\xff\xfe") << int(M::UTF16LE) << 2 << "UTF-16LE";
    // Three bytes are one short of a UTF-32LE mark, so they read as a UTF-16LE mark of two bytes.
    QTest::addRow("utf16le three")
        << QByteArray("\xff\xfe\0", 3) << int(M::UTF16LE) << 2 << "UTF-16LE";
    QTest::addRow("utf32le") << QByteArray("\xff\xfe\0\0", 4) << int(M::UTF32LE) << 4 << "UTF-32LE";
    QTest::addRow("utf32be") << QByteArray("\0\0\xfe\xffzz", 6) << int(M::UTF32BE) << 4
                             << "UTF-32BE";
    // Marks of other encodings are recognised as Other, yet have length 0 and no encoding, so they
    // stay in the data.
    QTest::addRow("utf7") << QByteArray("+/v8abc") << int(M::Other) << 0 << "";
    QTest::addRow("plus slash v text") << QByteArray("+/vx") << int(M::None) << 0 << "";
    QTest::addRow("gb18030") << QByteArray("\x84\x31\x95\x33") << int(M::Other) << 0 << "";
}

void TestTextEncoding::byteOrderMarks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, mark);
    QFETCH(int, length);
    QFETCH(QString, encoding);
    const ByteOrderMark found = ByteOrderMarks::detect(bytes);
    QCOMPARE(int(found), mark);
    QCOMPARE(ByteOrderMarks::length(found), length);
    // withoutMark drops exactly the mark's length, so input with no mark or an Other mark is kept
    // whole.
    QCOMPARE(ByteOrderMarks::withoutMark(bytes).size(), bytes.size() - length);
    // None and Other give a null encoding, whose internet name is empty.
    QCOMPARE(ByteOrderMarks::encodingOf(found).internetName(), encoding);
}

void TestTextEncoding::decodeDropsMatchingMark_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("utf8") << "UTF-8" << QByteArray("\xef\xbb\xbf\xc3\xa4x");
    QTest::addRow("utf16 generic BE mark") << "UTF-16" << QByteArray("\xfe\xff\0\xe4\0x", 6);
    QTest::addRow("utf16 generic LE mark") << "UTF-16" << QByteArray("\xff\xfe\xe4\0x\0", 6);
    QTest::addRow("utf16le") << "UTF-16LE" << QByteArray("\xff\xfe\xe4\0x\0", 6);
    QTest::addRow("utf32be") << "UTF-32BE" << QByteArray("\0\0\xfe\xff\0\0\0\xe4\0\0\0x", 12);
}

void TestTextEncoding::decodeDropsMatchingMark()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, bytes);
    // Every row decodes to the same two characters, so the mark is dropped and the generic UTF-16
    // entry follows the byte order the mark gives.
    QCOMPARE(TextEncoding::fromInternetName(encoding).decode(bytes), QString::fromUtf8("äx"));
}

void TestTextEncoding::decodeKeepsCutOffEnd_data()
{
    // A sequence cut off at the end of the bytes leaves a substitute, never nothing.
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("start");
    QTest::addRow("utf8 lone E4") << "UTF-8" << QByteArray("Gr\xe4") << "Gr";
    QTest::addRow("utf16le odd byte") << "UTF-16LE" << QByteArray("A\0B", 3) << "A";
    QTest::addRow("utf32le three bytes") << "UTF-32LE" << QByteArray("A\0\0\0B\0\0", 7) << "A";
    QTest::addRow("shift_jis lead byte") << "Shift_JIS" << QByteArray("x\x82") << "x";
    QTest::addRow("gb18030 half of four") << "GB18030" << QByteArray("x\x81\x30") << "x";
}

void TestTextEncoding::decodeKeepsCutOffEnd()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, start);
    const QString text = TextEncoding::fromInternetName(encoding).decode(bytes);
    // The text must be longer than the whole part, so the cut-off bytes leave at least one
    // character behind.
    QVERIFY2(text.size() > start.size(), qPrintable(text));
    QVERIFY(text.startsWith(start));
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
}

void TestTextEncoding::statefulEncodingEndsInAscii()
{
    const TextEncoding jis = TextEncoding::fromInternetName(u"ISO-2022-JP");
    QVERIFY(!jis.isNull());
    const QString text = QString::fromUtf8("a中");
    const QByteArray bytes = jis.encode(text);
    // The hex dump of the bytes is the failure message.
    QVERIFY2(bytes.endsWith("\x1b(B"), bytes.toHex(' ').constData());
    QVERIFY(jis.isValid(bytes));
    QCOMPARE(jis.decode(bytes), text);
    // An unencodable character between others: "?" in ASCII mode, the rest intact.
    const QString mixed = QString::fromUtf8("中€中");
    const QByteArray mixedBytes = jis.encode(mixed);
    QVERIFY(jis.isValid(mixedBytes));
    // The unencodable character in the middle becomes "?" and both characters around it come back
    // intact.
    QCOMPARE(jis.decode(mixedBytes), QString::fromUtf8("中?中"));
}

void TestTextEncoding::repeatedConversionsAreIndependent()
{
    // Converters are reused: no state may leak from one call into the next.
    const TextEncoding sjis = TextEncoding::fromInternetName(u"Shift_JIS");
    (void)sjis.decode(QByteArray("x\x82"));
    QCOMPARE(sjis.decode(QByteArray("A")), QStringLiteral("A"));
    const TextEncoding cp = TextEncoding::windows1252();
    // An encode that needed a replacement must not alter the next encode, nor a decode after it.
    QCOMPARE(cp.encode(QString::fromUtf8("中")), QByteArray("?"));
    QCOMPARE(cp.encode(QStringLiteral("ab")), QByteArray("ab"));
    QCOMPARE(cp.decode(QByteArray("\xe4")), QString::fromUtf8("ä"));
}

QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
