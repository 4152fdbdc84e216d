// What real files state and the reader keeps: names given only in FN, addresses of no kind,
// grouped properties and their labels, further web pages, the name and organisation parts,
// text in undeclared encodings, truncated and nested cards, continued values and custom fields.

#include "ContactDescription.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "platform/text/TextEncoding.h"
#include "vcard/vCardReader.h"

#include <QtTest>

using ContactDescription::describe;

namespace
{

// Wraps a body in a version 3.0 card. The body should carry no trailing line break, since the
// closing CRLF and END line are added here.
QByteArray card(const QByteArray& body)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "\r\nEND:VCARD\r\n";
}

// Turns text into raw bytes of the encoding named by its internet name, so tests can build files
// in encodings other than UTF-8.
QByteArray encoded(const char* encoding, const QString& text)
{
    return TextEncoding::fromInternetName(QString::fromLatin1(encoding)).encode(text);
}

} // namespace

class TestvCardReadNothingLost : public QObject
{
    Q_OBJECT

private slots:
    // init runs before each test row. The C locale keeps locale-dependent output, such as the
    // birthdate text, the same on every machine. cleanupTestCase restores the system locale
    // afterwards.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void cards_data();
    void cards();
    void undeclaredEncodings_data();
    void undeclaredEncodings();
    void fileStructure_data();
    void fileStructure();
};

// One card each; the whole outcome is stated.
void TestvCardReadNothingLost::cards_data()
{
    // body is the card content between VERSION and END. expected is the exact list that describe
    // yields for the one contact read.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");

    // Kind names come from Language rather than fixed words, so the expected phone and e-mail
    // labels follow whatever text those functions return.
    const QString mobile = Language::kMobile();
    const QString homePhone = Language::kHomePhone();
    const QString businessPhone = Language::kBusinessPhone();

    // A name given only in FN is split like a "firstname lastname" cell.
    QTest::addRow("fn-without-n") << QByteArray("FN:Frank Dawson")
                                  << QStringList { "lastName: Dawson", "firstName: Frank" };
    // An N whose parts are all empty counts as no name, so FN is split instead.
    QTest::addRow("fn-with-empty-n") << QByteArray("N:;;;;\r\nFN:Anna Maria Meier")
                                     << QStringList { "lastName: Meier", "firstName: Anna Maria" };
    // A bare N is likewise no name. The leading "Dr." of FN goes to title, leaving John and Doe.
    QTest::addRow("fn-after-bare-n-with-title")
        << QByteArray("N:\r\nFN:Dr. John Doe")
        << QStringList { "lastName: Doe", "firstName: John", "title: Dr." };
    // A single word fills only firstName.
    QTest::addRow("fn-one-word") << QByteArray("FN:Cher") << QStringList { "firstName: Cher" };
    // An N read after FN still decides the name; FN does not overwrite it, whatever the order.
    QTest::addRow("fn-before-n-keeps-n") << QByteArray("FN:Somebody Else\r\nN:Doe;John;;;")
                                         << QStringList { "lastName: Doe", "firstName: John" };
    // When FN equals ORG, no personal name is made from it; only businessName is filled.
    QTest::addRow("fn-of-a-company")
        << QByteArray("FN:Acme Inc\r\nORG:Acme Inc") << QStringList { "businessName: Acme Inc" };
    // FN is decoded from quoted-printable UTF-8 before it is split.
    QTest::addRow("fn-quoted-printable")
        << QByteArray("FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=B6rg M=C3=BCller")
        << QStringList { QString::fromUtf8("lastName: Müller"),
               QString::fromUtf8("firstName: Jörg") };

    // Every part of N, every unit of ORG.
    QTest::addRow("n-all-parts") << QByteArray("N:Doe;John;Paul;Dr.;Jr.")
                                 << QStringList { "lastName: Doe", "firstName: John",
                                        "additionalNames: Paul", "title: Dr.", "suffix: Jr." };
    // ORG units map in order to businessName, compartment and officeDescription.
    QTest::addRow("org-three-units")
        << QByteArray("ORG:Acme;Sales;EMEA")
        << QStringList { "businessName: Acme", "compartment: Sales", "officeDescription: EMEA" };
    // Units after the third are joined into officeDescription with "; ".
    QTest::addRow("org-more-units") << QByteArray("ORG:Acme;Sales;EMEA;North")
                                    << QStringList { "businessName: Acme", "compartment: Sales",
                                           "officeDescription: EMEA; North" };
    // The later ORG takes the fields. The earlier one is kept as a custom ORG with its units
    // joined by "; ".
    QTest::addRow("second-org-keeps-first")
        << QByteArray("ORG:Organization1;Department1\r\nORG:Organization2;Department2")
        << QStringList { "businessName: Organization2", "compartment: Department2",
               "custom ORG: Organization1; Department1" };
    // TITLE fills jobtitle, and ROLE is kept as a custom field. The next row shows the order of
    // the two lines does not matter.
    QTest::addRow("title-and-role")
        << QByteArray("TITLE:Director\r\nROLE:Programmer")
        << QStringList { "jobtitle: Director", "custom ROLE: Programmer" };
    QTest::addRow("role-then-title")
        << QByteArray("ROLE:Programmer\r\nTITLE:Director")
        << QStringList { "jobtitle: Director", "custom ROLE: Programmer" };
    // Without a TITLE, ROLE fills jobtitle.
    QTest::addRow("role-alone") << QByteArray("ROLE:Programmer")
                                << QStringList { "jobtitle: Programmer" };

    // Addresses of neither kind go to the other address, then to the next free one.
    QTest::addRow("adr-untyped") << QByteArray("ADR:;;111 Main St;NY;New York;10011;")
                                 << QStringList {
                                        "otherAddress: 111 Main St\r\n10011 NY\r\nNew York"
                                    };
    // ADR parts are box;extended;street;locality;region;zip;country. Here street S, locality T,
    // region R, zip Z and country L give "S", then "Z T", then "R", then "L", joined by CRLF.
    QTest::addRow("adr-type-other") << QByteArray("ADR;TYPE=other:;;S;T;R;Z;L")
                                    << QStringList { "otherAddress: S\r\nZ T\r\nR\r\nL" };
    // POSTAL is neither home nor work, so it goes to the other address. Empty region and country
    // add no lines.
    QTest::addRow("adr-type-postal")
        << QByteArray("ADR;TYPE=POSTAL:;;S;T;;Z;") << QStringList { "otherAddress: S\r\nZ T" };
    // A group label that names no kind leaves the address as the other address.
    QTest::addRow("adr-grouped-with-own-label")
        << QByteArray("item4.ADR:;;115 Main St;NY;;10011;\r\nitem4.X-ABLabel:CustomAddressCategory")
        << QStringList { "otherAddress: 115 Main St\r\n10011 NY" };
    // The label _$!<Work>!$_ makes the grouped address a work address, filled part by part.
    QTest::addRow("adr-grouped-labelled-work")
        << QByteArray("item1.ADR:;;S;T;;;\r\nitem1.X-ABLabel:_$!<Work>!$_")
        << QStringList { "businessStreet: S", "businessCity: T" };
    // Untyped addresses fill other, then home, then business, in order of reading. The fourth has
    // no free slot and becomes a custom ADR.
    QTest::addRow("adr-untyped-fill-the-free-ones")
        << QByteArray("ADR:;;A;;;;\r\nADR:;;B;;;;\r\nADR:;;C;;;;\r\nADR:;;D;;;;")
        << QStringList { "businessStreet: C", "homeStreet: B", "otherAddress: A", "custom ADR: D" };
    // Home is taken by A, so B goes to the other address and C, finding no free slot, becomes
    // custom.
    QTest::addRow("adr-second-home")
        << QByteArray("ADR;TYPE=HOME:;;A;;;;\r\nADR;TYPE=HOME:;;B;;;;\r\nADR;TYPE=HOME:;;C;;;;")
        << QStringList { "homeStreet: A", "otherAddress: B", "custom ADR: C" };
    // Box, extended address and street are joined with CRLF into the one street field.
    QTest::addRow("adr-box-and-extended")
        << QByteArray("ADR;TYPE=WORK:PO Box 7;Suite 3;1 Main St;Austin;TX;12345;USA")
        << QStringList { "businessStreet: PO Box 7\r\nSuite 3\r\n1 Main St", "businessCity: Austin",
               "businessProvince: TX", "businessZip: 12345", "businessCountry: USA" };
    // An ADR with all parts empty claims no slot, so the following untyped address still gets the
    // other address.
    QTest::addRow("adr-empty-states-nothing")
        << QByteArray("ADR;TYPE=HOME:;;;;;;\r\nADR:;;A;;;;") << QStringList { "otherAddress: A" };
    // The LABEL parameter uses caret escapes, with ^n for a line break and ^' for a double quote.
    // With all parts empty, it becomes the whole home address.
    QTest::addRow("adr-label-parameter-only")
        << QByteArray("ADR;TYPE=HOME;LABEL=\"Flat 3^nOld Mill^n^'The Yard^'\":;;;;;;")
        << QStringList { "homeAddress: Flat 3\r\nOld Mill\r\n\"The Yard\"" };
    // A colon inside a quoted parameter value does not end the property name and parameters.
    QTest::addRow("adr-quoted-colon-in-parameter")
        << QByteArray("ADR;GEO=\"geo:51.5,0.1\";TYPE=WORK:;;221B Baker Street;London;;NW1;UK")
        << QStringList { "businessStreet: 221B Baker Street", "businessCity: London",
               "businessZip: NW1", "businessCountry: UK" };
    // A 2.1 LABEL with bare QUOTED-PRINTABLE and WORK parameters. The decoded =0A stays a single
    // LF in businessAddress.
    QTest::addRow("label-without-adr")
        << QByteArray("LABEL;QUOTED-PRINTABLE;WORK:401 Park Drive=0ABoston")
        << QStringList { "businessAddress: 401 Park Drive\nBoston" };
    // When the ADR has parts of its own, a LABEL of the same kind is dropped and the parts are
    // kept.
    QTest::addRow("label-beside-parts")
        << QByteArray("ADR;TYPE=HOME:;;S;T;;Z;\r\nLABEL;TYPE=HOME:S\\nT\\, Z")
        << QStringList { "homeStreet: S", "homeCity: T", "homeZip: Z" };
    // When the ADR is empty, the LABEL fills the whole address, and its \n escape becomes CRLF.
    QTest::addRow("label-of-an-empty-adr")
        << QByteArray("ADR;TYPE=WORK:;;;;;;\r\nLABEL;TYPE=WORK:S\\nT")
        << QStringList { "businessAddress: S\r\nT" };

    // Group prefixes on every property; a group's label names the kind.
    QTest::addRow("group-org") << QByteArray("item1.ORG:Acme")
                               << QStringList { "businessName: Acme" };
    QTest::addRow("group-n") << QByteArray("item1.N:Doe;John")
                             << QStringList { "lastName: Doe", "firstName: John" };
    // The X- prefix is dropped from the custom field's name.
    QTest::addRow("group-custom") << QByteArray("item3.X-FOO:bar")
                                  << QStringList { "custom FOO: bar" };
    // A label that comes later applies only to the TEL of its own group. The ungrouped numbers
    // stay main, and phone order follows reading order.
    QTest::addRow("group-tel-label-after")
        << QByteArray("TEL:1\r\nitem1.TEL:2\r\nTEL:3\r\nitem1.X-ABLabel:_$!<HomeFAX>!$_")
        << QStringList { "tel: main|1", "tel: " + Language::kHomeFax() + "|2", "tel: main|3" };
    // A label read before its property applies as well.
    QTest::addRow("group-tel-label-before")
        << QByteArray("item1.X-ABLabel:_$!<Mobile>!$_\r\nitem1.TEL:2")
        << QStringList { "tel: " + mobile + "|2" };
    // A TYPE on the property itself outranks the group's label.
    QTest::addRow("group-tel-own-type-wins")
        << QByteArray("item1.TEL;TYPE=WORK:1\r\nitem1.X-ABLabel:Home")
        << QStringList { "tel: " + businessPhone + "|1" };
    // A label naming no phone kind known to the reader leaves the number as main.
    QTest::addRow("group-tel-label-of-no-kind")
        << QByteArray("item2.TEL:1\r\nitem2.X-ABLabel:_$!<AssistantPhone>!$_")
        << QStringList { "tel: main|1" };
    // A plain-word label such as "work" is recognised too. It changes only the grouped e-mail.
    QTest::addRow("group-email-label")
        << QByteArray("item1.EMAIL;TYPE=INTERNET:a@x\r\nEMAIL:b@x\r\nitem1.X-ABLabel:work")
        << QStringList { "email: " + Language::kBusinessEmail() + "|a@x", "email: main|b@x" };
    // The \: escape is removed, and the HomePage label puts the URL in homePage.
    QTest::addRow("group-url-home-page") << QByteArray(
        "item5.URL;type=pref:http\\://www.ibm.com\r\nitem5.X-ABLabel:_$!<HomePage>!$_")
                                         << QStringList { "homePage: http://www.ibm.com" };
    // Groups without labels change nothing. describe lists phones before e-mail whatever the input
    // order, as several rows here show.
    QTest::addRow("group-without-label")
        << QByteArray("item1.EMAIL;type=INTERNET:a@x\r\nitem2.TEL;TYPE=HOME:5")
        << QStringList { "tel: " + homePhone + "|5", "email: main|a@x" };

    // A later web page never replaces one read before.
    QTest::addRow("url-two-untyped")
        << QByteArray("URL:http://a\r\nURL:http://b")
        << QStringList { "homePage: http://a", "custom URL: http://b" };
    // Each web-page slot keeps its first value; the second WORK URL becomes custom.
    QTest::addRow("url-work-then-home")
        << QByteArray("URL;TYPE=WORK:http://w\r\nURL;TYPE=HOME:http://h\r\nURL;TYPE=WORK:http://w2")
        << QStringList { "businessURL: http://w", "homePage: http://h", "custom URL: http://w2" };
    // An empty URL takes no slot.
    QTest::addRow("url-empty-ignored")
        << QByteArray("URL:\r\nURL:http://a") << QStringList { "homePage: http://a" };

    // Blanks after the colon of e-mail, phone and web addresses.
    QTest::addRow("blanks-after-colon")
        << QByteArray("EMAIL: a@b.c\r\nTEL;CELL:  0170 1 \r\nURL:  http://x")
        << QStringList { "homePage: http://x", "tel: " + mobile + "|0170 1", "email: main|a@b.c" };

    // A 2.1 value continued after a backslash and a line break.
    QTest::addRow("backslash-continued-address")
        << QByteArray("ADR;HOME:;;Street 1\\\r\nBuilding 2;Town;;12345;Land")
        << QStringList { "homeStreet: Street 1\r\nBuilding 2", "homeCity: Town", "homeZip: 12345",
               "homeCountry: Land" };
    // When the line after a trailing backslash is a property line, no continuation happens and the
    // backslash stays in the value.
    QTest::addRow("backslash-before-a-property-line")
        << QByteArray("NOTE:C:\\\r\nTEL:1") << QStringList { "notes: C:\\", "tel: main|1" };
    // An escaped backslash at the end is no continuation. The following line, which holds no
    // colon, adds nothing to the contact.
    QTest::addRow("escaped-backslash-at-end")
        << QByteArray("NOTE:a\\\\\r\nrest") << QStringList { "notes: a\\" };

    // Properties without a field of their own; what Tolvane writes reads back.
    QTest::addRow("custom-fields")
        << QByteArray("NICKNAME:Johny\r\nX-SHOE SIZE:42\r\nX-EMPTY:\r\nRELATED;TYPE=child:Kid")
        << QStringList { "custom NICKNAME: Johny", "custom SHOE SIZE: 42", "custom RELATED: Kid" };
    // A repeated custom name gets " 2" appended so both values are kept.
    QTest::addRow("custom-same-name-twice")
        << QByteArray("X-AIM:a\r\nX-AIM:b") << QStringList { "custom AIM: a", "custom AIM 2: b" };
    // None of these properties maps to a contact field or custom field, so describe yields an
    // empty list.
    QTest::addRow("nothing-of-the-contact") << QByteArray(
        "PRODID:-//x//EN\r\nREV:2012\r\nKEY;ENCODING=BASE64:QUJD\r\nitem1.X-ABLabel:x")
                                            << QStringList();
    // The escaped commas are unescaped. describe shows categories in quotes.
    QTest::addRow("categories-geo-gender")
        << QByteArray("CATEGORIES:Friends\\,Work\r\nGEO:48.2\\,16.3\r\nGENDER:F")
        << QStringList { "categories: \"Friends,Work\"", "geoData: 48.2,16.3", "gender: F" };
    // For Skype the "skype:" scheme is stripped into skypeAddress, and the label does not change
    // that. Another service's IMPP is kept whole as custom.
    QTest::addRow("skype-and-messaging")
        << QByteArray("item1.IMPP;X-SERVICE-TYPE=Skype:skype:john.doe\r\n"
                      "item1.X-ABLabel:_$!<Other>!$_\r\nIMPP;X-SERVICE-TYPE=AIM:aim:johnny")
        << QStringList { "skypeAddress: john.doe", "custom IMPP: aim:johnny" };
    // XING, Facebook, LinkedIn and Twitter map to their own fields, matched whatever the case. Any
    // other network becomes custom.
    QTest::addRow("social-profiles")
        << QByteArray("X-SOCIALPROFILE;type=XING:x\r\nX-SOCIALPROFILE;type=facebook:f\r\n"
                      "X-SOCIALPROFILE;type=LinkedIn:l\r\nX-SOCIALPROFILE;type=Twitter:t\r\n"
                      "X-SOCIALPROFILE;type=flickr:k")
        << QStringList { "XINGURL: x", "facebookURL: f", "LinkedInURL: l", "twitterURL: t",
               "custom SOCIALPROFILE: k" };
    // A date with no year is read as month 02, day 03 and shown as --02-03.
    QTest::addRow("birthday-without-year")
        << QByteArray("BDAY:--0203") << QStringList { "birthdate: --02-03" };
    // February 30 is no date, so the raw value is kept as a custom BDAY.
    QTest::addRow("birthday-no-such-day")
        << QByteArray("BDAY:--0230") << QStringList { "custom BDAY: --0230" };
    // A photo given by URI fills photoURL rather than photo data.
    QTest::addRow("photo-link") << QByteArray("PHOTO;VALUE=uri:http://x/a.jpg")
                                << QStringList { "photoURL: http://x/a.jpg" };
    // The \: and \" escapes, as Apple writes them, are removed.
    QTest::addRow("apple-escapes")
        << QByteArray("URL;TYPE=WORK:http\\://www.ibm.com\r\nNOTE:say \\\"hi\\\"")
        << QStringList { "notes: say \"hi\"", "businessURL: http://www.ibm.com" };
}

// Each row must read without a failure into exactly one contact whose describe output equals the
// expected list in order.
void TestvCardReadNothingLost::cards()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    const vCardReader::Result r = vCardReader::readBytes(card(body));
    QVERIFY2(r.failure.isEmpty(), qPrintable(r.failure));
    QCOMPARE(r.contacts.size(), 1);
    QCOMPARE(describe(*r.contacts[0]), expected);
}

// Files that say nothing of their encoding: UTF-16 and UTF-32 without a byte-order mark, and
// 8-bit text in the code page of the sender.
void TestvCardReadNothingLost::undeclaredEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lastNames");

    // Two cards whose names hold characters outside Latin-1, so only a correct guess of the wide
    // encoding gives both last names.
    const QString text
        = QString::fromUtf8("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Müller;Jörg\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ωμέγα;Άννα\r\nEND:VCARD\r\n");
    // The same text is encoded in each of the four wide encodings, one row each.
    for (const char* name : { "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE" })
        QTest::addRow("%s-without-mark", name) << encoded(
            name, text) << QStringList { QString::fromUtf8("Müller"), QString::fromUtf8("Ωμέγα") };

    // 2.1 cards as phones of their countries write them: 8-bit text, no CHARSET.
    auto cards21 = [](const char* encoding, const QList<QPair<QString, QString>>& people) {
        QByteArray bytes;
        // name is already "last;first" for N, and street is "street;city", which lands in the
        // street and locality parts of ADR.
        for (const auto& [name, street] : people)
            bytes += "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + encoded(encoding, name)
                + "\r\nADR;HOME:;;" + encoded(encoding, street) + "\r\nEND:VCARD\r\n";
        return bytes;
    };
    // Each code-page row holds enough 8-bit text for the reader to pick the sender's code page.
    // The expected last names show which one it chose.
    QTest::addRow("greek-1253") << cards21("windows-1253",
        { { QString::fromUtf8("Παπαδόπουλος;Γιώργος"), QString::fromUtf8("Οδός Ερμού 12;Αθήνα") },
            { QString::fromUtf8("Νικολάου;Ελένη"), QString::fromUtf8("Πανεπιστημίου 5;Πάτρα") } })
                                << QStringList { QString::fromUtf8("Παπαδόπουλος"),
                                       QString::fromUtf8("Νικολάου") };
    QTest::addRow("cyrillic-1251")
        << cards21("windows-1251",
               { { QString::fromUtf8("Смирнова;Анна"),
                     QString::fromUtf8("Невский проспект 10;Санкт-Петербург") },
                   { QString::fromUtf8("Петров;Иван"), QString::fromUtf8("ул. Ленина 5;Москва") } })
        << QStringList { QString::fromUtf8("Смирнова"), QString::fromUtf8("Петров") };
    QTest::addRow("czech-1250") << cards21("windows-1250",
        { { QString::fromUtf8("Dvořák;Jiří"), QString::fromUtf8("Příčná 5;Brno") },
            { QString::fromUtf8("Nováková;Šárka"), QString::fromUtf8("Žitná 12;Praha") } })
                                << QStringList { QString::fromUtf8("Dvořák"),
                                       QString::fromUtf8("Nováková") };
    QTest::addRow("german-1252") << cards21("windows-1252",
        { { QString::fromUtf8("Müller;Jörg"), QString::fromUtf8("Große Straße 5;Köln") } })
                                 << QStringList { QString::fromUtf8("Müller") };
    // A quoted-printable value of no CHARSET is 8-bit text as well.
    QTest::addRow("cyrillic-quoted-printable") << QByteArray(
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:=D1=EC=E8=F0=ED=EE=E2=E0;"
        "=C0=ED=ED=E0\r\nNOTE;ENCODING=QUOTED-PRINTABLE:=CD=E5=E2=F1=EA=E8=E9 "
        "=EF=F0=EE=F1=EF=E5=EA=F2\r\nEND:VCARD\r\n")
                                               << QStringList { QString::fromUtf8("Смирнова") };
    // A declared charset still decides its own line.
    QTest::addRow("declared-charset-wins") << QByteArray(
        "BEGIN:VCARD\r\nN;CHARSET=ISO-8859-1:M\xFCller\r\nNOTE:\xD1\xEC\xE8\xF0\xED\xEE\xE2\xE0 "
        "\xC0\xED\xED\xE0 \xCF\xE5\xF2\xF0\xEE\xE2\xED\xE0\r\nEND:VCARD\r\n")
                                           << QStringList { QString::fromUtf8("Müller") };
}

// Only last names are compared, in file order, after requiring that the read reported no failure.
void TestvCardReadNothingLost::undeclaredEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lastNames);
    const vCardReader::Result r = vCardReader::readBytes(bytes);
    QVERIFY2(r.failure.isEmpty(), qPrintable(r.failure));
    QStringList names;
    for (const ContactPtr& c : r.contacts)
        names << c->lastName;
    QCOMPARE(names, lastNames);
}

// Cards that end early or hold cards of their own.
void TestvCardReadNothingLost::fileStructure_data()
{
    // failure says whether a failure message is expected. contacts holds the describe output of
    // each contact, in the order read.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("contacts");
    QTest::addColumn<bool>("failure");

    // Lines end in LF only. The last card has no END, yet it is kept with every field read so far,
    // and a failure is reported.
    QTest::addRow("truncated-last-card")
        << QByteArray("BEGIN:VCARD\nN:A\nEND:VCARD\nBEGIN:VCARD\nN:B\nTEL:1\nEMAIL:b@x")
        << QList<QStringList> { { "lastName: A" },
               { "lastName: B", "tel: main|1", "email: main|b@x" } }
        << true;
    // Even a file whose only card is cut off yields that contact, here with its name split from
    // FN.
    QTest::addRow("truncated-only-card")
        << QByteArray("BEGIN:VCARD\r\nFN:Jane Roe\r\nNOTE:cut")
        << QList<QStringList> { { "lastName: Roe", "firstName: Jane", "notes: cut" } } << true;
    // A 2.1 AGENT with an empty value is followed by a nested card, which becomes its own contact
    // listed after the parent. The TEL after the nested END still belongs to the parent.
    QTest::addRow("agent-2.1") << QByteArray(
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Parent;Paula\r\nAGENT:\r\nBEGIN:VCARD\r\n"
        "VERSION:2.1\r\nN:Agent;Andy\r\nTEL:2\r\nEND:VCARD\r\nTEL:1\r\nEND:VCARD\r\n")
                               << QList<QStringList> { { "lastName: Parent", "firstName: Paula",
                                                           "tel: main|1" },
                                      { "lastName: Agent", "firstName: Andy", "tel: main|2" } }
                               << false;
    // The nested card starts on the AGENT line itself. The NOTE after its END returns to the
    // parent, and the following card is read as a third contact.
    QTest::addRow("agent-on-its-line")
        << QByteArray(
               "BEGIN:VCARD\r\nN:Parent;Paula\r\nAGENT:BEGIN:VCARD\r\nN:Agent;Andy\r\n"
               "END:VCARD\r\nNOTE:after\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Next\r\nEND:VCARD\r\n")
        << QList<QStringList> { { "lastName: Parent", "firstName: Paula", "notes: after" },
               { "lastName: Agent", "firstName: Andy" }, { "lastName: Next" } }
        << false;
    // A 3.0 AGENT holds its card as one escaped value: it stays a value of the card.
    QTest::addRow("agent-3.0-escaped")
        << card("N:Parent\r\nAGENT:BEGIN:VCARD\\nFN:Susan Thomas\\nEND:VCARD\\n")
        << QList<QStringList> { { "lastName: Parent",
               "custom AGENT: BEGIN:VCARD\r\nFN:Susan Thomas\r\nEND:VCARD\r\n" } }
        << false;
}

// Compares every contact's describe output and whether a failure was reported. A reported failure
// must mention that the file ends inside a card.
void TestvCardReadNothingLost::fileStructure()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, contacts);
    QFETCH(bool, failure);
    const vCardReader::Result r = vCardReader::readBytes(bytes);
    QList<QStringList> actual;
    for (const ContactPtr& c : r.contacts)
        actual << describe(*c);
    QCOMPARE(actual, contacts);
    QCOMPARE(!r.failure.isEmpty(), failure);
    if (failure)
        QVERIFY2(r.failure.contains(QLatin1String("ends inside a card")), qPrintable(r.failure));
}

QTEST_GUILESS_MAIN(TestvCardReadNothingLost)
#include "tst_vcardread_nothinglost.moc"
