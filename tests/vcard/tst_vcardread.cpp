/*
 * Tests the vCard reader end to end. Byte buffers and temporary files go through
 * vCardReader::readBytes, vCardReader::readFiles or Contact::newInstancesForvCardFile, and the
 * resulting contacts are compared with the expected fields, mostly as describe lists of "field:
 * value" lines. Data-driven slots pair a _data function, which builds rows of bytes and
 * expectations, with a slot that QFETCHes one row and checks it. Helpers in the anonymous
 * namespace wrap bodies in BEGIN/END lines, encode text as UTF-16 or UTF-32, fold Base64 and write
 * files into a QTemporaryDir. Progress callbacks installed through vCardReader::ProgressScope
 * record or refuse the reader's questions to test stopping mid-read, and ScopedScriptedUi collects
 * the messages a read produces so they can be checked afterwards. init resets the default locale
 * to C before every run, so date texts compare in one form unless a test sets another.
 */
#include "ContactDescription.h"
#include "TestSupport.h"
#include "app/DateReader.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "platform/base/LineEnd.h"
#include "platform/ui/ScriptedUiServices.h"
#include "vcard/cvCardLine.h"
#include "vcard/vCardDecoding.h"
#include "vcard/vCardFilePieces.h"
#include "vcard/vCardReader.h"

#include <QtTest>

using Version = SystemInformation::evCardFormatVersion;

namespace
{

using ContactDescription::describe;

// Wraps a body in a version 3.0 card with CR LF line ends. The body needs no trailing line end,
// because one is added before END:VCARD; a body of several lines joins them with CR LF itself.
QByteArray card(const QByteArray& body)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "\r\nEND:VCARD\r\n";
}

// Reads bytes that must hold exactly one card and no failure. Any other outcome logs the failure
// text and the card count and returns nullptr, which every caller catches with QVERIFY before
// dereferencing.
ContactPtr readOne(const QByteArray& bytes)
{
    const vCardReader::Result r = vCardReader::readBytes(bytes);
    if (!r.failure.isEmpty() || r.contacts.size() != 1) {
        qWarning() << "failure" << r.failure << "cards" << r.contacts.size();
        return nullptr;
    }
    return r.contacts.first();
}

// Text in UTF-16 or UTF-32 (little- or big-endian), with the encoding's byte-order mark or not.
QByteArray wide(const QString& text, int width, bool bigEndian, bool mark)
{
    QByteArray out;
    // Writes the low width bytes of one code point, least significant first unless big-endian. For
    // width 2, big-endian and U+00FC, the shifts are 8 then 0, giving 00 FC; little-endian gives
    // FC 00.
    auto put = [&](char32_t c) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (bigEndian ? width - 1 - i : i);
            out += char((c >> shift) & 0xFF);
        }
    };
    // The mark is written in the same width and byte order as the text, so for width 4
    // little-endian it is FF FE 00 00.
    if (mark)
        put(U'\uFEFF');
    // toUcs4 yields one char32_t per code point, so width 4 gives UTF-32 directly.
    for (const char32_t c : text.toUcs4())
        put(c);
    return out;
}

// The contacts as the reader describes them, one list per contact.
QList<QStringList> described(const QList<ContactPtr>& contacts)
{
    QList<QStringList> out;
    // One describe list per contact, in reading order, so the results of two reads can be compared
    // whole with one QCOMPARE.
    for (const ContactPtr& c : contacts)
        out << describe(*c);
    return out;
}

// Returns the full path, or an empty string when the file can't be opened or the write comes up
// short. Callers pass the path straight on, so a failed write shows up later as a failed open or
// read. f closes when it leaves scope, which flushes the bytes before anyone reopens the path.
QString writeTemporary(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return f.fileName();
}

// Paths under the corpus's vcf folder, used only by corpusFileContents.
QString corpus(const QString& name)
{
    return TestSupport::corpusPath(QStringLiteral("vcf/") + name);
}

// Base64 folded the way our writer folds photos: 74 characters a line, CR LF and one blank.
QByteArray foldedPhoto(const QByteArray& bytes)
{
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    // For 100 bytes the Base64 text is 136 characters: the output is 74 characters, then CR LF and
    // a blank, then the last 62. An empty input gives an empty result with no fold. The first line
    // gets no leading blank, so callers put one before it.
    for (qsizetype i = 0; i < b64.size(); i += 74) {
        if (i > 0)
            out += "\r\n ";
        out += b64.mid(i, 74);
    }
    return out;
}

} // namespace

// Qt Test calls each private slot in declaration order. A slot with a matching _data slot runs
// once per row that _data adds, and init runs before each of those runs.
class TestvCardRead : public QObject
{
    Q_OBJECT

private slots:
    // Every run starts in the C locale, where the reader gives birthdays such as 17 May 1980
    // 00:00. birthday and birthdayInEveryLocale change the default themselves, and cleanupTestCase
    // restores the system locale once all tests are done.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void readingExamples_data();
    void readingExamples();
    void birthday_data();
    void birthday();
    void birthdayInEveryLocale();

    void lineEndsAndMarks_data();
    void lineEndsAndMarks();
    void lineEndsInLongLines_data();
    void lineEndsInLongLines();
    void cardBoundaries_data();
    void cardBoundaries();

    void files_data();
    void files();
    void recurringValuesShared();
    void contactConstructors();
    void rareFieldsTakeRoomOnlyWhenHeld_data();
    void rareFieldsTakeRoomOnlyWhenHeld();

    void roundTrip_data();
    void roundTrip();

    void quirkFixtures();
    void corpusFilesLoad();
    void corpusFileContents();

    void eventsRunWhileLoading();
    void longValueReadInPieces_data();
    void longValueReadInPieces();
    void stopInsideLongValue_data();
    void stopInsideLongValue();
    void foldedLongValueAsksWhileJoined();

    void piecesCutAtCardStarts_data();
    void piecesCutAtCardStarts();
    void fileReadInPiecesAsWhole_data();
    void fileReadInPiecesAsWhole();
    void textsReadAreOrdinaryStrings();

    void wideCardsAmongEightBitText_data();
    void wideCardsAmongEightBitText();
    void wideCardsLeftOutAreTold();
    void cardsWithoutEndAreNamed_data();
    void cardsWithoutEndAreNamed();
    void cardsInsideACard_data();
    void cardsInsideACard();
    void stopWhileACardHoldsCards();
    void quotedPrintableValueQuotingACard_data();
    void quotedPrintableValueQuotingACard();

    void progressCountsPropertiesWithinACard();
    void manyPropertiesOfOneName();
    void manyGroupedLinesKeepTheirPlaceAndLabel();
};

// ---- The card parser, one line (or a few) at a time ------------------------------------------

void TestvCardRead::readingExamples_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");

    // Expected phones read as "tel: label|number", with the label taken from Language in the
    // running language; every phone row uses the number 1.
    const QString homePhone = "tel: " + Language::kHomePhone() + "|1";
    const QString businessPhone = "tel: " + Language::kBusinessPhone() + "|1";
    const QString mobile = "tel: " + Language::kMobile() + "|1";
    const QString businessFax = "tel: " + Language::kBusinessFax() + "|1";
    const QString homeFax = "tel: " + Language::kHomeFax() + "|1";
    const QString otherFax = "tel: " + Language::kOtherFax() + "|1";
    // A phone of no kind the reader recognises gets the label "main".
    const QString mainPhone = "tel: main|1";
    // homeParts and businessParts are what ADR ;;S;T;R;Z;L gives: components three to seven become
    // street, city, region, zip and country.
    const QStringList homeParts { "homeStreet: S", "homeCity: T", "homeProvince: R", "homeZip: Z",
        "homeCountry: L" };
    const QStringList businessParts { "businessStreet: S", "businessCity: T", "businessProvince: R",
        "businessZip: Z", "businessCountry: L" };

    // Names and organisation
    QTest::addRow("n-full") << QByteArray("N:Doe;John;;Dr.;")
                            << QStringList { "lastName: Doe", "firstName: John", "title: Dr." };
    // The expected lists name only the fields a row sets, so a one-component N shows nothing but
    // the last name.
    QTest::addRow("n-last-only") << QByteArray("N:Doe") << QStringList { "lastName: Doe" };
    // The expectation drops a first component of "Languages" and moves the others up one place:
    // Anna becomes the last name and Maria the first.
    QTest::addRow("n-language-shift") << QByteArray("N:Languages;Anna;Maria")
                                      << QStringList { "lastName: Anna", "firstName: Maria" };
    // Of two ORG lines, the later sets the business name. The earlier's department stays as
    // compartment because the later has none, and the earlier line as a whole is kept as a custom
    // field with its components joined by "; ".
    QTest::addRow("org-keeps-department")
        << QByteArray("ORG:X;Dept\r\nORG:Acme")
        << QStringList { "businessName: Acme", "compartment: Dept", "custom ORG: X; Dept" };
    // A third ORG component goes to officeDescription, one of the rare fields tested further down.
    QTest::addRow("org-three-parts")
        << QByteArray("ORG:Acme;Sales;EMEA")
        << QStringList { "businessName: Acme", "compartment: Sales", "officeDescription: EMEA" };
    // An escaped semicolon is text, not a component separator, so the whole value is the business
    // name.
    QTest::addRow("org-escaped-semicolon")
        << QByteArray("ORG:Smith\\; Sons") << QStringList { "businessName: Smith; Sons" };
    // ROLE has no field of its own, so its value is kept as a custom field under its property
    // name.
    QTest::addRow("title-then-role") << QByteArray("TITLE:Engineer\r\nROLE:Lead")
                                     << QStringList { "jobtitle: Engineer", "custom ROLE: Lead" };
    // Property names match in any case. The later NOTE sets notes and the earlier one stays as
    // custom NOTE.
    QTest::addRow("two-notes") << QByteArray("NOTE:first\r\nnote:second")
                               << QStringList { "notes: second", "custom NOTE: first" };
    QTest::addRow("uid") << QByteArray("UID:abc-1") << QStringList { "uid: abc-1" };
    // FN, CATEGORIES, GEO and a grouped URL fill their fields. FN is split into first and last
    // name at the blank, and an unknown X- property is kept as a custom field without its X-
    // prefix.
    QTest::addRow("formerly-ignored-properties")
        << QByteArray("FN:Full Name\r\nCATEGORIES:a,b\r\nGEO:1;2\r\nX-CUSTOM:v\r\nitem1.URL:x")
        << QStringList { "lastName: Name", "firstName: Full", "homePage: x", "categories: a,b",
               "geoData: 1;2", "custom CUSTOM: v" };

    // Categories: the cell's list form, a category with a comma of its own in quotes
    QTest::addRow("categories-escaped-comma-stays-in-its-category") << QByteArray(
        "CATEGORIES:Smith\\, Jones,Work") << QStringList { "categories: \"Smith, Jones\",Work" };
    // A list without escaped commas is kept exactly as written, including the blank after the
    // comma.
    QTest::addRow("categories-as-written") << QByteArray("CATEGORIES:Familie, Freunde")
                                           << QStringList { "categories: Familie, Freunde" };
    // An escaped backslash becomes one backslash, and the comma after it still separates two
    // categories.
    QTest::addRow("categories-escaped-backslash-before-a-comma")
        << QByteArray("CATEGORIES:A\\\\,B") << QStringList { "categories: A\\,B" };
    // Several CATEGORIES lines, grouped or not, join into one list. A category already held in
    // another case ("familie") is dropped, and one that contains a comma is quoted.
    QTest::addRow("categories-of-several-lines-join")
        << QByteArray("CATEGORIES:Familie,Freunde\r\nCATEGORIES:Verein,familie\r\n"
                      "item1.CATEGORIES:Smith\\, Jones")
        << QStringList { "categories: Familie,Freunde,Verein,\"Smith, Jones\"" };

    // Escapes
    QTest::addRow("note-newline-comma")
        << QByteArray("NOTE:a\\nb\\, c") << QStringList { "notes: a\r\nb, c" };
    // As the row before shows, an escaped n becomes CR LF in the stored text; an escaped semicolon
    // becomes a plain one.
    QTest::addRow("note-escaped-semicolon")
        << QByteArray("NOTE:x\\;y") << QStringList { "notes: x;y" };
    // The C++ literal is the card text C:\\new. The escaped backslash yields one backslash, and
    // the n after it stays a letter rather than becoming a line end.
    QTest::addRow("note-backslash-before-n")
        << QByteArray("NOTE:C:\\\\new") << QStringList { "notes: C:\\new" };
    // An escape at the very end of the value is still resolved.
    QTest::addRow("note-trailing-escaped-semicolon")
        << QByteArray("NOTE:abc\\;") << QStringList { "notes: abc;" };

    // Web pages
    QTest::addRow("url-type-work")
        << QByteArray("URL;TYPE=WORK:x") << QStringList { "businessURL: x" };
    // A URL with no kind is the home page.
    QTest::addRow("url-plain") << QByteArray("URL:x") << QStringList { "homePage: x" };
    // A bare WORK parameter, with no TYPE=, counts as a kind just like TYPE=WORK.
    QTest::addRow("url-bare-work") << QByteArray("URL;WORK:x") << QStringList { "businessURL: x" };
    // Only the first colon ends the property name, so the colons in the value stay.
    QTest::addRow("url-with-colons")
        << QByteArray("URL:http://a.example/b") << QStringList { "homePage: http://a.example/b" };

    // Addresses
    QTest::addRow("adr-type-home")
        << QByteArray("ADR;TYPE=HOME:;;Street 1;Town;Region;12345;Land")
        << QStringList { "homeStreet: Street 1", "homeCity: Town", "homeProvince: Region",
               "homeZip: 12345", "homeCountry: Land" };
    // Bare HOME and WORK parameters act like TYPE= lists and fill the same five fields.
    QTest::addRow("adr-bare-home") << QByteArray("ADR;HOME:;;S;T;R;Z;L") << homeParts;
    QTest::addRow("adr-bare-work") << QByteArray("ADR;WORK:;;S;T;R;Z;L") << businessParts;
    // When both WORK and HOME are named, the business address wins.
    QTest::addRow("adr-work-and-home")
        << QByteArray("ADR;TYPE=WORK,HOME:;;S;T;R;Z;L") << businessParts;
    // A group prefix such as item1. hides neither the property name nor its kind.
    QTest::addRow("adr-group-work")
        << QByteArray("item1.ADR;TYPE=WORK:;;S;T;R;Z;L") << businessParts;
    // An escaped semicolon stays inside its component and does not move the city to the region.
    QTest::addRow("adr-escaped-semicolon")
        << QByteArray("ADR;TYPE=HOME:;;A\\;B;T;R;Z;L")
        << QStringList { "homeStreet: A;B", "homeCity: T", "homeProvince: R", "homeZip: Z",
               "homeCountry: L" };
    // A short ADR fills only the components it has.
    QTest::addRow("adr-short") << QByteArray("ADR;TYPE=HOME:;;S")
                               << QStringList { "homeStreet: S" };
    // An address of neither kind becomes one otherAddress text: the street, then zip and city on
    // one line, then region, then country, each line ending in CR LF.
    QTest::addRow("adr-neither") << QByteArray("ADR;TYPE=POSTAL:;;S;T;R;Z;L")
                                 << QStringList { "otherAddress: S\r\nZ T\r\nR\r\nL" };
    // An escaped n inside a component becomes CR LF within that component; the empty trailing
    // components set nothing.
    QTest::addRow("adr-multiline-street")
        << QByteArray("ADR;TYPE=WORK:;;Street4\\nBuilding 6;T;;;")
        << QStringList { "businessStreet: Street4\r\nBuilding 6", "businessCity: T" };
    // Undeclared bytes that form valid UTF-8 across the whole value read as UTF-8, and the escaped
    // comma is still unescaped.
    QTest::addRow("adr-utf8-escaped")
        << QByteArray("ADR;TYPE=HOME:;;Stra\xC3\x9F"
                      "e 7\\, Apt. 3;K\xC3\xB6ln;;;")
        << QStringList { QString::fromUtf8("homeStreet: Straße 7, Apt. 3"),
               QString::fromUtf8("homeCity: Köln") };
    // One byte that is no UTF-8 turns the whole value to the 8-bit reading, also the components
    // that are plain ASCII or would read as UTF-8 on their own.
    QTest::addRow("adr-undeclared-8-bit")
        << QByteArray("ADR;TYPE=HOME:x\xFC;;Stra\xC3\x9F"
                      "e;K\xF6ln;;;")
        << QStringList { QString::fromUtf8("homeStreet: xü\r\nStraÃŸe"),
               QString::fromUtf8("homeCity: Köln") };
    // A declared ISO-8859-1 charset reads each byte as its Latin-1 character.
    QTest::addRow("adr-charset-latin1") << QByteArray("ADR;HOME;CHARSET=ISO-8859-1:;;Stra\xDF"
                                                      "e 1;K\xF6ln;;;")
                                        << QStringList { QString::fromUtf8("homeStreet: Straße 1"),
                                               QString::fromUtf8("homeCity: Köln") };
    // A declared UTF-8 charset applies to every component.
    QTest::addRow("n-charset-utf8") << QByteArray("N;CHARSET=UTF-8:M\xC3\xBCller;J\xC3\xB6rg")
                                    << QStringList { QString::fromUtf8("lastName: Müller"),
                                           QString::fromUtf8("firstName: Jörg") };
    // A byte-order mark inside a value is text: only one at the very start is dropped.
    QTest::addRow("n-mark-in-second-component")
        << QByteArray("N:Doe;\xEF\xBB\xBFJohn")
        << QStringList { "lastName: Doe", QString::fromUtf8("firstName: \xEF\xBB\xBFJohn") };
    // The same 8-bit fallback as for ADR applies to ORG's components.
    QTest::addRow("org-undeclared-8-bit")
        << QByteArray("ORG:M\xFCller;Verkauf")
        << QStringList { QString::fromUtf8("businessName: Müller"), "compartment: Verkauf" };

    // Telephones
    QTest::addRow("tel-type-home") << QByteArray("TEL;TYPE=HOME:1") << QStringList { homePhone };
    // VOICE adds nothing to HOME.
    QTest::addRow("tel-home-voice") << QByteArray("TEL;HOME;VOICE:1") << QStringList { homePhone };
    // The expected home label shows HOME taking precedence over CELL.
    QTest::addRow("tel-home-cell")
        << QByteArray("TEL;TYPE=HOME,CELL:1") << QStringList { homePhone };
    QTest::addRow("tel-bare-home") << QByteArray("TEL;HOME:1") << QStringList { homePhone };
    // A quoted TYPE list is split at its commas like an unquoted one.
    QTest::addRow("tel-quoted-list")
        << QByteArray("TEL;TYPE=\"voice,home\":1") << QStringList { homePhone };
    // CELL alone, in upper or lower case, is the mobile.
    QTest::addRow("tel-cell") << QByteArray("TEL;CELL:1") << QStringList { mobile };
    QTest::addRow("tel-type-cell-lower") << QByteArray("TEL;TYPE=cell:1") << QStringList { mobile };
    QTest::addRow("tel-voice-cell")
        << QByteArray("TEL;TYPE=VOICE,CELL:1") << QStringList { mobile };
    // WORK with FAX is a business fax whether written as bare words, as two TYPE parameters or as
    // one list in either order; HOME with FAX likewise gives the home fax.
    QTest::addRow("tel-work-fax") << QByteArray("TEL;WORK;FAX:1") << QStringList { businessFax };
    QTest::addRow("tel-type-work-type-fax")
        << QByteArray("TEL;TYPE=WORK;TYPE=FAX:1") << QStringList { businessFax };
    QTest::addRow("tel-type-home-type-fax")
        << QByteArray("TEL;TYPE=HOME;TYPE=FAX:1") << QStringList { homeFax };
    QTest::addRow("tel-work-comma-fax")
        << QByteArray("TEL;TYPE=WORK,FAX:1") << QStringList { businessFax };
    QTest::addRow("tel-home-comma-fax")
        << QByteArray("TEL;TYPE=HOME,FAX:1") << QStringList { homeFax };
    QTest::addRow("tel-fax-comma-work")
        << QByteArray("TEL;TYPE=FAX,WORK:1") << QStringList { businessFax };
    // FAX alone is the other fax.
    QTest::addRow("tel-bare-fax") << QByteArray("TEL;FAX:1") << QStringList { otherFax };
    // The fax and mobile tests read the whole line, value included.
    QTest::addRow("tel-fax-in-value")
        << QByteArray("TEL:1;fax") << QStringList { "tel: " + Language::kOtherFax() + "|1;fax" };
    // X-KIND=cellular reads as mobile, while X-FAXES and X-CELLS, two rows down, leave the phone
    // as main.
    QTest::addRow("tel-equals-cell-prefix")
        << QByteArray("TEL;X-KIND=cellular:1") << QStringList { mobile };
    // FAX wins over CELL: a phone that is both is the other fax.
    QTest::addRow("tel-fax-then-cell") << QByteArray("TEL;CELL;FAX:1") << QStringList { otherFax };
    QTest::addRow("tel-no-mark-in-longer-word")
        << QByteArray("TEL;X-FAXES;X-CELLS:1") << QStringList { mainPhone };
    QTest::addRow("tel-type-fax") << QByteArray("TEL;TYPE=FAX:1") << QStringList { otherFax };
    // An empty parameter between semicolons, or an empty word in a TYPE list, is passed over.
    QTest::addRow("tel-empty-word-fax") << QByteArray("TEL;;FAX:1") << QStringList { otherFax };
    QTest::addRow("tel-empty-list-word-fax")
        << QByteArray("TEL;TYPE=,FAX:1") << QStringList { otherFax };
    // A grouped TEL keeps its kind.
    QTest::addRow("tel-group-work")
        << QByteArray("item2.TEL;TYPE=WORK:1") << QStringList { businessPhone };
    // An unknown parameter leaves the phone as main.
    QTest::addRow("tel-unknown-word") << QByteArray("TEL;X-NETWORK:1") << QStringList { mainPhone };
    // OTHER with VOICE gives the other-phone label.
    QTest::addRow("tel-other") << QByteArray("TEL;TYPE=OTHER,VOICE:1")
                               << QStringList { "tel: " + Language::kOtherPhone() + "|1" };
    // Two equal numbers stay two phones; nothing is merged.
    QTest::addRow("tel-two-same") << QByteArray("TEL:1\r\nTEL:1")
                                  << QStringList { mainPhone, mainPhone };

    // E-mail
    QTest::addRow("email-internet")
        << QByteArray("EMAIL;TYPE=INTERNET:a") << QStringList { "email: main|a" };
    // INTERNET alone leaves the label as main, as the row before shows; a HOME type beside it
    // gives the home label.
    QTest::addRow("email-home") << QByteArray("EMAIL;TYPE=INTERNET;TYPE=HOME:a")
                                << QStringList { "email: " + Language::kHomeEmail() + "|a" };
    QTest::addRow("email-other") << QByteArray("EMAIL;TYPE=OTHER:a")
                                 << QStringList { "email: " + Language::kOtherEmail() + "|a" };
    // Lower-case parameter names and a group prefix change nothing.
    QTest::addRow("email-group-work")
        << QByteArray("item1.EMAIL;type=INTERNET;type=WORK:a")
        << QStringList { "email: " + Language::kBusinessEmail() + "|a" };
    // Bare words act like TYPE= ones for e-mail too.
    QTest::addRow("email-bare-home") << QByteArray("EMAIL;INTERNET;HOME:a")
                                     << QStringList { "email: " + Language::kHomeEmail() + "|a" };

    // Transfer encodings and folding
    QTest::addRow("qp-latin1") << QByteArray(
        "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:Gr=FC=DFe")
                               << QStringList { QString::fromUtf8("notes: Grüße") };
    // QUOTED-PRINTABLE as a bare word is enough, and with no charset the decoded bytes read as
    // UTF-8.
    QTest::addRow("qp-bare-utf8") << QByteArray("NOTE;QUOTED-PRINTABLE:Gr=C3=BC=C3=9Fe")
                                  << QStringList { QString::fromUtf8("notes: Grüße") };
    // An = at the end of a line is a soft break: the next line continues the value, with no line
    // end between.
    QTest::addRow("qp-soft-break") << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:abc=\r\ndef")
                                   << QStringList { "notes: abcdef" };
    // =0D=0A decodes to a real CR LF, the soft breaks join a, b and c, and the line after the
    // first unbroken line is a new property.
    QTest::addRow("qp-soft-breaks-repeated")
        << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:a=0D=0A=\r\nb=\r\nc\r\nTEL:1")
        << QStringList { "notes: a\r\nbc", mainPhone };
    // An empty line after a soft break adds nothing, and TEL on the next line is read as its own
    // property.
    QTest::addRow("qp-soft-break-before-empty-line")
        << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:abc=\r\n\r\nTEL:1")
        << QStringList { "notes: abc", mainPhone };
    // Soft breaks written as "=", a line end and an empty line: the value goes on where the
    // next line cannot be a property line, and the byte cut by the break is whole again.
    QTest::addRow("qp-soft-break-then-empty-line")
        << QByteArray("NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Zeile eins =C3=A4=C3=\r\n"
                      "\r\n=A4 Ende\r\nTEL:1")
        << QStringList { QString::fromUtf8("notes: Zeile eins \u00E4\u00E4 Ende"), mainPhone };
    // Several empty lines, and a lone LF then a lone CR, after soft breaks are passed over the
    // same way; the value goes on at "b c" and again at =0D=0Ad.
    QTest::addRow("qp-soft-breaks-then-empty-lines")
        << QByteArray("NOTE;QUOTED-PRINTABLE:a=\r\n\r\n\r\nb c=\r\n\n\r=0D=0Ad\r\n\r\nTEL:1")
        << QStringList { "notes: ab c\r\nd", mainPhone };
    // A grouped property line after the empty line ends the value, just as an ungrouped one does.
    QTest::addRow("qp-soft-break-then-empty-line-then-group-property")
        << QByteArray("NOTE;QUOTED-PRINTABLE:abc=\r\n\r\nitem1.TEL;TYPE=WORK:1")
        << QStringList { "notes: abc", "tel: " + Language::kBusinessPhone() + "|1" };
    // An = on the line before END:VCARD is dropped, and the card still ends there.
    QTest::addRow("qp-soft-break-at-end")
        << QByteArray("NOTE;QUOTED-PRINTABLE:abc=") << QStringList { "notes: abc" };
    // Bytes that are not UTF-8, with no declared charset, take the 8-bit fallback that yields the
    // expected text.
    QTest::addRow("undeclared-8-bit") << QByteArray("NOTE:Stra\xDF"
                                                    "e")
                                      << QStringList { QString::fromUtf8("notes: Straße") };
    // An = that is not followed by two hex digits is kept literally, rather than failing the
    // value.
    QTest::addRow("qp-malformed-escape")
        << QByteArray("NOTE;QUOTED-PRINTABLE:100=%") << QStringList { "notes: 100=%" };
    // A fold is CR LF and one blank. The blank is removed and nothing replaces it, so "Hello" and
    // "world" join directly.
    QTest::addRow("folded") << QByteArray("NOTE:Hello\r\n world")
                            << QStringList { "notes: Helloworld" };
    // An empty line inside a fold is dropped, and a tab starts a continuation just as a blank
    // does.
    QTest::addRow("folded-tab-and-blank-line")
        << QByteArray("NOTE:Hel\r\n\r\n\tlo") << QStringList { "notes: Hello" };
    // A UTF-8 character whose bytes are split across a fold is decoded after the lines are joined,
    // so the split bytes form one character again.
    QTest::addRow("folded-utf8-split") << QByteArray("NOTE:\xD0\x94\xD0\r\n \xBB\xD0\xB8")
                                       << QStringList { QString::fromUtf8("notes: Дли") };

    // Photos
    QTest::addRow("photo-writer-form")
        << QByteArray("PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n QUJD\r\n REVG")
        << QStringList { "photo: 414243444546" };
    // Folded Base64 ends at the next unindented property, here TEL; ENCODING=b is accepted like
    // BASE64. describe lists the phone before the photo.
    QTest::addRow("photo-then-phone")
        << QByteArray("PHOTO;ENCODING=b;TYPE=JPEG:QUJD\r\n REVG\r\nTEL;TYPE=HOME:1")
        << QStringList { homePhone, "photo: 414243444546" };
    // Continuation lines indented by two blanks, and an empty line after the data, are accepted.
    QTest::addRow("photo-outlook-blank-line")
        << QByteArray("PHOTO;TYPE=JPEG;ENCODING=BASE64:\r\n  QUJD\r\n  REVG\r\n\r\nTEL;HOME:1")
        << QStringList { homePhone, "photo: 414243444546" };
    // Bare type and BASE64 words, with no parameter names, are enough.
    QTest::addRow("photo-bare-base64")
        << QByteArray("PHOTO;JPEG;BASE64:QUJD") << QStringList { "photo: 414243" };
    // Without any encoding word the value is still read as Base64.
    QTest::addRow("photo-no-encoding-word")
        << QByteArray("PHOTO;TYPE=JPEG:QUJD") << QStringList { "photo: 414243" };
    // VALUE=uri keeps the value as the photo's address instead of image data.
    QTest::addRow("photo-uri") << QByteArray("PHOTO;VALUE=uri:http://x/a.jpg")
                               << QStringList { "photoURL: http://x/a.jpg" };
    // A data: URI value is decoded from the part after the comma.
    QTest::addRow("photo-data-uri")
        << QByteArray("PHOTO:data:image/png;base64,QUJD") << QStringList { "photo: 414243" };
    // An empty encoded value still sets the photo, to no bytes, so describe lists it with an empty
    // hex text.
    QTest::addRow("photo-empty") << QByteArray("PHOTO;ENCODING=b:") << QStringList { "photo: " };
    // A later PHOTO replaces the earlier one.
    QTest::addRow("photo-second-wins")
        << QByteArray("PHOTO;ENCODING=b:QUJD\r\nPHOTO;ENCODING=b:REVG")
        << QStringList { "photo: 444546" };
}

// Each row's body goes into one 3.0 card. The whole describe list must match in order, so a row
// also proves that no other field was set.
void TestvCardRead::readingExamples()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    const ContactPtr c = readOne(card(body));
    QVERIFY(c);
    QCOMPARE(describe(*c), expected);
}

void TestvCardRead::birthday_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // empty: not set

    // In the C locale a date reads as day, short month name and year, then HH:mm. Other rows set
    // their own locale, and the date then follows that locale's short format.
    QTest::addRow("iso-c") << "C" << QByteArray("BDAY:1980-05-17") << "17 May 1980 00:00";
    QTest::addRow("iso-de") << "de_DE" << QByteArray("BDAY:1980-05-17") << "17.05.1980 00:00";
    // This locale's short format has a two-digit year, yet the reader shows four digits.
    QTest::addRow("iso-en-us-four-digit-year")
        << "en_US" << QByteArray("BDAY:1980-05-17") << "5/17/1980 00:00";
    // The basic form without hyphens, with or without a UTC time, gives the same date; the time is
    // kept as written.
    QTest::addRow("basic") << "C" << QByteArray("BDAY:19800517") << "17 May 1980 00:00";
    QTest::addRow("basic-time-utc")
        << "C" << QByteArray("BDAY:19800517T103000Z") << "17 May 1980 10:30";
    QTest::addRow("extended-time-utc")
        << "C" << QByteArray("BDAY:1980-05-17T10:30:00Z") << "17 May 1980 10:30";
    // An empty or unreadable BDAY leaves the birthday unset, so the expected text is empty.
    QTest::addRow("empty") << "C" << QByteArray("BDAY:") << "";
    QTest::addRow("text") << "C" << QByteArray("BDAY:soon") << "";
    // A birthday without a year stays one, shown in one form.
    QTest::addRow("no-year") << "C" << QByteArray("BDAY:--0203") << "--02-03";
    // A date without a year is shown as --MM-DD in every locale, whether it is written with
    // hyphens or not.
    QTest::addRow("no-year-hyphens") << "de_DE" << QByteArray("BDAY:--02-03") << "--02-03";
    QTest::addRow("no-year-value-date") << "C" << QByteArray("BDAY;VALUE=date:--0203") << "--02-03";
    // VALUE=text does not stop the year-less form from being recognised.
    QTest::addRow("no-year-as-text") << "C" << QByteArray("BDAY;VALUE=text:--0203") << "--02-03";
    // The year-less form is recognised after quoted-printable decoding.
    QTest::addRow("no-year-quoted-printable")
        << "C" << QByteArray("BDAY;ENCODING=QUOTED-PRINTABLE:=2D=2D0203") << "--02-03";
    // --0230 is 30 February, which no year has, so nothing is set.
    QTest::addRow("no-year-no-such-day") << "C" << QByteArray("BDAY:--0230") << "";
    QTest::addRow("iphone-no-year")
        << "en_US" << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-03") << "--02-03";
    // A quoted number, a lower-case parameter name and a basic date-time are handled the same way.
    QTest::addRow("iphone-no-year-quoted")
        << "C" << QByteArray("BDAY;VALUE=date;x-apple-omit-year=\"1604\":16040203T000000")
        << "--02-03";
    // Only the year the parameter names is none; any other is the date's own.
    QTest::addRow("iphone-other-year")
        << "C" << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1980-05-17") << "17 May 1980 00:00";
    // An empty parameter names no year, so 1604 stays the date's year.
    QTest::addRow("iphone-no-number")
        << "C" << QByteArray("BDAY;X-APPLE-OMIT-YEAR=:1604-02-03") << "3 Feb 1604 00:00";
    // A later BDAY line replaces an earlier one, also when it has no year.
    QTest::addRow("no-year-replaces-earlier")
        << "C" << QByteArray("BDAY:1980-05-17\r\nBDAY:--0203") << "--02-03";
    // 1980-02-31 is no real date, so nothing is set.
    QTest::addRow("impossible-date") << "C" << QByteArray("BDAY:1980-02-31") << "";
    // An unreadable later BDAY keeps the earlier valid one.
    QTest::addRow("bad-keeps-earlier")
        << "C" << QByteArray("BDAY:1980-05-17\r\nBDAY:soon") << "17 May 1980 00:00";
}

// The date written by QLocale with the short format made four-digit: what the reader must give
// in every locale, whichever way it fills the format in.
void TestvCardRead::birthdayInEveryLocale()
{
    // Four cards cover a date with a time, the basic form, a year early in the twentieth century
    // and a three-digit year.
    QByteArray file = card("BDAY:1980-05-17T10:30:00") + card("BDAY:20011203")
        + card("BDAY:1905-01-09") + card("BDAY:0980-11-30");
    QList<QDateTime> expected { QDateTime(QDate(1980, 5, 17), QTime(10, 30)),
        QDateTime(QDate(2001, 12, 3), QTime(0, 0)), QDateTime(QDate(1905, 1, 9), QTime(0, 0)),
        QDateTime(QDate(980, 11, 30), QTime(0, 0)) };
    // Every month's name, where a format has one.
    for (int month = 1; month <= 12; ++month) {
        // Using day 28 - month keeps every date valid, from 27 January down to 16 December.
        const QDate day(1999, month, 28 - month);
        file += card("BDAY:" + day.toString(Qt::ISODate).toLatin1());
        expected.append(QDateTime(day, QTime(0, 0)));
    }
    const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // With 100 locales or fewer the loop would prove little, so that counts as a failure.
    QVERIFY(locales.size() > 100);
    // keptDays counts the dates in all locales for which a day is kept beside the text. With 16
    // dates per locale, the final check needs more than 10 per locale on average.
    int keptDays = 0;
    for (const QLocale& locale : locales) {
        QLocale::setDefault(locale);
        QString format = locale.dateFormat(QLocale::ShortFormat);
        // A short format with a two-digit year is widened, so M/d/yy becomes M/d/yyyy. A format
        // that already holds yyyy is left alone, since replacing yy in it would give yyyyyyyy.
        if (!format.contains(QLatin1String("yyyy")))
            format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        // The same bytes are read again in each locale, because the reader formats birthdays with
        // the default locale just set.
        const vCardReader::Result r = vCardReader::readBytes(file);
        QCOMPARE(r.contacts.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // The wanted text is the locale's date in the widened format, a blank, then the time
            // as HH:mm.
            const QString want = locale.toString(expected[i].date(), format) + u' '
                + expected[i].time().toString(QStringLiteral("HH:mm"));
            if (r.contacts[i]->birthdate != want)
                QFAIL(qPrintable(
                    locale.name() + ": " + r.contacts[i]->birthdate + " instead of " + want));
            // A day kept beside the text is what a writer would read the text back as.
            const Contact& c = *r.contacts[i];
            // keptBirthdayDay is checked only where it returns a date. That date must equal the
            // date read and must match what DateReader reads back from the text.
            if (const std::optional<QDate> kept = c.keptBirthdayDay(locale)) {
                if (*kept != expected[i].date()
                    || DateReader::readDate(c.birthdate, locale) != kept)
                    QFAIL(qPrintable(locale.name() + ": " + c.birthdate + " kept as "
                        + kept->toString(Qt::ISODate)));
                ++keptDays;
            }
        }
    }
    // Most locales' short formats keep the day (four-digit years in the usual range).
    QVERIFY(keptDays > int(locales.size()) * 10);
}

void TestvCardRead::birthday()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, body);
    // The row's locale becomes the default before reading, since the reader formats birthdays with
    // it; init puts C back for the next row.
    QLocale::setDefault(QLocale(locale));
    const ContactPtr c = readOne(card(body));
    QVERIFY(c);
    // QTEST compares with the row's "expected" column by name; an empty text means no birthday was
    // set.
    QTEST(c->birthdate, "expected");
}

// ---- Files: line ends, marks and cards -------------------------------------------------------

void TestvCardRead::lineEndsAndMarks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");

    // A fixture with two cards and CR LF line ends; every other row is built from its bytes.
    QFile f(TestSupport::dataPath("vcard/read-two-cards.vcf"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray crlf = f.readAll();
    QVERIFY(crlf.contains("\r\n"));
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    // First line LF, the rest CR LF; and the reverse with lone CRs in between.
    QByteArray mixed1 = crlf;
    // Only the first CR LF becomes LF.
    mixed1.replace(mixed1.indexOf("\r\n"), 2, "\n");
    QByteArray mixed2 = lf;
    // Starting from the LF form, the first LF becomes CR LF and the last becomes a lone CR, so all
    // three kinds of line end meet in one file.
    mixed2.replace(mixed2.indexOf("\n"), 1, "\r\n");
    mixed2.replace(mixed2.lastIndexOf("\n"), 1, "\r");
    const QString text = QString::fromUtf8(crlf);

    QTest::addRow("crlf") << crlf << true;
    QTest::addRow("lf") << lf << true;
    QTest::addRow("cr") << cr << true;
    QTest::addRow("lf-then-crlf") << mixed1 << true;
    QTest::addRow("crlf-then-lf-and-cr") << mixed2 << true;
    // Blank and whitespace-only lines before the first card are passed over.
    QTest::addRow("leading-blank-line") << "\r\n" + crlf << true;
    QTest::addRow("leading-blanks") << "  \r\n" + crlf << true;
    // A UTF-8 byte-order mark before the first card is skipped.
    QTest::addRow("utf8-mark") << "\xEF\xBB\xBF" + crlf << true;
    // The QString's storage is copied after the little-endian mark; size() counts 16-bit units,
    // hence size() * 2 bytes.
    QTest::addRow("utf16le") << QByteArray("\xFF\xFE")
            + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)
                             << true;
    QByteArray be;
    // Big-endian UTF-16 is built by hand, high byte first, for each 16-bit unit.
    for (QChar ch : text) {
        be.append(char(ch.unicode() >> 8));
        be.append(char(ch.unicode() & 0xFF));
    }
    QTest::addRow("utf16be") << QByteArray("\xFE\xFF") + be << true;
    // A file that begins with the UTF-7 mark is not read as text: it gives no contacts, yet no
    // failure.
    QTest::addRow("utf7-mark") << QByteArray("+/v8") + crlf << false;
}

void TestvCardRead::lineEndsAndMarks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    const vCardReader::Result r = vCardReader::readBytes(bytes);
    QVERIFY(r.failure.isEmpty());
    // An unreadable encoding gives an empty list and no failure text, which is why failure is
    // checked first for every row.
    if (!readable) {
        QVERIFY(r.contacts.isEmpty());
        return;
    }
    QCOMPARE(r.contacts.size(), 2);
    // Every readable row must give the same two contacts with the same fields as the CR LF
    // original.
    QCOMPARE(describe(*r.contacts[0]),
        (QStringList { "lastName: Müller", "firstName: Jörg",
            "tel: " + Language::kHomePhone() + "|+49 30 1",
            "email: " + Language::kBusinessEmail() + "|j@example.org" }));
    QCOMPARE(describe(*r.contacts[1]),
        (QStringList { "lastName: Doe", "firstName: Jane", "notes: one\r\ntwo" }));
}

// Line ends at every position of long lines (the search for them takes many bytes at a time).
void TestvCardRead::lineEndsInLongLines_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<int>("length");

    const std::pair<const char*, QByteArray> ends[]
        = { { "crlf", "\r\n" }, { "lf", "\n" }, { "cr", "\r" } };
    // Each kind of line end is tried with every length, 36 rows in all.
    for (const auto& [name, end] : ends)
        for (int length : { 0, 1, 10, 11, 12, 26, 27, 28, 42, 43, 44, 200 })
            QTest::addRow("%s-%d", name, length) << end << length;
}

void TestvCardRead::lineEndsInLongLines()
{
    QFETCH(QByteArray, lineEnd);
    QFETCH(int, length);
    QByteArray value(length, 'x');
    // The letters cycle from a to z, so a misplaced cut shows up as a shifted or missing letter;
    // length 28 gives a to z, then ab.
    for (int i = 0; i < length; ++i)
        value[i] = char('a' + i % 26);
    // The phone value gets an extra 1, so even length 0 gives a phone to count.
    const QByteArray bytes = "BEGIN:VCARD" + lineEnd + "NOTE:" + value + lineEnd + "TEL:" + value
        + "1" + lineEnd + "END:VCARD" + lineEnd;
    const ContactPtr c = readOne(bytes);
    QVERIFY(c);
    QCOMPARE(c->notes, QString::fromLatin1(value));
    QCOMPARE(c->phoneNumbers.size(), 1);
    QCOMPARE(c->phoneNumbers[0].number, QString::fromLatin1(value + "1"));
}

void TestvCardRead::cardBoundaries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lastNames"); // one per contact
    QTest::addColumn<bool>("failure");

    // BEGIN, END and property names match in any case.
    QTest::addRow("lower-case") << QByteArray("begin:vcard\nn:A\nend:vcard\n")
                                << QStringList { "A" } << false;
    // END:VCARDX is no end line. The test still expects both cards and no failure; the first is
    // kept although it lacks its own end.
    QTest::addRow("end-with-suffix")
        << QByteArray("BEGIN:VCARD\nN:A\nEND:VCARDX\nBEGIN:VCARD\nN:B\nEND:VCARD")
        << QStringList { "A", "B" } << false;
    // A lone END line gives one contact with nothing set, hence the single empty last name.
    QTest::addRow("stray-end") << QByteArray("END:VCARD\r\n") << QStringList { "" } << false;
    // Text before the first BEGIN line is ignored.
    QTest::addRow("text-before-card")
        << QByteArray("junk\r\nBEGIN:VCARD\r\nN:A\r\nEND:VCARD") << QStringList { "A" } << false;
    // A last card that runs to the end of the file is kept, and the read reports a failure.
    QTest::addRow("no-end-on-last") << QByteArray("BEGIN:VCARD\nN:A\nEND:VCARD\nBEGIN:VCARD\nN:B\n")
                                    << QStringList { "A", "B" } << true;
    // A soft break just before END does not swallow the END line; the card closes with an empty
    // last name.
    QTest::addRow("qp-soft-break-before-end")
        << QByteArray("BEGIN:VCARD\nNOTE;QUOTED-PRINTABLE:x=\nEND:VCARD\n") << QStringList { "" }
        << false;
    // No bytes, or only line ends, give no contacts and no failure.
    QTest::addRow("empty") << QByteArray() << QStringList() << false;
    QTest::addRow("only-blank-lines") << QByteArray("\r\n\n\r") << QStringList() << false;
    // The explicit length keeps the bytes after the first NUL. N:A does not begin a line, so the
    // one contact has no last name.
    QTest::addRow("nul-bytes") << QByteArray("BEGIN:VCARD\0N:A\0\nEND:VCARD\n", 27)
                               << QStringList { "" } << false;
}

void TestvCardRead::cardBoundaries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lastNames);
    QFETCH(bool, failure);
    // Last names stand in for the contacts, so one compare checks both order and count.
    const vCardReader::Result r = vCardReader::readBytes(bytes);
    QStringList names;
    for (const ContactPtr& c : r.contacts)
        names << c->lastName;
    QCOMPARE(names, lastNames);
    QCOMPARE(!r.failure.isEmpty(), failure);
}

void TestvCardRead::files_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("contacts"); // -1: no list
    QTest::addColumn<QString>("message"); // its first line; empty for no message

    const QString two = TestSupport::dataPath("vcard/read-two-cards.vcf");
    const QString noEnd = TestSupport::dataPath("vcard/read-no-end.vcf");
    // A path that does not exist.
    const QString missing = TestSupport::dataPath("vcard/read-does-not-exist.vcf");
    const QString none;
    // A message about a card says first what happened to it.
    const QString readInPart = Language::kvCardLastCardReadInPart();
    QTest::addRow("one-file") << QStringList { two } << 2 << none;
    QTest::addRow("two-files") << QStringList { two, two } << 4 << none;
    QTest::addRow("no-files") << QStringList() << 0 << none;
    QTest::addRow("empty-file") << QStringList { TestSupport::dataPath("vcard/read-empty.vcf") }
                                << 0 << none;
    // A missing file makes the whole call return no list, also when it comes after a readable
    // file, and the test expects no message then.
    QTest::addRow("missing") << QStringList { missing } << -1 << none;
    QTest::addRow("second-missing") << QStringList { two, missing } << -1 << none;
    // An empty path counts like a missing file.
    QTest::addRow("empty-entry") << QStringList { QString() } << -1 << none;
    // A file whose last card has no END line still gives its two contacts, plus one message that
    // starts with the read-in-part text.
    QTest::addRow("last-card-unended") << QStringList { noEnd } << 2 << readInPart;
    // After such a file the later files are not read: only the first file's two contacts come
    // back.
    QTest::addRow("unended-stops-later-files") << QStringList { noEnd, two } << 2 << readInPart;
    // A folder path gives an empty list and a could-not-read message, rather than no list.
    QTest::addRow("folder") << QStringList { TestSupport::dataPath("vcard") } << 0
                            << Language::kCouldntReadvCardFile();
}

void TestvCardRead::files()
{
    QFETCH(QStringList, files);
    QFETCH(int, contacts);
    QFETCH(QString, message);
    // The messages that the call produces are read back from ui afterwards.
    ScopedScriptedUi ui;
    const auto result = Contact::newInstancesForvCardFile(files);
    QCOMPARE(result.has_value(), contacts >= 0);
    if (result)
        QCOMPARE(result->size(), contacts);
    QCOMPARE(ui->messages().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        const QString text = ui->messages().first();
        // A message must begin with the expected first line and CR LF, and must carry more text
        // after it.
        QVERIFY2(text.startsWith(message + "\r\n"), qPrintable(text));
        QVERIFY(text.size() > message.size() + 2);
    }
}

// A city or country written on every card is held once (the one-off values between its uses
// do not push it out); a value that differs from card to card is read as written.
void TestvCardRead::recurringValuesShared()
{
    QByteArray file;
    // Each of the 300 cards repeats Berlin, BE and Germany, while the business name and street
    // differ from card to card.
    for (int i = 0; i < 300; ++i)
        file += card("ORG:Acme " + QByteArray::number(i) + ";Sales\r\nADR;TYPE=WORK:;;Street "
            + QByteArray::number(i) + ";Berlin;BE;10115;Germany");
    const vCardReader::Result r = vCardReader::readBytes(file);
    QCOMPARE(r.contacts.size(), 300);
    for (int i = 0; i < 300; ++i) {
        const Contact& c = *r.contacts[i];
        QCOMPARE(c.businessName, "Acme " + QString::number(i));
        QCOMPARE(c.businessStreet, "Street " + QString::number(i));
        QCOMPARE(c.businessCity, QString("Berlin"));
        QCOMPARE(c.businessCountry, QString("Germany"));
        QCOMPARE(c.compartment, QString("Sales"));
        // Equal constData pointers show that every contact's city and country share one buffer
        // with the first contact's.
        QCOMPARE(c.businessCity.constData(), r.contacts[0]->businessCity.constData());
        QCOMPARE(c.businessCountry.constData(), r.contacts[0]->businessCountry.constData());
    }
    // Shared texts stay apart once a contact changes one.
    r.contacts[1]->businessCity[0] = u'b';
    // Writing one character through a non-const QString detaches that string, so the first
    // contact's city stays as it was.
    QCOMPARE(r.contacts[0]->businessCity, QString("Berlin"));
}

// A card of the everyday kind (names, organisation, phones, address, birthday, note) makes no
// room for the fields few cards hold: a file holds such cards by the hundred thousand. A card
// that does hold one keeps it; a second N line without a suffix empties the first's.
void TestvCardRead::rareFieldsTakeRoomOnlyWhenHeld_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("rare");
    QTest::addColumn<QStringList>("expected");
    // A card with every common property gives no rare fields at all.
    QTest::newRow("everyday card") << QByteArray(
        "N:Doe;John;Paul;Dr.;\r\nFN:John Doe\r\nORG:Acme;Sales\r\nTITLE:Boss\r\n"
        "TEL;TYPE=WORK:1\r\nEMAIL:j@x.example\r\nADR;TYPE=WORK:;;Street 1;Berlin;;10115;"
        "Germany\r\nBDAY:1980-01-02\r\nNOTE:hi\r\nUID:u1\r\nCATEGORIES:A\r\nURL:http://x.example")
                                   << false << QStringList();
    // A fifth N component is a suffix, which is kept among the rare fields.
    QTest::newRow("suffix") << QByteArray("N:Doe;John;;;Jr.") << true
                            << QStringList { "suffix: Jr." };
    // holdsRareFields stays true after the second N clears the suffix: the room once made is kept,
    // though now empty.
    QTest::newRow("suffix replaced by a later N")
        << QByteArray("N:Doe;John;;;Jr.\r\nN:Roe;Jane;;;") << true << QStringList();
    QTest::newRow("office") << QByteArray("ORG:Acme;Sales;Desk 4") << true
                            << QStringList { "officeDescription: Desk 4" };
    QTest::newRow("gender") << QByteArray("GENDER:F") << true << QStringList { "gender: F" };
    QTest::newRow("geo") << QByteArray("GEO:1;2") << true << QStringList { "geoData: 1;2" };
    QTest::newRow("skype") << QByteArray("X-SKYPE:js") << true
                           << QStringList { "skypeAddress: js" };
    // A social-profile line whose type names a service fills that service's address field.
    QTest::newRow("profile") << QByteArray("X-SOCIALPROFILE;type=twitter:http://t.example/j")
                             << true << QStringList { "twitterURL: http://t.example/j" };
    QTest::newRow("picture address") << QByteArray("PHOTO;VALUE=uri:https://p.example/j.jpg")
                                     << true << QStringList { "photoURL: https://p.example/j.jpg" };
}

void TestvCardRead::rareFieldsTakeRoomOnlyWhenHeld()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, rare);
    QFETCH(QStringList, expected);
    const vCardReader::Result r = vCardReader::readBytes(card(lines));
    QCOMPARE(r.contacts.size(), 1);
    const Contact& c = *r.contacts[0];
    // holdsRareFields says whether the card made room for rare fields. rare() is read either way,
    // and for a card without them all seven texts must be empty.
    QCOMPARE(c.holdsRareFields(), rare);
    const Contact::Rare& held = c.rare();
    QStringList got;
    // Only non-empty rare fields are listed, in this fixed order, so the expected lists follow the
    // same order.
    for (const auto& [name, text] :
        std::initializer_list<std::pair<const char*, QString>> { { "suffix", held.suffix },
            { "officeDescription", held.officeDescription }, { "gender", held.gender },
            { "geoData", held.geoData }, { "skypeAddress", held.skypeAddress },
            { "twitterURL", held.twitterURL }, { "photoURL", held.photoURL } })
        if (!text.isEmpty())
            got << QString::fromLatin1(name) + QStringLiteral(": ") + text;
    QCOMPARE(got, expected);
}

void TestvCardRead::contactConstructors()
{
    // The soft break sits on the card's last value line, so "a" and "b" must join before
    // END:VCARD.
    const QByteArray bytes = card("N:Doe;John\r\nTEL;TYPE=WORK:1\r\nNOTE;QUOTED-PRINTABLE:a=\r\nb");
    // A Contact built from bytes and one built from the same text as a QString must read alike.
    const Contact fromBytes(bytes);
    const Contact fromText(QString::fromUtf8(bytes));
    const QStringList expected { "lastName: Doe", "firstName: John", "notes: ab",
        "tel: " + Language::kBusinessPhone() + "|1" };
    QCOMPARE(describe(fromBytes), expected);
    QCOMPARE(describe(fromText), expected);
    // Lines after END:VCARD belong to no card.
    const Contact cut(QByteArray("N:A\r\nEND:VCARD\r\nN:B\r\nTEL:2\r\n"));
    QCOMPARE(describe(cut), QStringList { "lastName: A" });
    // A card text without its END:VCARD line keeps its phones and e-mails too.
    const Contact open(QByteArray("TEL;CELL:1\r\nEMAIL:a\r\nTEL:2"));
    QCOMPARE(describe(open),
        (QStringList { "tel: " + Language::kMobile() + "|1", "tel: main|2", "email: main|a" }));
}

// ---- Round trip with lines rendered the way the writer renders them ---------------------------

void TestvCardRead::roundTrip_data()
{
    // version is an index into the enum: 0, 1 and 2 stand for 2.1, 3.0 and 4.0, as roundTrip
    // writes them on the VERSION line.
    QTest::addColumn<int>("version");
    // photoSize -1 writes no PHOTO line; 0 writes one with empty data.
    QTest::addColumn<int>("photoSize");
    QTest::addRow("2.1-no-photo") << 0 << -1;
    QTest::addRow("2.1-photo-0") << 0 << 0;
    QTest::addRow("2.1-photo-3") << 0 << 3;
    // 100 and 111 bytes give 136 and 148 Base64 characters, each folded once at 74.
    QTest::addRow("3.0-photo-100") << 1 << 100;
    QTest::addRow("3.0-photo-111") << 1 << 111;
    QTest::addRow("4.0-photo-3") << 2 << 3;
    QTest::addRow("4.0-photo-111") << 2 << 111;
}

void TestvCardRead::roundTrip()
{
    QFETCH(int, version);
    QFETCH(int, photoSize);
    // The int is cast straight to the enum, so the row values depend on the enum's order.
    const Version v = Version(version);
    // tricky holds the characters a writer must escape or encode: a comma, a semicolon, a
    // backslash, a CR LF and non-ASCII letters.
    const QString tricky = QString::fromUtf8("a,b;c\\d\r\nÄrger €");
    QStringList lines { "BEGIN:VCARD" };
    // Each line is rendered by cvCardLine in UTF-8 for the version under test, so escaping,
    // folding and encoding follow the writer's rules.
    auto add = [&](const QString& id, const QStringList& values, const QStringList& types) {
        lines << cvCardLine(id, values, types, "UTF-8", v).tovCardString();
    };
    lines << QStringLiteral("VERSION:%1").arg(version == 0 ? "2.1" : version == 1 ? "3.0" : "4.0");
    add("N", { QString::fromUtf8("Mül;ler"), "Jo,hn", "", "", "" }, {});
    add("FN", { "Jo,hn Müller" }, {});
    add("ORG", { "Acme\\Co", "Sa;les" }, {});
    add("TITLE", { tricky }, {});
    add("TEL", { "+1 (2) 3" }, { "HOME", "VOICE" });
    add("TEL", { "4" }, { "WORK", "VOICE" });
    add("TEL", { "5" }, { "CELL", "VOICE" });
    // An empty first type beside FAX is how a fax of no other kind is written, and it reads back
    // as the other fax.
    add("TEL", { "6" }, { "", "FAX" });
    add("TEL", { "7" }, { "HOME", "FAX" });
    add("TEL", { "8" }, { "WORK", "FAX" });
    add("TEL", { "9" }, { "OTHER", "VOICE" });
    add("EMAIL", { "h@x" }, { "INTERNET", "HOME" });
    add("EMAIL", { "w@x" }, { "INTERNET", "WORK" });
    add("EMAIL", { "o@x" }, { "INTERNET", "OTHER" });
    add("ADR", { "", "", "Street;1\r\nBack", "Town,", "Reg", "123", QString::fromUtf8("Øland") },
        { "HOME" });
    add("ADR", { "", "", "W\\1", "WTown", "", "", "" }, { "WORK" });
    add("URL", { "http://home.example/a,b" }, {});
    add("URL", { "http://work.example" }, { "WORK" });
    // 2.1 gets the basic date form, the later versions the extended one.
    add("BDAY", { version == 0 ? "19800517" : "1980-05-17" }, {});
    add("NOTE", { tricky }, {});
    QByteArray photo;
    for (int i = 0; i < photoSize; ++i)
        photo.append(char(i * 37 + 11));
    QByteArray text = lines.join("\r\n").toUtf8() + "\r\n";
    if (photoSize >= 0) {
        // The PHOTO line starts the way each version's writer starts it, with its parameters or a
        // data: prefix; the Base64 follows on folded lines below.
        text += version == 0 ? "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n "
                             : (version == 1 ? "PHOTO;ENCODING=b;TYPE=JPEG:\r\n "
                                             : "PHOTO:data:image/jpeg;base64,\r\n ");
        text += foldedPhoto(photo) + "\r\n";
        if (version == 0)
            text += "\r\n"; // 2.1 ends Base64 with an empty line
    }
    text += "END:VCARD\r\n";

    const ContactPtr c = readOne(text);
    QVERIFY(c);
    // describe lists fields in its own order, not the card's: names, organisation, texts, web
    // pages, birthday, addresses, phones, e-mails, photo.
    QStringList expected {
        QString::fromUtf8("lastName: Mül;ler"),
        "firstName: Jo,hn",
        "businessName: Acme\\Co",
        "compartment: Sa;les",
        "jobtitle: " + tricky,
        "notes: " + tricky,
        "businessURL: http://work.example",
        "homePage: http://home.example/a,b",
        "birthdate: 17 May 1980 00:00",
        "businessStreet: W\\1",
        "businessCity: WTown",
        "homeStreet: Street;1\r\nBack",
        "homeCity: Town,",
        "homeProvince: Reg",
        "homeZip: 123",
        QString::fromUtf8("homeCountry: Øland"),
        "tel: " + Language::kHomePhone() + "|+1 (2) 3",
        "tel: " + Language::kBusinessPhone() + "|4",
        "tel: " + Language::kMobile() + "|5",
        "tel: " + Language::kOtherFax() + "|6",
        "tel: " + Language::kHomeFax() + "|7",
        "tel: " + Language::kBusinessFax() + "|8",
        "tel: " + Language::kOtherPhone() + "|9",
        "email: " + Language::kHomeEmail() + "|h@x",
        "email: " + Language::kBusinessEmail() + "|w@x",
        "email: " + Language::kOtherEmail() + "|o@x",
    };
    // The photo entry is the bytes in hex; for size 0 it is "photo: " with nothing after it.
    if (photoSize >= 0)
        expected << "photo: " + QString::fromLatin1(photo.toHex());
    QCOMPARE(describe(*c), expected);
    // photoBinaryString must hold the exact bytes: an empty array for size 0.
    if (photoSize >= 0)
        QCOMPARE(*c->photoBinaryString, photo);
}

void TestvCardRead::quirkFixtures()
{
    // One scripted UI covers all three fixture files, and it must see no calls at all, which is
    // checked at the end.
    ScopedScriptedUi ui;
    const auto quirks
        = Contact::newInstancesForvCardFile({ TestSupport::dataPath("vcard/read-quirks-21.vcf") });
    QVERIFY(quirks && quirks->size() == 1);
    const Contact& c = *quirks->first();
    QByteArray photo = c.photoBinaryString.value_or(QByteArray());
    // The photo must decode to exactly 91 bytes; its first four and last two bytes are checked
    // against known values.
    QCOMPARE(photo.size(), 91);
    QVERIFY(photo.startsWith("\xFF\xD8\xFF\xE0") && photo.endsWith("\xFF\xD9"));
    // The expected list includes notes that end in CR LF and a custom field kept from an unknown
    // property.
    const QStringList expected {
        QString::fromUtf8("lastName: Müller"),
        QString::fromUtf8("firstName: Jörg"),
        "title: Dr.",
        "businessName: Acme, Inc.",
        "compartment: Sales",
        "notes: Zeile 1\r\nZeile 2 mit = Zeichen\r\n",
        "birthdate: 17 May 1980 00:00",
        QString::fromUtf8("homeStreet: Straße 1"),
        "homeCity: Berlin",
        "homeZip: 10115",
        "homeCountry: Germany",
        "tel: " + Language::kBusinessPhone() + "|030 1",
        "tel: " + Language::kHomePhone() + "|030 2",
        "tel: " + Language::kMobile() + "|0170 3",
        "tel: " + Language::kBusinessFax() + "|030 4",
        "tel: " + Language::kOtherFax() + "|030 5",
        "email: main|a@example.org",
        "email: " + Language::kHomeEmail() + "|b@example.org",
        "photo: " + QString::fromLatin1(photo.toHex()),
        "custom MS-OL-DEFAULT-POSTAL-ADDRESS: 2",
    };
    QCOMPARE(describe(c), expected);

    // A 4.0 fixture with LF line ends; its fields are checked one by one rather than as a whole
    // list.
    const auto v40
        = Contact::newInstancesForvCardFile({ TestSupport::dataPath("vcard/read-v40-lf.vcf") });
    QVERIFY(v40 && v40->size() == 1);
    const Contact& d = *v40->first();
    QCOMPARE(d.lastName, QString("Public"));
    QCOMPARE(d.getBusinessEMailaddresses(), QStringList { "jane@example.com" });
    // The home phone's value keeps its tel: prefix as written.
    QCOMPARE(d.getHomePhoneNumbers(), QStringList { "tel:+1-555-555-5555" });
    QCOMPARE(d.getMobilePhoneNumbers(), QStringList { "+1 555 0100" });
    QCOMPARE(d.businessStreet, QString("100 Main St"));
    QCOMPARE(d.businessZip, QString("90210"));
    QCOMPARE(d.birthdate, QString("12 Apr 1985 10:30"));
    QCOMPARE(d.notes, QString("Line one\r\nLine two, with comma; and semicolon\\ and backslash"));
    QCOMPARE(d.businessURL, QString("https://example.com"));
    QVERIFY(d.photoBinaryString && d.photoBinaryString->startsWith("\x89PNG"));

    // A UTF-16 copy of the two-card fixture must give the same non-ASCII last name.
    const auto utf16 = Contact::newInstancesForvCardFile(
        { TestSupport::dataPath("vcard/read-two-cards-utf16.vcf") });
    QVERIFY(utf16 && utf16->size() == 2);
    QCOMPARE(utf16->first()->lastName, QString::fromUtf8("Müller"));
    QVERIFY(ui->calls.isEmpty());
}

// ---- Real files --------------------------------------------------------------------------------

void TestvCardRead::corpusFilesLoad()
{
    TOLVANE_SKIP_WITHOUT_CORPUS();
    const QDir dir(TestSupport::corpusPath("vcf"));
    // Every .vcf file, sorted by name, is read on its own with a fresh scripted UI, so each
    // message belongs to one file.
    const QStringList names = dir.entryList({ "*.vcf" }, QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names) {
        ScopedScriptedUi ui;
        const auto contacts = Contact::newInstancesForvCardFile({ dir.filePath(name) });
        QVERIFY2(contacts.has_value(), qPrintable(name));
        QVERIFY2(!contacts->isEmpty(), qPrintable(name));
        // Any UI call fails the test, and the failure text shows what the reader said.
        QVERIFY2(ui->calls.isEmpty(), qPrintable(name + ": " + ui->messages().join(" / ")));
        for (const ContactPtr& c : *contacts)
            QVERIFY2(c, qPrintable(name));
    }
}

void TestvCardRead::corpusFileContents()
{
    TOLVANE_SKIP_WITHOUT_CORPUS();
    // read returns an empty list when the reader gives none, so a failed read fails on the size
    // checks that follow.
    auto read = [](const QString& name) {
        ScopedScriptedUi ui;
        const auto r = Contact::newInstancesForvCardFile({ corpus(name) });
        return r ? *r : QList<ContactPtr>();
    };
    // Phone labels in card order, to check both the kinds and their order.
    auto labels = [](const Contact& c) {
        QStringList out;
        for (const phoneNumber& p : c.phoneNumbers)
            out << p.label;
        return out;
    };

    {
        const auto cs = read("ez__John_Doe_MS_OUTLOOK.vcf");
        QCOMPARE(cs.size(), 1);
        const Contact& c = *cs[0];
        QCOMPARE(c.lastName, QString("Doe"));
        QCOMPARE(c.firstName, QString("John"));
        QCOMPARE(c.businessName, QString("IBM"));
        QCOMPARE(c.compartment, QString("Accounting"));
        QVERIFY(c.getBusinessPhoneNumbers().contains("(905) 555-1234"));
        QVERIFY(c.getHomePhoneNumbers().contains("(905) 666-1234"));
        QVERIFY(c.photoBinaryString);
        QCOMPARE(c.photoBinaryString->size(), 860);
    }
    {
        const auto cs = read("ez__John_Doe_IPHONE.vcf");
        QCOMPARE(cs.size(), 1);
        const Contact& c = *cs[0];
        // Seven phones; the two of unrecognised kind come out as main.
        QCOMPARE(labels(c),
            (QStringList { Language::kMobile(), Language::kHomePhone(), Language::kBusinessPhone(),
                Language::kHomeFax(), Language::kBusinessFax(), "main", "main" }));
        QCOMPARE(c.businessStreet, QString("Street4\r\nBuilding 6\r\nFloor 8"));
        QVERIFY(c.photoBinaryString);
        QCOMPARE(c.photoBinaryString->size(), 32531);
    }
    {
        const auto cs = read("ez__John_Doe_MAC_ADDRESS_BOOK.vcf");
        QCOMPARE(cs.size(), 1);
        const Contact& c = *cs[0];
        QCOMPARE(c.phoneNumbers.size(), 7);
        QCOMPARE(c.getBusinessEMailaddresses().size(), 1);
        QVERIFY(c.photoBinaryString);
        QCOMPARE(c.photoBinaryString->size(), 18242);
    }
    {
        const auto cs = read("ez__John_Doe_ANDROID.vcf");
        QCOMPARE(cs.size(), 6);
        // The third card's non-ASCII last name must survive decoding, trailing blank included.
        QCOMPARE(cs[2]->lastName, QString::fromUtf8("Ñ Ñ Ñ Ñ "));
        QCOMPARE(labels(*cs[3]),
            (QStringList { Language::kMobile(), Language::kHomePhone(), Language::kMobile(),
                Language::kHomePhone() }));
    }
    {
        const auto cs = read("ez__rfc2426-example.vcf");
        QCOMPARE(cs.size(), 2);
        QCOMPARE(cs[0]->businessStreet, QString("6544 Battleford Drive"));
        QCOMPARE(cs[0]->businessCity, QString("Raleigh"));
        QCOMPARE(
            labels(*cs[0]), (QStringList { Language::kBusinessPhone(), Language::kBusinessFax() }));
    }
    {
        const auto cs = read("ez__outlook-2003.vcf");
        QCOMPARE(cs.size(), 1);
        // The comma inside the organisation is kept, and the value is not split into components.
        QCOMPARE(cs[0]->businessName, QString("Company, The"));
        QCOMPARE(cs[0]->notes,
            QString("This is the note field!!\r\nSecond line\r\n\r\nThird line "
                    "is empty\r\n"));
    }
    {
        const auto cs = read("kc__vcard9.vcf");
        QCOMPARE(cs.size(), 1);
        // The note must begin with the expected non-Latin text.
        QVERIFY2(cs[0]->notes.startsWith(QString::fromUtf8("Длинный комментарий на русском")),
            qPrintable(cs[0]->notes));
    }
}

// ---- Staying live
// --------------------------------------------------------------------------------

void TestvCardRead::eventsRunWhileLoading()
{
    QByteArray bytes;
    // 20,000 small cards make a file large enough to take noticeable time to read.
    for (int i = 0; i < 20000; ++i)
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:N" + QByteArray::number(i)
            + ";F\r\nTEL;TYPE=WORK:12345\r\nNOTE:some note text to make the card longer\r\n"
              "END:VCARD\r\n";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile f(dir.filePath("many.vcf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    // Nothing runs an event loop here except the read itself, so a fired timer shows that events
    // were processed while loading.
    int fired = 0;
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, [&fired] { ++fired; });
    timer.start();
    // Make the load take long enough for the timer to be due at least once on slow and fast
    // machines alike: read the file a few times until the timer has fired.
    std::optional<QList<ContactPtr>> contacts;
    // The loop stops once the timer has fired, or after 50 rounds.
    for (int round = 0; round < 50 && fired == 0; ++round)
        contacts = Contact::newInstancesForvCardFile({ f.fileName() });
    QVERIFY(fired > 0);
    QVERIFY(contacts);
    QCOMPARE(contacts->size(), 20000);
    // Every 997th contact is sampled, plus the last one, to check order and names without
    // comparing all 20,000.
    for (int i = 0; i < 20000; i += 997)
        QCOMPARE(contacts->at(i)->lastName, "N" + QString::number(i));
    QCOMPARE(contacts->last()->lastName, QString("N19999"));
}

// ---- A value of many pieces -----------------------------------------------------------------

void TestvCardRead::longValueReadInPieces_data()
{
    QTest::addColumn<QByteArray>("value"); // as written in the card
    QTest::addColumn<QString>("expected");
    // kValuePieceBytes is the size of the pieces a long value is decoded in. Each row puts an item
    // of two or more bytes across a piece border.
    const qsizetype piece = vCardDecoding::kValuePieceBytes;
    // a fills a piece but one byte, so whatever follows begins on that piece's last byte.
    const QByteArray a(piece - 1, 'a');
    const QString aText(piece - 1, u'a');
    // The escaped n begins on the first piece's last byte and ends in the second piece; the
    // escaped semicolon lies near the end of the third.
    QTest::addRow("escape across a piece end") << a + "\\n" + QByteArray(piece, 'b')
            + "\\;c" << aText + LineEnd::text() + QString(piece, u'b') + QStringLiteral(";c");
    // The two UTF-8 bytes of é sit on either side of the border.
    QTest::addRow("two-byte character across a piece end")
        << a + "\xC3\xA9" + QByteArray(piece, 'b') << aText + u'\u00E9' + QString(piece, u'b');
    // After piece - 2 letters, the four bytes of one character span the border, two on each side.
    QTest::addRow("four-byte character across a piece end")
        << QByteArray(piece - 2, 'a') + "\xF0\x9F\x98\x80" + "\\,z"
        << QString(piece - 2, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral(",z");
    // An unknown escape stays as backslash and letter, and a backslash that ends the value stays
    // too.
    QTest::addRow("unknown escape and a last backslash") << a + "\\q" + QByteArray(piece + 3, 'b')
            + "\\" << aText + QStringLiteral("\\q") + QString(piece + 3, u'b') + u'\\';
    // A short value fits in one piece, so it brings no questions between pieces.
    QTest::addRow("a value of one piece") << QByteArray(
        "short\\nnote") << QStringLiteral("short") + LineEnd::text() + QStringLiteral("note");
}

void TestvCardRead::longValueReadInPieces()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    const QByteArray bytes = card("N:Lee;Ann\r\nNOTE:" + value) + card("N:Ray;Bo");
    QList<qint64> asked;
    vCardReader::Result read;
    {
        // The callback records each question's count of finished cards and always lets reading go
        // on.
        const vCardReader::ProgressScope scope([&asked](qint64 cards) {
            asked.append(cards);
            return true;
        });
        read = vCardReader::readBytes(bytes);
    }
    QVERIFY(read.failure.isEmpty());
    QCOMPARE(read.contacts.size(), 2);
    QCOMPARE(read.contacts[0]->notes, expected);
    QCOMPARE(read.contacts[0]->lastName, QString("Lee"));
    QCOMPARE(read.contacts[1]->lastName, QString("Ray"));
    // Once after each card, and between the pieces of the note with no card done yet.
    const qsizetype pieces
        = (value.size() + vCardDecoding::kValuePieceBytes - 1) / vCardDecoding::kValuePieceBytes;
    // pieces is the value length in pieces, rounded up. In the first row, 2 * piece + 4 bytes make
    // 3 pieces, so there are 4 questions: 0, 0, 1, 2.
    QCOMPARE(asked.size(), 2 + pieces - 1);
    QCOMPARE(asked.count(0), pieces - 1);
    QCOMPARE(asked.mid(asked.size() - 2), (QList<qint64> { 1, 2 }));
}

void TestvCardRead::stopInsideLongValue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lastNames"); // of the contacts kept
    // The note is three pieces long, so questions come between its pieces before its card is done.
    const QByteArray note = "NOTE:" + QByteArray(3 * vCardDecoding::kValuePieceBytes, 'n');
    // A stop in the first card keeps nothing, not even part of that card.
    QTest::addRow("in the first card")
        << card("N:Lee;Ann\r\n" + note) + card("N:Ray;Bo") << QStringList();
    QTest::addRow("after a whole card")
        << card("N:Ray;Bo") + card("N:Lee;Ann\r\n" + note) << QStringList { "Ray" };
    // The folded note has enough 74-byte lines to exceed three pieces, so the stop comes while
    // those lines are being joined.
    QByteArray folded = "NOTE:";
    for (qsizetype at = 0; at < 3 * vCardDecoding::kValuePieceBytes; at += 74)
        folded += QByteArray(74, 'f') + "\r\n ";
    QTest::addRow("in a folded line")
        << card("N:Ray;Bo") + card("N:Lee;Ann\r\n" + folded + "end") << QStringList { "Ray" };
    // The AGENT value holds a whole card carrying the long note. The stop inside it drops both the
    // inner and the outer card, and the card after them is never kept.
    QTest::addRow("in a card nested in another") << card("N:Ray;Bo")
            + card("N:Lee;Ann\r\nAGENT:BEGIN:VCARD\r\nN:Kim;Jo\r\n" + note
                + "\r\nEND:VCARD\r\nTEL:123")
            + card("N:Fox;Al") << QStringList { "Ray" };
}

void TestvCardRead::stopInsideLongValue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lastNames);
    qint64 asksInsideCards = 0;
    qint64 cardsDone = 0;
    vCardReader::Result read;
    {
        // Answers no at the first question that comes before a card is done.
        const vCardReader::ProgressScope scope([&](qint64 cards) {
            if (cards == cardsDone) {
                ++asksInsideCards;
                return false;
            }
            // A question after a newly finished card only moves cardsDone on and says yes.
            cardsDone = cards;
            return true;
        });
        read = vCardReader::readBytes(bytes);
    }
    // Exactly one question comes inside a card, because its no ends the reading and no other
    // question follows.
    QCOMPARE(asksInsideCards, 1);
    // A stop is no failure, and the card it came in is not kept half read.
    QVERIFY2(read.failure.isEmpty(), qPrintable(read.failure));
    QStringList kept;
    for (const ContactPtr& c : std::as_const(read.contacts))
        kept << c->lastName;
    QCOMPARE(kept, lastNames);
}

// A long folded value is joined from its lines a megabyte at a time, with a question between
// two, before its text is made a piece at a time.
void TestvCardRead::foldedLongValueAsksWhileJoined()
{
    constexpr qsizetype megabytes = 4;
    QByteArray note = "NOTE:";
    // A 24-byte phrase is appended until the note is four pieces long; each phrase holds one
    // escaped comma.
    while (note.size() < megabytes * vCardDecoding::kValuePieceBytes)
        note += "folded text\\, on and on ";
    note += "end";
    QByteArray folded;
    // The note, NOTE: included, is cut into 74-byte lines, and each line after the first starts
    // with CR LF and a blank.
    for (qsizetype at = 0; at < note.size(); at += 74)
        folded += (at ? "\r\n " : "") + note.mid(at, 74);
    const QByteArray bytes = card("N:Lee;Ann\r\n" + folded) + card("N:Ray;Bo");
    qsizetype asksInsideCard = 0;
    vCardReader::Result read;
    {
        const vCardReader::ProgressScope scope([&asksInsideCard](qint64 cards) {
            // Questions that come before the first card is done come from inside the long card.
            asksInsideCard += cards == 0;
            return true;
        });
        read = vCardReader::readBytes(bytes);
    }
    QCOMPARE(read.contacts.size(), 2);
    // The stored note loses the 5 bytes of NOTE: and one byte for each escaped comma.
    QCOMPARE(read.contacts[0]->notes.size(), note.size() - 5 - note.count("\\,"));
    // The text alone asks megabytes - 1 times; joining the lines asks as often again.
    QVERIFY2(asksInsideCard >= 2 * (megabytes - 1), qPrintable(QString::number(asksInsideCard)));
}

// ---- A file read a piece at a time
// ----------------------------------------------------------------

void TestvCardRead::piecesCutAtCardStarts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fewest"); // pieces
    QTest::addColumn<int>("most");

    // The row sizes below are multiples of vCardFilePieces::kReadBytes.
    const qsizetype read = vCardFilePieces::kReadBytes;
    QByteArray many;
    // Card starts alternate between upper case with CR LF and lower case with LF; bodies are 40 to
    // 76 bytes and each END line ends in a lone CR, until three reads' worth is written.
    for (int i = 0; many.size() < 3 * read; ++i)
        many += (i % 2 ? "BEGIN:VCARD\r\n" : "begin:vcard\n") + QByteArray(40 + i % 37, 'x')
            + "\r\nEND:VCARD\r";
    // A piece ends where the last card start of what was read begins.
    QTest::addRow("many cards, line ends of all kinds") << many << 4 << 5;
    // One card longer than two reads cannot be cut, so the result is two pieces: the long card
    // whole, then the small one.
    QTest::addRow("a card longer than a read")
        << card("NOTE:" + QByteArray(2 * read, 'n')) + card("N:A") << 2 << 2;
    // Two reads of junk without a line end, before the cards, still yield two pieces.
    QTest::addRow("no card start for megabytes")
        << QByteArray(2 * read, 'j') + "\r\n" + card("N:A") + card("N:B") << 2 << 2;
    // BEGIN:VCARD after a blank inside a line does not start a piece.
    QTest::addRow("a card start inside a line is none")
        << card("NOTE:" + QByteArray(read, 'n') + " BEGIN:VCARD x") << 1 << 1;
    // A line that begins with BEGIN:VCARD but goes on, here inside a quoted-printable value, does
    // not start a piece.
    QTest::addRow("a line that only begins with BEGIN:VCARD is none")
        << card("NOTE;QUOTED-PRINTABLE:a=\r\nBEGIN:VCARD=0D=0A=\r\nb") << 1 << 1;
    // Blanks and a tab after BEGIN:VCARD still make the line a card start.
    QTest::addRow("a card start with blanks after it")
        << card("N:A") + "BEGIN:VCARD \t\r\nN:B" << 2 << 2;
    // The mark is dropped from the pieces, which the final compare allows for.
    QTest::addRow("utf8-mark") << "\xEF\xBB\xBF" + many << 4 << 5;
    QTest::addRow("small file") << card("N:A") << 1 << 1;
    // An empty file gives no pieces at all.
    QTest::addRow("empty file") << QByteArray() << 0 << 0;
}

// Every piece but the first starts with a line that begins with BEGIN:VCARD, and the pieces
// together are the file's text.
void TestvCardRead::piecesCutAtCardStarts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, fewest);
    QFETCH(int, most);
    QTemporaryDir dir;
    QFile file(writeTemporary(dir, "pieces.vcf", bytes));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // next fills piece with the next stretch of text and returns false when none is left.
    vCardFilePieces reader(file);
    QByteArray joined;
    QByteArrayView piece;
    int count = 0;
    while (reader.next(piece)) {
        if (count > 0) {
            // Both spellings the rows use count as card starts.
            QVERIFY(piece.startsWith("BEGIN:VCARD") || piece.startsWith("begin:vcard"));
            // The text before each cut must end with a line end, so a cut never falls inside a
            // line.
            QVERIFY(joined.endsWith('\n') || joined.endsWith('\r'));
        }
        joined += piece;
        ++count;
    }
    QVERIFY(reader.failure().isEmpty());
    QVERIFY2(count >= fewest && count <= most, qPrintable(QString::number(count)));
    // Joined, the pieces equal the file's bytes, less a leading UTF-8 mark.
    QCOMPARE(joined, bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
}

void TestvCardRead::fileReadInPiecesAsWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const qsizetype read = vCardFilePieces::kReadBytes;
    // Cards of every kind the line reader joins, repeated past several reads so that pieces end
    // before each of them somewhere.
    const QByteArray kinds[] = {
        card("N:Lee;Ann\r\nNOTE;QUOTED-PRINTABLE:soft=\r\nbreak=\r\n"),
        card("N:Ray;Bo\r\nNOTE:folded\r\n  line\r\n\r\n\tand more"),
        card("N:Fox;Al\r\nADR;HOME:;;Street 1\\\r\nFlat 2;Town;;1;Land"),
        card("N:Kim;Jo\r\nPHOTO;ENCODING=b;TYPE=JPEG:" + foldedPhoto(QByteArray(300, 'p'))),
        card("N:M\xC3\xBCller;J\xC3\xB6rg\r\nAGENT:BEGIN:VCARD\r\nN:In;Side\r\nEND:VCARD"),
        QByteArray("BEGIN:VCARD\nN:Lf;Only\nTEL;CELL:1\nEND:VCARD\n"),
        QByteArray("BEGIN:VCARD\rN:Cr;Only\rEMAIL:a@b\rEND:VCARD\r"),
    };
    // The kinds repeat in turn until three reads are filled, so piece borders fall before
    // different kinds.
    QByteArray mixed;
    for (int i = 0; mixed.size() < 3 * read; ++i)
        mixed += kinds[i % std::size(kinds)];
    QTest::addRow("cards of every kind") << mixed;
    // A last card without END adds a read-in-part failure, which both ways of reading must report.
    QTest::addRow("a last card cut off") << mixed + "BEGIN:VCARD\r\nN:Cut;Off\r\nTEL:9";
    // 8-bit text in no declared charset after more than a read, and before it in a line no
    // handler reads: the code page is told from both, as when the whole file is at hand.
    QByteArray codePage = card("PRODID:\xcf\xf0\xee\xe3\xf0\xe0\xec\xec\xe0 \xe4\xeb\xff "
                               "\xea\xee\xed\xf2\xe0\xea\xf2\xee\xe2");
    // Plain cards push the 8-bit text past two reads.
    while (codePage.size() < 2 * read)
        codePage += card("N:Plain;Card");
    codePage
        += card("N:\xc8\xe2\xe0\xed\xee\xe2;\xcf\xe5\xf2\xf0\r\nNOTE:\xcf\xf0\xe8\xe2\xe5\xf2");
    QTest::addRow("undeclared code page told from the whole file") << codePage;
}

// Reading a file a piece at a time gives what reading its bytes whole gives.
void TestvCardRead::fileReadInPiecesAsWhole()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = writeTemporary(dir, "whole.vcf", bytes);
    ScopedScriptedUi ui;
    // readFiles reads the file in pieces, while readBytes gets the same bytes at once.
    const auto fromFile = vCardReader::readFiles({ path });
    QVERIFY(fromFile);
    const vCardReader::Result whole = vCardReader::readBytes(bytes);
    QCOMPARE(fromFile->size(), whole.contacts.size());
    QCOMPARE(described(*fromFile), described(whole.contacts));
    // A failure from the whole read must show up as exactly one message from the file read.
    QCOMPARE(ui->messages().size(), whole.failure.isEmpty() ? 0 : 1);
}

// The texts of the contacts are strings like any other: changing one leaves the others as they
// were, and they outlive the reading and every other contact of the file.
void TestvCardRead::textsReadAreOrdinaryStrings()
{
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += card("N:Last" + QByteArray::number(i) + ";First\r\nNOTE:a\\nb "
            + QByteArray::number(i) + "\r\nTEL;TYPE=WORK:+49 " + QByteArray::number(i));
    vCardReader::Result read = vCardReader::readBytes(bytes);
    QCOMPARE(read.contacts.size(), 3000);
    // kept shares ownership of contact 1,501, so that contact outlives the clearing of the list.
    ContactPtr kept = read.contacts[1500];
    Contact& first = *read.contacts[0];
    // Appending, writing one character and replacing text must each change only the first
    // contact's strings.
    first.lastName.append(QStringLiteral(" and more"));
    first.firstName[0] = u'W';
    first.notes.replace(0, 1, QStringLiteral("z"));
    QCOMPARE(first.lastName, QString("Last0 and more"));
    QCOMPARE(first.firstName, QString("Wirst"));
    // The second contact's first name equals what the first's used to be, so a shared buffer would
    // show the W here.
    QCOMPARE(read.contacts[1]->lastName, QString("Last1"));
    QCOMPARE(read.contacts[1]->firstName, QString("First"));
    // Clearing the list releases every other contact; kept's texts must stay intact.
    read.contacts.clear();
    QCOMPARE(kept->lastName, QString("Last1500"));
    QCOMPARE(kept->notes, "a" + LineEnd::text() + "b 1500");
    QCOMPARE(kept->phoneNumbers.value(0).number, QString("+49 1500"));
    // Ended by a NUL, as every string's characters are.
    QCOMPARE(kept->lastName.utf16()[kept->lastName.size()], u'\0');
    // last copies the name before the contact is released, and appending to the copy must still
    // work afterwards.
    QString last = kept->lastName;
    kept.reset();
    last += QStringLiteral("!");
    QCOMPARE(last, QString("Last1500!"));
}

// ---- Cards in UTF-16 or UTF-32 among 8-bit text
// ------------------------------------------------------

void TestvCardRead::wideCardsAmongEightBitText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lastNames");
    QTest::addColumn<int>("leftOut");
    // The cards named as lacking their end before the next card; "" for none.
    QTest::addColumn<QString>("withoutEnd");
    // lastInPart means the last card runs to the end of the file, which also sets a failure.
    QTest::addColumn<bool>("lastInPart");

    const QByteArray before = card("N:Before;Ann");
    const QByteArray after = card("N:After;Bo");
    // The middle card holds non-ASCII letters, a work phone and a folded note, so a wrong encoding
    // would show in every field.
    const QString middle = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\u00FCller;"
                                          "J\u00F6rg\r\nTEL;TYPE=WORK:+49 1\r\nNOTE:a\r\n "
                                          "b\r\nEND:VCARD\r\n");
    const QStringList three { "Before", QStringLiteral("M\u00FCller"), "After" };
    // Eight rows: UTF-16 and UTF-32, each in both byte orders, with and without a mark.
    for (const int width : { 2, 4 }) {
        for (const bool big : { false, true }) {
            for (const bool mark : { true, false }) {
                const QByteArray name = "utf" + QByteArray::number(8 * width) + (big ? "be" : "le")
                    + (mark ? "-marked" : "");
                QTest::addRow("%s", name.constData())
                    << before + wide(middle, width, big, mark) + after << three << 0 << QString()
                    << false;
            }
        }
    }
    // Lower-case lines with LF ends, in UTF-16.
    QTest::addRow("lower-case lines, lf line ends") << before
            + wide(QStringLiteral("begin:vcard\nn:M\u00FCller;J\nend:vcard\n"), 2, false, true)
            + after << three << 0 << QString() << false;
    // Two wide cards back to back, between UTF-8 ones.
    QTest::addRow("two in a row") << before + wide(middle, 2, false, true)
            + wide(middle, 2, false, true) + after
                                  << QStringList { "Before", QStringLiteral("M\u00FCller"),
                                         QStringLiteral("M\u00FCller"), "After" }
                                  << 0 << QString() << false;
    // The explicit length keeps the bytes after the NUL, and the NUL stays part of the last name.
    QTest::addRow("NUL bytes in an 8-bit line")
        << QByteArray("BEGIN:VCARD\r\nN:Nul\0Name;A\r\nEND:VCARD\r\n", 39)
        << QStringList { QString::fromLatin1("Nul\0Name", 8) } << 0 << QString() << false;

    // A card cut off before its END:VCARD line is kept as far as it goes, in whatever encoding
    // it is written, as one in a file of one encoding is.
    const QString cut = QStringLiteral("BEGIN:VCARD\r\nN:Cut;Off\r\nTEL:1\r\n");
    // second is the name part of the notice for card 2 of the file, named by first name, then last
    // name.
    const QString second
        = Language::LoadString(Language::kvCardCardNumberNamed(), { "2", "Off Cut" });
    // The cut card is the file's second, so the notice names it as card 2.
    QTest::addRow("cut off before the next card")
        << before + wide(cut, 2, false, true) + after << QStringList { "Before", "Cut", "After" }
        << 0 << second << false;
    // A big-endian card with no mark, cut off by the end of the file, is kept, and the last card
    // counts as read in part.
    QTest::addRow("cut off by the end of the file")
        << before + wide(cut, 2, true, false) << QStringList { "Before", "Cut" } << 0 << QString()
        << true;
    QTest::addRow("utf8 then a utf16 card with its mark cut off by the end of the file")
        << before + wide(cut, 2, false, true) << QStringList { "Before", "Cut" } << 0 << QString()
        << true;
    // The UTF-32 card ends partway through a NOTE line; its earlier lines are kept.
    QTest::addRow("utf8 then a utf32 card cut off inside a line")
        << before + wide(cut + QStringLiteral("NOTE:half"), 4, false, true)
        << QStringList { "Before", "Cut" } << 0 << QString() << true;
    // One stray byte after the last whole UTF-16 line ends the file in the middle of a character.
    QTest::addRow("utf8 then a utf16 card cut off inside a character")
        << before + wide(cut, 2, false, true) + "N" << QStringList { "Before", "Cut" } << 0
        << QString() << true;
    // Bytes that are no UTF-16 cannot be told from what follows them.
    QTest::addRow("a cut card whose bytes are no text of its encoding is left out")
        << before + wide(cut, 2, false, true) + QByteArray("\x00\xD8\r\x00\n\x00", 6) + after
        << QStringList { "Before", "After" } << 1 << QString() << false;

    // Files joined one after the other: each card in its own encoding, also where the first
    // file's last END:VCARD has no line end, and whichever encoding comes first.
    const QString muller = QStringLiteral("M\u00FCller");
    // unended drops the last CR LF, so the wide card's END line has no line end.
    const QString unended = middle.chopped(2);
    // before.chopped(2) leaves the UTF-8 card's END:VCARD without a line end, right before the
    // wide card's bytes.
    QTest::addRow("utf8 without a last line end, then utf16 with its mark")
        << before.chopped(2) + wide(middle, 2, false, true) << QStringList { "Before", muller } << 0
        << QString() << false;
    QTest::addRow("utf8 without a last line end, then utf32be without a mark")
        << before.chopped(2) + wide(middle, 4, true, false) << QStringList { "Before", muller } << 0
        << QString() << false;
    QTest::addRow("utf16 with its mark first, then utf8")
        << wide(middle, 2, false, true) + before + after
        << QStringList { muller, "Before", "After" } << 0 << QString() << false;
    QTest::addRow("utf16be without a mark first, then utf8")
        << wide(middle, 2, true, false) + before + after
        << QStringList { muller, "Before", "After" } << 0 << QString() << false;
    QTest::addRow("utf16 without a last line end, then utf8")
        << wide(unended, 2, false, true) + before + after
        << QStringList { muller, "Before", "After" } << 0 << QString() << false;
    QTest::addRow("utf32 first, then utf8, then utf16")
        << wide(middle, 4, false, true) + before + wide(middle, 2, true, true)
        << QStringList { muller, "Before", muller } << 0 << QString() << false;
    // A UTF-8 card cut off between two UTF-16 cards is named as card 2.
    QTest::addRow("utf16 first, then a utf8 card cut off, then utf16")
        << wide(middle, 2, false, true) + cut.toUtf8() + wide(middle, 2, false, true)
        << QStringList { muller, "Cut", muller } << 0 << second << false;
    QTest::addRow("utf16 first, then a utf8 card cut off by the end")
        << wide(middle, 2, false, true) + before + cut.toUtf8()
        << QStringList { muller, "Before", "Cut" } << 0 << QString() << true;
    // A UTF-8 card cut off where a UTF-16 card begins is card 2 of four.
    QTest::addRow("utf8 card cut off by a utf16 card")
        << before + cut.toUtf8() + wide(middle, 2, false, true) + after
        << QStringList { "Before", "Cut", muller, "After" } << 0 << second << false;
}

// A card in UTF-16 or UTF-32 among cards in UTF-8 (or the other way round) is read in its own
// encoding; one that ends before its END:VCARD line is kept as far as it goes and told, as in a
// file of one encoding, and the cards around it are read as they stand. Bytes in memory and a
// file read a piece at a time alike.
void TestvCardRead::wideCardsAmongEightBitText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lastNames);
    QFETCH(int, leftOut);
    QFETCH(QString, withoutEnd);
    QFETCH(bool, lastInPart);
    const vCardReader::Result read = vCardReader::readBytes(bytes);
    QStringList names;
    for (const ContactPtr& c : read.contacts)
        names << c->lastName;
    QCOMPARE(names, lastNames);
    // cardsLeftOut counts cards dropped as unreadable, not cards cut short.
    QCOMPARE(read.cardsLeftOut, qsizetype(leftOut));
    QCOMPARE(read.cardsWithoutEnd.isEmpty(), withoutEnd.isEmpty());
    QCOMPARE(read.lastCardReadInPart, lastInPart);
    QCOMPARE(read.failure.isEmpty(), !lastInPart);

    QTemporaryDir dir;
    const QString path = writeTemporary(dir, QStringLiteral("joined.vcf"), bytes);
    ScopedScriptedUi ui;
    QStringList notices;
    // With a notices list, the left-out and without-end notices go there, in that order, instead
    // of to the UI; only the read-in-part message still reaches the UI.
    const auto fromFile = vCardReader::readFiles({ path }, &notices);
    QVERIFY(fromFile);
    QStringList fileNames;
    for (const ContactPtr& c : *fromFile)
        fileNames << c->lastName;
    QCOMPARE(fileNames, lastNames);
    QStringList told;
    if (leftOut > 0)
        told << Language::LoadString(Language::kvCardCardsLeftOut(),
            { QDir::toNativeSeparators(path), QString::number(leftOut) });
    if (!withoutEnd.isEmpty())
        told << Language::LoadString(
            Language::kvCardCardsWithoutEnd(), { QDir::toNativeSeparators(path), withoutEnd });
    QCOMPARE(notices, told);
    QCOMPARE(ui->messages().size(), lastInPart ? 1 : 0);
    if (lastInPart)
        QVERIFY2(ui->messages().first().startsWith(Language::kvCardLastCardReadInPart()),
            qPrintable(ui->messages().first()));
    for (const ContactPtr& c : read.contacts) {
        // A cut card must keep its name and its phone, whatever else it holds.
        if (c->lastName == QStringLiteral("Cut"))
            for (const char* kept : { "lastName: Cut", "firstName: Off", "tel: main|1" })
                QVERIFY2(describe(*c).contains(QLatin1String(kept)),
                    qPrintable(describe(*c).join(u'|')));
        // Only the wide Müller cards have a phone; the lower-case row's Müller has none and is
        // skipped.
        if (c->lastName != QStringLiteral("M\u00FCller") || c->phoneNumbers.isEmpty())
            continue;
        QCOMPARE(describe(*c),
            (QStringList { QStringLiteral("lastName: M\u00FCller"),
                QStringLiteral("firstName: J\u00F6rg"), "notes: ab",
                "tel: " + Language::kBusinessPhone() + "|+49 1" }));
    }
}

// What was left out is told once per file, with the file's name and the count, and the other
// cards of the file are kept.
void TestvCardRead::wideCardsLeftOutAreTold()
{
    QTemporaryDir dir;
    // A lone surrogate: no UTF-16.
    const QByteArray cut = wide(QStringLiteral("BEGIN:VCARD\r\nN:Cut;Off\r\n"), 2, false, true)
        + QByteArray("\x00\xD8\r\x00\n\x00", 6);
    // Two unreadable cards sit among three readable ones in one file.
    const QString twice = writeTemporary(
        dir, "twice.vcf", card("N:A;a") + cut + card("N:B;b") + cut + card("N:C;c"));
    const QString whole = writeTemporary(dir, "whole.vcf", card("N:D;d"));
    ScopedScriptedUi ui;
    const auto read = vCardReader::readFiles({ twice, whole });
    QVERIFY(read);
    // Three contacts from the first file and one from the second.
    QCOMPARE(read->size(), 4);
    // One message for the file that left two cards out; the second file adds none.
    QCOMPARE(ui->messages(),
        QStringList { Language::LoadString(Language::kvCardCardsLeftOut(),
            { QDir::toNativeSeparators(twice), QStringLiteral("2") }) });
    // A caller that shows the contacts first is handed the notice instead.
    ui->calls.clear();
    QStringList notices;
    // With a notices list the same file gives three contacts, the notice goes into the list, and
    // the UI gets nothing.
    QCOMPARE(vCardReader::readFiles({ twice }, &notices)->size(), 3);
    QCOMPARE(notices.size(), 1);
    QVERIFY(ui->messages().isEmpty());
}

// A card that lacks its END:VCARD line where the next one begins is kept as far as it goes, and
// one notice per file names such cards by their place in the file (the first few) and their
// name; it never says the file ends inside a card. A 2.1 AGENT card on the lines after an empty
// AGENT line is a card of its own within the one that holds it, no card cut off.
void TestvCardRead::cardsWithoutEndAreNamed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lastNames");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("places");

    // unended writes a card's BEGIN, VERSION and body, with no END line.
    auto unended
        = [](const QByteArray& body) { return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "\r\n"; };
    // named builds the notice text for one card from its number and its name.
    const auto named = [](int number, const QString& name) {
        return Language::LoadString(
            Language::kvCardCardNumberNamed(), { QString::number(number), name });
    };
    // The middle card lacks its END; the name "Bernd Beispiel" shows that a card is named by first
    // name, then last name.
    QTest::addRow("a middle card")
        << card("N:Adler;Anna") + unended("N:Beispiel;Bernd\r\nTEL:1") + card("N:Cole;Cleo")
        << QStringList { "Adler", "Beispiel", "Cole" } << QList<int> { 2 }
        << named(2, "Bernd Beispiel");
    // Card 1 is cut where card 2 begins.
    QTest::addRow("the first card, lf line ends")
        << QByteArray("BEGIN:VCARD\nN:Adler;Anna\nBEGIN:VCARD\nN:Beispiel;Bernd\nEND:VCARD\n")
        << QStringList { "Adler", "Beispiel" } << QList<int> { 1 } << named(1, "Anna Adler");
    // A card with no N is named by its organisation, and a card with neither is named by its
    // number alone; both have empty last names.
    QTest::addRow("a card named by its company, and one of no name")
        << unended("ORG:Acme") + unended("NOTE:x") + card("N:Cole")
        << QStringList { "", "", "Cole" } << QList<int> { 1, 2 }
        << named(1, "Acme") + ", "
            + Language::LoadString(Language::kvCardCardNumber(), { QStringLiteral("2") });
    QByteArray seven;
    QStringList sevenNames;
    QList<int> sevenNumbers;
    QStringList firstFive;
    // Seven cut cards followed by a whole one: the first five are named and the other two only
    // counted.
    for (int i = 1; i <= 7; ++i) {
        seven += unended("N:Name" + QByteArray::number(i));
        sevenNames << QStringLiteral("Name%1").arg(i);
        sevenNumbers << i;
        if (i <= 5)
            firstFive << named(i, QStringLiteral("Name%1").arg(i));
    }
    seven += card("N:Last");
    QTest::addRow("seven cards: the first five named")
        << seven << sevenNames + QStringList { "Last" } << sevenNumbers
        << firstFive.join(QLatin1String(", ")) + ", "
            + Language::LoadString(Language::kAndMoreLeftOut(), { QStringLiteral("2") });
    // The AGENT line's empty value makes the next card the agent's, so the END lines balance and
    // no card counts as cut.
    QTest::addRow("an agent card after an empty AGENT line is none")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Parent\r\nitem1.AGENT;X-A=b:\r\n"
                      "BEGIN:VCARD\r\nN:Agent\r\nEND:VCARD\r\nTEL:1\r\nEND:VCARD\r\n")
            + card("N:Next")
        << QStringList { "Parent", "Agent", "Next" } << QList<int>() << QString();
    // An AGENT with a value does not take the next card, so Parent is cut where Next begins.
    QTest::addRow("an AGENT line with a value before a card is no agent")
        << unended("N:Parent\r\nAGENT:x") + card("N:Next") << QStringList { "Parent", "Next" }
        << QList<int> { 1 } << named(1, "Parent");
}

void TestvCardRead::cardsWithoutEndAreNamed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lastNames);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, places);
    const vCardReader::Result read = vCardReader::readBytes(bytes);
    QStringList names;
    for (const ContactPtr& c : read.contacts)
        names << c->lastName;
    QCOMPARE(names, lastNames);
    QList<int> told;
    // Cards are numbered from 1 in file order.
    for (const vCardReader::Result::CardWithoutEnd& card : read.cardsWithoutEnd)
        told << int(card.number);
    QCOMPARE(told, numbers);
    QVERIFY2(read.failure.isEmpty(), qPrintable(read.failure));
    QVERIFY(!read.lastCardReadInPart);

    QTemporaryDir dir;
    const QString path = writeTemporary(dir, QStringLiteral("cards.vcf"), bytes);
    ScopedScriptedUi ui;
    const auto fromFile = vCardReader::readFiles({ path });
    QVERIFY(fromFile);
    QCOMPARE(fromFile->size(), lastNames.size());
    // One message per file, holding the path and the places text; none when no card is cut.
    QCOMPARE(ui->messages(),
        places.isEmpty() ? QStringList()
                         : QStringList { Language::LoadString(Language::kvCardCardsWithoutEnd(),
                             { QDir::toNativeSeparators(path), places }) });
}

namespace
{

// Wraps a body in a version 2.1 card, with CR LF line ends like card.
QByteArray card21(const QByteArray& body)
{
    return "BEGIN:VCARD\r\nVERSION:2.1\r\n" + body + "\r\nEND:VCARD\r\n";
}

// Each contact's last name and its phone numbers after a colon: "Lee:1,2".
QStringList namesAndPhones(const QList<ContactPtr>& contacts)
{
    QStringList out;
    for (const ContactPtr& c : contacts) {
        QStringList numbers;
        for (const phoneNumber& phone : c->phoneNumbers)
            numbers << phone.number;
        // A contact without phones gives "Name:", with nothing after the colon.
        out << c->lastName + u':' + numbers.join(u',');
    }
    return out;
}

} // namespace

// Cards inside a card (no AGENT) whose BEGIN and END lines balance are cards of their own, and
// the outer card keeps the lines after them; only where the file ends with a card still open
// does it tell that card cut: where its first inner card began when no line of its own came
// after the cards it holds, else by the end of the file. A file read in pieces reads so too.
void TestvCardRead::cardsInsideACard_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("contacts"); // namesAndPhones
    QTest::addColumn<QList<int>>("withoutEnd"); // their numbers
    QTest::addColumn<bool>("readInPart");

    // begin opens a 2.1 card without ending it.
    const QByteArray begin = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    // The outer card's TEL after its inner cards still belongs to it, and the inner cards come
    // after it in the list.
    QTest::addRow("two whole cards inside a 2.1 card, then its phone")
        << begin + "N:Outer;Otto\r\n" + card21("N:Inner1;Ida") + card21("N:Inner2;Ina")
            + "TEL:1\r\nEND:VCARD\r\n" + card21("N:Next\r\nTEL:4")
        << QStringList { "Outer:1", "Inner1:", "Inner2:", "Next:4" } << QList<int>() << false;
    // Three levels deep: each card's phone after its inner card is its own, and A's second phone
    // comes after B's END line.
    QTest::addRow("a card inside a card inside a card, lines after each")
        << begin + "N:A\r\nTEL:1\r\n" + begin + "N:B\r\n" + card21("N:C\r\nTEL:3") + "TEL:2\r\n"
            + "END:VCARD\r\nTEL:11\r\nEND:VCARD\r\n"
        << QStringList { "A:1,11", "B:2", "C:3" } << QList<int>() << false;
    QTest::addRow("lower case, lf line ends")
        << QByteArray("begin:vcard\nn:Outer\nbegin:vcard\nn:Inner\nend:vcard\ntel:1\nend:vcard\n")
        << QStringList { "Outer:1", "Inner:" } << QList<int>() << false;
    // The outer card is still open at the end of the file. It keeps its phone, the inner card is
    // whole, and the read counts as in part with no card named as cut.
    QTest::addRow("a card holding a card, cut by the end of the file")
        << begin + "N:Outer\r\n" + card21("N:Inner") + "TEL:1\r\n"
        << QStringList { "Outer:1", "Inner:" } << QList<int>() << true;
    // Three BEGIN lines but two END lines: the first card is cut where the next begins and is
    // named as card 1.
    QTest::addRow("the END lines do not balance: a card cut where the next begins")
        << begin + "N:Cut\r\nTEL:1\r\n" + card21("N:Whole\r\nTEL:2") + card21("N:Last")
        << QStringList { "Cut:1", "Whole:2", "Last:" } << QList<int> { 1 } << false;
    QByteArray unended;
    QStringList names;
    QList<int> numbers;
    // Twelve cards, each cut by the next, then a whole one; all twelve are numbered in
    // cardsWithoutEnd.
    for (int i = 1; i <= 12; ++i) {
        unended
            += begin + "N:N" + QByteArray::number(i) + "\r\nTEL:" + QByteArray::number(i) + "\r\n";
        names << QStringLiteral("N%1:%1").arg(i);
        numbers << i;
    }
    QTest::addRow("twelve cards without their ends, then a whole one")
        << unended + card21("N:Whole") << names + QStringList { "Whole:" } << numbers << false;
}

void TestvCardRead::cardsInsideACard()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, contacts);
    QFETCH(QList<int>, withoutEnd);
    QFETCH(bool, readInPart);
    const vCardReader::Result read = vCardReader::readBytes(bytes);
    QCOMPARE(namesAndPhones(read.contacts), contacts);
    QList<int> told;
    for (const vCardReader::Result::CardWithoutEnd& card : read.cardsWithoutEnd)
        told << int(card.number);
    QCOMPARE(told, withoutEnd);
    QCOMPARE(read.lastCardReadInPart, readInPart);
    QCOMPARE(read.failure.isEmpty(), !readInPart);

    QTemporaryDir dir;
    const QString path = writeTemporary(dir, QStringLiteral("inside.vcf"), bytes);
    ScopedScriptedUi ui;
    const auto fromFile = vCardReader::readFiles({ path });
    QVERIFY(fromFile);
    QCOMPARE(namesAndPhones(*fromFile), contacts);
    // One message for cut cards and one for a read in part, each only when it applies.
    QCOMPARE(ui->messages().size(), int(!withoutEnd.isEmpty()) + int(readInPart));
}

// A stop while an open card holds cards (it may have been cut before them) keeps the whole
// cards read before the stop, and the reading is asked between them.
void TestvCardRead::stopWhileACardHoldsCards()
{
    // Cut opens a card that is never ended, and five whole cards follow inside it.
    QByteArray bytes = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cut\r\n";
    for (int i = 1; i <= 5; ++i)
        bytes += card("N:Whole" + QByteArray::number(i));
    QList<qint64> asked;
    vCardReader::Result read;
    {
        const vCardReader::ProgressScope scope([&asked](qint64 cards) {
            asked.append(cards);
            // The callback says yes until three cards are finished.
            return cards < 3;
        });
        read = vCardReader::readBytes(bytes);
    }
    // Questions come with 2 and then 3 finished cards. The no at 3 leaves only Whole1 and Whole2,
    // and the open Cut card is not kept.
    QCOMPARE(asked, (QList<qint64> { 2, 3 }));
    QCOMPARE(namesAndPhones(read.contacts), (QStringList { "Whole1:", "Whole2:" }));
}

// A quoted-printable value whose soft breaks go on over lines that begin with BEGIN:VCARD or
// END:VCARD (a note that quotes a card) keeps them as its text; only a line that is a card's
// BEGIN or END line and nothing more ends it. A file read in pieces reads so too.
void TestvCardRead::quotedPrintableValueQuotingACard_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("note"); // of the first contact, its lines as they were
    QTest::addColumn<QStringList>("contacts"); // namesAndPhones

    // qp declares a quoted-printable NOTE; the rows' values run on over soft breaks.
    const QByteArray qp = "NOTE;ENCODING=QUOTED-PRINTABLE:";
    // The quoted BEGIN:VCARD and END:VCARD lines end in =0D=0A=, so they are value text, not card
    // lines.
    QTest::addRow("a note that quotes a card")
        << card21("N:Fwd\r\n" + qp
               + "Forwarded card:=0D=0A=\r\nBEGIN:VCARD=0D=0A=\r\nFN:Quoted Person=0D=0A=\r\n"
                 "END:VCARD=0D=0A=\r\nend\r\nTEL:2")
            + card21("N:Next")
        << "Forwarded card:\nBEGIN:VCARD\nFN:Quoted Person\nEND:VCARD\nend"
        << QStringList { "Fwd:2", "Next:" };
    // In the last card, a soft break before an empty line ends the value there, and TEL after it
    // is the card's own.
    QTest::addRow("a note that quotes a card, in the last card") << card21("N:Fwd\r\n" + qp
        + "Quoted:=0D=0A=\r\nBEGIN:VCARD=0D=0A=\r\nFN:Quoted=0D=0A=\r\nEND:VCARD=\r\n"
          "\r\nTEL:2") << "Quoted:\nBEGIN:VCARD\nFN:Quoted\nEND:VCARD"
                                                                 << QStringList { "Fwd:2" };
    // Case does not matter: end:vcard inside the value is text too.
    QTest::addRow("a note that quotes an END line, lower case")
        << card21("N:Fwd\r\n" + qp + "Quoted:=0D=0A=\r\nend:vcard=0D=0A=\r\nbye\r\nTEL:2")
        << "Quoted:\nend:vcard\nbye" << QStringList { "Fwd:2" };
    // END:VCARD followed by a blank still ends the card, even after a soft break.
    QTest::addRow("a soft break before the card's END line, blanks after it")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee\r\n" + qp + "x=\r\nEND:VCARD \r\n")
            + card21("N:Next")
        << "x" << QStringList { "Lee:", "Next:" };
    // A soft break before a bare BEGIN:VCARD line ends the value. The inner card is then a card
    // inside Lee, and the TEL after it is Lee's.
    QTest::addRow("a soft break before a card's BEGIN line")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee\r\n" + qp + "x=\r\n") + card21("N:Inner")
            + "TEL:3\r\nEND:VCARD\r\n"
        << "x" << QStringList { "Lee:3", "Inner:" };
}

void TestvCardRead::quotedPrintableValueQuotingACard()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, note);
    QFETCH(QStringList, contacts);
    // The rows write line ends as \n; the stored note has LineEnd::text() in their place.
    const QString expected = QString(note).replace(u'\n', LineEnd::text());
    const vCardReader::Result read = vCardReader::readBytes(bytes);
    QVERIFY2(read.failure.isEmpty(), qPrintable(read.failure));
    QVERIFY(read.cardsWithoutEnd.isEmpty());
    QCOMPARE(namesAndPhones(read.contacts), contacts);
    QCOMPARE(read.contacts.first()->notes, expected);

    QTemporaryDir dir;
    const QString path = writeTemporary(dir, QStringLiteral("quoting.vcf"), bytes);
    ScopedScriptedUi ui;
    const auto fromFile = vCardReader::readFiles({ path });
    QVERIFY(fromFile);
    QCOMPARE(namesAndPhones(*fromFile), contacts);
    QCOMPARE(fromFile->first()->notes, expected);
    QCOMPARE(ui->messages(), QStringList());
}

// ---- Cards of very many properties
// ----------------------------------------------------------------------------------------------

// Within a card of thousands of properties the reading asks after every 1,024 of them, with the
// card's properties read so far; a stop there leaves the card out, as a stop between cards does.
void TestvCardRead::progressCountsPropertiesWithinACard()
{
    QByteArray body = "N:Lee;Ann";
    for (int i = 0; i < 5000; ++i)
        body += "\r\nX-FIELD-" + QByteArray::number(i) + ":v";
    const QByteArray bytes = card("N:Ray;Bo") + card(body) + card("N:Fox;Al");
    QList<qint64> cards;
    QList<qint64> properties;
    vCardReader::Result read;
    {
        // Two callbacks: the first hears counts of finished cards, the second the number of
        // properties read so far within one card.
        const vCardReader::ProgressScope scope(
            [&cards](qint64 n) {
                cards.append(n);
                return true;
            },
            [&properties](qint64 n) {
                properties.append(n);
                return true;
            });
        read = vCardReader::readBytes(bytes);
    }
    QCOMPARE(read.contacts.size(), 3);
    QCOMPARE(read.contacts[1]->customFieldValues().count(), 5000);
    // Cards are counted once after each card.
    QCOMPARE(cards, (QList<qint64> { 1, 2, 3 }));
    // VERSION, N and the 5,000 fields.
    QCOMPARE(properties, (QList<qint64> { 1024, 2048, 3072, 4096 }));

    {
        // Saying no at 2048 properties drops the big card and stops the reading, so Fox is never
        // read and only Ray is kept.
        const vCardReader::ProgressScope scope(
            [](qint64) { return true; }, [](qint64 n) { return n < 2048; });
        read = vCardReader::readBytes(bytes);
    }
    QCOMPARE(read.contacts.size(), 1);
    QCOMPARE(read.contacts[0]->lastName, QStringLiteral("Ray"));
}

// A property repeated thousands of times is numbered in order, and a name a card gives itself
// ("AIM 3") is passed over.
void TestvCardRead::manyPropertiesOfOneName()
{
    // X-AIM 3 comes first, so that name is taken before the numbering reaches 3.
    QByteArray body = "N:Lee\r\nX-AIM 3:own";
    for (int i = 1; i <= 3000; ++i)
        body += "\r\nX-AIM:a" + QByteArray::number(i);
    const ContactPtr c = readOne(card(body));
    QVERIFY(c);
    const CustomFieldDictionary& fields = c->customFieldValues();
    // 3,000 X-AIM lines plus the one named AIM 3.
    QCOMPARE(fields.count(), 3001);
    QCOMPARE(fields.value(QStringLiteral("AIM 3")), QStringLiteral("own"));
    // The first X-AIM gets the bare name and later ones a number from 2 on, skipping 3: a3 becomes
    // AIM 4, and a3000 becomes AIM 3001.
    QCOMPARE(fields.value(QStringLiteral("AIM")), QStringLiteral("a1"));
    QCOMPARE(fields.value(QStringLiteral("AIM 2")), QStringLiteral("a2"));
    QCOMPARE(fields.value(QStringLiteral("AIM 4")), QStringLiteral("a3"));
    QCOMPARE(fields.value(QStringLiteral("AIM 3001")), QStringLiteral("a3000"));
    // keyAt(3000) is the last of 3,001 keys, so the keys keep the order in which they were read.
    QCOMPARE(fields.keyAt(3000), QStringLiteral("AIM 3001"));
}

// Grouped phones whose X-ABLabel comes before or after them, among ungrouped ones, and more
// groups than a card usually has: each keeps its place in the card and takes its group's kind.
void TestvCardRead::manyGroupedLinesKeepTheirPlaceAndLabel()
{
    QByteArray body = "N:Lee";
    QStringList expected;
    for (int i = 0; i < 60; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray group = "item" + n;
        // Even groups have their label before the TEL and odd groups after it; both must apply to
        // their group's phone.
        if (i % 2 == 0)
            body += "\r\n" + group + ".X-ABLabel:Work\r\n" + group + ".TEL:" + n;
        else
            body += "\r\n" + group + ".TEL:" + n + "\r\n" + group + ".X-ABLabel:Home";
        // An ungrouped phone after each group stays main and must keep its place between the
        // grouped ones.
        body += "\r\nTEL:x" + n;
        expected << (i % 2 == 0 ? Language::kBusinessPhone() : Language::kHomePhone()) + "|" + n
                 << "main|x" + n;
    }
    // A group's first label counts.
    body += "\r\nitem1.X-ABLabel:Work";
    // item1 is odd and already labelled Home, so the later Work label must not change it.
    const ContactPtr c = readOne(card(body));
    QVERIFY(c);
    QStringList phones;
    for (const phoneNumber& phone : c->phoneNumbers)
        phones << phone.label + "|" + phone.number;
    QCOMPARE(phones, expected);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which gives the timer test an
// application object but no GUI.
QTEST_GUILESS_MAIN(TestvCardRead)
#include "tst_vcardread.moc"
