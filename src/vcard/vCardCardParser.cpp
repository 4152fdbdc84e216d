#include "vcard/vCardCardParser.h"

#include "app/DateReader.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "vcard/cvCardLine.h"
#include "vcard/vCardBirthdateText.h"
#include "vcard/vCardDecoding.h"
#include "vcard/vCardLineReader.h"
#include "vcard/vCardSharedTexts.h"

#include <QLocale>

using namespace vCardDecoding;

namespace
{

// What a handler writes to: the card's contact, the card's phones and e-mails (moved to the
// contact when the card ends), and what the file's cards share: the birth-date format and the
// texts that recur.
struct Target {
    Contact& contact;
    QList<phoneNumber>& phones;
    QList<eMailAddress>& eMails;
    vCardBirthdateText& birthdates;
    vCardSharedTexts& sharedTexts;
};

const TextEncoding& utf8Encoding()
{
    static const TextEncoding utf8 = TextEncoding::utf8();
    return utf8;
}

// True when the value's bytes may be unescaped and cut before they are decoded, which spares
// the decoded whole text: UTF-8 (declared or by default) that reads as UTF-8 throughout.
// Everything else (other charsets, the 8-bit fallback) decodes the whole value first.
bool readsAsPlainUtf8(const cvCardLine& line, QByteArrayView bytes)
{
    const TextEncoding encoding = line.label().GetCurEncoding();
    return (encoding.isNull() || encoding == utf8Encoding()) && isPlainUtf8(bytes);
}

// The value with its escapes undone.
QString valueText(const cvCardLine& line)
{
    const QByteArrayView bytes = line.valueBytes();
    if (readsAsPlainUtf8(line, bytes))
        return unescapeUtf8(bytes);
    return unescape(line.Value());
}

// The same for a value that often recurs from card to card; equal values share one text.
QString recurringValueText(Target& t, const cvCardLine& line)
{
    const QByteArrayView bytes = line.valueBytes();
    if (readsAsPlainUtf8(line, bytes))
        return t.sharedTexts.text(bytes);
    return unescape(line.Value());
}

// The ";"-separated components of a structured value, each decoded only when asked for.
class Components
{
public:
    explicit Components(const cvCardLine& line)
    {
        const QByteArrayView bytes = line.valueBytes();
        mBytewise = readsAsPlainUtf8(line, bytes);
        if (mBytewise)
            componentBytes(bytes, mBytes);
        else
            mTexts = components(line.Value());
    }
    qsizetype size() const { return mBytewise ? mBytes.size() : mTexts.size(); }
    // Component index, unescaped; empty beyond the last.
    QString operator[](qsizetype index) const
    {
        if (index >= size())
            return QString();
        return mBytewise ? unescapeUtf8(mBytes[index]) : mTexts[index];
    }
    // The same for a component that often recurs; equal components share one text.
    QString recurring(qsizetype index, vCardSharedTexts& texts) const
    {
        if (index >= size())
            return QString();
        return mBytewise ? texts.text(mBytes[index]) : mTexts[index];
    }

private:
    bool mBytewise = false;
    ComponentViews mBytes;
    QStringList mTexts;
};

// ---- One handler per property -----------------------------------------------------------------

void readName(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    const Components parts(line);
    QString first = parts[0];
    // Some producers put a language tag first in N; the names then follow it.
    if (first.startsWith(QLatin1String("Language"), Qt::CaseInsensitive)) {
        c.lastName = parts[1];
        c.firstName = parts[2];
    } else {
        c.lastName = std::move(first);
        c.firstName = parts[1];
    }
}

bool readDigits(QStringView text, qsizetype& at, int count, int& out)
{
    if (at + count > text.size())
        return false;
    out = 0;
    for (int k = 0; k < count; ++k) {
        const QChar c = text[at + k];
        if (c < u'0' || c > u'9')
            return false;
        out = out * 10 + (c.unicode() - u'0');
    }
    at += count;
    return true;
}

// The ISO forms cards use: yyyy-MM-dd or yyyyMMdd, optionally followed by "T" (or a blank) and
// HH:mm[:ss] or HHmm[ss], fractions, then "Z" or an offset. The date and time are taken as
// written: a birthday does not move with the time zone.
bool readIsoDate(QStringView text, QDate& date, QTime& time)
{
    const qsizetype n = text.size();
    qsizetype at = 0;
    int year, month, day, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, at, 4, year))
        return false;
    const bool extended = at < n && text[at] == u'-';
    if (extended)
        ++at;
    if (!readDigits(text, at, 2, month))
        return false;
    if (extended && (at >= n || text[at++] != u'-'))
        return false;
    if (!readDigits(text, at, 2, day))
        return false;
    if (at < n) {
        const QChar separator = text[at++];
        if (separator != u'T' && separator != u't' && separator != u' ')
            return false;
        if (!readDigits(text, at, 2, hour))
            return false;
        const bool colons = at < n && text[at] == u':';
        if (colons)
            ++at;
        if (!readDigits(text, at, 2, minute))
            return false;
        if (at < n && (colons ? text[at] == u':' : text[at].isDigit())) {
            if (colons)
                ++at;
            if (!readDigits(text, at, 2, second))
                return false;
        }
        if (at < n && (text[at] == u'.' || text[at] == u',')) {
            ++at;
            while (at < n && text[at].isDigit())
                ++at;
        }
        if (at < n && (text[at] == u'Z' || text[at] == u'z')) {
            ++at;
        } else if (at < n && (text[at] == u'+' || text[at] == u'-')) {
            int offset;
            ++at;
            if (!readDigits(text, at, 2, offset))
                return false;
            if (at < n && text[at] == u':')
                ++at;
            if (at < n && !readDigits(text, at, 2, offset))
                return false;
        }
        if (at != n)
            return false;
    }
    date = QDate(year, month, day);
    time = QTime(hour, minute, second);
    return date.isValid() && time.isValid();
}

void readBirthday(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    // Card dates are ISO whatever the user's locale; a value that is no date (partial dates
    // such as --0203, free text) leaves the field as it was.
    const QString value = line.Value().trimmed();
    if (value.isEmpty() || !value.front().isDigit())
        return;
    QDate date;
    QTime time;
    if (readIsoDate(value, date, time)) {
        c.birthdate = t.birthdates.text(date, time);
        return;
    }
    const std::optional<QDateTime> when
        = DateReader::read(value, DateReader::TimePart::Read, QLocale::c());
    if (when && when->date().isValid())
        c.birthdate = t.birthdates.text(when->date(), when->time());
}

void readOrganisation(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    const Components parts(line);
    c.businessName = parts.recurring(0, t.sharedTexts);
    if (parts.size() > 1)
        c.compartment = parts.recurring(1, t.sharedTexts);
}

void readJobTitle(Target& t, const cvCardLine& line, QByteArrayView)
{
    t.contact.jobtitle = recurringValueText(t, line);
}
void readNote(Target& t, const cvCardLine& line, QByteArrayView)
{
    t.contact.notes = valueText(line);
}
void readUid(Target& t, const cvCardLine& line, QByteArrayView)
{
    t.contact.uid = valueText(line);
}

void readUrl(Target& t, const cvCardLine& line, QByteArrayView)
{
    (line.IsWorkData() ? t.contact.businessURL : t.contact.homePage) = valueText(line);
}

void readAddress(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    const bool work = line.IsWorkData();
    if (!work && !line.IsHomeData())
        return;
    const Components parts(line);
    QString* fields[] = { &c.homeStreet, &c.homeCity, &c.homeProvince, &c.homeZip, &c.homeCountry };
    if (work) {
        fields[0] = &c.businessStreet;
        fields[1] = &c.businessCity;
        fields[2] = &c.businessProvince;
        fields[3] = &c.businessZip;
        fields[4] = &c.businessCountry;
    }
    // Post-office box and extended address (components 1 and 2) have no field.
    for (int i = 0; i < 5; ++i)
        *fields[i] = parts.recurring(i + 2, t.sharedTexts);
}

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

QString phoneLabel(const cvCardLine& line, QByteArrayView trimmedLine)
{
    const PhoneMarks marks = phoneMarks(trimmedLine);
    if (marks.fax || line.label().hasTypeWord("FAX")) {
        // Faxes test home before work.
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
    if (marks.cell || line.label().hasTypeWord("CELL"))
        return Language::kMobile();
    // Our own writer marks "other phone" with OTHER; reading it back as "main" would lose it.
    if (line.label().hasTypeWord("OTHER"))
        return Language::kOtherPhone();
    return QStringLiteral("main");
}

void readPhone(Target& t, const cvCardLine& line, QByteArrayView trimmedLine)
{
    t.phones.append(phoneNumber(phoneLabel(line, trimmedLine), valueText(line)));
}

void readEmail(Target& t, const cvCardLine& line, QByteArrayView)
{
    QString label;
    if (line.IsWorkData())
        label = Language::kBusinessEmail();
    else if (line.IsHomeData())
        label = Language::kHomeEmail();
    else if (line.IsOtherData())
        label = Language::kOtherEmail();
    else
        label = QStringLiteral("main");
    t.eMails.append(eMailAddress(label, valueText(line)));
}

void readPhoto(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    // The raw text after the colon: folded data lines are already joined, and Base64 is
    // decoded exactly once whatever the label says about its encoding.
    const QByteArrayView whole(line.completeString());
    const qsizetype colon = indexOfByte(whole, ':');
    const QByteArrayView value = trimmed(colon < 0 ? QByteArrayView() : whole.sliced(colon + 1));
    if (startsWithIgnoringCase(value, "data:")) {
        const qsizetype comma = indexOfByte(value, ',');
        if (comma < 0)
            return;
        const QByteArrayView header = value.first(comma);
        const QByteArrayView data = value.sliced(comma + 1);
        c.photoBinaryString = containsIgnoringCase(header, ";base64")
            ? decodeBase64(data)
            : QByteArray::fromPercentEncoding(data.toByteArray());
        return;
    }
    // A link (http:, file:, cid: ...) names the photo rather than holding it.
    if (value.contains(':'))
        return;
    c.photoBinaryString = decodeBase64(value);
}

using HandlerFunction = void (*)(Target&, const cvCardLine&, QByteArrayView);

struct Row {
    QByteArrayView name;
    bool anyGroup; // also matches "<group>.NAME"
    HandlerFunction handle;
};

// Properties the program reads; every other line is ignored.
const Row kRows[] = {
    { "PHOTO", false, readPhoto },
    { "N", false, readName },
    { "BDAY", false, readBirthday },
    { "ORG", false, readOrganisation },
    { "TITLE", false, readJobTitle },
    { "ROLE", false, readJobTitle },
    { "NOTE", false, readNote },
    { "UID", false, readUid },
    { "URL", false, readUrl },
    { "ADR", true, readAddress },
    { "TEL", true, readPhone },
    { "EMAIL", true, readEmail },
};

HandlerFunction handlerFor(QByteArrayView identifier)
{
    const qsizetype dot = lastIndexOfByte(identifier, '.');
    const QByteArrayView ungrouped = dot < 0 ? identifier : identifier.sliced(dot + 1);
    for (const Row& row : kRows) {
        if (equalsIgnoringCase(identifier, row.name))
            return row.handle;
        if (row.anyGroup && dot >= 0 && equalsIgnoringCase(ungrouped, row.name))
            return row.handle;
    }
    return nullptr;
}

} // namespace

vCardCardParser::vCardCardParser() = default;
vCardCardParser::~vCardCardParser() = default;

void vCardCardParser::handleLine(QByteArrayView rawLine)
{
    const QByteArrayView line = trimmed(rawLine);
    // Look the property up before building the content line, so ignored lines cost little.
    qsizetype end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':')
        ++end;
    const HandlerFunction handle = handlerFor(trimmed(line.first(end)));
    if (!handle)
        return;
    // The line's bytes outlive the content line, so it may share them.
    const cvCardLine contentLine(QByteArray::fromRawData(line.data(), line.size()));
    if (!mBirthdates) {
        mBirthdates = std::make_unique<vCardBirthdateText>();
        mSharedTexts = std::make_unique<vCardSharedTexts>();
    }
    Target target { *mContact, mPhones, mEMails, *mBirthdates, *mSharedTexts };
    handle(target, contentLine, line);
}

namespace
{

// A list grown one item at a time reallocates at every few items and ends with room to spare;
// the card's items are counted by now, so the contact's list is allocated once, to size.
template <typename T> void moveItems(QList<T>& from, QList<T>& to)
{
    if (from.isEmpty())
        return;
    to.reserve(to.size() + from.size());
    to.append(from);
    from.clear(); // keeps its storage for the next card
}

} // namespace

void vCardCardParser::finishCard()
{
    if (!mContact)
        return;
    moveItems(mPhones, mContact->phoneNumbers);
    moveItems(mEMails, mContact->eMailAddresses);
    mContact = nullptr;
}

void vCardCardParser::parseCard(Contact& contact, QByteArrayView cardBytes)
{
    vCardCardParser parser;
    parser.startCard(contact);
    vCardLineReader lines(cardBytes);
    QByteArrayView line;
    while (lines.next(line)) {
        if (startsWithIgnoringCase(line, "END:VCARD"))
            break;
        parser.handleLine(line);
    }
    parser.finishCard();
}
