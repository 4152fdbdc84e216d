// Cards written by the writer and read back by the card parser keep what they carried.

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "OtherReaders.h"
#include "app/App.h"
#include "app/DateReader.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "contact/FieldValue.h"
#include "platform/text/TextEncoding.h"
#include "vcard/vCardCardLosses.h"
#include "vcard/vCardReader.h"

using V = SystemInformation::evCardFormatVersion;

namespace
{

// Produces genuinely encoded image bytes rather than arbitrary ones, so the photo round trip also
// covers data in a real image format. The 40 by 30 white image gets a dark red rectangle and is
// saved as JPEG into an in-memory buffer.
QByteArray realJpeg()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(5, 5, 20, 10, Qt::darkRed);
    // The painter has to be ended before the image is saved, so the rectangle is finished and the
    // image is no longer held by an active painter.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Deterministic bytes that cover every byte value, including zero, CR and LF, which the writer has
// to encode. Because 37 is odd, the map from i to (i*37+11) mod 256 hits each value once in any
// 256 consecutive indices. For example, i=0 gives 11, i=1 gives 48 and i=7 gives 270, which masks
// to 14.
QByteArray patternBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 37 + 11) & 0xFF);
    return bytes;
}

// Fills a contact with text that needs vCard escaping: commas, semicolons, backslashes, CRLF line
// breaks and non-ASCII umlauts. An empty optional means the contact has no photo at all. An empty
// byte array means a photo that is present but holds nothing.
ContactPtr richContact(const std::optional<QByteArray>& photo)
{
    auto c = std::make_shared<Contact>();
    c->firstName = QStringLiteral("Anna");
    c->lastName = QStringLiteral("M\u00FCller-Meier");
    c->businessName = QStringLiteral("Acme, Inc.");
    c->compartment = QStringLiteral("Sales; EMEA");
    c->jobtitle = QStringLiteral("Engineer");
    c->notes = QStringLiteral("Call after 5, please;\r\nC:\\new\\path\r\nthird line");
    c->homePage = QStringLiteral("http://anna.example/?a=1,b=2");
    c->businessURL = QStringLiteral("https://acme.example/anna");
    c->birthdate = QStringLiteral("1980-05-17");
    c->homeStreet = QStringLiteral("Hauptstr. 1");
    c->homeZip = QStringLiteral("10115");
    c->homeCity = QStringLiteral("Berlin");
    c->homeProvince = QStringLiteral("BE");
    c->homeCountry = QStringLiteral("Germany");
    c->businessStreet = QStringLiteral("Ring 2; Hof");
    c->businessZip = QStringLiteral("80331");
    c->businessCity = QStringLiteral("M\u00FCnchen");
    c->businessProvince = QStringLiteral("BY");
    c->businessCountry = QStringLiteral("Germany");
    // Every e-mail label and every phone label is used once, so each has to survive the write and
    // be read back under the same label.
    c->eMailAddresses << eMailAddress(
        Language::kBusinessEmail(), QStringLiteral("anna@acme.example"))
                      << eMailAddress(Language::kHomeEmail(), QStringLiteral("anna@home.example"))
                      << eMailAddress(Language::kOtherEmail(), QStringLiteral("a@other.example"));
    c->phoneNumbers << phoneNumber(Language::kHomePhone(), QStringLiteral("+49 30 1"))
                    << phoneNumber(Language::kBusinessPhone(), QStringLiteral("+49 30 2"))
                    << phoneNumber(Language::kMobile(), QStringLiteral("+49 170 3"))
                    << phoneNumber(Language::kOtherPhone(), QStringLiteral("+49 30 4"))
                    << phoneNumber(Language::kHomeFax(), QStringLiteral("+49 30 5"))
                    << phoneNumber(Language::kBusinessFax(), QStringLiteral("+49 30 6"))
                    << phoneNumber(Language::kOtherFax(), QStringLiteral("+49 30 7"));
    // A custom field, so the round trip also has to carry values outside the fixed fields.
    c->customFieldValues().setValue(QStringLiteral("Shoe size"), QStringLiteral("42"));
    // The photo is stored exactly as given, so the empty and absent cases reach the writer as two
    // different states.
    c->photoBinaryString = photo;
    return c;
}

// Joins each label with its number so that a failing QCOMPARE shows the exact pair that changed.
// List order counts, so a reordering also fails.
QStringList phoneTexts(const Contact& c)
{
    QStringList texts;
    for (const phoneNumber& phone : c.phoneNumbers)
        texts << phone.label + QStringLiteral(" = ") + phone.number;
    return texts;
}

// Same as phoneTexts, for e-mail label and address pairs in their order.
QStringList eMailTexts(const Contact& c)
{
    QStringList texts;
    for (const eMailAddress& address : c.eMailAddresses)
        texts << address.label + QStringLiteral(" = ") + address.address;
    return texts;
}

// Fields a round trip cannot bring back as they were set: the picture address downloads (its
// photo is written, see the writer tests), the two combined name fields are other ways of
// setting first and last name, and a whole home or business address is written from its parts.
bool roundTrips(eNums::eFieldName field, V version)
{
    using F = eNums::eFieldName;
    // Fields that can only be set by other routes, or that cannot come back, are left out of both
    // filling and comparing in everyField.
    switch (field) {
    case F::pictureURL:
    case F::firstNameLastName:
    case F::lastNameCommaFirstName:
    case F::homeAddress:
    case F::businessAddress:
        return false;
    case F::gender:
        return version == V::version40; // 2.1 and 3.0 have no GENDER
    default:
        return true;
    }
}

// A value for every field, made of the words given (text the encoding can hold).
QString valueFor(eNums::eFieldName field, int index, const QStringList& words)
{
    using F = eNums::eFieldName;
    // Words are used in turn by field index. With six words, field 7 gets words[1]. Adding the
    // index in the default case keeps every field's value distinct, so a value read into the wrong
    // field is caught.
    const QString word = words.at(index % words.size());
    switch (field) {
    case F::birthdate:
        return QStringLiteral("1980-05-17");
    case F::gender:
        return QStringLiteral("F");
    case F::geoData:
        return QStringLiteral("48.2,16.3");
    case F::businessEmail:
    case F::homeEmail:
    case F::otherEmail:
        // E-mail values are plain ASCII and numbered per field, so they are valid in every code
        // page and never repeat.
        return QStringLiteral("mail%1@example.org").arg(index);
    case F::otherAddress:
        // A two-line address, so the CRLF inside a value has to be escaped and restored.
        return word + QStringLiteral(" 1\r\n") + words.at((index + 1) % words.size())
            + QStringLiteral(" 2");
    case F::notes:
        // Notes combine a comma, a semicolon, CRLF and a backslash, which are all characters that
        // vCard text escaping touches.
        return word + QStringLiteral(", ") + word + QStringLiteral(";\r\nC:\\") + word;
    default:
        return word + u' ' + QString::number(index);
    }
}

bool sameValue(eNums::eFieldName field, const FieldValue& a, const FieldValue& b)
{
    // The writer may change how the birth date is spelled. Comparing the dates DateReader makes of
    // both texts treats 1980-05-17 and 19800517 as the same value.
    if (field == eNums::eFieldName::birthdate)
        return DateReader::readDate(fieldValueToText(a))
            == DateReader::readDate(fieldValueToText(b));
    return a == b;
}

// What vobject, a general vCard library, reads of each card: its BDAY and GENDER values, its
// LABEL line and the LABEL parameter of its ADR line, as they are present.
QJsonArray vobjectReadsCards(const QList<QByteArray>& cards)
{
    // The temporary directory and its card files are removed when the function returns, which is
    // after the Python run has read them.
    QTemporaryDir dir;
    QStringList paths;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("card%1.vcf").arg(i));
        QFile file(path);
        // A failed or short write fails the test and returns an empty array. The caller's size
        // check then fails too.
        if (!file.open(QIODevice::WriteOnly) || file.write(cards[i]) != cards[i].size()) {
            QTest::qFail("a card could not be written for vobject", __FILE__, __LINE__);
            return {};
        }
        paths << path;
    }
    // The script opens each file with newline='' so Python keeps the CRLF line ends as they were
    // written. It takes the first BDAY, GENDER and LABEL value and the first LABEL parameter of
    // the first ADR. It prints one JSON object per path, in the order of the paths.
    const OtherReaders::PythonRun run = OtherReaders::runPython(QStringLiteral("vobject"),
        QStringLiteral(
            "import json, sys, vobject\n"
            "out = []\n"
            "for path in sys.argv[1:]:\n"
            "    card = vobject.readOne(open(path, encoding='utf-8', newline='').read())\n"
            "    seen = {}\n"
            "    for name in ('bday', 'gender', 'label'):\n"
            "        if name in card.contents:\n"
            "            seen[name] = card.contents[name][0].value\n"
            "    if 'adr' in card.contents and 'LABEL' in card.adr.params:\n"
            "        seen['adrLabel'] = card.adr.params['LABEL'][0]\n"
            "    out.append(seen)\n"
            "print(json.dumps(out))"),
        paths);
    // A Python or vobject problem fails the test with the reason the runner reports.
    if (!run.ok) {
        QTest::qFail(qPrintable(QStringLiteral("vobject: ") + run.problem), __FILE__, __LINE__);
        return {};
    }
    // Output that does not parse as a JSON array yields an empty array, and the caller's count
    // comparison then fails.
    return QJsonDocument::fromJson(run.output).array();
}

// A BDAY value as a reader takes it: a date of four-digit year, month and day, with or
// without hyphens; nothing else.
QDate bdayValueDate(const QString& value)
{
    // The pattern is compiled once. The anchors reject any time or zone after the date: 1980-05-17
    // and 19800517 both match, while 1980-05-17T10:00 gives an invalid QDate. The hyphens are
    // optional one by one, so 1980-0517 matches too.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(value);
    if (!match.hasMatch())
        return {};
    // A month or day out of range, such as 13, still matches the pattern but makes an invalid
    // QDate.
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

// A 4.0 parameter value with its RFC 6868 escapes undone.
QString caretDecoded(const QString& value)
{
    // ^n becomes CRLF, ^' becomes a double quote and ^^ becomes a caret. A caret before any other
    // character, or at the end, is kept as is. For example, Flat ^'3^' ^^ Hof decodes to Flat "3"
    // ^ Hof.
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'^' && i + 1 < value.size()) {
            const QChar next = value[i + 1];
            if (next == u'n' || next == u'\'' || next == u'^') {
                text += next == u'n' ? QStringLiteral("\r\n")
                    : next == u'^'   ? QStringLiteral("^")
                                     : QStringLiteral("\"");
                // Skips the escaped character so it is not appended a second time.
                ++i;
                continue;
            }
        }
        text += value[i];
    }
    return text;
}

} // namespace

class tst_vcardwrite_roundtrip : public QObject
{
    Q_OBJECT

private slots:
    // A fixed default locale keeps date reading independent of the machine.
    // gridValuesKeepTheirMeaning sets its own locale and puts this one back.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }

    // Four photo cases for each of the three versions make twelve rows: no photo, an empty photo,
    // 1000 pattern bytes and a real JPEG.
    void roundTrip_data()
    {
        QTest::addColumn<V>("version");
        QTest::addColumn<std::optional<QByteArray>>("photo");
        const std::pair<const char*, V> versions[]
            = { { "2.1", V::version21 }, { "3.0", V::version30 }, { "4.0", V::version40 } };
        for (const auto& [name, version] : versions) {
            QTest::addRow("%s-no-photo", name) << version << std::optional<QByteArray>();
            QTest::addRow("%s-empty-photo", name) << version << std::optional(QByteArray());
            QTest::addRow("%s-1000-bytes", name) << version << std::optional(patternBytes(1000));
            QTest::addRow("%s-jpeg", name) << version << std::optional(realJpeg());
        }
    }
    void roundTrip()
    {
        QFETCH(V, version);
        QFETCH(std::optional<QByteArray>, photo);
        // The pattern row is exactly 1000 bytes, so only a larger photo is checked, and it has to
        // start with the JPEG start-of-image marker.
        if (photo && photo->size() > 1000)
            QVERIFY(photo->startsWith("\xFF\xD8"));
        const ContactPtr original = richContact(photo);
        // The card is written as UTF-8 and read back by decoding it as UTF-8 and handing the text
        // to the Contact constructor.
        const QByteArray card = original->tovCardString(
            std::make_shared<cBoolean>(false), version, TextEncoding::utf8());
        const Contact back(QString::fromUtf8(card));

        QCOMPARE(back.firstName, original->firstName);
        QCOMPARE(back.lastName, original->lastName);
        QCOMPARE(back.businessName, original->businessName);
        QCOMPARE(back.compartment, original->compartment);
        QCOMPARE(back.jobtitle, original->jobtitle);
        QCOMPARE(back.notes, original->notes);
        QCOMPARE(back.homePage, original->homePage);
        QCOMPARE(back.businessURL, original->businessURL);
        // The birth date is checked as a date, since its text form may change in the card.
        const std::optional<QDate> birthday = DateReader::readDate(back.birthdate);
        QVERIFY2(birthday, qPrintable(back.birthdate));
        QCOMPARE(*birthday, QDate(1980, 5, 17));

        QCOMPARE(back.homeStreet, original->homeStreet);
        QCOMPARE(back.homeZip, original->homeZip);
        QCOMPARE(back.homeCity, original->homeCity);
        QCOMPARE(back.homeProvince, original->homeProvince);
        QCOMPARE(back.homeCountry, original->homeCountry);
        QCOMPARE(back.businessStreet, original->businessStreet);
        QCOMPARE(back.businessZip, original->businessZip);
        QCOMPARE(back.businessCity, original->businessCity);
        QCOMPARE(back.businessProvince, original->businessProvince);
        QCOMPARE(back.businessCountry, original->businessCountry);

        QCOMPARE(eMailTexts(back), eMailTexts(*original));
        QCOMPARE(phoneTexts(back), phoneTexts(*original));

        // Comparing has_value separately makes the empty-photo row require a photo that is present
        // and empty, not an absent one.
        QCOMPARE(back.photoBinaryString.has_value(), photo.has_value());
        if (photo)
            QCOMPARE(*back.photoBinaryString, *photo);
    }

    // A contact with every field filled, written and read back as a file, is the contact it
    // was: in every version and in the code pages a 2.1 export is written in.
    void everyField_data()
    {
        // Mixed Greek, Cyrillic and CJK words appear only in the UTF-8 rows. Each code page row
        // uses words that its code page can hold, so no character has to be dropped.
        QTest::addColumn<V>("version");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QStringList>("words");
        const QStringList german { QString::fromUtf8("Müller"), QString::fromUtf8("Jörg"),
            QString::fromUtf8("Köln"), QString::fromUtf8("Straße"), QString::fromUtf8("Grüße"),
            QString::fromUtf8("Bäckerei") };
        const QStringList mixed = german
            + QStringList { QString::fromUtf8("Ωμέγα"), QString::fromUtf8("Иван"),
                  QString::fromUtf8("山田") };
        QTest::addRow("2.1-utf-8") << V::version21 << "UTF-8" << mixed;
        QTest::addRow("3.0") << V::version30 << "UTF-8" << mixed;
        QTest::addRow("4.0") << V::version40 << "UTF-8" << mixed;
        QTest::addRow("2.1-windows-1252") << V::version21 << "windows-1252" << german;
        QTest::addRow("2.1-windows-1250")
            << V::version21 << "windows-1250"
            << QStringList { QString::fromUtf8("Dvořák"), QString::fromUtf8("Jiří"),
                   QString::fromUtf8("Příčná"), QString::fromUtf8("Brno"),
                   QString::fromUtf8("Česká"), QString::fromUtf8("Žitná") };
        QTest::addRow("2.1-windows-1251")
            << V::version21 << "windows-1251"
            << QStringList { QString::fromUtf8("Смирнова"), QString::fromUtf8("Анна"),
                   QString::fromUtf8("Невский"), QString::fromUtf8("проспект"),
                   QString::fromUtf8("Москва"), QString::fromUtf8("улица") };
        QTest::addRow("2.1-windows-1253")
            << V::version21 << "windows-1253"
            << QStringList { QString::fromUtf8("Παπαδόπουλος"), QString::fromUtf8("Γιώργος"),
                   QString::fromUtf8("Οδός"), QString::fromUtf8("Ερμού"),
                   QString::fromUtf8("Αθήνα"), QString::fromUtf8("Ελλάδα") };
    }
    void everyField()
    {
        QFETCH(V, version);
        QFETCH(QString, encoding);
        QFETCH(QStringList, words);
        Contact original;
        // The loop index feeds valueFor, which gives each field a different value.
        const QList<eNums::eFieldName>& fields = Contact::getImportableFieldNames();
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (roundTrips(fields[i], version))
                original.setFieldValue(fields[i], valueFor(fields[i], int(i), words));
        original.customFieldValues().setValue(QStringLiteral("Shoe size"), words.first());
        // The encoding name is turned into a TextEncoding, so each 2.1 row is written in its own
        // code page.
        const QByteArray card = original.tovCardString(
            std::make_shared<cBoolean>(false), version, TextEncoding::fromInternetName(encoding));

        // No encoding is passed to the reader, so reading back relies only on what the card's
        // bytes carry.
        const vCardReader::Result read = vCardReader::readBytes(card);
        QVERIFY2(read.failure.isEmpty(), qPrintable(read.failure));
        QCOMPARE(read.contacts.size(), 1);
        const Contact& back = *read.contacts.first();
        for (const eNums::eFieldName field : fields) {
            if (!roundTrips(field, version))
                continue;
            const FieldValue was = original.getFieldValue(field);
            const FieldValue is = back.getFieldValue(field);
            // Makes sure the field was actually filled, so two empty values cannot pass the
            // comparison.
            QVERIFY2(!fieldValueToText(was).isEmpty(),
                qPrintable(eNums::getUserFriendlyFieldName(field) + ": not filled"));
            // On failure the message names the field and shows its text before and after.
            QVERIFY2(sameValue(field, was, is),
                qPrintable(eNums::getUserFriendlyFieldName(field) + ": " + fieldValueToText(was)
                    + " became " + fieldValueToText(is)));
        }
        QCOMPARE(back.customFieldValues().value(QStringLiteral("Shoe size")), words.first());
    }

    // Values of a grid as databases, spreadsheets and people write them, exported to each
    // version and read back by the program and by vobject: each comes back meaning what the
    // grid showed (a birth date the same day, a gender the same words, a whole address the
    // same text), or the card's losses say what was not written, as the export's message then
    // does.
    void gridValuesKeepTheirMeaning_data()
    {
        QTest::addColumn<QString>("locale");
        // The field is stored as an int and cast back to the enum when fetched.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        // A birth date: the day it means (none: no date in the locale). A gender: the words it
        // comes back as. A whole address: the text.
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("sex"); // the 4.0 sex letter of a gender
        const int birthdate = int(eNums::eFieldName::birthdate);
        const int gender = int(eNums::eFieldName::gender);
        const int address = int(eNums::eFieldName::homeAddress);
        // Date rows: an empty day means that no date is expected from the value in that locale.
        // The sex column is unused for these rows.
        const auto date = [birthdate](const char* name, const char* locale, const char* value,
                              const char* day) {
            QTest::addRow("%s", name) << locale << birthdate << value << day << QString();
        };
        date("database-midnight", "de_DE", "1980-05-17 00:00:00", "1980-05-17");
        date("iso-t-time", "de_DE", "1980-05-17T10:00:00", "1980-05-17");
        date("iso-t-zulu", "de_DE", "1980-05-17T00:00:00Z", "1980-05-17");
        date("iso-t-offset", "de_DE", "1980-05-17T00:00:00+02:00", "1980-05-17");
        date("german-minutes", "de_DE", "17.05.1980 00:00", "1980-05-17");
        date("german-seconds", "de_DE", "17.05.1980 00:00:00", "1980-05-17");
        date("german-time", "de_DE", "17.05.1980 10:30", "1980-05-17");
        date("basic", "de_DE", "19800517", "1980-05-17");
        date("two-digit-year", "de_DE", "17.05.80", "1980-05-17");
        date("us-seconds-am", "en_US", "5/17/1980 12:00:00 AM", "1980-05-17");
        // The US form read under the German locale is expected to mean no date.
        date("us-form-in-germany", "de_DE", "5/17/1980 12:00:00 AM", "");
        // Years below 1000 still have to read back as the same day.
        date("placeholder-year-1", "de_DE", "0001-01-01", "0001-01-01");
        date("year-999", "de_DE", "0999-01-01", "0999-01-01");
        date("year-999-german", "de_DE", "01.01.0999", "0999-01-01");
        // Gender rows: the grid value, the words it comes back as, and the expected 4.0 sex
        // letter. The letter is empty where the words imply none, and Herr comes back as M.
        const auto words
            = [gender](const char* name, const char* value, const char* back, const char* sex) {
                  QTest::addRow("%s", name) << "de_DE" << gender << QString::fromUtf8(value)
                                            << QString::fromUtf8(back) << QString::fromLatin1(sex);
              };
        words("male", "male", "male", "M");
        words("maennlich", "m\u00E4nnlich", "m\u00E4nnlich", "M");
        words("nonbinary", "nonbinary", "nonbinary", "O");
        words("weiblich", "weiblich", "weiblich", "F");
        words("divers", "divers", "divers", "O");
        words("x", "x", "x", "");
        words("letter", "M", "M", "M");
        words("salutation", "Herr", "M", "M");
        words("own-words-with-comma", "female, she/her", "female, she/her", "");
        words("unspecified", "Unspecified", "Unspecified", "U");
        words("unknown-letter", "U", "U", "U");
        words("none-letter", "N", "N", "N");
        // Whole-address rows expect the same text back. Their backslashes, literal backslash-n,
        // quotes, carets and semicolons all have meaning in vCard or RFC 6868 escaping.
        const auto whole = [address](const char* name, const char* value) {
            QTest::addRow("%s", name) << "de_DE" << address << value << value << QString();
        };
        whole("backslashes", "C:\\Users\\Anna\r\nHauptstr. 1");
        whole("backslash-n", "Flat \\n 3\r\nRing 2");
        whole("caret-quote-semicolon", "Flat \"3\" ^ Hof; hinten\r\nRing 2");
    }
    void gridValuesKeepTheirMeaning()
    {
        QFETCH(QString, locale);
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, back);
        QFETCH(QString, sex);
        // The previous default locale is saved, and the scope guard restores it on every exit,
        // including a failed QCOMPARE that returns early.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        const auto kind = eNums::eFieldName(field);
        // An empty back text gives an invalid QDate, which is the no-date case. For gender and
        // address rows the date is not used.
        const QDate day = QDate::fromString(back, Qt::ISODate);

        QList<QByteArray> cards;
        // Cards are collected in the order 2.1, 3.0, 4.0, so cards[1] and cards[2] are the 3.0 and
        // 4.0 cards given to vobject.
        for (const V version : { V::version21, V::version30, V::version40 }) {
            const QByteArray name = version == V::version21 ? "2.1"
                : version == V::version30                   ? "3.0"
                                                            : "4.0";
            // As the export fills a contact from a grid row.
            Contact c;
            c.lastName = QStringLiteral("Row");
            c.setFieldValue(kind, value);
            vCardCardLosses losses;
            const QByteArray card = c.tovCardString(
                std::make_shared<cBoolean>(false), version, TextEncoding::utf8(), &losses);
            cards << card;
            const vCardReader::Result read = vCardReader::readBytes(card);
            QCOMPARE(read.contacts.size(), 1);
            const Contact& is = *read.contacts.first();
            const QByteArray said = name + ": " + card;
            // The grid value must not spill into a custom field.
            QVERIFY2(is.customFieldValues().isEmpty(), said.constData());
            switch (kind) {
            case eNums::eFieldName::birthdate:
                // A readable date has to come back as the same day with no loss. Unreadable text
                // is kept as text only in 4.0. In 2.1 and 3.0 it is left out, and the loss is
                // recorded.
                if (day.isValid()) {
                    QVERIFY2(!losses.birthday, said.constData());
                    QCOMPARE(DateReader::readDate(is.birthdate), day);
                } else if (version == V::version40) {
                    // Kept as the text the grid showed.
                    QVERIFY2(!losses.birthday, said.constData());
                    QCOMPARE(is.birthdate, value);
                } else {
                    QVERIFY2(losses.birthday, said.constData());
                    QVERIFY2(!card.contains("BDAY"), said.constData());
                }
                break;
            case eNums::eFieldName::gender:
                // An unknown gender left out of 2.1 and 3.0 loses nothing worth a word.
                QCOMPARE(losses.gender, version != V::version40 && sex != u"U");
                // Only a 4.0 card carries the gender back.
                QCOMPARE(is.rare().gender, version == V::version40 ? back : QString());
                break;
            default:
                QCOMPARE(is.homeAddress(), back);
                break;
            }
            // The cards are written in UTF-8, so no character may ever be lost.
            QVERIFY(!losses.characters);
        }

        // vobject reads 3.0 and 4.0 as they are meant.
        const QJsonArray seen = vobjectReadsCards({ cards[1], cards[2] });
        QCOMPARE(seen.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QJsonObject card = seen[i].toObject();
            const bool is40 = i == 1;
            switch (kind) {
            case eNums::eFieldName::birthdate:
                // A valid day must be what vobject's BDAY text means. Otherwise the 4.0 card keeps
                // the grid text as its BDAY, and the 3.0 card has none.
                if (day.isValid())
                    QCOMPARE(bdayValueDate(card.value(QStringLiteral("bday")).toString()), day);
                else
                    QCOMPARE(
                        card.value(QStringLiteral("bday")).toString(), is40 ? value : QString());
                break;
            case eNums::eFieldName::gender: {
                const QString stated = card.value(QStringLiteral("gender")).toString();
                if (!is40) {
                    QCOMPARE(stated, QString());
                    break;
                }
                // The sex, then the person's words (a lone letter stands for itself).
                const qsizetype semicolon = stated.indexOf(u';');
                QCOMPARE(stated.left(semicolon), sex);
                QCOMPARE(semicolon < 0 ? stated : stated.mid(semicolon + 1), back);
                break;
            }
            default:
                // In 4.0 the whole address is in the ADR LABEL parameter and needs its caret
                // escapes undone. In 3.0 it is the LABEL line, which vobject returns with LF line
                // ends, so the expected CRLF is turned into LF.
                if (is40)
                    QCOMPARE(caretDecoded(card.value(QStringLiteral("adrLabel")).toString()), back);
                else
                    QCOMPARE(card.value(QStringLiteral("label")).toString(),
                        QString(back).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
                break;
            }
        }
    }

    // 2.1 in a code page reads back through the bytes the writer produced.
    void roundTrip21CodePage()
    {
        // Without a photo, the check is only about text in the code page.
        const ContactPtr original = richContact(std::nullopt);
        const QByteArray card = original->tovCardString(
            std::make_shared<cBoolean>(false), V::version21, TextEncoding::windows1252());
        // The umlaut of Müller appears as the single byte it has in windows-1252, which shows the
        // card was written in the code page and not in UTF-8.
        QVERIFY(card.contains("M\xFC"));
        // The bytes are decoded with the same code page before the text is parsed.
        const Contact back(TextEncoding::windows1252().decode(card));
        QCOMPARE(back.lastName, original->lastName);
        QCOMPARE(back.businessCity, original->businessCity);
        QCOMPARE(back.notes, original->notes);
        QCOMPARE(phoneTexts(back), phoneTexts(*original));
    }
};

// The test uses the full test main rather than the GUI-less one, since realJpeg paints and saves a
// QImage.
QTEST_MAIN(tst_vcardwrite_roundtrip)
#include "tst_vcardwrite_roundtrip.moc"
