// Cards written by the writer and read back by the card parser keep what they carried.

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QtTest>

#include "app/App.h"
#include "app/DateReader.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "platform/text/TextEncoding.h"

using V = SystemInformation::evCardFormatVersion;

namespace
{

QByteArray realJpeg()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(5, 5, 20, 10, Qt::darkRed);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QByteArray patternBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 37 + 11) & 0xFF);
    return bytes;
}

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
    c->customFieldValues().setValue(QStringLiteral("Shoe size"), QStringLiteral("42"));
    c->photoBinaryString = photo;
    return c;
}

QStringList phoneTexts(const Contact& c)
{
    QStringList texts;
    for (const phoneNumber& phone : c.phoneNumbers)
        texts << phone.label + QStringLiteral(" = ") + phone.number;
    return texts;
}

QStringList eMailTexts(const Contact& c)
{
    QStringList texts;
    for (const eMailAddress& address : c.eMailAddresses)
        texts << address.label + QStringLiteral(" = ") + address.address;
    return texts;
}

} // namespace

class tst_vcardwrite_roundtrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }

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
        if (photo && photo->size() > 1000)
            QVERIFY(photo->startsWith("\xFF\xD8"));
        const ContactPtr original = richContact(photo);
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

        QCOMPARE(back.photoBinaryString.has_value(), photo.has_value());
        if (photo)
            QCOMPARE(*back.photoBinaryString, *photo);
    }

    // 2.1 in a code page reads back through the bytes the writer produced.
    void roundTrip21CodePage()
    {
        const ContactPtr original = richContact(std::nullopt);
        const QByteArray card = original->tovCardString(
            std::make_shared<cBoolean>(false), V::version21, TextEncoding::windows1252());
        QVERIFY(card.contains("M\xFC"));
        const Contact back(TextEncoding::windows1252().decode(card));
        QCOMPARE(back.lastName, original->lastName);
        QCOMPARE(back.businessCity, original->businessCity);
        QCOMPARE(back.notes, original->notes);
        QCOMPARE(phoneTexts(back), phoneTexts(*original));
    }
};

QTEST_MAIN(tst_vcardwrite_roundtrip)
#include "tst_vcardwrite_roundtrip.moc"
