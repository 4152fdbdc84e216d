/*
 * Checks that CsvReader, which decodes bytes in pieces of a chosen size and splits them into
 * records, gives exactly the records that decoding the whole text and splitting it at once gives.
 * readWhole builds that reference: it strips a byte order mark unless the encoding is Unicode with
 * a matching code unit size, decodes, drops one leading U+FEFF, detects the separator and splits
 * what follows. Filler records push the interesting text past the separator sample, into the
 * region where the reader reads piece by piece. Other tests cover TextEncoding::PieceDecoder on
 * its own, the long-record callback and exceptions thrown from it, release of a record's buffers,
 * kept-field counts, and corpus files read in several encodings.
 */
#include "TestSupport.h"
#include "platform/base/PieceRelease.h"
#include "platform/text/ByteOrderMark.h"
#include "platform/text/CsvReader.h"
#include "platform/text/CsvSplitter.h"
#include "platform/text/TextEncoding.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

using Records = QList<QStringList>;

namespace
{

// Piece sizes that put a piece boundary at every byte (1), and at shifting places.
constexpr qsizetype kPieceSizes[] = { 1, 2, 3, 5, 7, 64, CsvReader::kPieceBytes };

// Drains the reader and copies each field out of its QStringView into a QString, so the result
// does not depend on what the views point at once the reader moves on.
Records recordsOf(CsvReader& reader)
{
    CsvSplitter::Record record;
    Records records;
    while (reader.next(record)) {
        QStringList fields;
        for (const QStringView field : record.fields)
            fields.append(field.toString());
        records.append(fields);
    }
    return records;
}

// The reader decodes at most pieceBytes bytes at a time; the piece size is the only difference
// from readWhole that the tests vary.
Records readInPieces(QByteArrayView bytes, const TextEncoding& encoding, qsizetype pieceBytes)
{
    CsvReader reader(bytes, encoding, pieceBytes);
    return recordsOf(reader);
}

// As readInPieces, with the bytes overwritten as soon as the reader says it is done with them:
// records that still looked at them would come out changed.
Records readLettingBytesGo(QByteArray bytes, const TextEncoding& encoding, qsizetype pieceBytes)
{
    // bytes is this function's own copy, and the callback fills that copy with 0xFF.
    CsvReader reader(bytes, encoding, pieceBytes);
    int told = 0;
    // The callback must fire exactly once per read. Any other count appends a record naming the
    // count, which makes the comparison with the whole reading fail.
    reader.setOnAllDecoded([&] {
        ++told;
        bytes.fill('\xFF');
    });
    Records records = recordsOf(reader);
    if (told != 1)
        records.append(QStringList { QStringLiteral("told %1 times").arg(told) });
    return records;
}

// The text read whole and split whole, the way the reader must behave for every piece size.
Records readWhole(QByteArrayView bytes, const TextEncoding& encoding)
{
    // Marks of kind None or Other are never cut. Any other mark is cut before decoding unless the
    // encoding is Unicode with the same code unit size as the mark's own encoding. The
    // windows-1252 row, for example, expects its UTF-8 mark gone before decoding.
    const ByteOrderMark mark = ByteOrderMarks::detect(bytes);
    if (mark != ByteOrderMark::None && mark != ByteOrderMark::Other
        && !(encoding.isUnicode()
            && encoding.codeUnitSize() == ByteOrderMarks::encodingOf(mark).codeUnitSize()))
        bytes = ByteOrderMarks::withoutMark(bytes);
    QString text = encoding.decode(bytes);
    // Only one leading U+FEFF is dropped after decoding. A second mark, as in the two-mark rows,
    // stays in the text and reaches the splitter.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // separator.dataStart skips a leading sep= line. In the "sep line" row the head "sep=;\r\n"
    // therefore yields no record of its own.
    const CsvSplitter::Separator separator = CsvSplitter::detectSeparator(text);
    return CsvSplitter::splitAll(
        QStringView(text).sliced(separator.dataStart), separator.delimiter);
}

// Enough records before the tail that the tail lies past the text the separator is found in,
// where pieces begin to be read one by one.
QString filler(QChar delimiter)
{
    // Lines are added until the text passes kSeparatorSample + 100 characters. Each line reads
    // like "f0,g\r\n" for a comma, so every filler record has two fields.
    QString text;
    for (int i = 0; text.size() <= CsvSplitter::kSeparatorSample + 100; ++i)
        text += QStringLiteral("f%1%2g\r\n").arg(i).arg(delimiter);
    return text;
}

Records fillerRecords(QChar delimiter)
{
    // The expected filler records come from splitting the filler whole rather than being spelled
    // out, so they follow the splitter's own rules.
    return CsvSplitter::splitAll(filler(delimiter), delimiter);
}

} // namespace

class TestCsvReader : public QObject
{
    Q_OBJECT

private slots:
    void piecesDecodeAsTheWhole_data();
    void piecesDecodeAsTheWhole();
    void recordsAcrossPieceBoundaries_data();
    void recordsAcrossPieceBoundaries();
    void shortTextsAsTheWhole_data();
    void shortTextsAsTheWhole();
    void openQuoteReadsInBoundedPasses();
    void releaseGivesBackAHugeRecordInPieces_data();
    void releaseGivesBackAHugeRecordInPieces();
    void longRecordAcrossPieceBordersAsTheWhole_data();
    void longRecordAcrossPieceBordersAsTheWhole();
    void keptFieldsAndTheRestCounted_data();
    void keptFieldsAndTheRestCounted();
    void corpusFilesAsTheWhole_data();
    void corpusFilesAsTheWhole();
};

// Rows hold marks inside the text, ill-formed or cut-off sequences, and multi-byte encodings whose
// characters a piece of one to seven bytes will split.
void TestCsvReader::piecesDecodeAsTheWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addRow("utf8 text") << QByteArray("M\xC3\xBCller \xE2\x82\xAC \xF0\x9D\x84\x9E!")
                               << "UTF-8";
    QTest::addRow("utf8 mark") << QByteArray("\xEF\xBB\xBF"
                                             "a\xEF\xBB\xBF"
                                             "b")
                               << "UTF-8";
    QTest::addRow("utf8 two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                  "ab")
                                    << "UTF-8";
    QTest::addRow("utf8 ill-formed")
        << QByteArray("a\xE2\x82,\x80\x80\xC3\xF0\x9D\xC0\xAF z\xC3") << "UTF-8";
    QTest::addRow("utf16le surrogates") << QByteArray("a\0\x34\xD8\x1E\xDD"
                                                      "b\0\xFF\xFE",
        10) << "UTF-16LE";
    QTest::addRow("utf16be lone surrogate odd end")
        << QByteArray("\0a\xD8\x34\0b\xDD\x1E\0", 9) << "UTF-16BE";
    QTest::addRow("utf16 generic big-endian mark")
        << QByteArray("\xFE\xFF\0a\xFE\xFF\0b", 8) << "UTF-16";
    QTest::addRow("utf16 generic little-endian mark") << QByteArray("\xFF\xFE"
                                                                    "a\0\xFF\xFE"
                                                                    "b\0",
        8) << "UTF-16";
    QTest::addRow("utf32le mark cut-off end")
        << QByteArray("\xFF\xFE\0\0a\0\0\0\x1E\xD1\x01\0b\0", 14) << "UTF-32LE";
    QTest::addRow("utf32 generic big-endian mark")
        << QByteArray("\0\0\xFE\xFF\0\0\0a\0\0\xFE\xFF", 12) << "UTF-32";
    QTest::addRow("windows-1252") << QByteArray("M\xFCller \x80\x81 \xE9") << "windows-1252";
    QTest::addRow("shift_jis") << QByteArray("\x8E\x52\x93\x63\n\x95\x5C,\x83\x5C\n\x82")
                               << "Shift_JIS";
    QTest::addRow("gb18030") << QByteArray("\x81\x30\x89\x38,\xD6\xD0\n\x95\x32\x82\x36\n\x81")
                             << "GB18030";
}

void TestCsvReader::piecesDecodeAsTheWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    const TextEncoding e = TextEncoding::fromInternetName(encoding);
    QVERIFY(!e.isNull());
    // The whole decode is the reference; each piece size has to reproduce it exactly.
    const QString whole = e.decode(bytes);
    for (const qsizetype pieceBytes : { 1, 2, 3, 4, 5, 7 }) {
        TextEncoding::PieceDecoder decoder(e, bytes);
        QString text;
        while (!decoder.atEnd())
            decoder.decodeNext(pieceBytes, text);
        // The decoder must consume every byte, including the odd last byte of the 9-byte UTF-16BE
        // row.
        QCOMPARE(decoder.position(), bytes.size());
        // On a mismatch, the piece size that failed is named.
        if (text != whole)
            QFAIL(qPrintable(QStringLiteral("pieces of %1 bytes").arg(pieceBytes)));
    }
}

void TestCsvReader::recordsAcrossPieceBoundaries_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QString>("head"); // before the filler records
    QTest::addColumn<QString>("tail"); // after them
    QTest::addColumn<Records>("headRecords");
    QTest::addColumn<Records>("tailRecords");

    // The tail covers a quoted line break, doubled quotes, a lone CR before CR LF (which yields an
    // empty record), text after a closing quote being joined ("ab"cd becomes abcd), spaces kept in
    // a field, and a trailing delimiter giving an empty last field.
    const QString tail = QString::fromUtf8("Müller,\"Zeile 1\r\nZeile 2\",€ 𝄞\r\n"
                                           "\"say \"\"hi\"\"\",x\r\r\n"
                                           "\"ab\"cd,  trimmed later  ,\r\n");
    const Records tailRecords { { QString::fromUtf8("Müller"), "Zeile 1\r\nZeile 2",
                                    QString::fromUtf8("€ 𝄞") },
        { "say \"hi\"", "x" }, { "" }, { "abcd", "  trimmed later  ", "" } };
    QTest::addRow("utf-8") << "UTF-8" << QByteArray() << QString() << tail << Records {}
                           << tailRecords;
    QTest::addRow("utf-8 with mark")
        << "UTF-8" << QByteArray("\xEF\xBB\xBF") << QString() << tail << Records {} << tailRecords;
    QTest::addRow("utf-16le") << "UTF-16LE" << QByteArray() << QString() << tail << Records {}
                              << tailRecords;
    QTest::addRow("utf-16le with mark")
        << "UTF-16LE" << QByteArray("\xFF\xFE") << QString() << tail << Records {} << tailRecords;
    QTest::addRow("utf-16be") << "UTF-16BE" << QByteArray() << QString() << tail << Records {}
                              << tailRecords;
    QTest::addRow("utf-16be with mark")
        << "UTF-16BE" << QByteArray("\xFE\xFF") << QString() << tail << Records {} << tailRecords;
    QTest::addRow("utf-32le with mark") << "UTF-32LE" << QByteArray("\xFF\xFE\0\0", 4) << QString()
                                        << tail << Records {} << tailRecords;
    // The mark bytes belong to UTF-8 but are read with windows-1252; the expected records show
    // they must not reach the text.
    QTest::addRow("utf-8 mark read as windows-1252")
        << "windows-1252" << QByteArray("\xEF\xBB\xBF") << QString()
        << QString::fromUtf8("Müller,\"a\r\nb\"\r\n") << Records {}
        << Records { { QString::fromUtf8("Müller"), "a\r\nb" } };
    QTest::addRow("sep line") << "UTF-8" << QByteArray() << "sep=;\r\n"
                              << QString::fromUtf8("ä;\"b;\r\nc\"\r\n") << Records {}
                              << Records { { QString::fromUtf8("ä"), "b;\r\nc" } };
    QTest::addRow("shift_jis") << "Shift_JIS" << QByteArray() << QString()
                               << QString::fromUtf8("山田,\"表\r\nソ\"\r\n") << Records {}
                               << Records { { QString::fromUtf8("山田"),
                                      QString::fromUtf8("表\r\nソ") } };
    QTest::addRow("gb18030") << "GB18030" << QByteArray() << QString()
                             << QString::fromUtf8("ß,中\r\n\"😀\r\n\"") << Records {}
                             << Records { { QString::fromUtf8("ß"), QString::fromUtf8("中") },
                                    { QString::fromUtf8("😀\r\n") } };
    // A quote that never closes makes the rest of the text, line break and delimiter included, one
    // field.
    QTest::addRow("open quote to the end")
        << "UTF-8" << QByteArray() << QString() << QString::fromUtf8("a,\"ü\r\nb,c") << Records {}
        << Records { { "a", QString::fromUtf8("ü\r\nb,c") } };
}

void TestCsvReader::recordsAcrossPieceBoundaries()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, mark);
    QFETCH(QString, head);
    QFETCH(QString, tail);
    QFETCH(Records, headRecords);
    QFETCH(Records, tailRecords);
    const TextEncoding e = TextEncoding::fromInternetName(encoding);
    QVERIFY(!e.isNull());
    // With a head, the delimiter is its fifth character, which is the ';' of "sep=;". Without a
    // head it is a comma.
    const QChar delimiter = head.isEmpty() ? QLatin1Char(',') : head.at(4);
    // The mark is put in front as raw bytes, so encode never produces it.
    const QByteArray bytes = mark + e.encode(head + filler(delimiter) + tail);
    const Records expected = headRecords + fillerRecords(delimiter) + tailRecords;
    // The reference is checked against the expected records first, so a later failure points at
    // the piece reading and not at readWhole.
    QCOMPARE(readWhole(bytes, e), expected);
    for (const qsizetype pieceBytes : kPieceSizes) {
        const Records records = readInPieces(bytes, e, pieceBytes);
        // On a mismatch, records are compared one by one to name the piece size and the first
        // differing record, and only then are the counts compared.
        if (records != expected) {
            for (qsizetype i = 0; i < std::min(records.size(), expected.size()); ++i)
                QVERIFY2(records[i] == expected[i],
                    qPrintable(QStringLiteral("pieces of %1 bytes, record %2: %3")
                                   .arg(pieceBytes)
                                   .arg(i)
                                   .arg(records[i].join(QLatin1Char('|')))));
            QCOMPARE(records.size(), expected.size());
        }
    }
}

void TestCsvReader::shortTextsAsTheWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addRow("empty") << QByteArray() << "UTF-8";
    QTest::addRow("mark only") << QByteArray("\xEF\xBB\xBF") << "UTF-8";
    QTest::addRow("two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                             "a;b\n1;2")
                               << "UTF-8";
    QTest::addRow("sep line then mark") << QByteArray("sep=|\n\xEF\xBB\xBF"
                                                      "a|b")
                                        << "UTF-8";
    QTest::addRow("quoted sep line") << QByteArray("\"sep=\t\"\r\na\tb\r\n") << "UTF-8";
    QTest::addRow("utf-16 mark of the other order")
        << QByteArray("\xFE\xFF\0a\0,\0b", 8) << "UTF-16LE";
    QTest::addRow("utf-16 generic with mark")
        << QByteArray("\xFE\xFF\0a\0;\0b\0\n\0c\0;\0d", 16) << "UTF-16";
    // The final CR has no LF after it, yet it still has to end the last record the same way in
    // every piece size.
    QTest::addRow("blank lines and CR at the end") << QByteArray("a,b\r\n\r\n,\r") << "UTF-8";
}

void TestCsvReader::shortTextsAsTheWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    const TextEncoding e = TextEncoding::fromInternetName(encoding);
    QVERIFY(!e.isNull());
    // Short texts end before the filler region, so this tests the reader's first text and its mark
    // and sep= handling against the whole reading.
    const Records whole = readWhole(bytes, e);
    for (const qsizetype pieceBytes : kPieceSizes)
        QCOMPARE(readInPieces(bytes, e, pieceBytes), whole);
}

void TestCsvReader::openQuoteReadsInBoundedPasses()
{
    // A quote left open makes the rest of the file one record; with pieces of one byte that
    // would be read again for every byte unless the pieces grow.
    QByteArray bytes = "\"";
    // One opening quote followed by 2 MiB of 'x': the whole file is a single unclosed quoted
    // field.
    bytes += QByteArray(2 * 1024 * 1024, 'x');
    // Each further piece the record waits for is announced, so a caller can stay live.
    CsvReader reader(bytes, TextEncoding::utf8(), 1);
    int announced = 0;
    // The reader calls this each time the open record waits for another piece.
    reader.setOnLongRecord([&announced] { ++announced; });
    CsvSplitter::Record record;
    QVERIFY(reader.next(record));
    QCOMPARE(record.fields.size(), size_t(1));
    // The field holds everything except the opening quote, hence size - 1.
    QCOMPARE(record.fields.front().size(), bytes.size() - 1);
    QVERIFY(!reader.next(record));
    // If pieces double from one byte, as the comment in longRecordAcrossPieceBordersAsTheWhole
    // describes, 2 MiB is reached in about 21 steps (2^21 = 2,097,152), which lies inside these
    // bounds; growing by a fixed amount would announce far more often.
    QVERIFY(announced >= 10);
    QVERIFY(announced <= 40);

    // A caller that stops the reading throws from there; the reader lets it through.
    struct Stop {
    };
    CsvReader stopped(bytes, TextEncoding::utf8(), 1);
    int asked = 0;
    stopped.setOnLongRecord([&asked] {
        // The third announcement throws.
        if (++asked == 3)
            throw Stop();
    });
    // The exception leaves next unchanged, and no further announcement follows it.
    QVERIFY_THROWS_EXCEPTION(Stop, stopped.next(record));
    QCOMPARE(asked, 3);
}

void TestCsvReader::releaseGivesBackAHugeRecordInPieces_data()
{
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("records");
    QTest::addRow("a short record after it") << QByteArray("\r\nnext,row\r\n") << 2;
    QTest::addRow("the huge record last") << QByteArray() << 1;
}

void TestCsvReader::releaseGivesBackAHugeRecordInPieces()
{
    QFETCH(QByteArray, after);
    QFETCH(int, records);
    // A quoted field with a doubled quote: its text is joined in a buffer of its own, beside
    // the decoded text, each larger than a few pieces.
    const qsizetype half = qsizetype(PieceRelease::kPieceBytes / 2);
    const QByteArray bytes
        = "\"" + QByteArray(half, 'x') + "\"\"" + QByteArray(half, 'y') + "\"" + after;
    // The default piece size is used here.
    CsvReader reader(bytes, TextEncoding::utf8());
    CsvSplitter::Record record;
    // In the first row two records are read, so the record released is the short "next,row" one
    // read after the huge field; at least four steps are still expected.
    for (int r = 0; r < records; ++r)
        QVERIFY(reader.next(record));
    QCOMPARE(record.fields.empty(), false);
    int steps = 0;
    reader.release(record, [&steps] { ++steps; });
    // Two buffers of two pieces and more each.
    QVERIFY2(steps >= 4, qPrintable(QString::number(steps)));
    // After release the record has no fields, and the reader has no records left.
    QVERIFY(record.fields.empty());
    QVERIFY(!reader.next(record));
}

void TestCsvReader::longRecordAcrossPieceBordersAsTheWhole_data()
{
    // The text after a first field long enough that the record runs past the text the
    // separator is found in and through growing pieces; the padding of the long field moves
    // every character of the text onto a piece border in turn.
    QTest::addColumn<bool>("quotedLong");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Records>("records"); // the long field left out of the first
    QTest::addRow("doubled quotes")
        << false << "\"a\"\"b\"\"\",c\r\nd" << Records { { "a\"b\"", "c" }, { "d" } };
    QTest::addRow("text after the closing quote") << false << "\"ab\"cd,e\r\n"
                                                  << Records { { "abcd", "e" } };
    QTest::addRow("quoted line break") << false << "\"l1\r\nl2\"\r\nnext\r\n"
                                       << Records { { "l1\r\nl2" }, { "next" } };
    QTest::addRow("CR LF after quotes") << false << "\"q\"\r\n\"r\"\r\n"
                                        << Records { { "q" }, { "r" } };
    QTest::addRow("lone CR, then CR LF")
        << false << "a\r\r\nb" << Records { { "a" }, { "" }, { "b" } };
    QTest::addRow("LF CR") << false << "a\n\rb\r" << Records { { "a" }, { "" }, { "b" } };
    QTest::addRow("quote closing at the end") << false << "\"end\"" << Records { { "end" } };
    QTest::addRow("quote open to the end")
        << false << "\"never\r\n\"\"closed" << Records { { "never\r\n\"closed" } };
    QTest::addRow("empty quoted fields")
        << false << "\"\",\"\"\r\nz" << Records { { "", "" }, { "z" } };
    QTest::addRow("delimiter at the end") << false << "a," << Records { { "a", "" } };
    QTest::addRow("long field quoted") << true << "\"\"x\",y\r\n" << Records { { "\"x", "y" } };
    QTest::addRow("long field quoted, closing at the end")
        << true << "\"\"y\r\n\"" << Records { { "\"y\r\n" } };
    QTest::addRow("long field quoted, open") << true << "\"\"y\r\n" << Records { { "\"y\r\n" } };
}

void TestCsvReader::longRecordAcrossPieceBordersAsTheWhole()
{
    QFETCH(bool, quotedLong);
    QFETCH(QString, text);
    QFETCH(Records, records);
    constexpr qsizetype kPiece = 64;
    // Past the first text, the pieces of a stalled record double: 128, 256, ... bytes.
    for (qsizetype padding = 0; padding < 2 * kPiece + 8; ++padding) {
        // The long field alone is longer than the separator sample, so the record starts in the
        // first text and ends in later pieces.
        const QString longField
            = QString(CsvSplitter::kSeparatorSample + padding, QLatin1Char('x'));
        // The long field holds doubled quotes of its own when quoted, so that its joined text
        // also grows across pieces.
        const QString head = quotedLong
            ? QLatin1Char('"') + longField + QStringLiteral("\"\"") + longField
            : longField + QLatin1Char(',');
        Records expected = records;
        // In the quoted case the head has no closing quote, so text continues the long field. For
        // the row "long field quoted", {"\"x","y"} becomes {LF"LF, "\"x", "y"}, and merging the
        // first two fields gives {LF"LF"x, y}.
        expected.first().prepend(quotedLong ? longField + QLatin1Char('"') + longField : longField);
        if (quotedLong) { // the rest of the long field joins its first field
            expected.first()[0] += expected.first()[1];
            expected.first().removeAt(1);
        }
        // The long field and most test text are ASCII, so characters and UTF-8 bytes line up one
        // to one.
        const QByteArray bytes = (head + text).toUtf8();
        // As before, the reference reading is checked against the expected records before the
        // piece reading is.
        QCOMPARE(readWhole(bytes, TextEncoding::utf8()), expected);
        const Records read = readInPieces(bytes, TextEncoding::utf8(), kPiece);
        QVERIFY2(read == expected, qPrintable(QStringLiteral("padding %1").arg(padding)));
    }
}

void TestCsvReader::keptFieldsAndTheRestCounted_data()
{
    QTest::addColumn<QString>("line");
    // count is the number of fields in the line. filled is the position just after the last
    // non-empty field: for a,,b,,\" \",,, eight fields give count 8, and the quoted space at index
    // 4 gives filled 5.
    QTest::addColumn<QStringList>("kept"); // of three
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<qsizetype>("filled");
    QTest::addRow("fewer than kept")
        << "a,b" << QStringList { "a", "b" } << qsizetype(2) << qsizetype(2);
    // Fields past the third are still parsed, doubled quotes and text after a closing quote
    // included, so count reaches 6 even though only three fields are kept.
    QTest::addRow("joined fields past the kept ones")
        << "a,\"b\"\"\",c,\"d\"\"\"x,\"e\"\"\",f" << QStringList { "a", "b\"", "c" } << qsizetype(6)
        << qsizetype(6);
    QTest::addRow("kept field joined after dropped ones")
        << "\"a\"\"\",b,\"c\"\"\"" << QStringList { "a\"", "b", "c\"" } << qsizetype(3)
        << qsizetype(3);
    QTest::addRow("empty fields at the end")
        << "a,,b,,\" \",,," << QStringList { "a", "", "b" } << qsizetype(8) << qsizetype(5);
    // A quoted empty field counts as empty, so filled stops at 3, just after the a.
    QTest::addRow("all empty past the kept ones")
        << ",,a,,\"\"" << QStringList { "", "", "a" } << qsizetype(5) << qsizetype(3);
}

void TestCsvReader::keptFieldsAndTheRestCounted()
{
    QFETCH(QString, line);
    QFETCH(QStringList, kept);
    QFETCH(qsizetype, count);
    QFETCH(qsizetype, filled);
    // The line twice, the second one across pieces of a few bytes after the first text.
    const QString text = line + QStringLiteral("\r\n") + filler(QLatin1Char(',')) + line;
    const QByteArray bytes = text.toUtf8();
    for (const qsizetype pieceBytes : { qsizetype(1), qsizetype(5), CsvReader::kPieceBytes }) {
        CsvReader reader(bytes, TextEncoding::utf8(), pieceBytes);
        // Only the first three fields are kept in record.fields; count and filled still describe
        // the whole line.
        reader.setKeptFields(3);
        CsvSplitter::Record record;
        Records read;
        QList<qsizetype> counts;
        while (reader.next(record)) {
            QStringList fields;
            for (const QStringView field : record.fields)
                fields.append(field.toString());
            read.append(fields);
            // counts holds count and then filled for each record, so its first two entries belong
            // to the first line and its last two to the second.
            counts << record.count << record.filled;
        }
        // The expected total is the filler records plus the two copies of the line.
        QCOMPARE(read.size(), fillerRecords(QLatin1Char(',')).size() + 2);
        QCOMPARE(read.first(), kept);
        QCOMPARE(read.last(), kept);
        QCOMPARE(counts.first(), count);
        QCOMPARE(counts.at(1), filled);
        QCOMPARE(counts.at(counts.size() - 2), count);
        QCOMPARE(counts.last(), filled);
    }
}

void TestCsvReader::corpusFilesAsTheWhole_data()
{
    QTest::addColumn<QString>("path");
    // Rows are only added when a corpus is present.
    TOLVANE_SKIP_WITHOUT_CORPUS();
    const QDir corpus(TestSupport::corpusPath(QString()));
    // Subfolders are searched as well, and both cases of the .csv extension are matched.
    QDirIterator it(
        corpus.path(), { "*.csv", "*.CSV", "*.txt" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QTest::addRow("%s", qPrintable(corpus.relativeFilePath(path))) << path;
    }
}

void TestCsvReader::corpusFilesAsTheWhole()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Every file is read in all five encodings, whatever its real one is. Readings with the wrong
    // encoding must still match the whole reading.
    for (const TextEncoding& e : { TextEncoding::utf8(), TextEncoding::windows1252(),
             TextEncoding::utf16LE(), TextEncoding::fromInternetName(u"Shift_JIS"),
             TextEncoding::fromInternetName(u"ISO-2022-JP") }) {
        const Records whole = readWhole(bytes, e);
        // 97 bytes puts piece borders at shifting places; kPieceBytes is the reader's own size.
        for (const qsizetype pieceBytes : { qsizetype(97), CsvReader::kPieceBytes }) {
            QCOMPARE(readInPieces(bytes, e, pieceBytes), whole);
            // The same comparison is repeated with the bytes overwritten once the reader reports
            // it has decoded them all.
            QCOMPARE(readLettingBytesGo(bytes, e, pieceBytes), whole);
        }
    }
}

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
