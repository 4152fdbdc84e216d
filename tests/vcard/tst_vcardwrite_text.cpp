// The text layer of the card writer: escaping appended in place, the conversion of finished
// cards into their encoding, and cards that must not share the writer's reused texts.

#include <QLocale>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include "app/Language.h"
#include "app/StringExtensions.h"
#include "contact/Contact.h"
#include "contact/cBoolean.h"
#include "platform/text/TextEncoding.h"
#include "vcard/vCardLineText.h"
#include "vcard/vCardOutputEncoding.h"

using V = SystemInformation::evCardFormatVersion;

namespace
{

TextEncoding encodingNamed(const char* name)
{
    const TextEncoding encoding = TextEncoding::fromInternetName(QString::fromLatin1(name));
    if (encoding.isNull())
        qFatal("no encoding %s in the catalogue", name);
    return encoding;
}

QString surrogatePair()
{
    return QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600
}

ContactPtr contactWithPhones(const QString& name, int phones)
{
    auto c = std::make_shared<Contact>();
    c->firstName = name;
    c->notes = name + QStringLiteral(" note");
    for (int i = 0; i < phones; ++i)
        c->phoneNumbers << phoneNumber(Language::kMobile(), name + QString::number(i));
    return c;
}

} // namespace

class tst_vcardwrite_text : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }

    void escaping_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("lineEndsOnly");
        QTest::addRow("plain") << "Anna"
                               << "Anna"
                               << "Anna";
        QTest::addRow("empty") << ""
                               << ""
                               << "";
        QTest::addRow("separators") << "a,b;c\\d"
                                    << "a\\,b\\;c\\\\d"
                                    << "a,b;c\\d";
        QTest::addRow("crlf-one-escape") << "a\r\nb"
                                         << "a\\nb"
                                         << "a\\nb";
        QTest::addRow("cr-cr-lf") << "a\r\r\nb"
                                  << "a\\n\\nb"
                                  << "a\\n\\nb";
        QTest::addRow("lf-cr") << "\n\r"
                               << "\\n\\n"
                               << "\\n\\n";
        QTest::addRow("only-specials") << ",;\\"
                                       << "\\,\\;\\\\"
                                       << ",;\\";
        QTest::addRow("trailing-cr") << "x\r"
                                     << "x\\n"
                                     << "x\\n";
        QTest::addRow("non-ascii") << "Straße, Köln"
                                   << "Straße\\, Köln"
                                   << "Straße, Köln";
        QTest::addRow("pair-kept")
            << surrogatePair() + ";" << surrogatePair() + "\\;" << surrogatePair() + ";";
    }
    void escaping()
    {
        QFETCH(QString, value);
        QFETCH(QString, escaped);
        QFETCH(QString, lineEndsOnly);
        // Appended after what the text already holds, never replacing it.
        QString text = QStringLiteral("P:");
        vCardLineText::appendEscaped(text, value);
        QCOMPARE(text, QStringLiteral("P:") + escaped);
        // The same escaping as the string helper used by everything else that writes vCard text.
        QCOMPARE(escaped, StringExtensions::getvCardFriendlyString(value));

        text = QStringLiteral("P:");
        vCardLineText::appendWithEscapedLineEnds(text, value);
        QCOMPARE(text, QStringLiteral("P:") + lineEndsOnly);
    }

    // The conversion gives the same bytes as the text encoding itself, also when the reused
    // per-encoding table meets a character for the first time, a character the code page
    // lacks, or an encoding whose characters do not each take one byte.
    void outputEncoding_data()
    {
        QTest::addColumn<QString>("encodingName");
        QTest::addColumn<QStringList>("texts");
        const QStringList western { "BEGIN:VCARD\r\nN:M\u00FCller;J\u00F6rg", "\u20AC 5, \u2013 ok",
            "\u03A9 lacks", "a" + surrogatePair() + "b", QString(QChar(0xD800)) + "lone",
            "\u0081\u008D\u008F\u0090\u009D", "\u0100\u0141", "plain ascii", "" };
        QTest::addRow("windows-1252") << "windows-1252" << western;
        QTest::addRow("ISO-8859-1") << "ISO-8859-1" << western;
        QTest::addRow("ISO-8859-2") << "ISO-8859-2" << western;
        QTest::addRow("US-ASCII") << "US-ASCII" << western;
        QTest::addRow("KOI8-R") << "KOI8-R"
                                << (QStringList { "\u0416\u043E\u0440\u0430" } + western);
        QTest::addRow("macintosh") << "macintosh" << western;
        QTest::addRow("IBM437") << "IBM437" << western;
        const QStringList japanese { "ascii first", "\u4E2D\u6587 kanji", "ascii again",
            "\uFF76\uFF80\uFF76\uFF85 half-width", "\u00FC" };
        QTest::addRow("ISO-2022-JP") << "ISO-2022-JP" << japanese;
        QTest::addRow("Shift_JIS") << "Shift_JIS" << japanese;
        QTest::addRow("EUC-JP") << "EUC-JP" << japanese;
        QTest::addRow("GB18030") << "GB18030" << (QStringList { "ascii" } + japanese);
        QTest::addRow("UTF-8") << "UTF-8" << (western + japanese);
        QTest::addRow("UTF-16LE") << "UTF-16LE" << western;
    }
    void outputEncoding()
    {
        QFETCH(QString, encodingName);
        QFETCH(QStringList, texts);
        const TextEncoding encoding = encodingNamed(qPrintable(encodingName));
        // Twice through, so the second round reads what the first one learnt.
        for (int round = 0; round < 2; ++round) {
            for (const QString& text : texts) {
                QCOMPARE(vCardOutputEncoding::encode(text, encoding), encoding.encode(text));
                // Another encoding in between must not leave its table behind.
                const TextEncoding other = encoding == TextEncoding::windows1252()
                    ? encodingNamed("ISO-8859-2")
                    : TextEncoding::windows1252();
                QCOMPARE(vCardOutputEncoding::encode(text, other), other.encode(text));
            }
        }
    }

    // Every encoding of the catalogue, over texts of many scripts, ASCII control characters
    // included: the same bytes as the encoding's own conversion.
    void everyCatalogueEncoding()
    {
        const QStringList texts { QStringLiteral("BEGIN:VCARD\r\nN:Plain;Text\t\x01\x7F"),
            QString::fromUtf8("Gr\u00FC\u00DFe \u00C6\u00D8\u00C5 \u0152\u0160 \u20AC"),
            QString::fromUtf8("\u0416\u0443\u043A \u0391\u03B2\u03B3 \u05D0\u05D1 \u0627\u0644"),
            QString::fromUtf8("\u0E01\u0E02 \u1EA0\u01A1 \u0104\u0119\u0142"),
            QString::fromUtf8("\u4E2D\u6587 \u65E5\u672C \uD55C\uAD6D \uFF76\uFF85"),
            QStringLiteral("ASCII again, to follow the others") };
        for (const TextEncoding& encoding : TextEncoding::all()) {
            for (int round = 0; round < 2; ++round) {
                for (const QString& text : texts) {
                    QVERIFY2(vCardOutputEncoding::encode(text, encoding) == encoding.encode(text),
                        qPrintable(encoding.internetName() + QStringLiteral(": ") + text));
                }
            }
        }
    }

    void utf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("ascii") << "BEGIN:VCARD\r\nEND:VCARD";
        QTest::addRow("two-byte") << "M\u00FCller \u00DF";
        QTest::addRow("three-byte") << "\u4E2D\u20AC\uFFFD\uFEFF";
        QTest::addRow("boundaries") << QString(QChar(0x7F)) + QChar(0x80) + QChar(0x7FF)
                + QChar(0x800) + QChar(0xD7FF) + QChar(0xE000) + QChar(0xFFFF);
        QTest::addRow("pair") << "a" + surrogatePair();
        QTest::addRow("lone-high") << "a" + QString(QChar(0xD800)) + "b";
        QTest::addRow("lone-low") << QString(QChar(0xDC00));
        QTest::addRow("empty") << "";
    }
    void utf8()
    {
        QFETCH(QString, text);
        const QByteArray bytes = vCardOutputEncoding::toUtf8(text);
        QCOMPARE(bytes, text.toUtf8());
        QCOMPARE(vCardOutputEncoding::encode(text, TextEncoding::utf8()), text.toUtf8());
        QCOMPARE(vCardOutputEncoding::encode(text, TextEncoding()), text.toUtf8());
        // Cards stay in memory until the file is written: no room to spare per card.
        QVERIFY2(bytes.capacity() <= bytes.size() + 32,
            qPrintable(QStringLiteral("%1 for %2").arg(bytes.capacity()).arg(bytes.size())));
    }

    // The TEL kind follows the fax test of the phone value in every letter case, and only the
    // ASCII letters f, a, x make a fax.
    void faxKind_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("fax");
        QTest::addRow("business-fax") << Language::kBusinessFax() << true;
        QTest::addRow("upper") << "FAX" << true;
        QTest::addRow("mixed-inside") << "myFaX2" << true;
        QTest::addRow("at-end") << "telefax" << true;
        QTest::addRow("too-short") << "fa" << false;
        QTest::addRow("apart") << "f-a-x" << false;
        QTest::addRow("empty") << "" << false;
        QTest::addRow("fullwidth") << "\uFF26\uFF21\uFF38" << false;
        QTest::addRow("florin") << "\u0192ax" << false;
        QTest::addRow("accented-a") << "f\u00E1x" << false;
        QTest::addRow("one-bit-off") << "Fa\u0178" << false;
        QTest::addRow("mobile") << Language::kMobile() << false;
    }
    void faxKind()
    {
        QFETCH(QString, label);
        QFETCH(bool, fax);
        QCOMPARE(phoneNumber(label, QString()).isFax(), fax);
        Contact c;
        c.phoneNumbers << phoneNumber(label, QStringLiteral("1"));
        for (const V version : { V::version21, V::version30 }) {
            const QString card
                = QString::fromUtf8(c.tovCardString(nullptr, version, TextEncoding::utf8()));
            const QString kind = fax ? QStringLiteral("FAX:1") : QStringLiteral("VOICE:1");
            QVERIFY2(card.contains(QLatin1Char(version == V::version21 ? ';' : ',') + kind),
                qPrintable(card));
        }
    }

    // A card far larger than the texts kept between cards (a big photo and note) is written whole,
    // and the small cards around it are not disturbed by its texts being let go.
    void largeCardBetweenSmallOnes_data()
    {
        QTest::addColumn<int>("version");
        QTest::addRow("2.1") << int(V::version21);
        QTest::addRow("3.0") << int(V::version30);
    }
    void largeCardBetweenSmallOnes()
    {
        QFETCH(int, version);
        const V v = V(version);
        const TextEncoding encoding = TextEncoding::windows1252();
        const ContactPtr small = contactWithPhones(QStringLiteral("Sm\u00E4ll"), 1);
        const QByteArray smallAlone = small->tovCardString(nullptr, v, encoding);
        Contact large;
        large.firstName = QStringLiteral("Large");
        QByteArray photo(600 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < photo.size(); ++i)
            photo[i] = char(i * 7 + i / 251);
        large.photoBinaryString = photo;
        large.notes = QString(200 * 1024, u'n') + QStringLiteral(",end");
        const QByteArray card = large.tovCardString(nullptr, v, encoding);
        QVERIFY(card.endsWith("\r\nEND:VCARD"));
        // Read as one line each: 3.0 folds the long note as it folds the photo.
        const QByteArray unfolded = QByteArray(card).replace("\r\n ", "");
        QVERIFY(unfolded.contains(
            "\r\nNOTE:" + QByteArray(200 * 1024, 'n') + "\\,end\r\nPHOTO;ENCODING="));
        const QByteArray head = v == V::version21 ? "PHOTO;ENCODING=BASE64;TYPE=JPEG:"
                                                  : "PHOTO;ENCODING=b;TYPE=JPEG:";
        const qsizetype at = unfolded.indexOf(head);
        QVERIFY(at > 0);
        QByteArray base64 = unfolded.mid(at + head.size());
        base64.chop(11);
        QCOMPARE(base64, photo.toBase64());
        QCOMPARE(small->tovCardString(nullptr, v, encoding), smallAlone);
        QCOMPARE(large.tovCardString(nullptr, v, encoding), card);
    }

    // The octet counts that decide where a line is folded agree with the UTF-8 written, for
    // texts of every width, pairs and halves of pairs included, at every length and budget.
    void utf8Measures()
    {
        const QString pieces[] = { QStringLiteral("a"), QStringLiteral("\u00E4"),
            QStringLiteral("\u4E2D"), QString::fromUtf8("\xF0\x9F\x98\x80"), QString(QChar(0xD800)),
            QString(QChar(0xDC00)), QStringLiteral("\u07FF"), QStringLiteral("\u0800"),
            QStringLiteral("\u007F") };
        QRandomGenerator random(51);
        for (int round = 0; round < 400; ++round) {
            QString text;
            const int count = int(random.bounded(60));
            for (int i = 0; i < count; ++i)
                text += pieces[random.bounded(int(std::size(pieces)))];
            const qsizetype exact = text.toUtf8().size();
            QVERIFY(vCardLineText::utf8OctetsAtMost(text) >= exact);
            if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); }))
                QCOMPARE(vCardLineText::utf8OctetsAtMost(text), exact);
            QCOMPARE(vCardLineText::isAscii(text),
                std::all_of(
                    text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }));
            for (qsizetype start = 0; start <= text.size(); start += 1 + start / 3) {
                for (const qsizetype budget : { 0, 1, 2, 3, 4, 7, 20, 74, 75, 200 }) {
                    // The longest run of whole characters that fits, found the slow way.
                    qsizetype expected = start;
                    qsizetype used = 0;
                    while (expected < text.size()) {
                        const bool pair = text[expected].isHighSurrogate()
                            && expected + 1 < text.size() && text[expected + 1].isLowSurrogate();
                        // Half a pair is counted as the three octets of U+FFFD.
                        const qsizetype width = text[expected].isSurrogate() && !pair
                            ? 3
                            : QStringView(text).sliced(expected, pair ? 2 : 1).toUtf8().size();
                        if (used + width > budget)
                            break;
                        used += width;
                        expected += pair ? 2 : 1;
                    }
                    QVERIFY2(vCardLineText::utf8Prefix(text, start, budget) == expected,
                        qPrintable(QStringLiteral("start %1, budget %2").arg(start).arg(budget)));
                }
            }
        }
    }

    // A card written from an event handled while another card waits in a yield gets texts of
    // its own: both come out as they do when written one after the other.
    void cardWrittenDuringAnotherCard()
    {
        const ContactPtr outer = contactWithPhones(QStringLiteral("Outer"), 3);
        const ContactPtr inner = contactWithPhones(QStringLiteral("Inner"), 2);
        const cBooleanPtr toNotes = std::make_shared<cBoolean>(true);
        const QByteArray outerAlone
            = outer->tovCardString(toNotes, V::version30, TextEncoding::utf8());
        const QByteArray innerAlone
            = inner->tovCardString(toNotes, V::version30, TextEncoding::utf8());

        QByteArray innerDuring;
        QTimer::singleShot(0, [&] {
            innerDuring = inner->tovCardString(toNotes, V::version30, TextEncoding::utf8());
        });
        // The yield after a TEL line gives way to events at most every 30 ms.
        QThread::msleep(60);
        const QByteArray outerWithInner
            = outer->tovCardString(toNotes, V::version30, TextEncoding::utf8());
        QVERIFY2(!innerDuring.isEmpty(), "the event did not run while the card was written");
        QCOMPARE(innerDuring, innerAlone);
        QCOMPARE(outerWithInner, outerAlone);
    }
};

QTEST_GUILESS_MAIN(tst_vcardwrite_text)
#include "tst_vcardwrite_text.moc"
