/*
 * Checks the two guesses of TextDetection on bytes made by encoding known text with a named
 * catalogue encoding. unicodeWithoutMark must name the UTF-16 or UTF-32 form from the pattern of
 * zero bytes. It must give a null encoding, seen as an empty internet name, for UTF-8, 8-bit text,
 * too little data and text whose zero bytes form no pattern. codePageOf is judged by whether its
 * answer decodes the sample back to the original text, and must answer exactly windows-1252 for
 * ASCII, empty input and short Western words.
 */
#include "platform/text/TextDetection.h"
#include "platform/text/TextEncoding.h"

#include <QTest>

namespace
{

// Stops the whole run through qFatal on an unknown name, so a misspelt name in a data row fails at
// once instead of building a sample from a null encoding.
QByteArray encoded(const char* encodingName, const QString& text)
{
    const TextEncoding encoding = TextEncoding::fromInternetName(QString::fromLatin1(encodingName));
    if (encoding.isNull())
        qFatal("no encoding %s", encodingName);
    return encoding.encode(text);
}

} // namespace

class TestTextDetection : public QObject
{
    Q_OBJECT

private slots:
    void unicodeWithoutMark_data();
    void unicodeWithoutMark();
    void codePage_data();
    void codePage();
    void codePageFallsBackToWindows1252_data();
    void codePageFallsBackToWindows1252();
};

void TestTextDetection::unicodeWithoutMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Compared with internetName() of the result, so an empty string here passes only when the
    // null encoding reports an empty name.
    QTest::addColumn<QString>("expected"); // internet name; empty: none

    const QString card
        = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John\r\nEND:VCARD\r\n");
    const QString csv = QString::fromUtf8("Name,Stadt\r\nMüller,Köln\r\n");
    const QString cyrillic = QString::fromUtf8("Имя,Город\r\nИван Петров,Москва\r\n");
    // Eight rows: a vCard and a CSV text in each of the four forms, each expecting the very name
    // it was encoded with.
    for (const char* name : { "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE" }) {
        QTest::addRow("card-%s", name) << encoded(name, card) << QString::fromLatin1(name);
        QTest::addRow("csv-%s", name) << encoded(name, csv) << QString::fromLatin1(name);
    }
    // Other scripts still hold the zero high bytes of blanks, digits and punctuation.
    QTest::addRow("cyrillic-utf16le") << encoded("UTF-16LE", cyrillic) << "UTF-16LE";
    QTest::addRow("cyrillic-utf32be") << encoded("UTF-32BE", cyrillic) << "UTF-32BE";
    // Four bytes, one letter: the three zero bytes after it must be read as UTF-32LE, although the
    // same bytes also read as UTF-16LE 'A' followed by NUL.
    QTest::addRow("one-letter-utf32le") << QByteArray("A\0\0\0", 4) << "UTF-32LE";

    // These rows hold no zero bytes at all, or too few bytes to show a pattern, so each expects no
    // answer.
    QTest::addRow("utf8") << card.toUtf8() << QString();
    QTest::addRow("utf8-non-ascii") << csv.toUtf8() << QString();
    QTest::addRow("windows-1252") << encoded("windows-1252", csv) << QString();
    QTest::addRow("empty") << QByteArray() << QString();
    QTest::addRow("one-byte") << QByteArray("A") << QString();
    // A stray NUL or two in 8-bit text is no pattern.
    QTest::addRow("stray-nul-bytes")
        << QByteArray("BEGIN:VCARD\0N:A\0\nEND:VCARD\n", 27) << QString();
    // Text without Latin characters shows no pattern in UTF-16 (the guess of last resort is
    // the caller's).
    QTest::addRow("cjk-utf16le-no-pattern")
        << encoded("UTF-16LE", QString::fromUtf8("山田太郎東京都千代田区")) << QString();
}

void TestTextDetection::unicodeWithoutMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // Comparing names instead of encodings lets a null result match the empty expected string.
    QCOMPARE(TextDetection::unicodeWithoutMark(bytes).internetName(), expected);
}

// Contact data as address books hold it, written in the code pages of their countries: each
// must read back as written.
void TestTextDetection::codePage_data()
{
    // Each row pairs the encoding its text is written in with the text; the encoding is only used
    // to build the sample, not compared with the answer.
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");

    QTest::addRow("german") << "windows-1252"
                            << QString::fromUtf8("Müller\nJörg\nGroße Straße 5\nKöln\nBäckerei "
                                                 "Müller\nGeschäftsführer");
    QTest::addRow("french") << "windows-1252"
                            << QString::fromUtf8("Lefèvre\nJean-François\n3 rue de "
                                                 "l'Église\nDirecteur général\nSociété Générale");
    QTest::addRow("spanish") << "windows-1252"
                             << QString::fromUtf8("Núñez\nJosé\nAvenida de la Constitución "
                                                  "5\nSevilla\nEspaña\nDirección");
    QTest::addRow("czech") << "windows-1250"
                           << QString::fromUtf8("Dvořák\nJiří\nPříčná 5\nBrno\nČeská republika");
    QTest::addRow("polish") << "windows-1250"
                            << QString::fromUtf8(
                                   "Żółć\nŁukasz\nul. Świętokrzyska 3\nKraków\nPolska");
    QTest::addRow("slovak") << "windows-1250"
                            << QString::fromUtf8("Horváth\nĽubomír\nŠtúrova 5\nBratislava");
    QTest::addRow("russian-1251") << "windows-1251"
                                  << QString::fromUtf8("Смирнова\nАнна\nНевский проспект "
                                                       "10\nСанкт-Петербург");
    // Two words only: detection must still work on as little as a single name.
    QTest::addRow("russian-short") << "windows-1251" << QString::fromUtf8("Иван Петров");
    QTest::addRow("russian-koi8") << "KOI8-R"
                                  << QString::fromUtf8("Иван Петров\nул. Ленина 5\nМосква");
    QTest::addRow("greek") << "windows-1253"
                           << QString::fromUtf8("Παπαδόπουλος\nΓιώργος\nΟδός Ερμού 12\nΑθήνα");
    QTest::addRow("greek-accented-capital") << "windows-1253" << QString::fromUtf8("Άννα Νικολάου");
    QTest::addRow("turkish") << "windows-1254"
                             << QString::fromUtf8("Yılmaz\nAyşe\nAtatürk Bulvarı 12\nAnkara");
    // The only multi-byte code page among the rows; its text holds no Latin letters at all.
    QTest::addRow("japanese") << "Shift_JIS" << QString::fromUtf8("山田太郎\n東京都千代田区");
}

void TestTextDetection::codePage()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    // The helper takes a C string, so the name goes through Latin-1 bytes.
    const QByteArray sample = encoded(encoding.toLatin1().constData(), text);
    const TextEncoding detected = TextDetection::codePageOf(sample);
    // A null result fails with the row's encoding name as the message.
    QVERIFY2(!detected.isNull(), qPrintable(encoding));
    // Only the decoded text is compared, so a different code page that turns the sample into the
    // same characters also passes.
    QCOMPARE(detected.decode(sample), text);
}

// Where the detector is unsure or gives an answer it often gets wrong on short Western text,
// the answer is windows-1252.
void TestTextDetection::codePageFallsBackToWindows1252_data()
{
    QTest::addColumn<QByteArray>("sample");
    // ASCII alone fits many code pages; the row requires that windows-1252 be chosen among them.
    QTest::addRow("ascii") << QByteArray("plain text only");
    QTest::addRow("empty") << QByteArray();
    // One row per word, named by the word itself, each encoded in windows-1252 first.
    for (const char* word : { "Müller\nVerkauf", "naïve", "François", "Björn", "über",
             "Île-de-France", "Ñandú", "Zoë", "Città", "Håkon" })
        QTest::addRow("%s", word) << encoded("windows-1252", QString::fromUtf8(word));
}

void TestTextDetection::codePageFallsBackToWindows1252()
{
    QFETCH(QByteArray, sample);
    // Compared as encodings, so unlike the codePage rows this must be exactly windows-1252, not
    // just an encoding that decodes alike.
    QCOMPARE(TextDetection::codePageOf(sample), TextEncoding::windows1252());
}

QTEST_GUILESS_MAIN(TestTextDetection)
#include "tst_textdetection.moc"
