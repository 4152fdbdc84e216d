/*
 * Tests the vCard line classes and the decoding layer beneath them as data-driven Qt tests.
 * cvCardLabel is checked for what it reads from the part before the colon: identifier, encoding
 * flags, home, work and other tests, charset and TYPE words. cvCardLine is checked for how it
 * splits, decodes and charset-converts a line, and for how its building constructor renders one
 * per format version. The vCardDecoding rows pin base64, quoted-printable, unescaping and
 * component splitting, and require the byte forms to agree with the text forms. The last test
 * checks that vCardSharedTexts hands back one shared text for short repeated values.
 */
#include "app/Language.h"
#include "vcard/cvCardLabel.h"
#include "vcard/cvCardLine.h"
#include "vcard/vCardDecoding.h"
#include "vcard/vCardSharedTexts.h"
#include "vcard/vCardTextArena.h"

#include <QtTest>

using Version = SystemInformation::evCardFormatVersion;

class TestvCardLine : public QObject
{
    Q_OBJECT

private slots:
    void label_data();
    void label();
    void labelCharset_data();
    void labelCharset();
    void typeWords_data();
    void typeWords();

    void parse_data();
    void parse();
    void parseDecodesInCharset_data();
    void parseDecodesInCharset();

    void render_data();
    void render();
    void builtLineHasNoValueAndKeepsParametersOutOfText();
    void multiAssignable_data();
    void multiAssignable();

    void base64_data();
    void base64();
    void quotedPrintable_data();
    void quotedPrintable();
    void unescapeAndComponents_data();
    void unescapeAndComponents();
    void plainUtf8_data();
    void plainUtf8();
    void sharedTexts_data();
    void sharedTexts();
};

// ---- Label ---------------------------------------------------------------------------------

void TestvCardLine::label_data()
{
    // Each row gives a label, the part of a line before its colon, and what cvCardLabel must read
    // from it.
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("base64");
    QTest::addColumn<bool>("qp");
    QTest::addColumn<bool>("work");
    QTest::addColumn<bool>("home");
    QTest::addColumn<bool>("other");

    QTest::addRow("plain-N") << "N"
                             << "N" << false << false << false << false << false;
    QTest::addRow("empty") << ""
                           << "" << false << false << false << false << false;
    QTest::addRow("qp-charset") << "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8"
                                << "NOTE" << false << true << false << false << false;
    QTest::addRow("lower-case") << "note;encoding=quoted-printable;charset=UTF-8"
                                << "note" << false << true << false << false << false;
    // Base64 is seen from ENCODING=BASE64, from ENCODING=b or from a bare BASE64 word, and
    // quoted-printable from ENCODING= or a bare word; case does not matter.
    QTest::addRow("base64") << "PHOTO;ENCODING=BASE64;TYPE=JPEG"
                            << "PHOTO" << true << false << false << false << false;
    QTest::addRow("encoding-b") << "PHOTO;ENCODING=b;TYPE=JPEG"
                                << "PHOTO" << true << false << false << false << false;
    QTest::addRow("bare-base64") << "PHOTO;JPEG;BASE64"
                                 << "PHOTO" << true << false << false << false << false;
    QTest::addRow("bare-qp") << "NOTE;QUOTED-PRINTABLE"
                             << "NOTE" << false << true << false << false << false;
    // ENCODING=8BIT sets neither flag.
    QTest::addRow("encoding-8bit") << "NOTE;ENCODING=8BIT"
                                   << "NOTE" << false << false << false << false << false;
    // A label with no semicolon is all identifier, yet its encoding word is still seen.
    QTest::addRow("encoding-alone")
        << "ENCODING=BASE64"
        << "ENCODING=BASE64" << true << false << false << false << false;
    // A group prefix such as item2. stays part of the identifier.
    QTest::addRow("group-home") << "item2.EMAIL;type=INTERNET;type=HOME"
                                << "item2.EMAIL" << false << false << false << true << false;
    QTest::addRow("work-voice") << "TEL;WORK;VOICE"
                                << "TEL" << false << false << true << false << false;
    QTest::addRow("voice-work") << "TEL;VOICE;WORK"
                                << "TEL" << false << false << true << false << false;
    QTest::addRow("bare-work") << "TEL;WORK"
                               << "TEL" << false << false << true << false << false;
    QTest::addRow("type-work") << "TEL;TYPE=WORK"
                               << "TEL" << false << false << true << false << false;
    QTest::addRow("type-list-work") << "TEL;TYPE=VOICE,WORK"
                                    << "TEL" << false << false << true << false << false;
    QTest::addRow("bare-home") << "ADR;HOME"
                               << "ADR" << false << false << false << true << false;
    QTest::addRow("home-postal") << "ADR;HOME;POSTAL"
                                 << "ADR" << false << false << false << true << false;
    QTest::addRow("type-home-lower") << "ADR;TYPE=home"
                                     << "ADR" << false << false << false << true << false;
    // Quotes around a TYPE list do not hide the words inside it.
    QTest::addRow("quoted-list") << "TEL;TYPE=\"voice,home\""
                                 << "TEL" << false << false << false << true << false;
    // HOMEPAGE and WORKS count as neither home nor work, while OTHER inside X-OTHERNAME does
    // count: the other test looks at the whole label, identifier included.
    QTest::addRow("homepage-is-no-home-word")
        << "X-HOMEPAGE;X-WORKS"
        << "X-HOMEPAGE" << false << false << false << false << false;
    QTest::addRow("other-in-list") << "EMAIL;TYPE=INTERNET,OTHER"
                                   << "EMAIL" << false << false << false << false << true;
    QTest::addRow("other-in-name") << "X-OTHERNAME"
                                   << "X-OTHERNAME" << false << false << false << false << true;
    // The substring forms stand on their own: "homework;" holds "work;" but not "home;".
    QTest::addRow("homework-word") << "TEL;X-HOMEWORK;VOICE"
                                   << "TEL" << false << false << true << false << false;
    // Home is found here from =HOME at the start of another parameter's value, and work from =work
    // in the next row, so an equals sign right before the word is enough.
    QTest::addRow("equals-home-in-value-of-other-parameter")
        << "TEL;X-PLACE=HOMEBASE"
        << "TEL" << false << false << false << true << false;
    QTest::addRow("equals-work-at-end") << "TEL;X-A=work"
                                        << "TEL" << false << false << true << false << false;
    // Case does not matter for the word forms.
    QTest::addRow("work-semicolon-mixed-case") << "TEL;wOrK;VOICE"
                                               << "TEL" << false << false << true << false << false;
    // All three tests can hold on one label.
    QTest::addRow("every-test") << "EMAIL;TYPE=OTHER,HOME;WORK"
                                << "EMAIL" << false << false << true << true << true;
}

void TestvCardLine::label()
{
    QFETCH(QString, label);
    const cvCardLabel l(label);
    QTEST(l.Identifier(), "identifier");
    QTEST(l.isBase64Encoded(), "base64");
    QTEST(l.isQuotedPrintableEncoded(), "qp");
    QTEST(l.ContainsWork(), "work");
    QTEST(l.ContainsHome(), "home");
    QTEST(l.ContainsOther(), "other");
    // completeString must give back the label's UTF-8 bytes unchanged, lower case and quotes
    // included.
    QCOMPARE(l.completeString().toByteArray(), label.toUtf8());
}

void TestvCardLine::labelCharset_data()
{
    // Each row gives the charset GetCurEncoding must find, compared by internet name without
    // regard to case; an empty column means a null TextEncoding.
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("encoding"); // internet name, empty for none

    QTest::addRow("none") << "N"
                          << "";
    QTest::addRow("utf8") << "NOTE;CHARSET=UTF-8"
                          << "UTF-8";
    QTest::addRow("lower-latin1") << "NOTE;charset=iso-8859-1"
                                  << "ISO-8859-1";
    QTest::addRow("unknown") << "N;CHARSET=NO-SUCH-CHARSET"
                             << "";
    // The last CHARSET parameter decides, even when its name is unknown and so yields no encoding
    // over an earlier known one.
    QTest::addRow("later-unknown-wins") << "N;CHARSET=UTF-8;CHARSET=NO-SUCH-CHARSET"
                                        << "";
    QTest::addRow("later-known-wins") << "N;CHARSET=NO-SUCH;CHARSET=windows-1252"
                                      << "windows-1252";
}

void TestvCardLine::labelCharset()
{
    QFETCH(QString, label);
    QFETCH(QString, encoding);
    const TextEncoding e = cvCardLabel(label).GetCurEncoding();
    QCOMPARE(e.isNull(), encoding.isEmpty());
    if (!encoding.isEmpty())
        QCOMPARE(e.internetName().toUpper(), encoding.toUpper());
}

void TestvCardLine::typeWords_data()
{
    // TYPE words come from bare parameters and from comma lists after TYPE=, with quotes removed
    // and case ignored; the identifier, values of other parameters and parts of longer words do
    // not count.
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("has");

    QTest::addRow("bare") << "TEL;CELL"
                          << "CELL" << true;
    QTest::addRow("type-list-later") << "TEL;TYPE=VOICE,CELL"
                                     << "cell" << true;
    QTest::addRow("repeated-type") << "TEL;TYPE=WORK;TYPE=FAX"
                                   << "FAX" << true;
    // Empty words from a leading comma or a doubled semicolon are skipped without hiding the words
    // after them.
    QTest::addRow("empty-first-word") << "TEL;TYPE=,FAX"
                                      << "FAX" << true;
    QTest::addRow("double-semicolon") << "TEL;;FAX"
                                      << "FAX" << true;
    QTest::addRow("quoted-item") << "TEL;TYPE=\"FAX\""
                                 << "FAX" << true;
    QTest::addRow("identifier-is-no-word") << "FAX"
                                           << "FAX" << false;
    QTest::addRow("other-parameter-value") << "TEL;X-KIND=FAX"
                                           << "FAX" << false;
    QTest::addRow("part-of-word") << "TEL;X-FAXES"
                                  << "FAX" << false;
    QTest::addRow("other-in-list") << "TEL;TYPE=VOICE,OTHER"
                                   << "other" << true;
    // hasTypeWord answers for any word, not only the home, work and other words that label()
    // tests.
    QTest::addRow("word-of-no-test") << "TEL;TYPE=PREF,WORK"
                                     << "PREF" << true;
    QTest::addRow("word-of-no-test-absent") << "TEL;TYPE=VOICE,WORK"
                                            << "PREF" << false;
    // A bare word and a later quoted TYPE list both contribute words.
    QTest::addRow("cell-after-fax") << "TEL;FAX;TYPE=\"HOME,CELL\""
                                    << "CELL" << true;
}

void TestvCardLine::typeWords()
{
    QFETCH(QString, label);
    QFETCH(QString, word);
    // The word is passed as Latin-1 bytes.
    QTEST(cvCardLabel(label).hasTypeWord(word.toLatin1()), "has");
}

// ---- Parsing -------------------------------------------------------------------------------

void TestvCardLine::parse_data()
{
    // valueBytes is the value after transfer decoding but before charset conversion and
    // unescaping: escapes stay, and quoted-printable yields raw bytes.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QByteArray>("valueBytes");
    QTest::addColumn<bool>("home");
    QTest::addColumn<bool>("work");

    QTest::addRow("tel-home") << QByteArray("TEL;TYPE=HOME:+49 30 123") << "TEL"
                              << QByteArray("+49 30 123") << true << false;
    // One trailing unescaped semicolon is dropped, so four empty components leave three
    // separators; ORG:Acme; loses its only trailing one.
    QTest::addRow("one-trailing-semicolon")
        << QByteArray("N:Last;First;;;") << "N" << QByteArray("Last;First;;") << false << false;
    QTest::addRow("org-trailing") << QByteArray("ORG:Acme;") << "ORG" << QByteArray("Acme") << false
                                  << false;
    // An escaped semicolon is no separator and stays; after an escaped backslash the semicolon is
    // real again and is dropped.
    QTest::addRow("escaped-semicolon-kept")
        << QByteArray("NOTE:abc\\;") << "NOTE" << QByteArray("abc\\;") << false << false;
    QTest::addRow("escaped-backslash-then-separator")
        << QByteArray("NOTE:abc\\\\;") << "NOTE" << QByteArray("abc\\\\") << false << false;
    // The line splits at its first colon only.
    QTest::addRow("later-colons") << QByteArray("X-ABC:a:b:c") << "X-ABC" << QByteArray("a:b:c")
                                  << false << false;
    // Blanks around the identifier are trimmed, here the one before the colon.
    QTest::addRow("blank-before-colon")
        << QByteArray("NOTE :text") << "NOTE" << QByteArray("text") << false << false;
    // Without a colon the whole line is label and the value is a null array; the identifier is
    // still the trimmed text before the first semicolon.
    QTest::addRow("no-colon") << QByteArray("  JUNK;X  ") << "JUNK" << QByteArray() << false
                              << false;
    QTest::addRow("no-identifier")
        << QByteArray(":abc") << "" << QByteArray("abc") << false << false;
    QTest::addRow("escapes-stay") << QByteArray("NOTE:a\\, b\\nc") << "NOTE"
                                  << QByteArray("a\\, b\\nc") << false << false;
    // Quoted-printable is undone to bytes here; the Latin-1 charset is applied only by Value,
    // tested in parseDecodesInCharset.
    QTest::addRow("qp-latin1") << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:"
                                             "Gr=FC=DFe")
                               << "NOTE"
                               << QByteArray("Gr\xFC\xDF"
                                             "e")
                               << false << false;
    QTest::addRow("bare-qp") << QByteArray("NOTE;QUOTED-PRINTABLE:Gr=C3=BC=C3=9Fe") << "NOTE"
                             << QByteArray("Gr\xC3\xBC\xC3\x9F"
                                           "e")
                             << false << false;
    // ENCODING=b is decoded as base64, so QUJD gives ABC.
    QTest::addRow("encoding-b") << QByteArray("PHOTO;ENCODING=b;TYPE=JPEG:QUJD") << "PHOTO"
                                << QByteArray("ABC") << false << false;
    QTest::addRow("work-bare") << QByteArray("TEL;WORK:123") << "TEL" << QByteArray("123") << false
                               << true;
    QTest::addRow("group") << QByteArray("item1.EMAIL;type=WORK:a@b") << "item1.EMAIL"
                           << QByteArray("a@b") << false << true;
}

void TestvCardLine::parse()
{
    QFETCH(QByteArray, line);
    const cvCardLine l(line);
    QTEST(l.Identifier(), "identifier");
    QTEST(l.valueBytes().toByteArray(), "valueBytes");
    QTEST(l.IsHomeData(), "home");
    QTEST(l.IsWorkData(), "work");
    // completeString must give back the raw input bytes, encoded value included.
    QCOMPARE(l.completeString().toByteArray(), line);
    // The text constructor reads a line the same way.
    const cvCardLine fromText(QString::fromLatin1(line));
    QCOMPARE(fromText.Identifier(), l.Identifier());
}

void TestvCardLine::parseDecodesInCharset_data()
{
    // Value applies the label's CHARSET after transfer decoding and falls back to UTF-8 when none
    // is given, so the Latin-1 and UTF-8 rows must all give the same text.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("value");

    QTest::addRow("qp-latin1") << QByteArray(
        "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:Gr=FC=DFe")
                               << QString::fromUtf8("Grüße");
    QTest::addRow("qp-utf8-default") << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:Gr=C3=BC=C3=9Fe")
                                     << QString::fromUtf8("Grüße");
    QTest::addRow("latin1-bytes") << QByteArray("NOTE;CHARSET=ISO-8859-1:Gr\xFC\xDF"
                                                "e")
                                  << QString::fromUtf8("Grüße");
    QTest::addRow("utf8-plain") << QByteArray("NOTE:Gr\xC3\xBC\xC3\x9F"
                                              "e")
                                << QString::fromUtf8("Grüße");
    QTest::addRow("windows-1251") << QByteArray("N;CHARSET=windows-1251:\xC8\xE2\xE0\xED")
                                  << QString::fromUtf8("Иван");
}

void TestvCardLine::parseDecodesInCharset()
{
    QFETCH(QByteArray, line);
    QTEST(cvCardLine(line).Value(), "value");
}

// ---- Rendering -----------------------------------------------------------------------------

void TestvCardLine::render_data()
{
    // version is the int value of evCardFormatVersion passed to the building constructor; the rows
    // expect 0 to write each type as a bare parameter, and 1 and 2 to write one TYPE= comma list.
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("expected");

    const QStringList tel { "+49 30 123" };
    QTest::addRow("types-30") << "TEL" << tel << QStringList { "HOME", "VOICE" } << 1
                              << "TEL;TYPE=HOME,VOICE:+49 30 123";
    QTest::addRow("types-40") << "TEL" << tel << QStringList { "HOME", "VOICE" } << 2
                              << "TEL;TYPE=HOME,VOICE:+49 30 123";
    QTest::addRow("types-21") << "TEL" << tel << QStringList { "HOME", "VOICE" } << 0
                              << "TEL;HOME;VOICE:+49 30 123";
    // An empty type word still shows as an empty list item or an empty parameter, except in
    // version 0, where a lone empty word writes no parameter at all.
    QTest::addRow("empty-word-30")
        << "TEL" << tel << QStringList { "", "VOICE" } << 1 << "TEL;TYPE=,VOICE:+49 30 123";
    QTest::addRow("empty-word-21")
        << "TEL" << tel << QStringList { "", "VOICE" } << 0 << "TEL;;VOICE:+49 30 123";
    QTest::addRow("one-empty-word-30")
        << "TEL" << tel << QStringList { "" } << 1 << "TEL;TYPE=:+49 30 123";
    QTest::addRow("one-empty-word-21")
        << "TEL" << tel << QStringList { "" } << 0 << "TEL:+49 30 123";
    QTest::addRow("no-types-any") << "TEL" << tel << QStringList() << 2 << "TEL:+49 30 123";
    // Values are joined with semicolons, empty ones included, so N keeps its four separators.
    QTest::addRow("name") << "N" << QStringList { "Last", "First", "", "", "" } << QStringList()
                          << 1 << "N:Last;First;;;";
    // Comma, semicolon and backslash each gain a backslash, and CRLF becomes a single \n.
    QTest::addRow("escaping") << "NOTE" << QStringList { "a,b;c\\d\r\ne" } << QStringList() << 0
                              << "NOTE:a\\,b\\;c\\\\d\\ne";
    // A lone LF and a lone CR each become \n as well.
    QTest::addRow("escaping-lone-lf-cr")
        << "NOTE" << QStringList { "a\nb\rc" } << QStringList() << 1 << "NOTE:a\\nb\\nc";
    // GEO values are written unescaped whatever the identifier's case, so the comma and semicolon
    // stay bare.
    QTest::addRow("geo-verbatim") << "GEO" << QStringList { "52.52,13.40" } << QStringList() << 1
                                  << "GEO:52.52,13.40";
    QTest::addRow("geo-lower-verbatim")
        << "geo" << QStringList { "1;2" } << QStringList() << 1 << "geo:1;2";
    QTest::addRow("group-prefix") << "item1.EMAIL" << QStringList { "v" }
                                  << QStringList { "INTERNET" } << 1
                                  << "item1.EMAIL;TYPE=INTERNET:v";
    // Only the part of the identifier before a semicolon is written.
    QTest::addRow("identifier-cut")
        << "X-A;B" << QStringList { "v" } << QStringList() << 0 << "X-A:v";
    // With no values the colon is still written, followed by an empty value.
    QTest::addRow("no-values") << "ORG" << QStringList() << QStringList() << 1 << "ORG:";
    QTest::addRow("non-ascii") << "N" << QStringList { QString::fromUtf8("Müller"), "Ærø" }
                               << QStringList() << 1 << QString::fromUtf8("N:Müller;Ærø");
}

void TestvCardLine::render()
{
    QFETCH(QString, identifier);
    QFETCH(QStringList, values);
    QFETCH(QStringList, types);
    QFETCH(int, version);
    const cvCardLine line(identifier, values, types, "UTF-8", Version(version));
    QTEST(line.tovCardString(), "expected");
    // The charset name never shows, and rendering twice gives the same text.
    const cvCardLine noCharset(identifier, values, types, QString(), Version(version));
    QCOMPARE(noCharset.tovCardString(), line.tovCardString());
}

void TestvCardLine::builtLineHasNoValueAndKeepsParametersOutOfText()
{
    // Built for version40, the ADR line renders its seven components with the TYPE list.
    cvCardLine line("ADR", { "", "", "Street 1", "Town", "", "12345", "Land" }, { "HOME" },
        QString(), Version::version40);
    const QString before = line.tovCardString();
    // addParameter is kept out of the rendered text, while the name and value come back through
    // parameterNames and parameterValues with the CRLF intact.
    line.addParameter("LABEL", "Street 1\r\n12345 Town");
    QCOMPARE(line.tovCardString(), before);
    QCOMPARE(before, QString("ADR;TYPE=HOME:;;Street 1;Town;;12345;Land"));
    QCOMPARE(line.parameterNames(), QStringList { "LABEL" });
    QCOMPARE(line.parameterValues(), QStringList { "Street 1\r\n12345 Town" });
    // A built line holds no parsed value, so Value and valueBytes are empty even though it renders
    // components.
    QVERIFY(line.Value().isEmpty());
    QVERIFY(line.valueBytes().isEmpty());
    QVERIFY(line.IsHomeData() == false); // the built identifier carries no TYPE words
}

void TestvCardLine::multiAssignable_data()
{
    // The rows expect the whole label to match regardless of case: leading padding makes it fail,
    // and the fax, iPhone and name labels here are not multi-assignable.
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("expected");

    QTest::addRow("business email") << Language::kBusinessEmail() << true;
    QTest::addRow("other email") << Language::kOtherEmail() << true;
    QTest::addRow("home email") << Language::kHomeEmail() << true;
    QTest::addRow("mobile") << "mobile" << true;
    QTest::addRow("MOBILE") << "MOBILE" << true;
    QTest::addRow("home phone") << Language::kHomePhone() << true;
    QTest::addRow("Business Phone") << "Business Phone" << true;
    QTest::addRow("other phone") << Language::kOtherPhone() << true;
    QTest::addRow("business fax") << "business fax" << false;
    QTest::addRow("home fax") << Language::kHomeFax() << false;
    QTest::addRow("iPhone") << Language::kIPhone() << false;
    QTest::addRow("first name") << Language::kFirstName() << false;
    QTest::addRow("padded") << " mobile" << false;
    QTest::addRow("empty") << "" << false;
}

void TestvCardLine::multiAssignable()
{
    QFETCH(QString, label);
    QTEST(cvCardLine::isLabelMultiAssignable(label), "expected");
}

// ---- Decoding layer ------------------------------------------------------------------------

void TestvCardLine::base64_data()
{
    // decodeBase64 skips whitespace and any byte outside the alphabet, decodes each group of four
    // sextets to three bytes, and turns two or three trailing sextets into one or two bytes; a
    // single trailing sextet gives nothing.
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("decoded");

    QTest::addRow("empty") << QByteArray() << QByteArray();
    QTest::addRow("padded-1") << QByteArray("QQ==") << QByteArray("A");
    QTest::addRow("padded-2") << QByteArray("QUI=") << QByteArray("AB");
    QTest::addRow("unpadded") << QByteArray("QUJDRA") << QByteArray("ABCD");
    QTest::addRow("folded-with-blanks")
        << QByteArray(" QUJD\r\n  REVG\tR0g=\n") << QByteArray("ABCDEFGH");
    QTest::addRow("stray-text-skipped") << QByteArray("QU!!JD") << QByteArray("ABC");
    QTest::addRow("lone-sextet-dropped") << QByteArray("QUJDR") << QByteArray("ABC");
    // Decoded zero bytes are kept; the length 5 makes the expected array hold its leading zero.
    QTest::addRow("binary") << QByteArray("AP8Qgf4=") << QByteArray("\x00\xff\x10\x81\xfe", 5);
    QTest::addRow("stray-after-whole-groups")
        << QByteArray("QUJDREVG!R0g=") << QByteArray("ABCDEFGH");
    QTest::addRow("blank-after-whole-groups") << QByteArray("QUJD REVG") << QByteArray("ABCDEF");
    // An = is skipped like any stray byte rather than ending the data: QQ==QUI= reads as the
    // sextets of QQQUI, whose first four give A, 0x04 and 0x14 and whose lone fifth is dropped.
    QTest::addRow("padding-midway") << QByteArray("QQ==QUI=") << QByteArray("A\x04\x14");
    QTest::addRow("line-end-after-groups")
        << QByteArray("QUJDREVGR0hJ\r\n") << QByteArray("ABCDEFGHI");
}

void TestvCardLine::base64()
{
    QFETCH(QByteArray, encoded);
    QTEST(vCardDecoding::decodeBase64(encoded), "decoded");
}

void TestvCardLine::quotedPrintable_data()
{
    // decodeQuotedPrintable turns =XX, in either hex case, into one byte, drops a soft break = at
    // the very end, and keeps any = not followed by two hex digits as it stands, as 50=%=G1 shows.
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("decoded");

    QTest::addRow("plain") << QByteArray("abc") << QByteArray("abc");
    QTest::addRow("escapes") << QByteArray("a=3Db=0D=0Ac") << QByteArray("a=b\r\nc");
    QTest::addRow("lower-hex") << QByteArray("=c3=bc") << QByteArray("\xC3\xBC");
    QTest::addRow("malformed-kept") << QByteArray("50=%=G1") << QByteArray("50=%=G1");
    QTest::addRow("soft-break-at-end") << QByteArray("abc=") << QByteArray("abc");
    QTest::addRow("half-escape-at-end") << QByteArray("abc=4") << QByteArray("abc=4");
}

void TestvCardLine::quotedPrintable()
{
    QFETCH(QByteArray, encoded);
    QTEST(vCardDecoding::decodeQuotedPrintable(encoded), "decoded");
}

void TestvCardLine::unescapeAndComponents_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unescaped");
    QTest::addColumn<QStringList>("components");

    QTest::addRow("newline-comma") << "a\\nb\\, c"
                                   << "a\r\nb, c" << QStringList { "a\r\nb, c" };
    QTest::addRow("upper-N") << "a\\Nb"
                             << "a\r\nb" << QStringList { "a\r\nb" };
    QTest::addRow("semicolon") << "x\\;y"
                               << "x;y" << QStringList { "x;y" };
    // The data holds C:\\new, so the escaped backslash is read first and the n stays a plain
    // letter.
    QTest::addRow("backslash-before-n") << "C:\\\\new"
                                        << "C:\\new" << QStringList { "C:\\new" };
    QTest::addRow("unknown-escape-kept") << "a\\tb\\"
                                         << "a\\tb\\" << QStringList { "a\\tb\\" };
    QTest::addRow("split") << "Doe;John;;Dr."
                           << "Doe;John;;Dr." << QStringList { "Doe", "John", "", "Dr." };
    QTest::addRow("escaped-split") << ";;A\\;B;T"
                                   << ";;A;B;T" << QStringList { "", "", "A;B", "T" };
    // The data holds a\\;b: the pair is one escaped backslash, so the semicolon after it still
    // splits.
    QTest::addRow("backslash-then-split") << "a\\\\;b"
                                          << "a\\;b" << QStringList { "a\\", "b" };
    // An empty value still gives one empty component.
    QTest::addRow("empty") << ""
                           << "" << QStringList { "" };
    QTest::addRow("non-ascii") << QString::fromUtf8("M\xC3\xBCller\\, J\xC3\xB6rg;Stra\xC3\x9F"
                                                    "e\\n")
                               << QString::fromUtf8("M\xC3\xBCller, J\xC3\xB6rg;Stra\xC3\x9F"
                                                    "e\r\n")
                               << QStringList { QString::fromUtf8("M\xC3\xBCller, J\xC3\xB6rg"),
                                      QString::fromUtf8("Stra\xC3\x9F"
                                                        "e\r\n") };
    // A backslash before a non-ASCII character is kept, and the character is not split apart.
    QTest::addRow("escaped-non-ascii")
        << QString::fromUtf8("a\\\xC3\xA9;b") << QString::fromUtf8("a\\\xC3\xA9;b")
        << QStringList { QString::fromUtf8("a\\\xC3\xA9"), "b" };
    QTest::addRow("trailing-backslash-split") << "a;b\\"
                                              << "a;b\\" << QStringList { "a", "b\\" };
}

// The byte forms must give what the text forms give on the decoded text.
void TestvCardLine::unescapeAndComponents()
{
    QFETCH(QString, value);
    QFETCH(QString, unescaped);
    QFETCH(QStringList, components);
    QCOMPARE(vCardDecoding::unescape(value), unescaped);
    QCOMPARE(vCardDecoding::components(value), components);

    const QByteArray bytes = value.toUtf8();
    // Each row's bytes must pass isPlainUtf8 before the byte forms are compared, since those forms
    // are checked only on plain UTF-8.
    QVERIFY(vCardDecoding::isPlainUtf8(bytes));
    QCOMPARE(vCardDecoding::unescapeUtf8(bytes), unescaped);
    vCardDecoding::ComponentViews parts;
    // parts holds views into bytes, which must outlive them; each view is then unescaped on its
    // own.
    vCardDecoding::componentBytes(bytes, parts);
    QStringList fromBytes;
    for (QByteArrayView part : parts)
        fromBytes << vCardDecoding::unescapeUtf8(part);
    QCOMPARE(fromBytes, components);
}

void TestvCardLine::plainUtf8_data()
{
    // The rows expect only well-formed UTF-8 to pass: Latin-1 bytes, cut sequences, overlong
    // forms, surrogates and a byte order mark anywhere fail, and the empty array passes.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("plain");

    QTest::addRow("empty") << QByteArray() << true;
    QTest::addRow("ascii") << QByteArray("Doe;John") << true;
    QTest::addRow("two-byte") << QByteArray("M\xC3\xBCller") << true;
    QTest::addRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::addRow("latin1-byte") << QByteArray("M\xFCller") << false;
    QTest::addRow("cut-sequence") << QByteArray("ab\xC3") << false;
    QTest::addRow("overlong") << QByteArray("\xC0\xAF") << false;
    QTest::addRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    // A decoder drops a leading mark, so a mark inside a value would vanish from a component.
    QTest::addRow("mark-at-start") << QByteArray("\xEF\xBB\xBFx") << false;
    QTest::addRow("mark-inside") << QByteArray("a;\xEF\xBB\xBF"
                                               "b")
                                 << false;
}

void TestvCardLine::plainUtf8()
{
    QFETCH(QByteArray, bytes);
    QTEST(vCardDecoding::isPlainUtf8(bytes), "plain");
}

void TestvCardLine::sharedTexts_data()
{
    // value is the raw escaped bytes and text is what unescapeUtf8 gives for them; shared says
    // whether repeated calls must return the same storage.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shared");

    QTest::addRow("ascii") << QByteArray("Berlin") << "Berlin" << true;
    QTest::addRow("escaped") << QByteArray("Side Road 7\\, Apt. 3") << "Side Road 7, Apt. 3"
                             << true;
    QTest::addRow("non-ascii") << QByteArray("K\xC3\xB6ln") << QString::fromUtf8("Köln") << true;
    // A 60-byte value and an empty one are not shared; the long one must come back in new storage
    // on each call.
    QTest::addRow("long") << QByteArray(60, 'a') << QString(60, u'a') << false;
    QTest::addRow("empty") << QByteArray() << "" << false;
}

// Equal values come back as one shared text; every value comes back as unescapeUtf8 reads it,
// also after other values took the table's slots.
void TestvCardLine::sharedTexts()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    QFETCH(bool, shared);
    vCardSharedTexts texts;
    vCardTextArena arena;
    const QString first = texts.text(value, arena);
    QCOMPARE(first, text);
    // A thousand different short values pass through the same table between the first and second
    // lookup of value.
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(texts.text(QByteArray::number(i), arena), QString::number(i));
    const QString again = texts.text(value, arena);
    QCOMPARE(again, text);
    const QString third = texts.text(value, arena);
    QCOMPARE(third, text);
    // Sharing is seen through equal constData pointers of the second and third results, both taken
    // after the thousand other values; empty text gets no pointer test.
    if (shared)
        QCOMPARE(third.constData(), again.constData());
    else if (!text.isEmpty())
        QVERIFY(third.constData() != again.constData());
}

QTEST_GUILESS_MAIN(TestvCardLine)
#include "tst_vcardline.moc"
