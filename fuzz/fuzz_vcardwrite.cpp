// A random contact written as a vCard 2.1, 3.0 or 4.0 card and read back by our reader: the
// fields both carry come back as they were.
#include "FuzzBytes.h"
#include "FuzzCheck.h"
#include "app/DateReader.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "vcard/vCardReader.h"

#include <QDate>
#include <QLocale>

#include <cstddef>
#include <cstdint>

namespace vcardwrite
{

using Version = SystemInformation::evCardFormatVersion;
// A text field of the contact, held in the record itself or in its rarely used part.
struct TextField {
    TextField(QString Contact::*field)
        : common(field)
    {
    }
    TextField(QString Contact::Rare::*field)
        : rare(field)
    {
    }
    const QString& of(const Contact& c) const { return common ? c.*common : c.rare().*rare; }
    void set(Contact& c, QString text) const
    {
        if (common)
            c.*common = std::move(text);
        else
            c.setRareField(rare, std::move(text));
    }
    QString Contact::*common = nullptr;
    QString Contact::Rare::*rare = nullptr;
};

struct ComparedField {
    const char* name;
    TextField field;
    bool endsItsLine; // the last value of its card line
    bool blanksAtBothEndsLost = false; // see the losses below
};

// The text fields the writer and the reader both carry, compared one to one. To widen the
// target, move a field from kNotCompared to here.
const ComparedField kCompared[] = {
    { "first name", &Contact::firstName, false },
    { "last name", &Contact::lastName, false },
    { "additional names", &Contact::additionalNames, false },
    { "title", &Contact::title, false },
    { "suffix", &Contact::Rare::suffix, true },
    { "company", &Contact::businessName, false },
    { "department", &Contact::compartment, false },
    { "office", &Contact::Rare::officeDescription, true },
    { "job title", &Contact::jobtitle, true },
    { "home page", &Contact::homePage, true, true },
    { "business URL", &Contact::businessURL, true, true },
    { "home street", &Contact::homeStreet, false },
    { "home city", &Contact::homeCity, false },
    { "home province", &Contact::homeProvince, false },
    { "home zip", &Contact::homeZip, false },
    { "home country", &Contact::homeCountry, true },
    { "business street", &Contact::businessStreet, false },
    { "business city", &Contact::businessCity, false },
    { "business province", &Contact::businessProvince, false },
    { "business zip", &Contact::businessZip, false },
    { "business country", &Contact::businessCountry, true },
    { "categories", &Contact::categories, true },
};

// ---- Losses of today's reader -------------------------------------------------------------
// Findings, undone on the written side so that everything else is still compared; each goes
// when the reader stops losing it.

// The reader trims every card line, so blanks, tabs, vertical tabs and form feeds at the end of
// a line's last value are lost (line ends are written escaped and stay).
QString withoutLineEndBlanks(QString text)
{
    while (!text.isEmpty()
        && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\v'
            || text.back() == u'\f'))
        text.chop(1);
    return text;
}

// Web pages, phone numbers and e-mail addresses lose the blanks at both ends (their escaped
// line ends stay).
QString withoutEndBlanks(QString text)
{
    text = withoutLineEndBlanks(std::move(text));
    qsizetype start = 0;
    while (start < text.size()
        && (text[start] == u' ' || text[start] == u'\t' || text[start] == u'\v'
            || text[start] == u'\f'))
        ++start;
    return text.mid(start);
}

// --------------------------------------------------------------------------------------------

// Written, filled here so the writer meets them, but not compared one to one: the writer
// changes them on the way (geographic positions are rewritten with dots; gender is written by
// 4.0 only), or the reader trims them at both ends (the Skype name; the social profile
// addresses, compared below as trimmed).
const TextField kNotCompared[] = {
    &Contact::Rare::geoData,
    &Contact::Rare::gender,
    &Contact::Rare::skypeAddress,
    &Contact::Rare::XINGURL,
    &Contact::Rare::facebookURL,
    &Contact::Rare::LinkedInURL,
    &Contact::Rare::twitterURL,
};

QString phoneLabel(uint8_t pick)
{
    switch (pick % 8) {
    case 0:
        return Language::kHomePhone();
    case 1:
        return Language::kBusinessPhone();
    case 2:
        return Language::kMobile();
    case 3:
        return Language::kOtherPhone();
    case 4:
        return Language::kHomeFax();
    case 5:
        return Language::kBusinessFax();
    case 6:
        return Language::kOtherFax();
    default:
        return QStringLiteral("main");
    }
}

QString eMailLabel(uint8_t pick)
{
    switch (pick % 4) {
    case 0:
        return Language::kHomeEmail();
    case 1:
        return Language::kBusinessEmail();
    case 2:
        return Language::kOtherEmail();
    default:
        return QStringLiteral("main");
    }
}

struct Written {
    Version version = Version::version30;
    bool customFieldsToNotes = true;
    QDate birthday;
};

Written fill(FuzzBytes& in, Contact& c)
{
    Written w;
    w.version = Version(in.byte() % 3);
    w.customFieldsToNotes = in.flag();
    for (const ComparedField& compared : kCompared)
        compared.field.set(c, in.text(40));
    for (const TextField field : kNotCompared)
        field.set(c, in.text(24));
    c.notes = in.text(80);
    c.setFieldValue(eNums::eFieldName::otherAddress, in.text(40));
    for (int i = in.byte() % 4; i > 0; --i)
        c.phoneNumbers.append(phoneNumber(phoneLabel(in.byte()), in.text(24)));
    for (int i = in.byte() % 4; i > 0; --i)
        c.eMailAddresses.append(eMailAddress(eMailLabel(in.byte()), in.text(32)));
    for (int i = in.byte() % 3; i > 0; --i)
        c.customFieldValues().setValue(in.text(16), in.text(24));
    if (in.flag()) {
        w.birthday = QDate(1000 + in.u16() % 9000, 1 + in.byte() % 12, 1 + in.byte() % 28);
        c.birthdate = w.birthday.toString(Qt::ISODate);
    }
    if (in.flag()) {
        QByteArray photo;
        for (int i = in.u16() % 600; i > 0 && !in.atEnd(); --i)
            photo.append(char(in.byte()));
        c.photoBinaryString = photo;
    }
    return w;
}

// A line end inside a value is written as "\n": which of CR LF, CR or LF it was is not kept.
QString lineEndsAsLf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// The notes as a card carries them: the contact's notes, then each custom field as
// "name: value" when they go into the note, each part on a line of its own (so a line end at
// the end of one part never pairs with the one between parts).
QString expectedNotes(const Contact& c, bool customFieldsToNotes)
{
    QStringList parts;
    if (!c.notes.isEmpty())
        parts << lineEndsAsLf(c.notes);
    if (customFieldsToNotes) {
        const CustomFieldDictionary& fields = c.customFieldValues();
        for (qsizetype i = 0; i < fields.count(); ++i)
            parts << lineEndsAsLf(fields.keyAt(i)) + QStringLiteral(": ")
                    + lineEndsAsLf(fields.valueAt(i));
    }
    return withoutLineEndBlanks(parts.join(u'\n'));
}

void compare(const Contact& written, const Contact& read, const Written& w, const QByteArray& card)
{
    const auto detail = [&](const QString& expected, const QString& got) {
        return [&, expected, got] {
            return QStringLiteral("expected %1\ngot      %2\ncard:\n%3")
                .arg(fuzzVisible(expected), fuzzVisible(got),
                    fuzzVisible(QString::fromUtf8(card.left(3000))));
        };
    };
    for (const ComparedField& compared : kCompared) {
        const QString& text = compared.field.of(written);
        const QString expected = lineEndsAsLf(compared.blanksAtBothEndsLost ? withoutEndBlanks(text)
                : compared.endsItsLine ? withoutLineEndBlanks(text)
                                       : text);
        const QString got = lineEndsAsLf(compared.field.of(read));
        fuzzRequire(got == expected, compared.name, detail(expected, got));
    }
    // Written as the street of an ADR line, so not the line's last value.
    const QString other = lineEndsAsLf(written.otherAddress());
    fuzzRequire(lineEndsAsLf(read.otherAddress()) == other, "other address",
        detail(other, read.otherAddress()));
    // Custom fields not put into the note come back as fields of their own, named by their
    // line's label (upper-cased): their values are compared in order.
    if (!w.customFieldsToNotes) {
        QStringList expected;
        const CustomFieldDictionary& fields = written.customFieldValues();
        for (qsizetype i = 0; i < fields.count(); ++i) {
            // A value of blanks only reads back as none.
            const QString value = lineEndsAsLf(withoutLineEndBlanks(fields.valueAt(i)));
            if (!value.isEmpty())
                expected << value;
        }
        QStringList got;
        const CustomFieldDictionary& back = read.customFieldValues();
        for (qsizetype i = 0; i < back.count(); ++i)
            got << lineEndsAsLf(back.valueAt(i));
        fuzzRequire(
            got == expected, "custom field values", detail(expected.join(u'|'), got.join(u'|')));
    }
    const QString notes = expectedNotes(written, w.customFieldsToNotes);
    fuzzRequire(lineEndsAsLf(read.notes) == notes, "notes", detail(notes, read.notes));

    fuzzRequire(read.phoneNumbers.size() == written.phoneNumbers.size(), "phone count");
    for (qsizetype i = 0; i < written.phoneNumbers.size(); ++i) {
        const phoneNumber& a = written.phoneNumbers.at(i);
        const phoneNumber& b = read.phoneNumbers.at(i);
        fuzzRequire(b.label == a.label, "phone label", detail(a.label, b.label));
        const QString number = lineEndsAsLf(withoutEndBlanks(a.number));
        fuzzRequire(lineEndsAsLf(b.number) == number, "phone number", detail(number, b.number));
    }
    fuzzRequire(read.eMailAddresses.size() == written.eMailAddresses.size(), "e-mail count");
    for (qsizetype i = 0; i < written.eMailAddresses.size(); ++i) {
        const eMailAddress& a = written.eMailAddresses.at(i);
        const eMailAddress& b = read.eMailAddresses.at(i);
        fuzzRequire(b.label == a.label, "e-mail label", detail(a.label, b.label));
        const QString address = lineEndsAsLf(withoutEndBlanks(a.address));
        fuzzRequire(
            lineEndsAsLf(b.address) == address, "e-mail address", detail(address, b.address));
    }
    const TextField profiles[] = { &Contact::Rare::XINGURL, &Contact::Rare::facebookURL,
        &Contact::Rare::LinkedInURL, &Contact::Rare::twitterURL };
    for (const TextField profile : profiles) {
        const QString address = lineEndsAsLf(profile.of(written)).trimmed();
        fuzzRequire(lineEndsAsLf(profile.of(read)) == address, "social profile address",
            detail(address, profile.of(read)));
    }
    if (w.birthday.isValid()) {
        const std::optional<QDate> back = DateReader::readDate(read.birthdate, QLocale());
        fuzzRequire(back && *back == w.birthday, "birthday",
            detail(w.birthday.toString(Qt::ISODate), read.birthdate));
    }
    fuzzRequire(read.photoBinaryString == written.photoBinaryString, "photo");
}

} // namespace vcardwrite

inline int fuzzvCardWrite(const uint8_t* data, size_t size)
{
    using namespace vcardwrite;
    FuzzBytes in(data, size);
    Contact written;
    const Written w = fill(in, written);
    const QByteArray card = written.tovCardString(
        std::make_shared<cBoolean>(w.customFieldsToNotes), w.version, TextEncoding::utf8());
    const vCardReader::Result result = vCardReader::readBytes(card + "\r\n");
    fuzzRequire(result.failure.isEmpty(), "the card is not read",
        [&] { return result.failure + u'\n' + fuzzVisible(QString::fromUtf8(card)); });
    fuzzRequire(result.contacts.size() == 1, "not one contact read back",
        [&] { return QString::number(result.contacts.size()); });
    compare(written, *result.contacts.first(), w, card);
    return 0;
}

#ifndef TOLVANE_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzvCardWrite(data, size);
}
#endif
