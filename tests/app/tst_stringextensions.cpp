/*
 * Checks the string helpers of StringExtensions with Qt Test. The helpers cover searching with
 * numbered modes and 1-based positions, counting and replacing occurrences, and escaping for CSV,
 * vCard and file names. They also cover line helpers, reading byte order marks, guessing
 * encodings, completing two-digit years, and measuring text width and height in pixels. Most
 * checks are data-driven: each _data slot declares columns and adds named rows, then Qt Test runs
 * the matching slot once per row, and that slot reads the row with QFETCH and compares the
 * helper's result. The guessing tests also pass a callback, to see that long guesses keep calling
 * it and let its exception through.
 */
#include "app/StringExtensions.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>

#include <cmath>

using namespace StringExtensions;

// Qt Test runs these private slots in declaration order; a slot with a _data partner runs once per
// row of that partner, and the others run once.
class tst_StringExtensions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void searchAndFind_data();
    void searchAndFind();
    void containsAndBeginsWith_data();
    void containsAndBeginsWith();
    void anyOfLists_data();
    void anyOfLists();
    void replaceBetween_data();
    void replaceBetween();
    void numberOfOccurances_data();
    void numberOfOccurances();
    void replaceNthOccurance_data();
    void replaceNthOccurance();
    void geoCommasRepaired();
    void csvEscaping_data();
    void csvEscaping();
    void vCardEscaping_data();
    void vCardEscaping();
    void fileNameFriendly_data();
    void fileNameFriendly();
    void lineHelpers();
    void byteOrderMarks_data();
    void byteOrderMarks();
    void declaredTextKeepsMark();
    void guessEncoding_data();
    void guessEncoding();
    void guessEncodingOfMegabytesStaysLive_data();
    void guessEncodingOfMegabytesStaysLive();
    void centuryCompletion_data();
    void centuryCompletion();
    void widthMeasurement();
    void heightMeasurement();
};

// Each row gives the inputs, whether the part should match, and the 1-based position expected from
// find, where 0 means no match.
void tst_StringExtensions::searchAndFind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    // The mode is carried as a plain integer and cast at the call, so rows can also pass values
    // outside the named modes, such as 7 and -1.
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<bool>("emptyMatchesEmpty");
    QTest::addColumn<bool>("found");
    QTest::addColumn<qint64>("position");

    // The empty-text rule comes before the mode, for unknown modes too.
    for (const qint64 mode : { 0, 1, 2, 3, 4, 5, 7, -1 }) {
        // For every listed mode, two empty strings match only when the flag is set, and find then
        // reports position 1; one empty side never matches, even with the flag.
        QTest::addRow("both-empty-flag-set-mode-%lld", mode)
            << QString() << QString() << mode << true << true << qint64(1);
        QTest::addRow("both-empty-flag-clear-mode-%lld", mode)
            << QString() << QString() << mode << false << false << qint64(0);
        QTest::addRow("text-empty-mode-%lld", mode)
            << QString() << QStringLiteral("a") << mode << true << false << qint64(0);
        QTest::addRow("part-empty-mode-%lld", mode)
            << QStringLiteral("a") << QString() << mode << true << false << qint64(0);
    }
    // Mode 0 finds the part anywhere, ignoring case, and reports a 1-based character position:
    // "LL" in "Hello" starts at the third character, so 3. Mode 1 is the case-sensitive variant.
    QTest::addRow("contains-ignoring-case") << QStringLiteral("Hello") << QStringLiteral("LL")
                                            << qint64(0) << false << true << qint64(3);
    QTest::addRow("contains-case-sensitive-miss") << QStringLiteral("Hello") << QStringLiteral("LL")
                                                  << qint64(1) << false << false << qint64(0);
    QTest::addRow("contains-case-sensitive-hit") << QStringLiteral("Hello") << QStringLiteral("ll")
                                                 << qint64(1) << false << true << qint64(3);
    // Mode 0 counts characters and mode 1 counts UTF-8 bytes. In "Müller" the ü takes two bytes,
    // so "ller" is at character 3 but at byte 4.
    QTest::addRow("umlaut-character-position") << QStringLiteral("Müller") << QStringLiteral("ller")
                                               << qint64(0) << false << true << qint64(3);
    QTest::addRow("umlaut-byte-position") << QStringLiteral("Müller") << QStringLiteral("ller")
                                          << qint64(1) << false << true << qint64(4);
    // Case is folded beyond ASCII too, so "müller" matches "MÜLLER" from position 1.
    QTest::addRow("umlaut-case-folded") << QStringLiteral("MÜLLER") << QStringLiteral("müller")
                                        << qint64(0) << false << true << qint64(1);
    // The emoji counts as one character, giving position 2 rather than the 3 that its two UTF-16
    // units would give. It counts as four UTF-8 bytes, so mode 1 puts "x" at byte 5.
    QTest::addRow("astral-character-position")
        << QStringLiteral("\U0001F600x") << QStringLiteral("X") << qint64(0) << false << true
        << qint64(2);
    QTest::addRow("astral-byte-position") << QStringLiteral("\U0001F600x") << QStringLiteral("x")
                                          << qint64(1) << false << true << qint64(5);
    // Modes 2 and 3 test only the start of the text, case-sensitive and ignoring case. A hit
    // reports 1; a part found only later, or longer than the text, is no hit.
    QTest::addRow("begins-case-sensitive-miss") << QStringLiteral("Hello") << QStringLiteral("he")
                                                << qint64(2) << false << false << qint64(0);
    QTest::addRow("begins-case-sensitive-hit") << QStringLiteral("Hello") << QStringLiteral("He")
                                               << qint64(2) << false << true << qint64(1);
    QTest::addRow("begins-ignoring-case") << QStringLiteral("Hello") << QStringLiteral("he")
                                          << qint64(3) << false << true << qint64(1);
    QTest::addRow("begins-not-inside") << QStringLiteral("Hello") << QStringLiteral("ll")
                                       << qint64(3) << false << false << qint64(0);
    QTest::addRow("begins-text-shorter") << QStringLiteral("ab") << QStringLiteral("abc")
                                         << qint64(3) << false << false << qint64(0);
    // Modes 4 and 5 need the whole text to equal the part, case-sensitive and ignoring case.
    // Neither a prefix nor trailing whitespace is accepted.
    QTest::addRow("equals-case-sensitive-miss")
        << QStringLiteral("Hello") << QStringLiteral("hello") << qint64(4) << false << false
        << qint64(0);
    QTest::addRow("equals-case-sensitive-hit") << QStringLiteral("Hello") << QStringLiteral("Hello")
                                               << qint64(4) << false << true << qint64(1);
    QTest::addRow("equals-ignoring-case") << QStringLiteral("Hello") << QStringLiteral("hello")
                                          << qint64(5) << false << true << qint64(1);
    QTest::addRow("equals-not-prefix") << QStringLiteral("Hello") << QStringLiteral("hell")
                                       << qint64(5) << false << false << qint64(0);
    QTest::addRow("equals-no-trim") << QStringLiteral("Hello ") << QStringLiteral("hello")
                                    << qint64(5) << false << false << qint64(0);
    // Equal non-empty texts give false under mode 7, while the empty-text rows above still give
    // true for it when the flag is set.
    QTest::addRow("mode-7-matches-nothing") << QStringLiteral("Hello") << QStringLiteral("Hello")
                                            << qint64(7) << true << false << qint64(0);
}

void tst_StringExtensions::searchAndFind()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QFETCH(qint64, mode);
    QFETCH(bool, emptyMatchesEmpty);
    QFETCH(bool, found);
    QFETCH(qint64, position);
    // search gives the yes or no and find gives the position; every row checks both, so the two
    // must agree.
    QCOMPARE(search(text, part, eSearchMode(mode), emptyMatchesEmpty), found);
    QCOMPARE(find(text, part, eSearchMode(mode), emptyMatchesEmpty), position);
}

void tst_StringExtensions::containsAndBeginsWith_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("emptyMatchesEmpty");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<qint64>("containsAt");
    QTest::addColumn<bool>("beginsWith");

    // contains and containsAt take a case flag instead of a mode, and keep the same empty-text
    // rule as search and find.
    QTest::addRow("both-empty-flag")
        << QString() << QString() << false << true << true << qint64(1) << true;
    QTest::addRow("both-empty-no-flag")
        << QString() << QString() << true << false << false << qint64(0) << false;
    QTest::addRow("one-empty") << QStringLiteral("x") << QString() << false << true << false
                               << qint64(0) << false;
    QTest::addRow("ignoring-case") << QStringLiteral("Hello") << QStringLiteral("HE") << false
                                   << false << true << qint64(1) << true;
    QTest::addRow("case-sensitive") << QStringLiteral("Hello") << QStringLiteral("HE") << true
                                    << false << false << qint64(0) << false;
    // Ignoring case does not fold ß to SS here, so "ÜSSE" is not found in "Grüße" at all.
    QTest::addRow("later-occurrence") << QStringLiteral("Grüße Grüße") << QStringLiteral("ÜSSE")
                                      << false << false << false << qint64(0) << false;
    // containsAt reports the first of several occurrences: "B" in "abab" gives 2.
    QTest::addRow("first-of-two") << QStringLiteral("abab") << QStringLiteral("B") << false << false
                                  << true << qint64(2) << false;
    // With the case-sensitive flag the position is in UTF-8 bytes, as in mode 1. The ä takes two
    // bytes, so "b" is at 3.
    QTest::addRow("bytes-after-umlaut") << QStringLiteral("äb") << QStringLiteral("b") << true
                                        << false << true << qint64(3) << false;
}

void tst_StringExtensions::containsAndBeginsWith()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, emptyMatchesEmpty);
    QFETCH(bool, contains);
    QFETCH(qint64, containsAt);
    QFETCH(bool, beginsWith);
    QCOMPARE(StringExtensions::contains(text, part, caseSensitive, emptyMatchesEmpty), contains);
    QCOMPARE(
        StringExtensions::containsAt(text, part, caseSensitive, emptyMatchesEmpty), containsAt);
    // beginsWith_ checks only the start, so rows whose hit comes later expect false here.
    QCOMPARE(beginsWith_(text, part, caseSensitive, emptyMatchesEmpty), beginsWith);
}

void tst_StringExtensions::anyOfLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<bool>("beginsWithAny");
    QTest::addColumn<bool>("isAnyOf");

    // beginsWithAny compares each list entry with the start of the text, ignoring case. isAnyOf
    // needs the whole text to equal an entry, ignoring case. An empty list matches nothing, while
    // an empty entry matches an empty text in both.
    QTest::addRow("second-prefix")
        << QStringLiteral("ABCdef") << QStringList { "x", "abc" } << true << false;
    QTest::addRow("extension") << QStringLiteral("XLSX") << QStringList { "xlsx", "xlsm" } << true
                               << true;
    QTest::addRow("no-match") << QStringLiteral("xls") << QStringList { "xlsx", "xlsm" } << false
                              << false;
    QTest::addRow("empty-list") << QStringLiteral("abc") << QStringList {} << false << false;
    QTest::addRow("empty-text-in-list") << QString() << QStringList { "a", "" } << true << true;
    // A scheme prefix satisfies beginsWithAny but not isAnyOf, because the text goes on after it.
    QTest::addRow("http-prefix") << QStringLiteral("HTTPS://x")
                                 << QStringList { "http://", "https://" } << true << false;
}

void tst_StringExtensions::anyOfLists()
{
    QFETCH(QString, text);
    QFETCH(QStringList, list);
    QFETCH(bool, beginsWithAny);
    QFETCH(bool, isAnyOf);
    QCOMPARE(StringExtensions::beginsWithAny(text, list), beginsWithAny);
    QCOMPARE(StringExtensions::isAnyOf(text, list), isAnyOf);
}

void tst_StringExtensions::replaceBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("startMark");
    QTest::addColumn<QString>("endMark");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");

    // replaceBetween swaps what lies between the start mark and the following end mark and keeps
    // both marks, so "[$-407]" becomes "[]" and the rest stays.
    QTest::addRow("locale-format") << QStringLiteral("[$-407]DD.MM.YYYY") << "["
                                   << "]" << QString() << QStringLiteral("[]DD.MM.YYYY");
    QTest::addRow("colour-format") << QStringLiteral("[Red]0.00") << "["
                                   << "]" << QString() << QStringLiteral("[]0.00");
    // Without a start mark, the span runs from the beginning of the text to the end mark, so the
    // replacement takes the place of "abc".
    QTest::addRow("no-start-mark") << QStringLiteral("abc]def") << "["
                                   << "]" << QStringLiteral("X") << QStringLiteral("X]def");
    // Only the first marked section is replaced; later ones stay as they are.
    QTest::addRow("only-first-section") << QStringLiteral("[a]x[b]") << "["
                                        << "]" << QString() << QStringLiteral("[]x[b]");
    // Marks are found ignoring case, and the result keeps the text's own spelling of the marks.
    QTest::addRow("marks-ignore-case")
        << QStringLiteral("xSTARTabcENDy") << "start"
        << "end" << QStringLiteral("-") << QStringLiteral("xSTART-ENDy");
    // Without an end mark after the start mark the text is returned unchanged; an end mark that
    // comes only before the start does not count.
    QTest::addRow("no-end-mark-unchanged") << QStringLiteral("[abc") << "["
                                           << "]" << QStringLiteral("X") << QStringLiteral("[abc");
    QTest::addRow("end-mark-only-before-start") << QStringLiteral("]a[b") << "["
                                                << "]" << QString() << QStringLiteral("]a[b");
}

void tst_StringExtensions::replaceBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, startMark);
    QFETCH(QString, endMark);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QCOMPARE(StringExtensions::replaceBetween(text, startMark, endMark, true, true, replacement),
        expected);
    // The two flags change nothing.
    QCOMPARE(StringExtensions::replaceBetween(text, startMark, endMark, false, false, replacement),
        expected);
}

void tst_StringExtensions::numberOfOccurances_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::addColumn<qint64>("count");

    // numberOfOccurances counts ignoring case and resumes after each hit, so hits never overlap:
    // "aaaa" holds two "aa", and "aaa" holds only one.
    QTest::addRow("commas") << QStringLiteral("1,2,3") << "," << qint64(2);
    QTest::addRow("ignoring-case") << QStringLiteral("aXbxc") << "x" << qint64(2);
    QTest::addRow("adjacent") << QStringLiteral("a,b,,c") << "," << qint64(3);
    QTest::addRow("no-overlap") << QStringLiteral("aaaa") << "aa" << qint64(2);
    QTest::addRow("overlap-resumes-after") << QStringLiteral("aaa") << "aa" << qint64(1);
    QTest::addRow("none") << QStringLiteral("abc") << "," << qint64(0);
    // An empty text or an empty part counts 0, rather than matching at every position.
    QTest::addRow("empty-text") << QString() << "," << qint64(0);
    QTest::addRow("empty-part") << QStringLiteral("abc") << QString() << qint64(0);
}

void tst_StringExtensions::numberOfOccurances()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QFETCH(qint64, count);
    QCOMPARE(StringExtensions::numberOfOccurances(text, part), count);
}

void tst_StringExtensions::replaceNthOccurance_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");

    // replaceNthOccurance replaces the n-th occurrence, counted from 1 and found ignoring case.
    // The whole matched text is replaced, not only the first character.
    QTest::addRow("second-comma") << QStringLiteral("a,b,c") << qint64(2) << ","
                                  << ";" << QStringLiteral("a,b;c");
    // When there is no n-th occurrence the result is an empty string, not the unchanged text.
    QTest::addRow("no-second") << QStringLiteral("a,b") << qint64(2) << ","
                               << ";" << QString();
    QTest::addRow("whole-occurrence-ignoring-case") << QStringLiteral("aXXb") << qint64(1) << "xx"
                                                    << "-" << QStringLiteral("a-b");
    // Unlike numberOfOccurances, overlapping hits are counted here. In "aaa" the second "aa"
    // starts at index 1, which gives "a-".
    QTest::addRow("overlapping-counted") << QStringLiteral("aaa") << qint64(2) << "aa"
                                         << "-" << QStringLiteral("a-");
    QTest::addRow("at-end") << QStringLiteral("ab,") << qint64(1) << ","
                            << "" << QStringLiteral("ab");
    // n of 0 and an empty part both give an empty string.
    QTest::addRow("n-zero") << QStringLiteral("a,b") << qint64(0) << ","
                            << ";" << QString();
    QTest::addRow("empty-part") << QStringLiteral("a,b") << qint64(1) << ""
                                << ";" << QString();
}

void tst_StringExtensions::replaceNthOccurance()
{
    QFETCH(QString, text);
    QFETCH(qint64, n);
    QFETCH(QString, part);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QCOMPARE(StringExtensions::replaceNthOccurance(text, n, part, replacement), expected);
}

// The vCard writer's repair of a position written with decimal commas.
void tst_StringExtensions::geoCommasRepaired()
{
    // Each of the two numbers has a decimal comma, and one more comma separates them, so there are
    // three commas in all.
    const QString geo = QStringLiteral("48,1374,11,5755");
    QCOMPARE(StringExtensions::numberOfOccurances(geo, QStringLiteral(",")), 3);
    // Replacing the first comma leaves two. The decimal comma of the second number is then the
    // second of those, so the next call passes n = 2 rather than 3.
    const QString once
        = StringExtensions::replaceNthOccurance(geo, 1, QStringLiteral(","), QStringLiteral("."));
    QCOMPARE(
        StringExtensions::replaceNthOccurance(once, 2, QStringLiteral(","), QStringLiteral(".")),
        QStringLiteral("48.1374,11.5755"));
}

void tst_StringExtensions::csvEscaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // getCSVFriendlyString wraps the text in double quotes and doubles each quote inside. An empty
    // text therefore becomes two quotes, and two quotes become six.
    QTest::addRow("empty") << QString() << QStringLiteral("\"\"");
    QTest::addRow("inner-quote") << QStringLiteral("say \"hi\" now")
                                 << QStringLiteral("\"say \"\"hi\"\" now\"");
    // Semicolons and line breaks are left inside the quotes as they are.
    QTest::addRow("semicolon-stays") << QStringLiteral("a;b") << QStringLiteral("\"a;b\"");
    QTest::addRow("line-break-stays") << QStringLiteral("a\r\nb") << QStringLiteral("\"a\r\nb\"");
    QTest::addRow("only-quotes") << QStringLiteral("\"\"") << QStringLiteral("\"\"\"\"\"\"");
}

void tst_StringExtensions::csvEscaping()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(getCSVFriendlyString(text), expected);
    // The general form: escape before every occurrence, found ignoring case, not rescanned.
    QCOMPARE(getCSVEscapedString(QStringLiteral("aXbx"), QStringLiteral("x"), QStringLiteral("x")),
        QStringLiteral("axXbxx"));
    // An empty part leaves the text unchanged instead of inserting the escape everywhere.
    QCOMPARE(getCSVEscapedString(QStringLiteral("abc"), QString(), QStringLiteral("!")),
        QStringLiteral("abc"));
}

void tst_StringExtensions::vCardEscaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // getvCardFriendlyString puts a backslash before each backslash, comma and semicolon, and
    // turns each line break into the two characters \n. CR followed by LF counts as one break.
    QTest::addRow("all-specials") << QStringLiteral("\\,;\r\n\\")
                                  << QStringLiteral("\\\\\\,\\;\\n\\\\");
    QTest::addRow("lone-cr") << QStringLiteral("a\rb") << QStringLiteral("a\\nb");
    QTest::addRow("lone-lf") << QStringLiteral("a\nb") << QStringLiteral("a\\nb");
    QTest::addRow("two-line-ends") << QStringLiteral("a\r\n\r\nb") << QStringLiteral("a\\n\\nb");
    // Only CR followed by LF forms a pair: LF then CR are two breaks, and each becomes \n.
    QTest::addRow("lf-then-cr") << QStringLiteral("a\n\rb") << QStringLiteral("a\\n\\nb");
    QTest::addRow("empty") << QString() << QString();
    // Colons and non-ASCII letters pass through untouched.
    QTest::addRow("plain") << QStringLiteral("Grüße: ok") << QStringLiteral("Grüße: ok");
}

void tst_StringExtensions::vCardEscaping()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(getvCardFriendlyString(text), expected);
}

void tst_StringExtensions::fileNameFriendly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // getFileNameFriendlyVersion drops characters not allowed in file names, spaces included, but
    // keeps commas.
    QTest::addRow("name-with-specials")
        << QStringLiteral("Smith, John: A/B") << QStringLiteral("Smith,JohnAB");
    QTest::addRow("all-eleven") << QStringLiteral("a<>?\":|\\/* \u201Db") << QStringLiteral("ab");
    QTest::addRow("left-quote-stays")
        << QStringLiteral("\u201Cx\u201D") << QStringLiteral("\u201Cx");
    // The control characters tested here are removed: tab, CR, LF, 0x01, 0x1F and NUL.
    QTest::addRow("control-characters") << QStringLiteral("a\tb\r\nc") + QChar(0x01) + QChar(0x1F)
            + QChar(0x00)
            + QStringLiteral("d") << QStringLiteral("abcd");
    // The result is cut to 255 bytes of UTF-8. ASCII takes one byte per character, so 300 x's
    // become 255, and exactly 255 stay.
    QTest::addRow("300-cut-to-255")
        << QString(300, QLatin1Char('x')) << QString(255, QLatin1Char('x'));
    QTest::addRow("255-stays") << QString(255, QLatin1Char('y')) << QString(255, QLatin1Char('y'));
    // Removal happens before the cut: the ten leading spaces go first, so all 255 z's survive.
    QTest::addRow("removed-before-cut")
        << QString(10, QLatin1Char(' ')) + QString(255, QLatin1Char('z'))
        << QString(255, QLatin1Char('z'));
    // Two bytes each: 127 umlauts fit into 255 bytes, the 128th would not.
    QTest::addRow("umlauts-fit-255-bytes")
        << QString(200, QChar(0xFC)) << QString(127, QChar(0xFC));
    // Each emoji takes four UTF-8 bytes, so 70 of them need 280 bytes. The cut keeps 63 (252
    // bytes), because a 64th would need 256 and is dropped rather than split.
    QString astral;
    for (int i = 0; i < 70; ++i)
        astral += QStringLiteral("\U0001F600");
    QString astralCut;
    for (int i = 0; i < 63; ++i)
        astralCut += QStringLiteral("\U0001F600");
    QTest::addRow("astral-not-split") << astral << astralCut;
}

void tst_StringExtensions::fileNameFriendly()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString result = getFileNameFriendlyVersion(text);
    QCOMPARE(result, expected);
    // Every row also checks the byte limit directly, separately from the expected text.
    QVERIFY(result.toUtf8().size() <= 255);
}

void tst_StringExtensions::lineHelpers()
{
    // getFirstRow returns the text before the first CR LF. A lone LF or CR does not end a row, and
    // a text that starts with CR LF gives an empty row.
    QCOMPARE(getFirstRow(QStringLiteral("a\r\nb")), QStringLiteral("a"));
    QCOMPARE(getFirstRow(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
    QCOMPARE(getFirstRow(QStringLiteral("a\rb\r\nc")), QStringLiteral("a\rb"));
    QCOMPARE(getFirstRow(QString()), QString());
    QCOMPARE(getFirstRow(QStringLiteral("\r\nb")), QString());

    // stripLineBreaks removes CR and LF wherever they stand, but leaves other whitespace such as
    // tabs.
    QCOMPARE(stripLineBreaks(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("abcd"));
    QCOMPARE(stripLineBreaks(QStringLiteral("a\tb")), QStringLiteral("a\tb"));

    // TrimNCharsFromEnd drops the last n characters. An n at or beyond the length gives an empty
    // string, and a zero or negative n keeps the text.
    QCOMPARE(TrimNCharsFromEnd(QStringLiteral("abc"), 1), QStringLiteral("ab"));
    QCOMPARE(TrimNCharsFromEnd(QStringLiteral("abc"), 3), QString());
    QCOMPARE(TrimNCharsFromEnd(QStringLiteral("abc"), 5), QString());
    QCOMPARE(TrimNCharsFromEnd(QStringLiteral("abc"), 0), QStringLiteral("abc"));
    QCOMPARE(TrimNCharsFromEnd(QStringLiteral("abc"), -2), QStringLiteral("abc"));
    // The emoji is two UTF-16 units but one character here, so trimming 1 removes it whole.
    QCOMPARE(TrimNCharsFromEnd(QStringLiteral("a\U0001F600"), 1), QStringLiteral("a"));
}

void tst_StringExtensions::byteOrderMarks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding"); // empty: the empty text

    // defineEncodingByReadingBOM falls back to UTF-8 when there is no mark, and also when there
    // are no bytes at all.
    QTest::addRow("no-mark") << QByteArray("BEGIN:VCARD") << QStringLiteral("UTF-8");
    QTest::addRow("no-bytes") << QByteArray() << QStringLiteral("UTF-8");
    QTest::addRow("utf8-mark") << QByteArray("\xEF\xBB\xBFX") << QStringLiteral("UTF-8");
    // The UTF-16 and UTF-32 marks in both byte orders are told apart, including the UTF-32
    // little-endian mark, which begins with the UTF-16 little-endian one.
    QTest::addRow("utf16be") << QByteArray("\xFE\xFF\x00X", 4) << QStringLiteral("UTF-16BE");
    QTest::addRow("utf16le") << QByteArray("\xFF\xFEX\x00", 4) << QStringLiteral("UTF-16LE");
    QTest::addRow("utf32be") << QByteArray("\x00\x00\xFE\xFF\x00\x00\x00X", 8)
                             << QStringLiteral("UTF-32BE");
    QTest::addRow("utf32le") << QByteArray("\xFF\xFE\x00\x00X\x00\x00\x00", 8)
                             << QStringLiteral("UTF-32LE");
    // Marks of other encodings yield a null encoding with an empty internet name, and the whole
    // DeclaredText is then empty.
    QTest::addRow("utf7-other") << QByteArray("+/v8-abc") << QString();
    QTest::addRow("gb18030-other") << QByteArray("\x84\x31\x95\x33x") << QString();
}

void tst_StringExtensions::byteOrderMarks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    // The result keeps the input bytes as they are, mark included, and records which encoding they
    // declare.
    const DeclaredText declared = defineEncodingByReadingBOM(bytes);
    QCOMPARE(declared.encoding.internetName(), encoding);
    if (encoding.isEmpty()) {
        QVERIFY(declared.isEmpty());
        QVERIFY(declared.toString().isEmpty());
    } else {
        QCOMPARE(declared.bytes, bytes); // declared, not converted
    }
}

void tst_StringExtensions::declaredTextKeepsMark()
{
    const DeclaredText utf8 = defineEncodingByReadingBOM(QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
                                                                    "e"));
    // toString decodes with the declared encoding and keeps the mark as a leading U+FEFF instead
    // of stripping it.
    QCOMPARE(utf8.toString(), QString(QChar(0xFEFF)) + QStringLiteral("Grüße"));
    const DeclaredText utf16 = defineEncodingByReadingBOM(QByteArray("\xFF\xFE"
                                                                     "A\x00\xE4\x00",
        6));
    // The same holds for UTF-16: the two-byte mark becomes one U+FEFF before the text.
    QCOMPARE(utf16.toString(), QString(QChar(0xFEFF)) + QStringLiteral("Aä"));
    const DeclaredText plain = defineEncodingByReadingBOM(QByteArray("N:Doe"));
    // Without a mark the bytes are read as UTF-8 and nothing is prepended.
    QCOMPARE(plain.toString(), QStringLiteral("N:Doe"));
}

void tst_StringExtensions::guessEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");

    QVERIFY(!TextEncoding::nativeIsBigEndian()); // the tables below are for little-endian machines
    // guessEncoding reports US-ASCII both for no bytes and for bytes that are all below 0x80.
    QTest::addRow("no-bytes") << QByteArray() << QStringLiteral("US-ASCII");
    QTest::addRow("ascii") << QByteArray("Name;Phone\r\nDoe;123\r\n") << QStringLiteral("US-ASCII");
    // After the little-endian mark, two zero bytes mean UTF-32. Otherwise it is UTF-16, whether
    // nothing follows, one zero follows, or 41 00 follows; neither name carries a byte-order
    // suffix.
    QTest::addRow("ff-fe-alone") << QByteArray("\xFF\xFE") << QStringLiteral("UTF-16");
    QTest::addRow("ff-fe-00") << QByteArray("\xFF\xFE\x00", 3) << QStringLiteral("UTF-16");
    QTest::addRow("ff-fe-00-00") << QByteArray("\xFF\xFE\x00\x00", 4) << QStringLiteral("UTF-32");
    QTest::addRow("ff-fe-41-00") << QByteArray("\xFF\xFE\x41\x00", 4) << QStringLiteral("UTF-16");
    // Big-endian marks give the names with the BE suffix.
    QTest::addRow("00-00-fe-ff") << QByteArray("\x00\x00\xFE\xFF\x00\x00\x00\x41", 8)
                                 << QStringLiteral("UTF-32BE");
    QTest::addRow("fe-ff") << QByteArray("\xFE\xFF\x00\x41", 4) << QStringLiteral("UTF-16BE");
    // Without a mark, zeros at every odd index do not make UTF-16 when all bytes are below 0x80;
    // the result stays US-ASCII.
    QTest::addRow("utf16le-ascii-without-mark")
        << QByteArray("\x41\x00\x42\x00", 4) << QStringLiteral("US-ASCII");
    // Once a byte of 0x80 or above is present, zeros at every even index give UTF-16BE, and zeros
    // at every odd index give UTF-16 without a suffix.
    QTest::addRow("utf16be-zero-spread")
        << QByteArray("\x00\xE4\x00\x41", 4) << QStringLiteral("UTF-16BE");
    QTest::addRow("utf16le-zero-spread")
        << QByteArray("\xE4\x00\x41\x00", 4) << QStringLiteral("UTF-16");
    // Only half the even bytes are zero: no UTF-16, and not UTF-8 either.
    QTest::addRow("utf16be-euro-not-recognised")
        << QByteArray("\x00\x41\x20\xAC", 4) << QStringLiteral("windows-1252");
    // Valid UTF-8 multi-byte sequences give UTF-8. A lone lead byte with nothing after it does
    // not, and falls through to windows-1252.
    QTest::addRow("utf8") << QByteArray("M\xC3\xBCller") << QStringLiteral("UTF-8");
    QTest::addRow("lone-e4") << QByteArray("\xE4") << QStringLiteral("windows-1252");
    // Bytes that are not valid UTF-8 but that windows-1252 accepts give windows-1252.
    QTest::addRow("latin1-text") << QByteArray("Gr\xFC\xDF"
                                               "e \x80")
                                 << QStringLiteral("windows-1252");
    // 0x81 is undefined in windows-1252 and -1250, defined in -1256.
    QTest::addRow("undefined-in-1252") << QByteArray("a\x81") << QStringLiteral("windows-1256");
    // Cyrillic text in windows-1251 is also valid windows-1252, which is tried first.
    QTest::addRow("cyrillic-bytes-taken-for-1252")
        << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") << QStringLiteral("windows-1252");
}

void tst_StringExtensions::guessEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    const TextEncoding guessed = StringExtensions::guessEncoding(bytes);
    // Every row expects a non-null guess, including the rows that fall through to a fallback name.
    QVERIFY(!guessed.isNull());
    QCOMPARE(guessed.internetName(), encoding);
}

// Every pass of the guess looks at every byte of a file of hundreds of megabytes: it calls
// between after each piece and comes to the same guess.
void tst_StringExtensions::guessEncodingOfMegabytesStaysLive_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    // 6 << 20 gives 6,291,456 bytes of 'x', so the telling bytes sit only at the very end and
    // every pass has to read the whole buffer to reach them.
    const qsizetype size = qsizetype(6) << 20;
    const auto text = [size](const QByteArray& last) {
        QByteArray bytes(size, 'x');
        return bytes + last;
    };
    QTest::addRow("ascii") << text("end") << QStringLiteral("US-ASCII");
    QTest::addRow("utf8-at-the-end") << text("M\xC3\xBCller") << QStringLiteral("UTF-8");
    QTest::addRow("1252-at-the-end") << text("Gr\xFC\xDF") << QStringLiteral("windows-1252");
    QTest::addRow("1256-at-the-end") << text("a\x81") << QStringLiteral("windows-1256");
    QByteArray utf16;
    // 3,145,728 pairs of E4 00 also make 6,291,456 bytes, with zeros at every odd index
    // throughout.
    for (qsizetype i = 0; i < size / 2; ++i)
        utf16 += QByteArray("\xE4\x00", 2);
    QTest::addRow("utf16le-zero-spread") << utf16 << QStringLiteral("UTF-16");
}

void tst_StringExtensions::guessEncodingOfMegabytesStaysLive()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    // The first call runs without a callback, giving the result that the callback run must match.
    QCOMPARE(StringExtensions::guessEncoding(bytes).internetName(), encoding);
    int calls = 0;
    QCOMPARE(
        StringExtensions::guessEncoding(bytes, [&calls] { ++calls; }).internetName(), encoding);
    QVERIFY(calls >= 2);
    struct Stop {
    };
    // An exception thrown from the callback leaves guessEncoding, which lets a caller stop a long
    // guess that way.
    QVERIFY_THROWS_EXCEPTION(Stop, StringExtensions::guessEncoding(bytes, [] { throw Stop(); }));
}

void tst_StringExtensions::centuryCompletion_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("currentYear");
    QTest::addColumn<QString>("expected");

    // prependCenturyIfNecessary prepends 19 to a two-digit last piece that is above the last two
    // digits of the current year. With 26 as those digits, 85 becomes 1985 and 27 becomes 1927.
    QTest::addRow("dots") << "01.02.85" << 2026 << "01.02.1985";
    QTest::addRow("slashes") << "12/31/99" << 2026 << "12/31/1999";
    QTest::addRow("dashes") << "01-02-85" << 2026 << "01-02-1985";
    QTest::addRow("short-pieces") << "1.2.27" << 2026 << "1.2.1927";
    // A last piece equal to or below those digits stays as it is; 20 is not prepended for them.
    QTest::addRow("current-year") << "01.02.26" << 2026 << "01.02.26";
    QTest::addRow("leading-zero") << "01.02.05" << 2026 << "01.02.05";
    // A four-digit year, a first piece in the year position, a trailing time, mixed separators and
    // four pieces all leave the text unchanged in these rows.
    QTest::addRow("four-digit-year") << "01.02.1985" << 2026 << "01.02.1985";
    QTest::addRow("last-piece-not-above") << "85.02.01" << 2026 << "85.02.01";
    QTest::addRow("with-time") << "01.02.85 10:30" << 2026 << "01.02.85 10:30";
    QTest::addRow("mixed-separators") << "1.2-85" << 2026 << "1.2-85";
    QTest::addRow("four-pieces") << "1.2.3.85" << 2026 << "1.2.3.85";
    // The dot decides how this text is split, giving two pieces, so it stays. With no dot,
    // "-1/2/85" splits on slashes into three pieces and is completed.
    QTest::addRow("dot-then-slashes") << "1.5/2/85" << 2026 << "1.5/2/85";
    QTest::addRow("slashes-then-dash") << "-1/2/85" << 2026 << "-1/2/1985";
    // Letters count as zero, which is not above the limit. A digit followed by a letter is read by
    // its digit, so 9x under a year ending in 05 becomes 199x.
    QTest::addRow("letters-count-zero") << "ab.cd.ef" << 2026 << "ab.cd.ef";
    QTest::addRow("empty") << "" << 2026 << "";
    QTest::addRow("digit-then-letter") << "01.02.9x" << 2005 << "01.02.199x";
    // A year written first ends in the day: never completed.
    QTest::addRow("year-first-iso") << "1980-05-27" << 2026 << "1980-05-27";
    QTest::addRow("year-first-dots") << "1980.05.28" << 2026 << "1980.05.28";
    // A two-digit first piece does not stop completion, so 19 goes before the final 27.
    QTest::addRow("two-digit-year-first") << "80-05-27" << 2026 << "80-05-1927";
    // The limit follows the current year: with 27 as its last digits, 27 stays and 28 becomes
    // 1928.
    QTest::addRow("next-year-limit-moves") << "01.02.27" << 2027 << "01.02.27";
    QTest::addRow("next-year-above") << "01.02.28" << 2027 << "01.02.1928";
    QTest::addRow("next-year-dashes") << "12-31-99" << 2027 << "12-31-1999";
}

void tst_StringExtensions::centuryCompletion()
{
    QFETCH(QString, date);
    QFETCH(int, currentYear);
    QFETCH(QString, expected);
    // Only the year of the given date matters: the first and the last day of that year give the
    // same result.
    QCOMPARE(prependCenturyIfNecessary(date, QDate(currentYear, 1, 1)), expected);
    QCOMPARE(prependCenturyIfNecessary(date, QDate(currentYear, 12, 31)), expected);
}

void tst_StringExtensions::widthMeasurement()
{
    // getWidthInPixel takes the text, a font family, a point size and a bold flag; an empty text
    // is 0 pixels wide.
    QCOMPARE(getWidthInPixel(QString(), QStringLiteral("DejaVu Sans"), 12, false), 0);

    const qint64 narrow
        = getWidthInPixel(QStringLiteral("iiii"), QStringLiteral("DejaVu Sans"), 12, false);
    const qint64 wide
        = getWidthInPixel(QStringLiteral("WWWW"), QStringLiteral("DejaVu Sans"), 12, false);
    // Four W's must be more than twice as wide as four i's, which holds only if real glyph widths
    // are used. The message prints both numbers on failure.
    QVERIFY2(
        narrow > 0 && wide > 2 * narrow, qPrintable(QStringLiteral("%1 %2").arg(narrow).arg(wide)));

    const qint64 regular
        = getWidthInPixel(QStringLiteral("Heading"), QStringLiteral("DejaVu Sans"), 20, false);
    const qint64 bold
        = getWidthInPixel(QStringLiteral("Heading"), QStringLiteral("DejaVu Sans"), 20, true);
    const qint64 small
        = getWidthInPixel(QStringLiteral("Heading"), QStringLiteral("DejaVu Sans"), 10, false);
    // Bold and a larger size both widen the same text.
    QVERIFY(bold > regular);
    QVERIFY(regular > small);

    // Sizes are points at 96 dpi, whatever the screen: 15 points are exactly 20 pixels.
    // The fraction is dropped, never rounded up.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    QImage device(1, 1, QImage::Format_Mono);
    // 3780 dots per meter is about 96 dots per inch (3780 × 0.0254 ≈ 96.01), so the 20-pixel font
    // on this image gives the reference width.
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const qreal exact = QFontMetricsF(font, &device).horizontalAdvance(QStringLiteral("Heading"));
    const qint64 at15
        = getWidthInPixel(QStringLiteral("Heading"), QStringLiteral("DejaVu Sans"), 15, false);
    QCOMPARE(at15, qint64(std::floor(exact)));
    QVERIFY(at15 <= exact && exact < at15 + 1);

    // Unknown or empty font names fall back to the default font instead of failing.
    QVERIFY(
        getWidthInPixel(QStringLiteral("abc"), QStringLiteral("No Such Font 123"), 12, false) > 0);
    QVERIFY(getWidthInPixel(QStringLiteral("abc"), QString(), 12, false) > 0);
}

void tst_StringExtensions::heightMeasurement()
{
    const QString hint = QStringLiteral(
        "If you assign this field, the app loads the image from the address and assigns it to "
        "the contact. Please note that this will slow down the export process.");
    // getHeightInPixel also takes a wrap width in pixels. Text wider than that width breaks into
    // more lines, and each extra line makes the result taller.
    const qint64 oneLine
        = getHeightInPixel(QStringLiteral("Mobile"), QStringLiteral("Arial"), 13, true, 180);
    const qint64 wrapped = getHeightInPixel(hint, QStringLiteral("Arial"), 13, true, 180);
    const qint64 wide = getHeightInPixel(hint, QStringLiteral("Arial"), 13, true, 5000);
    // 13 points at 96 dpi are about 17 pixels: one line is at least that, not a screen's worth.
    QVERIFY2(oneLine >= 15 && oneLine <= 30, qPrintable(QString::number(oneLine)));
    // At 5000 pixels the hint fits on one line, so its height equals that of the single word.
    QCOMPARE(wide, oneLine);
    // Each further line adds the line spacing of whatever font "Arial" resolves to here; in
    // some fonts lines overlap (the spacing is less than one line's height).
    QImage at96Dpi(1, 1, QImage::Format_RGB32);
    at96Dpi.setDotsPerMeterX(3780);
    at96Dpi.setDotsPerMeterY(3780);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPointSizeF(13);
    // The expected step per line comes from the same bold 13-point font measured on a 96-dpi
    // image.
    const double spacing = QFontMetricsF(font, &at96Dpi).lineSpacing();
    const qint64 twoLines
        = getHeightInPixel(QStringLiteral("a\nb"), QStringLiteral("Arial"), 13, true, 180);
    // An explicit line break adds one line spacing, with 1 pixel allowed for rounding.
    QVERIFY2(twoLines > oneLine && std::abs(double(twoLines) - (oneLine + spacing)) <= 1.0,
        qPrintable(QStringLiteral("%1 %2 %3").arg(twoLines).arg(oneLine).arg(spacing)));
    // At 180 pixels the hint must wrap to at least four lines: the first line plus three spacings,
    // less 1 pixel for rounding.
    QVERIFY2(wrapped >= oneLine + 3 * spacing - 1,
        qPrintable(QStringLiteral("%1 %2").arg(wrapped).arg(oneLine)));
    // Doubling the point size to 26, even without bold, makes one line taller.
    QVERIFY(getHeightInPixel(QStringLiteral("Mobile"), QStringLiteral("Arial"), 26, false, 180)
        > oneLine);
}

// QTEST_MAIN provides main, creates the application object and runs every test slot of the class.
QTEST_MAIN(tst_StringExtensions)
#include "tst_stringextensions.moc"
