// The card parser's handlers for phones, e-mails, web pages and addresses: the properties whose
// kind (home, work, other ...) the line's TYPE words state, or else the X-ABLabel of its group.

#include "app/Language.h"
#include "contact/Contact.h"
#include "platform/base/LineEnd.h"
#include "vcard/vCardCardReading.h"
#include "vcard/vCardFileCharset.h"
#include "vcard/vCardSharedTexts.h"

using namespace vCardDecoding;

namespace vCardCardReading
{

namespace
{

const QString kMain = QStringLiteral("main");

// Whether the line, value included, holds ";FAX" or "=FAX", and ";CELL" or "=CELL" (any
// case), found in one pass.
struct PhoneMarks {
    bool fax = false;
    bool cell = false;
};

PhoneMarks phoneMarks(QByteArrayView line)
{
    PhoneMarks marks;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != ';' && line[i] != '=')
            continue;
        const QByteArrayView rest = line.sliced(i + 1);
        if (startsWithIgnoringCase(rest, "FAX"))
            marks.fax = true;
        else if (startsWithIgnoringCase(rest, "CELL"))
            marks.cell = true;
    }
    return marks;
}

// Faxes test home before work, other numbers work before home.
QString phoneLabelOfKinds(const vCardKinds& kinds)
{
    if (kinds.fax) {
        if (kinds.home)
            return Language::kHomeFax();
        if (kinds.work)
            return Language::kBusinessFax();
        return Language::kOtherFax();
    }
    if (kinds.work)
        return Language::kBusinessPhone();
    if (kinds.home)
        return Language::kHomePhone();
    if (kinds.cell)
        return Language::kMobile();
    if (kinds.other)
        return Language::kOtherPhone();
    return kMain;
}

// The label the line's own words give, each asked only when the ones before leave it open.
QString phoneLabel(const cvCardLine& line, QByteArrayView trimmedLine)
{
    const PhoneMarks marks = phoneMarks(trimmedLine);
    const cvCardLabel& label = line.label();
    if (marks.fax || label.hasTypeWord("FAX")) {
        if (line.IsHomeData())
            return Language::kHomeFax();
        if (line.IsWorkData())
            return Language::kBusinessFax();
        return Language::kOtherFax();
    }
    if (line.IsWorkData())
        return Language::kBusinessPhone();
    if (line.IsHomeData())
        return Language::kHomePhone();
    if (marks.cell || label.hasTypeWord("CELL"))
        return Language::kMobile();
    // Our own writer marks "other phone" with OTHER; reading it back as "main" would lose it.
    if (label.hasTypeWord("OTHER"))
        return Language::kOtherPhone();
    return kMain;
}

QString eMailLabel(const cvCardLine& line)
{
    if (line.IsWorkData())
        return Language::kBusinessEmail();
    if (line.IsHomeData())
        return Language::kHomeEmail();
    if (line.IsOtherData())
        return Language::kOtherEmail();
    return kMain;
}

QString eMailLabelOfKinds(const vCardKinds& kinds)
{
    if (kinds.work)
        return Language::kBusinessEmail();
    if (kinds.home)
        return Language::kHomeEmail();
    if (kinds.other)
        return Language::kOtherEmail();
    return kMain;
}

// Blanks after the colon are no part of a number or an address.
QString trimmedValue(Target& t, const cvCardLine& line)
{
    return valueText(t, line, ValueEnds::Trimmed);
}

} // namespace

bool phoneKindOpen(const cvCardLine& line, QByteArrayView trimmedLine)
{
    return phoneLabel(line, trimmedLine) == kMain;
}

bool eMailKindOpen(const cvCardLine& line, QByteArrayView)
{
    return eMailLabel(line) == kMain;
}

bool placeKindOpen(const cvCardLine& line, QByteArrayView)
{
    return !line.IsWorkData() && !line.IsHomeData();
}

void readPhone(Target& t, const cvCardLine& line, QByteArrayView trimmedLine)
{
    QString label = phoneLabel(line, trimmedLine);
    if (label == kMain && t.groupKinds)
        label = phoneLabelOfKinds(*t.groupKinds);
    t.card.phones.append(phoneNumber(std::move(label), trimmedValue(t, line)));
}

void readEmail(Target& t, const cvCardLine& line, QByteArrayView)
{
    QString label = eMailLabel(line);
    if (label == kMain && t.groupKinds)
        label = eMailLabelOfKinds(*t.groupKinds);
    t.card.eMails.append(eMailAddress(std::move(label), trimmedValue(t, line)));
}

namespace
{

enum class Place { Home, Work, Unstated };

Place placeOf(const Target& t, const cvCardLine& line)
{
    if (line.IsWorkData())
        return Place::Work;
    if (line.IsHomeData())
        return Place::Home;
    if (t.groupKinds && t.groupKinds->work)
        return Place::Work;
    if (t.groupKinds && t.groupKinds->home)
        return Place::Home;
    return Place::Unstated;
}

} // namespace

// The first home or unstated web page is the home page, the first work one the business page;
// a later one never replaces them and is kept as a custom field.
void readUrl(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    const QString value = trimmedValue(t, line);
    if (value.isEmpty())
        return;
    QString& field = placeOf(t, line) == Place::Work ? c.businessURL : c.homePage;
    if (field.isEmpty())
        field = value;
    else
        addCustomField(t, QStringLiteral("URL"), value);
}

namespace
{

using Address = vCardCardState::Address;

// The address a line of a place fills: the one of its kind, else the other address (an
// unstated one: the other address, else whichever is still free). None when all are taken.
int freeAddress(const vCardCardState& card, Place place)
{
    static const Address kHome[] = { Address::HomeAddress, Address::OtherAddress };
    static const Address kWork[] = { Address::BusinessAddress, Address::OtherAddress };
    static const Address kUnstated[]
        = { Address::OtherAddress, Address::HomeAddress, Address::BusinessAddress };
    const Address* order = place == Place::Home ? kHome : place == Place::Work ? kWork : kUnstated;
    const int count = place == Place::Unstated ? 3 : 2;
    for (int i = 0; i < count; ++i)
        if (!(card.addressesUsed & (1u << order[i])))
            return order[i];
    return -1;
}

// RFC 6868 escapes of parameter values: ^n a line end, ^' a quotation mark, ^^ a caret. A
// backslash is no escape in a parameter value: "C:\new" stays as written.
QString decodeParameterValue(QByteArrayView raw)
{
    QByteArray text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '^' && i + 1 < raw.size()) {
            const char next = raw[i + 1];
            if (next == 'n' || next == 'N') {
                text.append(LineEnd::kBytes);
                ++i;
                continue;
            }
            if (next == '\'' || next == '^') {
                text.append(next == '\'' ? '"' : '^');
                ++i;
                continue;
            }
        }
        text.append(raw[i]);
    }
    return QString::fromUtf8(text);
}

// The LABEL parameter of a 4.0 ADR: the address as one formatted text. Parameters are cut at
// ";" outside quotes, so a quoted label may hold semicolons and colons.
QString labelParameter(const cvCardLine& line)
{
    const QByteArrayView label = line.label().completeString();
    if (!containsIgnoringCase(label, "LABEL="))
        return QString();
    qsizetype i = indexOfByte(label, ';');
    while (i >= 0 && i < label.size()) {
        qsizetype end = i + 1;
        bool quoted = false;
        while (end < label.size() && (quoted || label[end] != ';')) {
            if (label[end] == '"')
                quoted = !quoted;
            ++end;
        }
        const QByteArrayView part = trimmed(label.sliced(i + 1, end - i - 1));
        if (startsWithIgnoringCase(part, "LABEL=")) {
            QByteArrayView value = trimmed(part.sliced(6));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.sliced(1, value.size() - 2);
            return decodeParameterValue(value);
        }
        i = end;
    }
    return QString();
}

// An address of no kind as one text: the parts that are given, a line each, postal code and
// city on one line.
QString otherAddressText(const QString& street, const QString& city, const QString& province,
    const QString& zip, const QString& country)
{
    QStringList lines;
    const QString zipCity = (zip + u' ' + city).trimmed();
    for (const QString* line : { &street, &zipCity, &province, &country })
        if (!line->isEmpty())
            lines << *line;
    return lines.join(LineEnd::text());
}

// Post-office box and extended address (a flat, a suite, a building) go before the street:
// the contact has no field of their own.
QString streetOf(const Components& parts, vCardSharedTexts& texts)
{
    if (parts.isEmpty(0) && parts.isEmpty(1))
        return parts.recurring(2, texts);
    QStringList lines;
    for (qsizetype i = 0; i < 3; ++i)
        if (const QString part = parts[i]; !part.isEmpty())
            lines << part;
    return parts.kept(lines.join(LineEnd::text()));
}

void fillAddress(Target& t, int address, const Components& parts)
{
    Contact& c = t.contact;
    vCardSharedTexts& texts = t.sharedTexts;
    const QString street = streetOf(parts, texts);
    if (address == Address::OtherAddress) {
        c.setFieldValue(eNums::eFieldName::otherAddress,
            otherAddressText(street, parts[3], parts[4], parts[5], parts[6]));
        return;
    }
    const bool home = address == Address::HomeAddress;
    (home ? c.homeStreet : c.businessStreet) = street;
    (home ? c.homeCity : c.businessCity) = parts.recurring(3, texts);
    (home ? c.homeProvince : c.businessProvince) = parts.recurring(4, texts);
    (home ? c.homeZip : c.businessZip) = parts.recurring(5, texts);
    (home ? c.homeCountry : c.businessCountry) = parts.recurring(6, texts);
}

} // namespace

void readAddress(Target& t, const cvCardLine& line, QByteArrayView)
{
    const Components parts(t, line);
    const QString label = labelParameter(line);
    if (parts.allEmpty() && label.isEmpty())
        return; // states nothing
    vCardCardState& card = t.card;
    const int address = freeAddress(card, placeOf(t, line));
    if (address < 0) {
        addCustomField(t, QStringLiteral("ADR"),
            parts.allEmpty() ? label
                             : otherAddressText(streetOf(parts, t.sharedTexts), parts[3], parts[4],
                                 parts[5], parts[6]));
        return;
    }
    card.addressesUsed |= 1u << address;
    if (!parts.allEmpty())
        fillAddress(t, address, parts);
    if (!label.isEmpty() && card.addressLabels[address].isEmpty())
        card.addressLabels[address] = label;
}

void readAddressLabel(Target& t, const cvCardLine& line, QByteArrayView)
{
    const Place place = placeOf(t, line);
    const Address address = place == Place::Home ? Address::HomeAddress
        : place == Place::Work                   ? Address::BusinessAddress
                                                 : Address::OtherAddress;
    QString& label = t.card.addressLabels[address];
    if (label.isEmpty())
        label = valueText(t, line);
}

// A LABEL (or LABEL parameter) is the address as one formatted text. Beside an ADR of the same
// kind it says what the parts say, formatted for the envelope; alone it is all the card states
// of that address, and becomes its text.
void finishAddresses(vCardCardState& card)
{
    using eNums::eFieldName;
    Contact& c = *card.contact;
    const std::pair<eFieldName, QString (Contact::*)() const> addresses[] = {
        { eFieldName::homeAddress, &Contact::homeAddress },
        { eFieldName::businessAddress, &Contact::businessAddress },
        { eFieldName::otherAddress, &Contact::otherAddress },
    };
    for (int address = 0; address < Address::AddressCount; ++address) {
        const QString& label = card.addressLabels[address];
        const auto& [field, text] = addresses[address];
        if (!label.isEmpty() && (c.*text)().isEmpty())
            c.setFieldValue(field, label);
    }
}

} // namespace vCardCardReading
