// The card writer: whole cards compared byte for byte, line by line.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "OtherReaders.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/Language.h"
#include "app/cPrefs.h"
#include "contact/Contact.h"
#include "platform/base/Exceptions.h"
#include "platform/net/HttpFetcher.h"
#include "platform/text/TextEncoding.h"
#include "vcard/vCardBase64.h"
#include "vcard/vCardCardLosses.h"
#include "vcard/vCardFileName.h"
#include "vcard/vCardReader.h"

using V = SystemInformation::evCardFormatVersion;
using Field = eNums::eFieldName;

namespace
{

// Preference the writer consults when tovCardString gets no toNotes argument. noteMode shows that
// while it is unset, custom fields go into NOTE. init deletes it before each test, so no test
// inherits another's setting.
const QString kNotesPref = QStringLiteral("UserWantsCustomFieldsExportedToNotesField");
// Stored export format. versionLineFollowsRenderedVersion stores 2.1, 3.0 and junk under it to
// show that the VERSION line follows only the version passed to the writer. init deletes it too.
const QString kFormatPref = QStringLiteral("exportFormat");

QLocale locale(const char* name)
{
    // QLocale falls back to the C locale for a name it does not know, so a misspelt name here
    // would quietly change the dates a test sees.
    return QLocale(QString::fromLatin1(name));
}

// Sets the default locale for its own lifetime and puts the earlier one back on destruction, so a
// test that leaves early through a failed QCOMPARE still restores it. The member is initialised
// from QLocale() before the constructor body runs, so it holds the default that was in force
// before setDefault.
struct LocaleScope {
    explicit LocaleScope(const QLocale& l)
        : previous(QLocale())
    {
        QLocale::setDefault(l);
    }
    ~LocaleScope() { QLocale::setDefault(previous); }
    QLocale previous;
};

// Splits on CRLF only. A card that ended with CRLF would give an empty last element, so the checks
// that the last line is END:VCARD also prove the writer adds no line end after it. A bare LF stays
// inside its line.
QStringList splitCard(const QByteArray& card)
{
    return QString::fromUtf8(card).split(QStringLiteral("\r\n"));
}

// Compares two cards line by line and names the first line that differs.
void compareCards(const QStringList& actual, const QStringList& expected)
{
    // Lines are compared up to the shorter length first, so a changed line is named even when the
    // line counts differ as well.
    const qsizetype common = qMin(actual.size(), expected.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (actual.at(i) != expected.at(i)) {
            // QFAIL returns from compareCards only, so the calling test runs on after a mismatch.
            // The message numbers lines from 1.
            QFAIL(qPrintable(QStringLiteral("line %1 differs:\n  actual:   %2\n  expected: %3")
                                 .arg(i + 1)
                                 .arg(actual.at(i), expected.at(i))));
        }
    }
    // Reached only when all shared lines are equal. The first surplus line sits at index common in
    // the longer list; for example, 9 actual lines against 7 expected names actual.at(7).
    if (actual.size() != expected.size()) {
        QFAIL(qPrintable(
            QStringLiteral("%1 lines instead of %2; first extra: %3")
                .arg(actual.size())
                .arg(expected.size())
                .arg(actual.size() > expected.size() ? actual.at(common) : expected.at(common))));
    }
}

QByteArray readFixture(const QString& name)
{
    QFile file(TestSupport::dataPath(QStringLiteral("vcard/") + name));
    // qFatal ends the whole test run rather than the current test, so a missing golden file cannot
    // be compared as if it were an empty card.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A contact with most kinds of field filled, written by sampleCardGolden against the golden files
// and reused by noteMode. Its geo text uses commas as decimal marks, a form the geo rows show
// being rewritten with points. Its one custom field lands in NOTE or in an X- line depending on
// the notes mode.
ContactPtr sampleContact()
{
    auto c = std::make_shared<Contact>();
    c->firstName = QStringLiteral("Anna");
    c->lastName = QStringLiteral("Meier");
    c->title = QStringLiteral("Dr.");
    c->businessName = QStringLiteral("Acme");
    c->compartment = QStringLiteral("Sales");
    c->jobtitle = QStringLiteral("Engineer");
    // Labels chosen so each phone line gets a type word: business phone and business fax map to
    // WORK and mobile to CELL, as mapLabelTovCardType's rows show.
    c->phoneNumbers << phoneNumber(Language::kBusinessPhone(), QStringLiteral("+49 30 1"))
                    << phoneNumber(Language::kMobile(), QStringLiteral("+49 170 2"))
                    << phoneNumber(Language::kBusinessFax(), QStringLiteral("+49 30 9"));
    c->eMailAddresses << eMailAddress(
        Language::kBusinessEmail(), QStringLiteral("anna@acme.example"))
                      << eMailAddress(Language::kHomeEmail(), QStringLiteral("anna@home.example"));
    c->rareForWriting().geoData = QStringLiteral("48,2,16,3");
    c->homeStreet = QStringLiteral("Hauptstr. 1");
    c->homeZip = QStringLiteral("10115");
    c->homeCity = QStringLiteral("Berlin");
    c->homeCountry = QStringLiteral("Germany");
    c->homePage = QStringLiteral("http://anna.example");
    c->rareForWriting().gender = QStringLiteral("F");
    c->categories = QStringLiteral("Friends,Work");
    c->birthdate = QStringLiteral("1980-05-17");
    c->rareForWriting().skypeAddress = QStringLiteral("anna.m");
    c->rareForWriting().twitterURL = QStringLiteral("https://twitter.example/anna");
    c->notes = QStringLiteral("Call after 5, please");
    // The custom field noteMode expects either as "Shoe size: 42" inside NOTE or as "X-SHOE
    // SIZE:42" on its own line.
    c->customFieldValues().setValue(QStringLiteral("Shoe size"), QStringLiteral("42"));
    return c;
}

QByteArray write(Contact& c, V version, const TextEncoding& encoding = TextEncoding::utf8(),
    const cBooleanPtr& toNotes = nullptr)
{
    return c.tovCardString(toNotes, version, encoding);
}

// What vobject, a general vCard library, reads from a card: the JSON of a Python expression
// over the card object `card`. Without vobject the test fails, naming the package.
QJsonValue vobjectReads(const QByteArray& card, const QString& expression)
{
    // The temporary directory and the card file in it are deleted when this function returns,
    // after Python has finished reading.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.vcf"));
    QFile file(path);
    // A short write counts as failure. The failure is recorded with qFail and a null value is
    // returned, so callers must check QTest::currentTestFailed before using the result.
    if (!file.open(QIODevice::WriteOnly) || file.write(card) != card.size()) {
        QTest::qFail("the card could not be written for vobject", __FILE__, __LINE__);
        return {};
    }
    file.close();
    // The script opens the file with newline='' so the card's CRLF line ends and folds reach
    // vobject unchanged. It wraps the expression in a one-element JSON list, so a string, a list
    // or None all print as one valid JSON document.
    const OtherReaders::PythonRun run = OtherReaders::runPython(QStringLiteral("vobject"),
        QStringLiteral("import json, sys, vobject\n"
                       "card = next(vobject.readComponents(open(sys.argv[1], "
                       "encoding='utf-8', newline='').read()))\n"
                       "print(json.dumps([%1]))")
            .arg(expression),
        { path });
    if (!run.ok) {
        QTest::qFail(qPrintable(QStringLiteral("vobject: ") + run.problem), __FILE__, __LINE__);
        return {};
    }
    // Element 0 is the expression's value. Output that is no JSON array gives an empty array and
    // so an undefined value, which fails the caller's comparison.
    return QJsonDocument::fromJson(run.output).array().at(0);
}

// The bytes of the first PHOTO line's data URI as Python's own URL library decodes them, after
// the card's folded lines are joined as RFC 6350 joins them. vobject 0.9 takes a 4.0 PHOTO for a
// list of texts split at its comma, so it cannot judge this line.
QByteArray photoUriAsPythonDecodesIt(const QByteArray& card)
{
    // Same file handling as vobjectReads: the directory lives until Python has run.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.vcf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(card) != card.size()) {
        QTest::qFail("the card could not be written", __FILE__, __LINE__);
        return {};
    }
    file.close();
    // The regex joins folded lines by deleting each CRLF followed by a blank or tab. The first
    // line starting exactly with "PHOTO:" is then taken. The 2.1 and 3.0 heads carry parameters
    // before the colon and would not match, which is why photo calls this for 4.0 only. urlopen
    // decodes the data URI and the raw bytes go to stdout.
    const OtherReaders::PythonRun run = OtherReaders::runPython(QStringLiteral("urllib.request"),
        QStringLiteral("import re, sys, urllib.request\n"
                       "text = re.sub(r'\\r\\n[ \\t]', '', open(sys.argv[1], "
                       "encoding='utf-8', newline='').read())\n"
                       "uri = next(l for l in text.split('\\r\\n') "
                       "if l.startswith('PHOTO:'))[len('PHOTO:'):]\n"
                       "sys.stdout.buffer.write(urllib.request.urlopen(uri).read())"),
        { path });
    if (!run.ok) {
        QTest::qFail(qPrintable(QStringLiteral("python3: ") + run.problem), __FILE__, __LINE__);
        return {};
    }
    // Raw stdout bytes, compared as they are with the photo's bytes.
    return run.output;
}

// Keeps matching lines in card order; the break makes a line matching several prefixes count once.
// Matching is a plain prefix test, so "BDAY" also catches "BDAY;VALUE=text:…" and "ADR" catches
// every address line whatever its parameters.
QStringList linesStartingWith(const QStringList& lines, const QStringList& prefixes)
{
    QStringList found;
    for (const QString& line : lines) {
        for (const QString& prefix : prefixes) {
            if (line.startsWith(prefix)) {
                found << line;
                break;
            }
        }
    }
    return found;
}

// Answers every download with the same response.
class FixedFetcher : public net::HttpFetcher
{
public:
    // The response is filled once. get ignores the address and returns this same response by value
    // each time, so every photo download in a test sees the same bytes.
    explicit FixedFetcher(const QByteArray& body)
    {
        mAnswer.ok = true;
        mAnswer.status = 200;
        mAnswer.body = body;
    }
    net::HttpResponse get(const QString&) override { return mAnswer; }

private:
    net::HttpResponse mAnswer;
};

// A solid-coloured RGB32 image encoded by Qt's PNG writer. Tests compare against these bytes
// rather than a stored file, so they do not depend on how that writer compresses.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt Test runs every private slot as a test function, with each slot ending in _data supplying
// rows to the slot of the same stem, and calls init before each test function.
class tst_vcardwrite : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Birthday and address output depends on the default locale (see birthday and addresses),
        // so each test starts from en_US unless it sets another through LocaleScope.
        QLocale::setDefault(locale("en_US"));
        // Deleting both keys returns the preferences to unset, the state noteMode's unset-pref row
        // describes. hasKey is checked first so only keys that exist are deleted.
        for (const QString& key : { kNotesPref, kFormatPref }) {
            if (App::instance().Prefs().hasKey(key))
                App::instance().Prefs().deleteValue(key);
        }
    }

    // One golden file per version, each holding the full card of sampleContact as written with
    // UTF-8 and the notes preference unset.
    void sampleCardGolden_data()
    {
        QTest::addColumn<V>("version");
        QTest::addColumn<QString>("fixture");
        QTest::addRow("2.1") << V::version21 << "write-sample-21.vcf";
        QTest::addRow("3.0") << V::version30 << "write-sample-30.vcf";
        QTest::addRow("4.0") << V::version40 << "write-sample-40.vcf";
    }
    void sampleCardGolden()
    {
        QFETCH(V, version);
        QFETCH(QString, fixture);
        const QByteArray card = write(*sampleContact(), version);
        const QByteArray expected = readFixture(fixture);
        // The line comparison gives a readable first difference. The byte comparison after it also
        // catches what the UTF-8 decoding in splitCard can hide, such as a stray LF or invalid
        // bytes.
        compareCards(splitCard(card), splitCard(expected));
        QCOMPARE(card, expected);
        // The card ends with END:VCARD and has no line end after it.
        QVERIFY(!card.endsWith('\n'));
    }

    // The stored format preference never changes what the card announces.
    void versionLineFollowsRenderedVersion_data()
    {
        // Rows pair a stored preference with a different written version; "x" is no known format
        // at all.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<V>("version");
        QTest::addColumn<QString>("expected");
        QTest::addRow("stored-2.1-written-3.0") << "2.1" << V::version30 << "VERSION:3.0";
        QTest::addRow("stored-3.0-written-2.1") << "3.0" << V::version21 << "VERSION:2.1";
        QTest::addRow("stored-junk-written-4.0") << "x" << V::version40 << "VERSION:4.0";
    }
    void versionLineFollowsRenderedVersion()
    {
        QFETCH(QString, stored);
        QFETCH(V, version);
        QFETCH(QString, expected);
        // Stored in the same preference store that init clears, so the value is gone before the
        // next test.
        App::instance().Prefs().setStringValue(kFormatPref, stored);
        Contact c;
        // value(1) is the line after BEGIN:VCARD. For a card with a single line it returns an
        // empty string, and the comparison fails instead of reading out of range.
        QCOMPARE(splitCard(write(c, version)).value(1), expected);
    }

    void emptyContact()
    {
        Contact c;
        // FN is there, empty, as 3.0 and 4.0 ask; a contact without a note has no NOTE line.
        compareCards(splitCard(write(c, V::version30)),
            { "BEGIN:VCARD", "VERSION:3.0", "PRODID:-//quorvel//Tolvane 4.1.1", "N:;;;;",
                "FN:", "ORG:;;", "END:VCARD" });
        // No photo bytes at all and no custom fields: the same lines in every version.
        QCOMPARE(
            splitCard(write(c, V::version40)).mid(2), splitCard(write(c, V::version30)).mid(2));
    }

    // Rows vary one name part at a time. The expectations show N's parts as last name, first name,
    // an empty third part, title and an empty fifth part. FN joins title, first name and last name
    // with one blank between those present; for example, "Dr." and "Meier" give "FN:Dr. Meier".
    // ORG:;; is always written.
    void nameLines_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("only-last") << ""
                                   << "Meier"
                                   << ""
                                   << "" << QStringList { "N:Meier;;;;", "FN:Meier", "ORG:;;" };
        QTest::addRow("only-first") << "Anna"
                                    << ""
                                    << ""
                                    << "" << QStringList { "N:;Anna;;;", "FN:Anna", "ORG:;;" };
        QTest::addRow("title-no-names") << ""
                                        << ""
                                        << "Dr."
                                        << "" << QStringList { "N:;;;Dr.;", "FN:Dr.", "ORG:;;" };
        // A job title of a single blank still gives a TITLE line, so only an empty title leaves it
        // out. FN stays empty because the job title is no part of it.
        QTest::addRow("blank-job-title")
            << ""
            << ""
            << ""
            << " " << QStringList { "N:;;;;", "FN:", "ORG:;;", "TITLE: " };
        QTest::addRow("title-and-last")
            << ""
            << "Meier"
            << "Dr."
            << "" << QStringList { "N:Meier;;;Dr.;", "FN:Dr. Meier", "ORG:;;" };
        // Both "," and ";" are escaped with a backslash in each N part and in FN, so "C;D" does
        // not split the last name into two parts.
        QTest::addRow("comma-escaped-per-component")
            << "A,B"
            << "C;D"
            << ""
            << "" << QStringList { "N:C\\;D;A\\,B;;;", "FN:A\\,B C\\;D", "ORG:;;" };
    }
    void nameLines()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, title);
        QFETCH(QString, job);
        QFETCH(QStringList, expected);
        Contact c;
        c.firstName = first;
        c.lastName = last;
        c.title = title;
        c.jobtitle = job;
        const QStringList lines = splitCard(write(c, V::version30));
        // mid(3, …) skips BEGIN, VERSION and PRODID. END:VCARD must follow the expected lines
        // directly, so nothing else is written for a contact holding only these fields.
        QCOMPARE(lines.mid(3, expected.size()), expected);
        QCOMPARE(lines.value(3 + expected.size()), QStringLiteral("END:VCARD"));
    }

    // Every label, in stored order, one line each, empty numbers included.
    void phoneAndEMailTypes_data()
    {
        QTest::addColumn<V>("version");
        QTest::addColumn<QStringList>("expected");
        // A label without a type word keeps an empty slot: "TEL;;FAX" in 2.1 and "TYPE=,FAX" in
        // 3.0. FAX or VOICE is decided apart from the type word: the "Telefax" row gets FAX
        // without a type word. The "home phone " row, with its trailing blank, gets no word, while
        // "HOME PHONE" gets HOME.
        QTest::addRow("2.1") << V::version21
                             << QStringList { "TEL;HOME;VOICE:1", "TEL;WORK;VOICE:2",
                                    "TEL;CELL;VOICE:3", "TEL;OTHER;VOICE:4", "TEL;HOME;FAX:5",
                                    "TEL;WORK;FAX:6", "TEL;;FAX:7", "TEL;;VOICE:8", "TEL;;VOICE:9",
                                    "TEL;HOME;VOICE:", "TEL;;VOICE:11", "TEL;;FAX:12",
                                    "EMAIL;HOME;INTERNET:h@x", "EMAIL;WORK;INTERNET:w@x",
                                    "EMAIL;OTHER;INTERNET:o@x", "EMAIL;;INTERNET:e@x",
                                    "EMAIL;;INTERNET:m@x", "EMAIL;HOME;INTERNET:" };
        // The 3.0 rows are the 2.1 rows with the type list moved into one TYPE parameter,
        // separated by commas.
        QTest::addRow("3.0") << V::version30
                             << QStringList { "TEL;TYPE=HOME,VOICE:1", "TEL;TYPE=WORK,VOICE:2",
                                    "TEL;TYPE=CELL,VOICE:3", "TEL;TYPE=OTHER,VOICE:4",
                                    "TEL;TYPE=HOME,FAX:5", "TEL;TYPE=WORK,FAX:6", "TEL;TYPE=,FAX:7",
                                    "TEL;TYPE=,VOICE:8", "TEL;TYPE=,VOICE:9",
                                    "TEL;TYPE=HOME,VOICE:", "TEL;TYPE=,VOICE:11",
                                    "TEL;TYPE=,FAX:12", "EMAIL;TYPE=HOME,INTERNET:h@x",
                                    "EMAIL;TYPE=WORK,INTERNET:w@x", "EMAIL;TYPE=OTHER,INTERNET:o@x",
                                    "EMAIL;TYPE=,INTERNET:e@x", "EMAIL;TYPE=,INTERNET:m@x",
                                    "EMAIL;TYPE=HOME,INTERNET:" };
    }
    void phoneAndEMailTypes()
    {
        QFETCH(V, version);
        QFETCH(QStringList, expected);
        Contact c;
        // Twelve numbers, one per label in the order of the data rows. The tenth number is empty
        // and still gets a line.
        c.phoneNumbers << phoneNumber(Language::kHomePhone(), "1")
                       << phoneNumber(Language::kBusinessPhone(), "2")
                       << phoneNumber(Language::kMobile(), "3")
                       << phoneNumber(Language::kOtherPhone(), "4")
                       << phoneNumber(Language::kHomeFax(), "5")
                       << phoneNumber(Language::kBusinessFax(), "6")
                       << phoneNumber(Language::kOtherFax(), "7")
                       << phoneNumber(QStringLiteral("main"), "8")
                       << phoneNumber(Language::kIPhone(), "9")
                       << phoneNumber(QStringLiteral("HOME PHONE"), "")
                       << phoneNumber(QStringLiteral("home phone "), "11")
                       << phoneNumber(QStringLiteral("Telefax"), "12");
        // E-mail lines always carry INTERNET. An empty label gives an empty type slot, and an
        // empty address still gets a line.
        c.eMailAddresses << eMailAddress(Language::kHomeEmail(), "h@x")
                         << eMailAddress(Language::kBusinessEmail(), "w@x")
                         << eMailAddress(Language::kOtherEmail(), "o@x")
                         << eMailAddress(QString(), "e@x") << eMailAddress("main", "m@x")
                         << eMailAddress(Language::kHomeEmail(), "");
        const QStringList lines = splitCard(write(c, version));
        QCOMPARE(linesStartingWith(lines, { "TEL", "EMAIL" }), expected);
        // They stand right after ORG (no TITLE) and before END (no NOTE).
        QCOMPARE(lines.indexOf(expected.first()), 6);
        QCOMPARE(lines.value(6 + expected.size()), QStringLiteral("END:VCARD"));
    }

    // The mapping ignores case (MoBiLe gives CELL) but needs an exact label, as the
    // no-substring-match row checks. Home and business fax labels take HOME and WORK from the same
    // mapping. The other-fax, iPhone, "main" and empty labels get an empty word.
    void mapLabelTovCardType_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("word");
        QTest::addRow("home-phone") << Language::kHomePhone() << "HOME";
        QTest::addRow("home-email") << Language::kHomeEmail() << "HOME";
        QTest::addRow("home-fax") << Language::kHomeFax() << "HOME";
        QTest::addRow("other-phone") << Language::kOtherPhone() << "OTHER";
        QTest::addRow("other-email") << Language::kOtherEmail() << "OTHER";
        QTest::addRow("business-phone") << Language::kBusinessPhone() << "WORK";
        QTest::addRow("business-email") << Language::kBusinessEmail() << "WORK";
        QTest::addRow("business-fax") << Language::kBusinessFax() << "WORK";
        QTest::addRow("mobile-any-case") << "MoBiLe"
                                         << "CELL";
        QTest::addRow("other-fax") << Language::kOtherFax() << "";
        QTest::addRow("iphone") << Language::kIPhone() << "";
        QTest::addRow("main") << "main"
                              << "";
        QTest::addRow("empty") << ""
                               << "";
        QTest::addRow("no-substring-match") << "home phone 2"
                                            << "";
    }
    void mapLabelTovCardType()
    {
        QFETCH(QString, label);
        QFETCH(QString, word);
        // Static, so it is checked without a contact. The word it returns is the one the TEL and
        // EMAIL lines carry.
        QCOMPARE(Contact::mapLabelTovCardType(label), word);
    }

    // Text with three commas, like "48,2,16,3", is read as two numbers with comma decimals and
    // rewritten with points. The two-comma text "48,2,16.3" keeps its commas unescaped in every
    // version. 4.0 escapes the comma between two numbers it recognises; 2.1 and 3.0 do not. A
    // comma already escaped is left alone, and a semicolon is escaped in no version.
    void geo_data()
    {
        QTest::addColumn<QString>("geo");
        QTest::addColumn<QString>("v21");
        QTest::addColumn<QString>("v30");
        QTest::addColumn<QString>("v40");
        QTest::addRow("point-decimals") << "48.2,16.3"
                                        << "48.2,16.3"
                                        << "48.2,16.3"
                                        << "48.2\\,16.3";
        QTest::addRow("comma-decimals") << "48,2,16,3"
                                        << "48.2,16.3"
                                        << "48.2,16.3"
                                        << "48.2\\,16.3";
        QTest::addRow("two-commas") << "48,2,16.3"
                                    << "48,2,16.3"
                                    << "48,2,16.3"
                                    << "48,2,16.3";
        QTest::addRow("already-escaped") << "48.2\\,16.3"
                                         << "48.2\\,16.3"
                                         << "48.2\\,16.3"
                                         << "48.2\\,16.3";
        QTest::addRow("semicolon") << "48.2;16.3"
                                   << "48.2;16.3"
                                   << "48.2;16.3"
                                   << "48.2;16.3";
        QTest::addRow("no-comma") << "48.2"
                                  << "48.2"
                                  << "48.2"
                                  << "48.2";
        QTest::addRow("blank") << " "
                               << " "
                               << " "
                               << " ";
        // A line end inside the value must not open a line of its own.
        QTest::addRow("crlf") << "48.2,16.3\r\nX:1"
                              << "48.2,16.3\\nX:1"
                              << "48.2,16.3\\nX:1"
                              << "48.2\\,16.3\\nX:1";
        // A lone LF becomes \n too, and a CRLF gives a single \n, not two (crlf row).
        QTest::addRow("lf") << "48.2\n16.3"
                            << "48.2\\n16.3"
                            << "48.2\\n16.3"
                            << "48.2\\n16.3";
    }
    void geo()
    {
        QFETCH(QString, geo);
        QFETCH(QString, v21);
        QFETCH(QString, v30);
        QFETCH(QString, v40);
        Contact c;
        c.rareForWriting().geoData = geo;
        // Each version paired with its expected value, all checked against the same contact.
        const std::pair<V, QString> cases[]
            = { { V::version21, v21 }, { V::version30, v30 }, { V::version40, v40 } };
        for (const auto& [version, value] : cases) {
            const QStringList lines = splitCard(write(c, version));
            QCOMPARE(linesStartingWith(lines, { "GEO" }), QStringList { "GEO:" + value });
            // Eight lines: BEGIN, VERSION, PRODID, N, FN, ORG, GEO and END. The value never spills
            // onto another line, even with a line end in it.
            QCOMPARE(lines.size(), 8);
        }
    }

    // 100 bytes give 136 Base64 characters (4 × 34), folded as 74 + 62. 111 bytes give 148
    // characters, exactly two chunks of 74. Each chunk sits on its own line after a blank, so a
    // full line has 75 characters. Zero bytes still give one line holding only the blank.
    void photo_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const QByteArray hundred(100, '\xAB');
        const QString b100 = QString::fromLatin1(hundred.toBase64());
        const QByteArray eleven(111, '\x01');
        const QString b111 = QString::fromLatin1(eleven.toBase64());
        QTest::addRow("zero-bytes") << QByteArray() << QStringList { " " };
        QTest::addRow("three-bytes") << QByteArray("abc") << QStringList { " YWJj" };
        QTest::addRow("hundred-bytes")
            << hundred << QStringList { " " + b100.left(74), " " + b100.mid(74) };
        QTest::addRow("hundred-eleven-bytes")
            << eleven << QStringList { " " + b111.left(74), " " + b111.mid(74) };
    }
    // The PHOTO line in the form of each version (2.1 "BASE64", 3.0 "b", 4.0 a data URI),
    // its Base64 folded into lines of 75 octets that start with a blank.
    void photo()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        Contact c;
        // photoBinaryString holds the bytes as they are, and the writer names them JPEG in every
        // version whatever they contain.
        c.photoBinaryString = bytes;
        const std::pair<V, QString> heads[] = {
            { V::version21, "PHOTO;ENCODING=BASE64;TYPE=JPEG:" },
            { V::version30, "PHOTO;ENCODING=b;TYPE=JPEG:" },
            { V::version40, "PHOTO:data:image/jpeg;base64," },
        };
        for (const auto& [version, head] : heads) {
            const QStringList lines = splitCard(write(c, version));
            QCOMPARE(lines.last(), QStringLiteral("END:VCARD"));
            // The head stands alone on its line, directly after ORG, since the contact holds
            // nothing else.
            const qsizetype at = lines.indexOf(head);
            QCOMPARE(at, lines.indexOf(QStringLiteral("ORG:;;")) + 1);
            // Everything between the head and END is Base64. For a 3.0 card of 100 bytes there are
            // ten lines with the head at index 6, which gives mid(7, 2).
            const QStringList photo = lines.mid(at + 1, lines.size() - at - 2);
            QCOMPARE(photo, expected);
            for (const QString& line : photo)
                QVERIFY(line.size() <= 75);
            // The bytes read back in every version.
            const vCardReader::Result back = vCardReader::readBytes(write(c, version));
            QCOMPARE(back.contacts.size(), 1);
            QVERIFY(back.contacts.first()->photoBinaryString.has_value());
            QCOMPARE(*back.contacts.first()->photoBinaryString, bytes);
            // Only the 4.0 data URI is checked with Python, because the helper looks for a line
            // starting with "PHOTO:".
            if (version != V::version40)
                continue;
            QCOMPARE(photoUriAsPythonDecodesIt(write(c, version)), bytes);
        }
        if (bytes.size() == 100)
            QCOMPARE(expected.last().size(), 1 + 62);
        if (bytes.size() == 111)
            QCOMPARE(expected.last().size(), 75);
    }

    // Rows give a byte count and the number of chunks the folded text must have. 54 bytes make 72
    // characters, one chunk. 55 bytes make 76, two chunks of 74 and 2. 4096 bytes make 5464
    // characters: 73 full chunks and one of 62, 74 in all. Empty input gives one empty chunk.
    void base64Folding_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("lines");
        QTest::addRow("empty") << 0 << 1;
        QTest::addRow("one-full-line") << 54 << 1;
        QTest::addRow("just-over") << 55 << 2;
        QTest::addRow("4k") << 4096 << 74;
    }
    void base64Folding()
    {
        QFETCH(int, size);
        QFETCH(int, lines);
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + 3);
        const QString folded = vCardBase64::encodeFolded(bytes);
        // encodeFolded puts CRLF and a blank between chunks and none before the first chunk, so
        // splitting at that marker gives the bare chunks.
        const QStringList parts = folded.split(QStringLiteral("\r\n "));
        QCOMPARE(parts.size(), lines);
        // Every chunk but the last is exactly 74 characters, which with the leading blank makes
        // 75-octet lines.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            QCOMPARE(parts.at(i).size(), 74);
        // Line feeds appear only in the fold markers: none at all for a single chunk, otherwise
        // one per fold.
        QVERIFY(!folded.contains(u'\n') || folded.count(u'\n') == lines - 1);
        // The chunks joined must be Base64 that decodes to the original bytes.
        QCOMPARE(QByteArray::fromBase64(parts.join(QString()).toLatin1()), bytes);
    }

    // Each row is a birth date in the form of its locale, including a German date with a time and
    // the C locale's long form. ISO text is read in en_US too. "soon" and the empty text give no
    // date.
    void birthday_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("written");
        QTest::addRow("de-short") << "de_DE"
                                  << "17.05.1980" << true;
        QTest::addRow("de-with-time") << "de_DE"
                                      << "17.05.1980 00:00" << true;
        QTest::addRow("us-short") << "en_US"
                                  << "5/17/1980" << true;
        QTest::addRow("c-long") << "C"
                                << "17 May 1980" << true;
        QTest::addRow("iso") << "en_US"
                             << "1980-05-17" << true;
        QTest::addRow("not-a-date") << "en_US"
                                    << "soon" << false;
        QTest::addRow("empty") << "en_US"
                               << "" << false;
    }
    void birthday()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, text);
        QFETCH(bool, written);
        // The row's locale is the default while the contact is written and is restored when the
        // function ends.
        LocaleScope scope { QLocale(localeName) };
        Contact c;
        c.birthdate = text;
        c.birthdateYear = 1999; // the parts never decide the line
        c.birthdateMonth = 1;
        c.birthdateDay = 2;
        // The same day in each version's form: basic form in 2.1 and 4.0, extended form with
        // hyphens in 3.0.
        const std::pair<V, QString> cases[] = { { V::version21, "BDAY:19800517" },
            { V::version30, "BDAY:1980-05-17" }, { V::version40, "BDAY:19800517" } };
        for (const auto& [version, line] : cases) {
            const QStringList bday = linesStartingWith(splitCard(write(c, version)), { "BDAY" });
            // 4.0 keeps a birth date that is no date as text.
            if (!written && !text.isEmpty() && version == V::version40)
                QCOMPARE(bday, QStringList { "BDAY;VALUE=text:" + text });
            else
                QCOMPARE(bday, written ? QStringList { line } : QStringList());
        }
    }

    // The same text read in another locale is another day: what was read for one locale is
    // not taken for the next.
    void birthdayTextFollowsTheLocale()
    {
        Contact c;
        // 03/04 is read month first in en_US and day first in en_GB.
        c.birthdate = QStringLiteral("03/04/1980");
        {
            LocaleScope scope { locale("en_US") };
            QCOMPARE(linesStartingWith(splitCard(write(c, V::version30)), { "BDAY" }),
                QStringList { "BDAY:1980-03-04" });
        }
        {
            // en_GB reads the same text as April 3, so nothing from the en_US write is reused.
            LocaleScope scope { locale("en_GB") };
            QCOMPARE(linesStartingWith(splitCard(write(c, V::version30)), { "BDAY" }),
                QStringList { "BDAY:1980-04-03" });
            // A new text in the same locale gives its own day, so the text is read again on every
            // write.
            c.birthdate = QStringLiteral("05/06/1981");
            QCOMPARE(linesStartingWith(splitCard(write(c, V::version30)), { "BDAY" }),
                QStringList { "BDAY:1981-06-05" });
        }
    }

    // A card's birthday is kept as a day beside its text; the day counts only while the text
    // and the locale are the ones it was read with, so an edit or another locale follows the
    // text.
    void birthdayReadFromACardFollowsItsText()
    {
        // The card is read in en_US, the locale whose kept day is checked next.
        LocaleScope scope { locale("en_US") };
        const vCardReader::Result read = vCardReader::readBytes(
            QByteArrayLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nBDAY:1980-03-04\r\n"
                              "END:VCARD\r\n"));
        QCOMPARE(read.contacts.size(), 1);
        Contact& c = *read.contacts.first();
        // The reader stores the date as text in the en_US short form with a time, and keeps the
        // exact day beside it.
        QCOMPARE(c.birthdate, QStringLiteral("3/4/1980 00:00"));
        QCOMPARE(c.keptBirthdayDay(QLocale()), QDate(1980, 3, 4));
        const auto bday = [&c](V version) {
            return linesStartingWith(splitCard(write(c, version)), { "BDAY" });
        };
        QCOMPARE(bday(V::version30), QStringList { "BDAY:1980-03-04" });
        QCOMPARE(bday(V::version21), QStringList { "BDAY:19800304" });
        {
            // In en_GB the kept day does not count, and the text "3/4/1980 00:00" is read day
            // first.
            LocaleScope british { locale("en_GB") };
            QCOMPARE(c.keptBirthdayDay(QLocale()), std::nullopt);
            QCOMPARE(bday(V::version30), QStringList { "BDAY:1980-04-03" });
        }
        // Back in en_US after the scope ends, the kept day counts again.
        QCOMPARE(bday(V::version40), QStringList { "BDAY:19800304" });
        // Changing the text through setFieldValue drops the kept day, and the new text is read on
        // its own.
        c.setFieldValue(Field::birthdate, QStringLiteral("7/8/1990"));
        QCOMPARE(c.keptBirthdayDay(QLocale()), std::nullopt);
        QCOMPARE(bday(V::version30), QStringList { "BDAY:1990-07-08" });
        // A kept day does not rescue text assigned directly afterwards: "soon" gives no BDAY line
        // at all.
        c.keepBirthdayDay(QDate(1990, 7, 8), QLocale());
        c.birthdate = QStringLiteral("soon");
        QCOMPARE(bday(V::version30), QStringList());
    }

    // The whole-address row gives an ADR line with seven empty parts and the text in LABEL, with
    // CRLF as \n and ";" escaped. 4.0 puts the text in a quoted LABEL parameter instead, where a
    // line end is written ^n and ";" stays as it is. A province alone gives lines in en_US, in
    // ADR's fifth part and on the label's second line, but nothing at all in de_DE.
    void addresses_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("homeText");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QStringList>("v30");
        QTest::addColumn<QStringList>("v40");
        QTest::addRow("whole-text-only")
            << "en_US"
            << "Main St 1\r\nTown; Land"
            << ""
            << QStringList { "ADR;TYPE=HOME:;;;;;;", "LABEL;TYPE=HOME:Main St 1\\nTown\\; Land" }
            << QStringList { "ADR;TYPE=HOME;LABEL=\"Main St 1^nTown; Land\":;;;;;;" };
        QTest::addRow("province-only-german") << "de_DE"
                                              << ""
                                              << "P" << QStringList() << QStringList();
        QTest::addRow("province-only-english")
            << "en_US"
            << ""
            << "P" << QStringList { "ADR;TYPE=HOME:;;;;P;;", "LABEL;TYPE=HOME:\\nP" }
            << QStringList { "ADR;TYPE=HOME;LABEL=\"^nP\":;;;;P;;" };
    }
    void addresses()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, homeText);
        QFETCH(QString, province);
        QFETCH(QStringList, v30);
        QFETCH(QStringList, v40);
        LocaleScope scope { QLocale(localeName) };
        Contact c;
        // Set only when given, so the province rows hold no whole-address text at all.
        if (!homeText.isEmpty())
            c.setFieldValue(Field::homeAddress, homeText);
        c.homeProvince = province;
        // GENDER and URL are collected too, so a stray line of either kind fails the comparison.
        const QStringList prefixes { "ADR", "LABEL", "GENDER", "URL" };
        QCOMPARE(linesStartingWith(splitCard(write(c, V::version30)), prefixes), v30);
        QStringList v21 = v30;
        // 2.1 writes the type as a bare parameter: "ADR;TYPE=HOME:…" becomes "ADR;HOME:…".
        v21.replaceInStrings(QStringLiteral(";TYPE="), QStringLiteral(";"));
        QCOMPARE(linesStartingWith(splitCard(write(c, V::version21)), prefixes), v21);
        QCOMPARE(linesStartingWith(splitCard(write(c, V::version40)), prefixes), v40);
    }

    void addressOrderWithEverythingSet()
    {
        Contact c;
        c.homeStreet = QStringLiteral("H;1");
        c.homeCity = QStringLiteral("HC");
        c.businessStreet = QStringLiteral("B 2");
        c.businessZip = QStringLiteral("99");
        c.businessCity = QStringLiteral("BC");
        c.homePage = QStringLiteral("http://h.example/a,b");
        c.businessURL = QStringLiteral("http://b.example");
        c.rareForWriting().gender = QStringLiteral("M");
        const QStringList prefixes { "ADR", "LABEL", "GENDER", "URL" };
        // In 3.0 the order is both ADR lines, both URL lines, then the labels with business first.
        // Although the gender is set, there is no GENDER line. The URL's comma and the street's
        // semicolon are escaped, and the business label puts the zip before the city.
        compareCards(linesStartingWith(splitCard(write(c, V::version30)), prefixes),
            { "ADR;TYPE=HOME:;;H\\;1;HC;;;", "ADR;TYPE=WORK:;;B 2;BC;;99;",
                "URL;TYPE=HOME:http://h.example/a\\,b", "URL;TYPE=WORK:http://b.example",
                "LABEL;TYPE=WORK:B 2\\n99 BC", "LABEL;TYPE=HOME:H\\;1\\nHC" });
        // 4.0 has no LABEL lines. It carries each label as a quoted ADR parameter, where the
        // street's ";" stays unescaped, and writes GENDER between the addresses and the URLs.
        compareCards(linesStartingWith(splitCard(write(c, V::version40)), prefixes),
            { "ADR;TYPE=HOME;LABEL=\"H;1^nHC\":;;H\\;1;HC;;;",
                "ADR;TYPE=WORK;LABEL=\"B 2^n99 BC\":;;B 2;BC;;99;", "GENDER:M",
                "URL;TYPE=HOME:http://h.example/a\\,b", "URL;TYPE=WORK:http://b.example" });

        // The parts are read at every card: an edit after the first card shows in the next.
        c.homeCity = QStringLiteral("New");
        const QStringList again = splitCard(write(c, V::version30));
        QVERIFY(again.contains(QStringLiteral("ADR;TYPE=HOME:;;H\\;1;New;;;")));
        QVERIFY(again.contains(QStringLiteral("LABEL;TYPE=HOME:H\\;1\\nNew")));
    }

    // The other address has no parts: its text is the street of an ADR line of neither kind,
    // written after the home and business lines, in every version.
    void otherAddress_data()
    {
        QTest::addColumn<V>("version");
        QTest::addColumn<QStringList>("lines");
        // The CRLF of the other address's text is written \n and its ";" is escaped, as in any
        // street text.
        const QString other = QStringLiteral("ADR:;;Hinterhof 3\\nBerlin\\; Mitte;;;;");
        // The home label ends in \n because zip and city are empty. 4.0 writes that end as ^n in
        // the parameter and has no LABEL line.
        QTest::addRow("2.1") << V::version21
                             << QStringList { "ADR;HOME:;;H 1;;;;", other, "URL;HOME:http://h",
                                    "LABEL;HOME:H 1\\n" };
        QTest::addRow("3.0") << V::version30
                             << QStringList { "ADR;TYPE=HOME:;;H 1;;;;", other,
                                    "URL;TYPE=HOME:http://h", "LABEL;TYPE=HOME:H 1\\n" };
        QTest::addRow("4.0") << V::version40
                             << QStringList { "ADR;TYPE=HOME;LABEL=\"H 1^n\":;;H 1;;;;", other,
                                    "URL;TYPE=HOME:http://h" };
    }
    void otherAddress()
    {
        QFETCH(V, version);
        QFETCH(QStringList, lines);
        Contact c;
        c.homeStreet = QStringLiteral("H 1");
        c.homePage = QStringLiteral("http://h");
        c.setFieldValue(Field::otherAddress, QStringLiteral("Hinterhof 3\r\nBerlin; Mitte"));
        compareCards(
            linesStartingWith(splitCard(write(c, version)), { "ADR", "LABEL", "URL" }), lines);
        // Nothing when there is none.
        c.setFieldValue(Field::otherAddress, QString());
        // lines.at(1) is the other address's ADR line in every row.
        QVERIFY(!splitCard(write(c, version)).contains(lines.at(1)));
    }

    // A photo downloaded from a picture address goes out like one read from a file: as the
    // card's PHOTO, the downloaded bytes Base64 encoded.
    void downloadedPhotoIsWritten()
    {
        const QByteArray png = pngOf(4, 3);
        // The fetcher must be in place before setFieldValue, which downloads the picture at that
        // point. It is reset right after so no later test downloads these bytes.
        Contact::setPhotoFetcher(std::make_shared<FixedFetcher>(png));
        Contact c;
        c.setFieldValue(Field::pictureURL, QStringLiteral("https://example.test/p.png"));
        Contact::setPhotoFetcher(nullptr);
        QCOMPARE(c.Photo().size(), QSize(4, 3));
        // The download does not fill photoBinaryString, yet the writer still finds the downloaded
        // bytes.
        QVERIFY(!c.photoBinaryString);
        // Named as what it is: a PNG.
        const std::pair<V, QString> heads[] = {
            { V::version21, "PHOTO;ENCODING=BASE64;TYPE=PNG:" },
            { V::version30, "PHOTO;ENCODING=b;TYPE=PNG:" },
            { V::version40, "PHOTO:data:image/png;base64," },
        };
        for (const auto& [version, head] : heads) {
            const QStringList lines = splitCard(write(c, version));
            const qsizetype at = lines.indexOf(head);
            QVERIFY(at > 0);
            QByteArray base64;
            // Base64 lines are the ones after the head that start with a blank. The blank is
            // dropped before the lines are joined.
            for (qsizetype i = at + 1; i < lines.size() && lines[i].startsWith(u' '); ++i)
                base64 += lines[i].mid(1).toLatin1();
            // The written bytes are exactly the downloaded PNG, not a new encoding of the image.
            QCOMPARE(QByteArray::fromBase64(base64), png);
        }
        // A picture put in its place by other means is not the download any more.
        c.Photo(QImage(2, 2, QImage::Format_RGB32));
        // With the image replaced through Photo(), the 3.0 card has no PHOTO line at all.
        QCOMPARE(linesStartingWith(splitCard(write(c, V::version30)), { "PHOTO" }), QStringList());
    }

    void noteMode_data()
    {
        QTest::addColumn<int>("preference"); // -1 unset, 0 False, 1 True
        QTest::addColumn<int>("argument"); // -1 none, 0 cBoolean(false), 1 cBoolean(true)
        QTest::addColumn<bool>("inNote");
        // An unset preference sends custom fields into NOTE. An explicit argument overrides the
        // preference in either direction.
        QTest::addRow("unset-pref") << -1 << -1 << true;
        QTest::addRow("pref-true") << 1 << -1 << true;
        QTest::addRow("pref-false") << 0 << -1 << false;
        QTest::addRow("argument-false-beats-pref") << 1 << 0 << false;
        QTest::addRow("argument-true-beats-pref") << 0 << 1 << true;
    }
    void noteMode()
    {
        QFETCH(int, preference);
        QFETCH(int, argument);
        QFETCH(bool, inNote);
        if (preference >= 0)
            App::instance().Prefs().setBooleanValue(kNotesPref, preference == 1);
        // A null pointer means no argument, which leaves the choice to the preference.
        const cBooleanPtr toNotes
            = argument < 0 ? nullptr : std::make_shared<cBoolean>(argument == 1);
        ContactPtr c = sampleContact();
        // Two more custom fields after "Shoe size": one whose value holds a comma and one with an
        // empty value. The expectations show fields written in the order they were set.
        c->customFieldValues().setValue(QStringLiteral("Eyes"), QStringLiteral("blue, green"));
        c->customFieldValues().setValue(QStringLiteral("Empty"), QString());
        const QStringList lines = splitCard(write(*c, V::version30, TextEncoding::utf8(), toNotes));
        // Index of the NOTE line, taken from the last line that starts with "NOTE:".
        qsizetype note = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).startsWith(QStringLiteral("NOTE:")))
                note = i;
        }
        QVERIFY(note > 0);
        if (inNote) {
            // The note text comes first, then one "name: value" entry per custom field, joined by
            // escaped line ends. Commas in values are escaped, and the empty field still gives
            // "Empty: ".
            QCOMPARE(lines.at(note),
                QStringLiteral(
                    "NOTE:Call after 5\\, please\\nShoe size: 42\\nEyes: blue\\, green\\nEmpty: "));
            // No X- line may repeat what NOTE already holds.
            QCOMPARE(linesStartingWith(lines, { "X-SHOE", "X-EYES", "X-EMPTY" }), QStringList());
        } else {
            // Otherwise the three X- lines stand directly before NOTE in the order set, names
            // upper-cased with their blank kept and the empty one as "X-EMPTY:". NOTE then holds
            // only the note text.
            QCOMPARE(lines.mid(note - 3, 4),
                QStringList({ "X-SHOE SIZE:42", "X-EYES:blue\\, green",
                    "X-EMPTY:", "NOTE:Call after 5\\, please" }));
            // The line before them is a social profile line, from the sample contact's profile
            // address.
            QVERIFY(lines.at(note - 4).startsWith(QStringLiteral("X-SOCIALPROFILE")));
        }
    }

    // A preference changed between two cards of one export applies from the next card on.
    void notePreferenceChangeSeenByNextCard()
    {
        ContactPtr c = sampleContact();
        const QString inNote = QStringLiteral("NOTE:Call after 5\\, please\\nShoe size: 42");
        const QString alone = QStringLiteral("X-SHOE SIZE:42");
        // The preference is flipped between cards of the same contact, and each write reads it
        // anew.
        for (const bool toNotes : { true, false, true }) {
            App::instance().Prefs().setBooleanValue(kNotesPref, toNotes);
            const QStringList lines = splitCard(write(*c, V::version30));
            QCOMPARE(lines.contains(inNote), toNotes);
            QCOMPARE(lines.contains(alone), !toNotes);
        }
    }

    // Rows show how a custom field name becomes an X- name. It is upper-cased; colons, quotes, CR
    // and LF are dropped; everything from the first semicolon is cut; each dot becomes a hyphen;
    // blanks stay. Values are escaped like other text, so "x\r\ny;z" becomes "x\ny\;z".
    void customFieldIdentifiers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::addRow("colon-and-line-end") << "a:b\r\nc"
                                            << "1"
                                            << "X-ABC:1";
        QTest::addRow("blank-kept") << "Shoe size"
                                    << "42"
                                    << "X-SHOE SIZE:42";
        QTest::addRow("cut-at-semicolon") << "a;b"
                                          << "v"
                                          << "X-A:v";
        QTest::addRow("value-line-end-escaped") << "n"
                                                << "x\r\ny;z"
                                                << "X-N:x\\ny\\;z";
        QTest::addRow("lone-cr") << "p\rq"
                                 << "v"
                                 << "X-PQ:v";
        QTest::addRow("dot-is-no-group") << "na@acme."
                                         << "x"
                                         << "X-NA@ACME-:x";
        QTest::addRow("dot-inside") << "a.b"
                                    << "y"
                                    << "X-A-B:y";
        // A colon in the value needs no escape; only the name loses it.
        QTest::addRow("quote-dropped") << "say \"hi\""
                                       << "a:b"
                                       << "X-SAY HI:a:b";
    }
    void customFieldIdentifiers()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, line);
        Contact c;
        c.customFieldValues().setValue(name, value);
        const QStringList lines
            = splitCard(write(c, V::version40, {}, std::make_shared<cBoolean>(false)));
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.at(6), line);
        QCOMPARE(lines.at(7), QStringLiteral("END:VCARD"));
        // Whatever the name became, the value reads back.
        const vCardReader::Result back
            = vCardReader::readBytes(write(c, V::version40, {}, std::make_shared<cBoolean>(false)));
        QCOMPARE(back.contacts.size(), 1);
        const CustomFieldDictionary& fields = back.contacts.first()->customFieldValues();
        QCOMPARE(fields.count(), 1);
        QString got = fields.valueAt(0);
        // Line ends are compared as LF on both sides, so a reader that returns LF for the written
        // \n still matches.
        got.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(got, value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    // Skype values are written as they are, except for their line ends; social profile
    // addresses escape what a reader would undo: "\\", ";" and, from 3.0 on, ",".
    void fixedTextLineEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("profile21");
        QTest::addColumn<QString>("profile");
        // The crlf row puts END:VCARD after a line end to show it cannot start a line of its own:
        // CRLF becomes \n. Profiles in 2.1 escape ";" but not ","; from 3.0 on they escape both.
        QTest::addRow("crlf") << "a,b;c\r\nEND:VCARD"
                              << "a,b;c\\nEND:VCARD"
                              << "a,b\\;c\\nEND:VCARD"
                              << "a\\,b\\;c\\nEND:VCARD";
        QTest::addRow("lf") << "x\ny"
                            << "x\\ny"
                            << "x\\ny"
                            << "x\\ny";
        QTest::addRow("cr") << "x\ry"
                            << "x\\ny"
                            << "x\\ny"
                            << "x\\ny";
        // Backslashes stay single in the chat address but are doubled in profile addresses.
        QTest::addRow("backslashes") << "a\\n\\"
                                     << "a\\n\\"
                                     << "a\\\\n\\\\"
                                     << "a\\\\n\\\\";
        QTest::addRow("plain") << "john.doe"
                               << "john.doe"
                               << "john.doe"
                               << "john.doe";
    }
    void fixedTextLineEnds()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QFETCH(QString, profile21);
        QFETCH(QString, profile);
        Contact c;
        c.rareForWriting().skypeAddress = text;
        c.rareForWriting().XINGURL = text;
        c.rareForWriting().facebookURL = text;
        c.rareForWriting().LinkedInURL = text;
        c.rareForWriting().twitterURL = text;
        for (const V version : { V::version21, V::version30, V::version40 }) {
            const QString p = version == V::version21 ? profile21 : profile;
            const QStringList lines = splitCard(write(c, version));
            // Each version writes the same six lines after ORG: the chat address as an
            // item1-grouped IMPP line with its item1 label line, then the four profiles in a fixed
            // order.
            compareCards(lines.mid(6, 6),
                { "item1.IMPP;X-SERVICE-TYPE=Skype:skype:" + written,
                    "item1.X-ABLabel:_$!<Other>!$_", "X-SOCIALPROFILE;type=XING:" + p,
                    "X-SOCIALPROFILE;type=facebook:" + p, "X-SOCIALPROFILE;type=LinkedIn:" + p,
                    "X-SOCIALPROFILE;type=Twitter:" + p });
            // The six fixed lines, these six and END make 13, so no line end in a value opened a
            // line.
            QCOMPARE(lines.size(), 13);
        }
    }

    // CATEGORIES is a list: the commas of the text separate the categories, and blanks around
    // a category are no part of it; each category's own text is escaped, a comma in it too (the
    // cell quotes such a category). The line reads back into the same list.
    void categories_data()
    {
        QTest::addColumn<QString>("categories");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("list"); // as a reader of lists sees it
        QTest::addColumn<QString>("readBack"); // the cell's text after a reading of the line
        QTest::addRow("two") << "Familie,Freunde"
                             << "CATEGORIES:Familie,Freunde" << QStringList { "Familie", "Freunde" }
                             << "Familie,Freunde";
        QTest::addRow("one") << "Familie"
                             << "CATEGORIES:Familie" << QStringList { "Familie" } << "Familie";
        QTest::addRow("blanks-after-commas-trimmed")
            << "Familie, Freunde, Verein"
            << "CATEGORIES:Familie,Freunde,Verein" << QStringList { "Familie", "Freunde", "Verein" }
            << "Familie,Freunde,Verein";
        // Empty categories between commas and at the end are dropped along with the blanks.
        QTest::addRow("blanks-around-and-empty-categories")
            << " Familie ,, Freunde ,"
            << "CATEGORIES:Familie,Freunde" << QStringList { "Familie", "Freunde" }
            << "Familie,Freunde";
        // The backslash is doubled and ";" escaped, while "," remains the list separator.
        QTest::addRow("semicolon-and-backslash")
            << "A;B,C\\D"
            << "CATEGORIES:A\\;B,C\\\\D" << QStringList { "A;B", "C\\D" } << "A;B,C\\D";
        // A line end inside a category is written \n, and reading back restores CRLF in the cell.
        QTest::addRow("line-end") << "A\r\nB,C"
                                  << "CATEGORIES:A\\nB,C" << QStringList { "A\nB", "C" }
                                  << "A\r\nB,C";
        // The cell's quotes mark one category that contains a comma. The line escapes that comma,
        // and reading back quotes the category again, without the blank that followed the
        // separator.
        QTest::addRow("comma-inside-a-quoted-category")
            << "\"Smith, Jones\", Work"
            << "CATEGORIES:Smith\\, Jones,Work" << QStringList { "Smith, Jones", "Work" }
            << "\"Smith, Jones\",Work";
        // Inside quotes a doubled quote stands for one quote. The line carries the bare quote, and
        // reading back restores the doubled, quoted form.
        QTest::addRow("quote-inside-a-quoted-category")
            << "\"\"\"Best\"\" clients\",x"
            << "CATEGORIES:\"Best\" clients,x" << QStringList { "\"Best\" clients", "x" }
            << "\"\"\"Best\"\" clients\",x";
        // A quote that does not open a category is an ordinary character and is not quoted on the
        // way back.
        QTest::addRow("quote-in-the-middle-is-a-character")
            << "Kunde \"A\",B"
            << "CATEGORIES:Kunde \"A\",B" << QStringList { "Kunde \"A\"", "B" } << "Kunde \"A\",B";
        // An opening quote with no closing one is a plain character. The comma splits the
        // category, the blank after it is trimmed, and reading back quotes the first category
        // because it holds a quote.
        QTest::addRow("quote-never-closed-is-a-character")
            << "\"Smith, Jones"
            << "CATEGORIES:\"Smith,Jones" << QStringList { "\"Smith", "Jones" }
            << "\"\"\"Smith\",Jones";
    }
    void categories()
    {
        QFETCH(QString, categories);
        QFETCH(QString, line);
        QFETCH(QString, readBack);
        Contact c;
        c.lastName = QStringLiteral("Doe");
        c.categories = categories;
        // Each version writes the same line and reads back into readBack, and writing what was
        // read gives the line again.
        for (const V version : { V::version21, V::version30, V::version40 }) {
            const QByteArray card = write(c, version);
            QCOMPARE(linesStartingWith(splitCard(card), { "CATEGORIES" }), QStringList { line });
            const vCardReader::Result back = vCardReader::readBytes(card);
            QCOMPARE(back.contacts.size(), 1);
            QCOMPARE(back.contacts.first()->categories, readBack);
            // What was read is written as it was the first time.
            QCOMPARE(linesStartingWith(
                         splitCard(write(*back.contacts.first(), version)), { "CATEGORIES" }),
                QStringList { line });
        }
    }

    // A cell of no category but blanks and commas gives no CATEGORIES line.
    void categoriesOfBlanksOnly()
    {
        Contact c;
        c.lastName = QStringLiteral("Doe");
        c.categories = QStringLiteral(" , ,");
        for (const V version : { V::version21, V::version30, V::version40 })
            QCOMPARE(
                linesStartingWith(splitCard(write(c, version)), { "CATEGORIES" }), QStringList());
    }

    // A general vCard library, where one is installed, reads the same list of categories.
    void categoriesAsAListReaderSeesThem_data() { categories_data(); }
    void categoriesAsAListReaderSeesThem()
    {
        QFETCH(QString, categories);
        QFETCH(QStringList, list);
        // The guard provides python, the interpreter that QProcess starts below.
        TOLVANE_REQUIRE_PYTHON(python, "vobject", "python3-vobject");
        QTemporaryDir dir;
        Contact c;
        c.lastName = QStringLiteral("Doe");
        c.categories = categories;
        for (const V version : { V::version21, V::version30, V::version40 }) {
            const QString path = dir.filePath(QStringLiteral("card.vcf"));
            QFile file(path);
            // Truncate, because the same file is rewritten once per version.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(write(c, version));
            file.close();
            QProcess reader;
            // The script prints card.categories.value, the list vobject parses from the CATEGORIES
            // line, as JSON.
            reader.start(python,
                { QStringLiteral("-c"),
                    QStringLiteral("import json, sys, vobject\n"
                                   "card = next(vobject.readComponents(open(sys.argv[1], "
                                   "encoding='utf-8', newline='').read()))\n"
                                   "print(json.dumps(card.categories.value))"),
                    path });
            // Thirty seconds at most. A non-zero exit shows Python's error output as the failure
            // message.
            QVERIFY(reader.waitForFinished(30000));
            QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
            QStringList seen;
            // Each item of the JSON array becomes one category string, and the list must match the
            // row's list.
            for (const auto& item : QJsonDocument::fromJson(reader.readAllStandardOutput()).array())
                seen << item.toString();
            QCOMPARE(seen, list);
        }
    }

    // A social profile address reads back as it was written, whatever it holds.
    void socialProfilesRoundTrip_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addRow("semicolon") << "https://example.org/a;b";
        QTest::addRow("comma") << "https://example.org/?q=a,b";
        QTest::addRow("backslash") << "C:\\x\\n\\;y";
        // Text that already looks escaped must still read back literally, so every backslash in it
        // is escaped on writing.
        QTest::addRow("escapes-written-out") << "a\\,b\\;c\\\\";
        QTest::addRow("line-end-inside") << "a\r\nb";
    }
    void socialProfilesRoundTrip()
    {
        QFETCH(QString, address);
        Contact c;
        c.lastName = QStringLiteral("Doe");
        c.rareForWriting().XINGURL = address;
        // A different suffix per field, so a value read into the wrong field fails.
        c.rareForWriting().facebookURL = address + u'1';
        c.rareForWriting().LinkedInURL = address + u'2';
        c.rareForWriting().twitterURL = address + u'3';
        for (const V version : { V::version21, V::version30, V::version40 }) {
            const vCardReader::Result back = vCardReader::readBytes(write(c, version));
            QCOMPARE(back.contacts.size(), 1);
            const Contact& read = *back.contacts.first();
            QCOMPARE(read.rare().XINGURL, address);
            QCOMPARE(read.rare().facebookURL, address + u'1');
            QCOMPARE(read.rare().LinkedInURL, address + u'2');
            QCOMPARE(read.rare().twitterURL, address + u'3');
        }
    }

    void encodings()
    {
        Contact c;
        c.lastName = QStringLiteral("Müller");
        c.firstName = QStringLiteral("Ω");
        // 2.1 in the code page writes the characters it has as single bytes and "?" for Ω, and
        // names no charset anywhere in the card.
        const QByteArray cp1252 = write(c, V::version21, TextEncoding::windows1252());
        QVERIFY(cp1252.contains(QByteArray("N:\x4D\xFC\x6C\x6C\x65\x72;?;;;")));
        QVERIFY(cp1252.contains(QByteArray("FN:? \x4D\xFC\x6C\x6C\x65\x72\r\n")));
        QVERIFY(!cp1252.toUpper().contains("CHARSET"));
        QVERIFY(!cp1252.contains("windows-1252"));
        // Several characters the code page lacks, one of them outside the BMP: one "?" each.
        c.notes = QString::fromUtf8("\u03A9a\U0001F600b\u03A9");
        // The emoji's two UTF-16 units give a single "?", so the line reads "?a?b?".
        QVERIFY(write(c, V::version21, TextEncoding::windows1252()).contains("\r\nNOTE:?a?b?\r\n"));

        // UTF-8 in 2.1 gives multi-byte sequences and still no CHARSET parameter.
        const QByteArray utf8 = write(c, V::version21, TextEncoding::utf8());
        QVERIFY(utf8.contains("N:M\xC3\xBCller;\xCE\xA9;;;"));
        QVERIFY(!utf8.toUpper().contains("CHARSET"));

        // 3.0 and 4.0 are UTF-8 whatever is passed, even nothing.
        for (const V version : { V::version30, V::version40 }) {
            // A null encoding and UTF-16LE are ignored just as windows-1252 is.
            for (const TextEncoding& encoding :
                { TextEncoding::windows1252(), TextEncoding(), TextEncoding::utf16LE() }) {
                const QByteArray card = write(c, version, encoding);
                QVERIFY(card.contains("N:M\xC3\xBCller;\xCE\xA9;;;"));
                // Decoding and encoding again returning the same bytes shows the card is valid
                // UTF-8.
                QCOMPARE(QString::fromUtf8(card).toUtf8(), card);
            }
        }
    }

    void version21WithoutEncodingRaises()
    {
        Contact c;
        QByteArray card("unchanged");
        // A null encoding is an error for 2.1. The exception leaves the assignment undone, so card
        // keeps its old value.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, card = write(c, V::version21, TextEncoding()));
        QCOMPARE(card, QByteArray("unchanged"));
    }

    void fileNameStems_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("withBusiness");
        // Without names the company names the file; without either, the single file's name.
        QTest::addRow("empty") << ""
                               << ""
                               << ""
                               << "vCard"
                               << "vCard";
        // Blanks inside a part are removed: "Acme Inc" becomes "AcmeInc".
        QTest::addRow("company-only") << ""
                                      << ""
                                      << "Acme Inc"
                                      << "AcmeInc"
                                      << "AcmeInc";
        // A leading dot would hide the file.
        QTest::addRow("dots") << ".."
                              << "."
                              << ""
                              << "vCard"
                              << "vCard";
        QTest::addRow("dots-and-company") << "."
                                          << ".."
                                          << ".Acme"
                                          << "Acme"
                                          << "Acme";
        // Leading dots are stripped from each part. With names present, parts join with "_", and
        // the business variant adds a third part even when the company is empty, hence the
        // trailing "_".
        QTest::addRow("dotted-first-name") << ".Anna"
                                           << "Meier"
                                           << ""
                                           << "Anna_Meier"
                                           << "Anna_Meier_";
        QTest::addRow("no-company") << "John"
                                    << "Smith"
                                    << ""
                                    << "John_Smith"
                                    << "John_Smith_";
        QTest::addRow("two-word-first") << "Anna Maria"
                                        << "Meier"
                                        << "Acme Inc"
                                        << "AnnaMaria_Meier"
                                        << "AnnaMaria_Meier_AcmeInc";
        // The slash, the colon and the right double quotation mark are dropped.
        QTest::addRow("forbidden-characters") << "A/B"
                                              << "C:D\u201D"
                                              << "E"
                                              << "AB_CD"
                                              << "AB_CD_E";
        QTest::addRow("umlaut-kept") << "J\u00FCrgen"
                                     << "M\u00FCller"
                                     << ""
                                     << "J\u00FCrgen_M\u00FCller"
                                     << "J\u00FCrgen_M\u00FCller_";
        // Lone surrogates are dropped, leaving only whole characters.
        QTest::addRow("lone-surrogates")
            << QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B")
            << QString(QChar(0xDC00)) + QStringLiteral("C") << ""
            << "AB_C"
            << "AB_C_";
        // Control characters are dropped: the tab, CR and LF in the names, and the company's
        // single control character, which leaves the company empty.
        QTest::addRow("tab-and-line-end") << "A\tB"
                                          << "C\r\nD"
                                          << "\x01"
                                          << "AB_CD"
                                          << "AB_CD_";
        const QString longName(300, u'x');
        // ASCII is cut at 255 characters, which here is also 255 bytes. The first name alone fills
        // the limit, so neither the last name nor the company survives.
        QTest::addRow("ascii-cut-255") << longName << "Smith"
                                       << "Acme" << longName.left(255) << longName.left(255);
        // 250 letters, "_" and "bcdef" make 256 characters. The cut at 255 removes the "f", and
        // the company never gets in.
        QTest::addRow("company-lost-to-cut")
            << QString(250, u'a') << "bcdef"
            << "Acme" << QString(250, u'a') + "_bcde" << QString(250, u'a') + "_bcde";
    }
    void fileNameStems()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, company);
        QFETCH(QString, plain);
        QFETCH(QString, withBusiness);
        Contact c;
        c.firstName = first;
        c.lastName = last;
        c.businessName = company;
        QCOMPARE(c.getvCardFileName(), plain);
        QCOMPARE(c.getvCardFileNameWithBusiness(), withBusiness);
        QCOMPARE(c.firstName, first); // the contact stays as it was
    }

    // Names too long in UTF-8. 200 ü are 400 bytes and keep 127 (254 bytes). 100 letters and 60
    // four-byte emoji are 340 bytes and keep the letters plus 38 emoji (252 bytes). 120 three-byte
    // characters are 360 bytes and keep 85 (255 bytes).
    void fileNameStemsFitInBytes_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addRow("200-umlauts") << QString(200, QChar(0xFC));
        QTest::addRow("emoji") << QString(100, u'a') + QString::fromUtf8("😀").repeated(60);
        QTest::addRow("cjk") << QString(120, QChar(0x4E2D));
    }
    void fileNameStemsFitInBytes()
    {
        QFETCH(QString, first);
        Contact c;
        c.firstName = first;
        c.lastName = QStringLiteral("Z");
        for (const QString& stem : { c.getvCardFileName(), c.getvCardFileNameWithBusiness() }) {
            const QByteArray bytes = stem.toUtf8();
            QVERIFY2(bytes.size() <= 255, qPrintable(QString::number(bytes.size())));
            QVERIFY(bytes.size() > 250); // cut at the limit, not far before it
            // The cut leaves no partial UTF-8 sequence.
            QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes);
            // The stem is a prefix of the first name, so the cut falls inside it and the last name
            // is gone.
            QVERIFY(first.startsWith(stem));
        }
    }

    // FN holds the names that are there, one blank between two; a contact without names is
    // named by its company, and reads back as the company it is.
    void fullNameOfACompany()
    {
        Contact c;
        c.businessName = QStringLiteral("Acme GmbH");
        for (const V version : { V::version21, V::version30, V::version40 }) {
            const QByteArray card = write(c, version);
            QCOMPARE(linesStartingWith(splitCard(card), { "FN" }), QStringList { "FN:Acme GmbH" });
            const vCardReader::Result back = vCardReader::readBytes(card);
            QCOMPARE(back.contacts.size(), 1);
            // Reading back gives the company and no first or last name, although FN holds the
            // company's name.
            QCOMPARE(back.contacts.first()->businessName, c.businessName);
            QCOMPARE(back.contacts.first()->firstName, QString());
            QCOMPARE(back.contacts.first()->lastName, QString());
        }
    }

    // 3.0 and 4.0 lines longer than 75 octets go on in lines that start with a blank, no line
    // longer than 75 octets and no character split; 2.1 lines stay whole. Every version reads
    // back what it wrote.
    void longLinesFolded_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addRow("65,560-byte note") << QString(65560, u'n');
        // "NOTE:" plus 70 letters is exactly 75 octets; plus 71 letters it is 76.
        QTest::addRow("75 octets with the name") << QString(70, u'a');
        QTest::addRow("76 octets with the name") << QString(71, u'a');
        QTest::addRow("two-octet letters") << QStringLiteral("\u00E4").repeated(100);
        QTest::addRow("three-octet letters") << QStringLiteral("\u4E2D").repeated(100);
        // Four-byte characters, held in UTF-16 as surrogate pairs, must still end each line on a
        // whole character.
        QTest::addRow("pairs across the fold")
            << QStringLiteral("ab") + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(60);
        // Each repeat needs escapes (comma, semicolon, backslash and a CRLF), so escape sequences
        // meet the fold points.
        QTest::addRow("escapes across the fold") << QStringLiteral("x,y;z\\\r\n").repeated(40);
    }
    void longLinesFolded()
    {
        QFETCH(QString, note);
        Contact c;
        c.lastName = QStringLiteral("Doe");
        c.notes = note;
        // The first 200 characters also go into the home address, so the address text is long and
        // folded too.
        c.setFieldValue(Field::homeAddress, note.left(200));
        for (const V version : { V::version21, V::version30, V::version40 }) {
            const QByteArray card = write(c, version);
            // Split at LF and drop the CR, so each piece is one physical line, continuation lines
            // included.
            const QList<QByteArray> lines = card.split('\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                QByteArray line = lines.at(i);
                if (line.endsWith('\r'))
                    line.chop(1);
                // Whole characters only, on every line.
                QCOMPARE(QString::fromUtf8(line).toUtf8(), line);
                // The 75-octet limit applies to 3.0 and 4.0 only.
                if (version != V::version21)
                    QVERIFY2(line.size() <= 75,
                        qPrintable(
                            QStringLiteral("line %1 has %2 octets").arg(i).arg(line.size())));
            }
            // 2.1 has no line that goes on another.
            if (version == V::version21)
                QVERIFY(!card.contains("\n "));
            // Every version reads back the note and the address exactly, CRLF included.
            const vCardReader::Result back = vCardReader::readBytes(card);
            QCOMPARE(back.contacts.size(), 1);
            QCOMPARE(back.contacts.first()->notes, note);
            QCOMPARE(back.contacts.first()->homeAddress(), note.left(200));
            if (version == V::version21)
                continue;
            // vobject checks the 3.0 and 4.0 folding with a second reader. A failed run has
            // already failed the test, hence the early return.
            const QJsonValue seen = vobjectReads(card, QStringLiteral("card.note.value"));
            if (QTest::currentTestFailed())
                return;
            // The expected value has LF where the note has CRLF.
            QCOMPARE(seen.toString(),
                QString(note).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
    }

    // Every field filled with text of three octets a character, a custom field named so too:
    // no line of a 3.0 or 4.0 card is longer than 75 octets.
    void everyFieldFolded_data()
    {
        QTest::addColumn<V>("version");
        QTest::addRow("3.0") << V::version30;
        QTest::addRow("4.0") << V::version40;
    }
    void everyFieldFolded()
    {
        QFETCH(V, version);
        // Thirty characters of three octets each, 90 octets, longer than a whole line by itself.
        const QString wide = QStringLiteral("\u4E2D\u6587").repeated(15);
        Contact c;
        for (const eNums::eFieldName field : Contact::getImportableFieldNames()) {
            // The picture address is left unset, and the birth date is assigned directly below.
            if (field != Field::birthdate && field != Field::pictureURL)
                c.setFieldValue(field, wide);
        }
        c.birthdate = wide;
        // The name is wide too, so the X- name itself is long.
        c.customFieldValues().setValue(wide, wide);
        // Both modes, so the custom field goes once into NOTE and once into its own X- line.
        for (const bool toNotes : { false, true }) {
            const QByteArray card = write(c, version, {}, std::make_shared<cBoolean>(toNotes));
            for (QByteArray line : card.split('\n')) {
                if (line.endsWith('\r'))
                    line.chop(1);
                QVERIFY2(line.size() <= 75, line.constData());
                QCOMPARE(QString::fromUtf8(line).toUtf8(), line);
            }
            const vCardReader::Result back = vCardReader::readBytes(card);
            QCOMPARE(back.contacts.size(), 1);
            // Two fields read back whole, showing the folds join again.
            QCOMPARE(back.contacts.first()->firstName, wide);
            QCOMPARE(back.contacts.first()->rare().skypeAddress, wide);
        }
    }

    // The line of exactly 75 octets stays one line, the one of 76 is folded after 75.
    void foldingStartsPast75Octets()
    {
        Contact c;
        c.notes = QString(70, u'a'); // "NOTE:" and 70 letters
        QVERIFY(splitCard(write(c, V::version30)).contains("NOTE:" + QString(70, u'a')));
        c.notes += u'b';
        const QStringList lines = splitCard(write(c, V::version30));
        const qsizetype at = lines.indexOf("NOTE:" + QString(70, u'a'));
        QVERIFY(at > 0);
        // The 76th octet goes on the next line, after the blank.
        QCOMPARE(lines.at(at + 1), QStringLiteral(" b"));
    }

    // Characters the 2.1 encoding lacks become "?", and the card says it lost them; a card whose
    // characters all fit, or one in UTF-8 (3.0 and 4.0 always), loses nothing.
    void charactersLostToTheEncoding_data()
    {
        QTest::addColumn<V>("version");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("nLine"); // empty: not compared
        QTest::addColumn<bool>("lost");
        // Ł is not in windows-1252 while ü and € are, so the second row loses nothing.
        QTest::addRow("polish-in-1252") << V::version21 << "windows-1252"
                                        << "\u0141ukasiewicz"
                                        << "N:?ukasiewicz;Eva;;;" << true;
        QTest::addRow("german-and-euro-in-1252") << V::version21 << "windows-1252"
                                                 << "M\u00FCller \u20AC"
                                                 << "N:M\u00FCller \u20AC;Eva;;;" << false;
        // ISO-8859-1 lacks €, which windows-1252 has.
        QTest::addRow("euro-in-latin1") << V::version21 << "ISO-8859-1"
                                        << "5 \u20AC"
                                        << "N:5 ?;Eva;;;" << true;
        // An emoji is lost too. nLine is empty because that row's line is not compared.
        QTest::addRow("pair-in-1252") << V::version21 << "windows-1252"
                                      << QString::fromUtf8("Ann\xF0\x9F\x98\x80") << "" << true;
        QTest::addRow("polish-in-utf8") << V::version21 << "UTF-8"
                                        << "\u0141ukasiewicz"
                                        << "N:\u0141ukasiewicz;Eva;;;" << false;
        // 3.0 and 4.0 write UTF-8 whatever encoding is chosen, so nothing is lost.
        QTest::addRow("polish-in-3.0") << V::version30 << "windows-1252"
                                       << "\u0141ukasiewicz"
                                       << "N:\u0141ukasiewicz;Eva;;;" << false;
        QTest::addRow("polish-in-4.0") << V::version40 << "windows-1252"
                                       << "\u0141ukasiewicz"
                                       << "N:\u0141ukasiewicz;Eva;;;" << false;
    }
    void charactersLostToTheEncoding()
    {
        QFETCH(V, version);
        QFETCH(QString, encoding);
        QFETCH(QString, lastName);
        QFETCH(QString, nLine);
        QFETCH(bool, lost);
        // Looked up by its Internet name; a null result would mean the name is unknown.
        const TextEncoding chosen = TextEncoding::fromInternetName(encoding);
        QVERIFY(!chosen.isNull());
        Contact c;
        c.firstName = QStringLiteral("Eva");
        c.lastName = lastName;
        // Twice: the second card of a run meets the character known already.
        for (int round = 0; round < 2; ++round) {
            // A fresh record per card, so the second round checks that the report does not depend
            // on the first.
            vCardCardLosses losses;
            losses.characters = !lost; // set either way
            // The four-argument form fills the record while it writes.
            const QByteArray card = c.tovCardString(nullptr, version, chosen, &losses);
            QCOMPARE(losses.characters, lost);
            // No row sets a birth date, so no birthday loss is reported.
            QVERIFY(!losses.birthday);
            const QString text
                = version == V::version21 ? chosen.decode(card) : QString::fromUtf8(card);
            if (!nLine.isEmpty())
                QVERIFY2(text.split(QStringLiteral("\r\n")).contains(nLine), qPrintable(text));
        }
        // Without a question the card is the same.
        vCardCardLosses losses;
        QCOMPARE(c.tovCardString(nullptr, version, chosen),
            c.tovCardString(nullptr, version, chosen, &losses));
    }

    // A birth date that reads as no date: 4.0 keeps it as text and reads it back as it was, and
    // a birthday without a year in RFC 6350's own form, read back in the form the grid shows; 2.1
    // and 3.0, which hold only dates, leave either out and say so.
    void birthdayNotADate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line40");
        QTest::addColumn<QString>("back40");
        QTest::addRow("word") << "unbekannt"
                              << "BDAY;VALUE=text:unbekannt"
                              << "unbekannt";
        // A birthday without a year in the "--MMDD" form stays a date in 4.0 and reads back with a
        // hyphen as "--07-31".
        QTest::addRow("no-year") << "--0731"
                                 << "BDAY:--0731"
                                 << "--07-31";
        // The hyphenated form is written without its inner hyphen.
        QTest::addRow("no-year-hyphens") << "--07-31"
                                         << "BDAY:--0731"
                                         << "--07-31";
        // Blanks around the text are trimmed, and 29 February is accepted without a year.
        QTest::addRow("no-year-leap-day") << " --0229 "
                                          << "BDAY:--0229"
                                          << "--02-29";
        // 30 February is no day, so it goes out as text and reads back as written.
        QTest::addRow("no-year-no-such-day") << "--0230"
                                             << "BDAY;VALUE=text:--0230"
                                             << "--0230";
        // Text values escape "," and ";".
        QTest::addRow("escapes") << "1. Mai, ungef\u00E4hr; oder Juni"
                                 << "BDAY;VALUE=text:1. Mai\\, ungef\u00E4hr\\; oder Juni"
                                 << "1. Mai, ungef\u00E4hr; oder Juni";
    }
    void birthdayNotADate()
    {
        QFETCH(QString, text);
        QFETCH(QString, line40);
        QFETCH(QString, back40);
        LocaleScope scope { QLocale(QStringLiteral("en_US")) };
        Contact c;
        c.lastName = QStringLiteral("Doe");
        c.birthdate = text;
        for (const V version : { V::version21, V::version30, V::version40 }) {
            vCardCardLosses losses;
            const QByteArray card
                = c.tovCardString(nullptr, version, TextEncoding::utf8(), &losses);
            const QStringList bday = linesStartingWith(splitCard(card), { "BDAY" });
            const vCardReader::Result back = vCardReader::readBytes(card);
            QCOMPARE(back.contacts.size(), 1);
            // 4.0 writes the row's line, reports no loss and reads back back40.
            if (version == V::version40) {
                QCOMPARE(bday, QStringList { line40 });
                QVERIFY(!losses.birthday);
                QCOMPARE(back.contacts.first()->birthdate, back40);
            } else {
                // 2.1 and 3.0 write no BDAY, report the loss and read back an empty birth date.
                QCOMPARE(bday, QStringList());
                QVERIFY(losses.birthday);
                QCOMPARE(back.contacts.first()->birthdate, QString());
            }
        }
        // A date is no loss; nor is a blank.
        for (const QString& fine : { QStringLiteral("1980-05-17"), QStringLiteral(" ") }) {
            c.birthdate = fine;
            vCardCardLosses losses;
            c.tovCardString(nullptr, V::version30, TextEncoding::utf8(), &losses);
            QVERIFY(!losses.birthday);
            QCOMPARE(linesStartingWith(splitCard(write(c, V::version40)), { "BDAY;VALUE" }),
                QStringList());
        }
    }

    // A whole-address text (the "home address" and "business address" columns) is in every
    // version's card and reads back as it was: 2.1 and 3.0 in LABEL, 4.0 in the LABEL
    // parameter of the ADR line.
    void wholeAddressReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("german") << "Hauptstr. 1\r\n80331 M\u00FCnchen\r\nDeutschland";
        // Quote, caret, semicolon, colon, comma and backslash, plus a literal backslash-n, all of
        // which need care in a LABEL value or a quoted parameter.
        QTest::addRow("marks") << "c/o \"Mill\" ^2\r\nA;B:C, D\\E \\n";
        // Words inside the text that could be taken for address kinds.
        QTest::addRow("kind-words") << "Work; Home 1\r\nOther Town";
        // Long enough to be folded.
        QTest::addRow("long") << QStringLiteral("Stra\u00DFe ").repeated(30) + "\r\n12345 Ort";
    }
    void wholeAddressReadBack()
    {
        QFETCH(QString, text);
        const std::pair<Field, QStringView> fields[]
            = { { Field::homeAddress, u"HOME" }, { Field::businessAddress, u"WORK" } };
        for (const auto& [field, type] : fields) {
            for (const V version : { V::version21, V::version30, V::version40 }) {
                Contact c;
                c.lastName = QStringLiteral("Doe");
                c.setFieldValue(field, text);
                const QByteArray card = write(c, version);
                if (version == V::version40) {
                    const QStringList lines
                        = splitCard(QByteArray(card).replace("\r\n ", QByteArray()));
                    const QStringList adr = linesStartingWith(lines, { "ADR" });
                    // Exactly one ADR line, its label quoted as a parameter and all seven parts
                    // empty, and no LABEL line.
                    QCOMPARE(adr.size(), 1);
                    QVERIFY2(adr.first().startsWith(
                                 QStringLiteral("ADR;TYPE=%1;LABEL=\"").arg(type.toString())),
                        qPrintable(adr.first()));
                    QVERIFY(adr.first().endsWith(QStringLiteral("\":;;;;;;")));
                    QCOMPARE(linesStartingWith(lines, { "LABEL" }), QStringList());
                }
                const vCardReader::Result back = vCardReader::readBytes(card);
                QCOMPARE(back.contacts.size(), 1);
                const Contact& read = *back.contacts.first();
                // The text comes back in the same kind of address only, and nothing spills into
                // custom fields.
                QCOMPARE(read.homeAddress(), field == Field::homeAddress ? text : QString());
                QCOMPARE(
                    read.businessAddress(), field == Field::businessAddress ? text : QString());
                QVERIFY(read.customFieldValues().isEmpty());
            }
        }
    }

    // limit counts UTF-8 bytes, and the cut keeps whole characters. "aü" is 3 bytes, so a limit of
    // 2 keeps "a". Two 3-byte characters are 6 bytes, so 5 keeps one. "a" plus a 4-byte emoji is 5
    // bytes: kept whole at 5, cut to "a" at 4. A limit of 0 gives empty text.
    void utf8Cut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::addRow("fits") << "abc" << 3 << "abc";
        QTest::addRow("two-byte-not-split") << "a\u00FC" << 2 << "a";
        QTest::addRow("three-byte") << "\u4E2D\u4E2D" << 5 << "\u4E2D";
        QTest::addRow("surrogate-pair-whole") << QString::fromUtf8("a😀") << 4 << "a";
        QTest::addRow("surrogate-pair-fits")
            << QString::fromUtf8("a😀") << 5 << QString::fromUtf8("a😀");
        QTest::addRow("zero") << "abc" << 0 << "";
    }
    void utf8Cut()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(vCardFileName::cutToUtf8Bytes(text, limit), expected);
    }
};

// Runs the tests under a core application without a GUI. The moc include supplies the Q_OBJECT
// code of the class defined in this file.
QTEST_GUILESS_MAIN(tst_vcardwrite)
#include "tst_vcardwrite.moc"
