#include "vcard/vCardCardReading.h"

#include "app/DateReader.h"
#include "contact/CategoryList.h"
#include "contact/Contact.h"
#include "vcard/vCardBirthdateText.h"
#include "vcard/vCardFileCharset.h"
#include "vcard/vCardSharedTexts.h"
#include "vcard/vCardTextArena.h"

#include <QLocale>

using namespace vCardDecoding;

namespace vCardCardReading
{

namespace
{

const TextEncoding& utf8Encoding()
{
    static const TextEncoding utf8 = TextEncoding::utf8();
    return utf8;
}

// True when the value's bytes may be unescaped and cut before they are decoded, which spares
// the decoded whole text: UTF-8 (declared or by default) that reads as UTF-8 throughout.
// Everything else (other charsets, undeclared 8-bit text) decodes the whole value first.
bool readsAsPlainUtf8(const cvCardLine& line, QByteArrayView bytes)
{
    const TextEncoding encoding = line.label().GetCurEncoding();
    return (encoding.isNull() || encoding == utf8Encoding()) && isPlainUtf8(bytes);
}

} // namespace

QString valueText(Target& t, const cvCardLine& line, ValueEnds ends)
{
    const QByteArrayView bytes = line.valueBytes();
    if (readsAsPlainUtf8(line, bytes)) {
        const QByteArrayView value = ends == ValueEnds::Trimmed ? trimmed(bytes) : bytes;
        if (value.size() <= kValuePieceBytes || !t.keepGoing)
            return unescapeUtf8(value, t.texts);
        return unescapeUtf8(value, *t.keepGoing).value_or(QString());
    }
    QString text = unescape(line.Value(t.undeclared));
    return ends == ValueEnds::Trimmed ? std::move(text).trimmed() : text;
}

QString recurringValueText(Target& t, const cvCardLine& line)
{
    const QByteArrayView bytes = line.valueBytes();
    if (readsAsPlainUtf8(line, bytes))
        return t.sharedTexts.text(bytes, t.texts);
    return unescape(line.Value(t.undeclared));
}

Components::Components(Target& t, const cvCardLine& line)
    : mArena(t.texts)
{
    const QByteArrayView bytes = line.valueBytes();
    mBytewise = readsAsPlainUtf8(line, bytes);
    if (mBytewise)
        componentBytes(bytes, mBytes);
    else
        mTexts = components(line.Value(t.undeclared));
}

QString Components::operator[](qsizetype index) const
{
    if (index >= size())
        return QString();
    return mBytewise ? unescapeUtf8(mBytes[index]) : mTexts[index];
}

QString Components::kept(qsizetype index) const
{
    if (index >= size())
        return QString();
    return mBytewise ? unescapeUtf8(mBytes[index], mArena) : mTexts[index];
}

// No escape turns into a letter, so a prefix of letters reads the same before unescaping.
bool Components::startsWith(qsizetype index, QLatin1StringView prefix) const
{
    if (index >= size())
        return false;
    if (!mBytewise)
        return mTexts[index].startsWith(prefix, Qt::CaseInsensitive);
    return startsWithIgnoringCase(mBytes[index], QByteArrayView(prefix.data(), prefix.size()));
}

QString Components::recurring(qsizetype index, vCardSharedTexts& texts) const
{
    if (index >= size())
        return QString();
    return mBytewise ? texts.text(mBytes[index], mArena) : mTexts[index];
}

QString Components::kept(QStringView text) const
{
    return mArena.copy(text);
}

bool Components::allEmpty() const
{
    for (qsizetype i = 0; i < size(); ++i)
        if (!isEmpty(i))
            return false;
    return true;
}

void addCustomField(Target& t, const QString& name, const QString& value)
{
    if (value.isEmpty())
        return;
    CustomFieldDictionary& fields = t.contact.customFieldValues();
    if (!fields.hasKey(name)) {
        fields.setValue(name, value);
        return;
    }
    // The numbers go on from the last one the name took, so a card that repeats a property
    // 200,000 times tries each number once, not every number before it each time.
    int& next = t.card.customFieldNumbers[name];
    int n = std::max(next, 2);
    QString key;
    do
        key = name + u' ' + QString::number(n++);
    while (fields.hasKey(key));
    next = n;
    fields.setValue(key, value);
}

void replaceField(Target& t, QString& field, QString value, const QString& name)
{
    if (!field.isEmpty() && field != value)
        addCustomField(t, name, field);
    field = std::move(value);
}

QByteArrayView ungroupedName(const cvCardLine& line)
{
    const QByteArrayView identifier = trimmed(line.label().identifierBytes());
    const qsizetype dot = lastIndexOfByte(identifier, '.');
    return dot < 0 ? identifier : identifier.sliced(dot + 1);
}

// ---- Names and organisation ---------------------------------------------------------------

void readName(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    const Components parts(t, line);
    // Some producers put a language tag first in N; the names then follow it.
    const qsizetype shift = parts.startsWith(0, QLatin1StringView("Language")) ? 1 : 0;
    // Titles and suffixes recur from card to card; names seldom do.
    c.lastName = parts.kept(shift);
    c.firstName = parts.kept(1 + shift);
    c.additionalNames = parts.recurring(2 + shift, t.sharedTexts);
    c.title = parts.recurring(3 + shift, t.sharedTexts);
    c.setRareField(&Contact::Rare::suffix, parts.recurring(4 + shift, t.sharedTexts));
    const Contact::Rare& rare = c.rare();
    t.card.nameGiven = !c.lastName.isEmpty() || !c.firstName.isEmpty()
        || !c.additionalNames.isEmpty() || !c.title.isEmpty() || !rare.suffix.isEmpty();
}

void readFullName(Target& t, const cvCardLine&, QByteArrayView trimmedLine)
{
    t.card.fullNameLine.assign(trimmedLine.data(), size_t(trimmedLine.size()));
}

void finishName(vCardCardState& card, vCardFileCharset* undeclared)
{
    if (card.nameGiven || card.fullNameLine.empty())
        return;
    const cvCardLine line(
        QByteArrayView(card.fullNameLine.data(), qsizetype(card.fullNameLine.size())));
    const QString fullName = unescape(line.Value(undeclared)).trimmed();
    Contact& c = *card.contact;
    // A company's card names the company in FN; ORG holds it already (FN trimmed, as it is).
    if (fullName.isEmpty() || fullName.compare(c.businessName.trimmed(), Qt::CaseInsensitive) == 0)
        return;
    c.setFieldValue(eNums::eFieldName::firstNameLastName, fullName);
}

namespace
{

QString organisationText(const Contact& c)
{
    QStringList units;
    for (const QString* unit : { &c.businessName, &c.compartment, &c.rare().officeDescription })
        if (!unit->isEmpty())
            units << *unit;
    return units.join(QLatin1String("; "));
}

} // namespace

void readOrganisation(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    const Components parts(t, line);
    const QString before = organisationText(c);
    c.businessName = parts.recurring(0, t.sharedTexts);
    if (parts.size() > 1)
        c.compartment = parts.recurring(1, t.sharedTexts);
    if (parts.size() > 2) {
        QStringList units;
        for (qsizetype i = 2; i < parts.size(); ++i)
            units << parts[i];
        c.rareForWriting().officeDescription = units.size() == 1 ? parts.recurring(2, t.sharedTexts)
                                                                 : units.join(QLatin1String("; "));
    }
    // A second ORG replaces the first, which is kept.
    if (!before.isEmpty() && before != organisationText(c))
        addCustomField(t, QStringLiteral("ORG"), before);
}

// TITLE is the job title; ROLE takes its place only on a card without one, and is otherwise
// kept beside it.
void readTitle(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    QString title = recurringValueText(t, line);
    if (t.card.jobTitleFromRole) {
        addCustomField(t, QStringLiteral("ROLE"), c.jobtitle);
        c.jobtitle = std::move(title);
    } else {
        replaceField(t, c.jobtitle, std::move(title), QStringLiteral("TITLE"));
    }
    t.card.jobTitleFromRole = false;
}

void readRole(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    if (!c.jobtitle.isEmpty() && !t.card.jobTitleFromRole) {
        if (QString role = valueText(t, line); role != c.jobtitle)
            addCustomField(t, QStringLiteral("ROLE"), role);
        return;
    }
    c.jobtitle = recurringValueText(t, line);
    t.card.jobTitleFromRole = true;
}

// ---- Single values ------------------------------------------------------------------------

void readNote(Target& t, const cvCardLine& line, QByteArrayView)
{
    replaceField(t, t.contact.notes, valueText(t, line), QStringLiteral("NOTE"));
}

void readUid(Target& t, const cvCardLine& line, QByteArrayView)
{
    replaceField(t, t.contact.uid, valueText(t, line), QStringLiteral("UID"));
}

namespace
{

// The categories of a list value, each unescaped: cut at every comma no backslash escapes.
QStringList listItems(QStringView value)
{
    QStringList items;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\') {
            ++i;
        } else if (value[i] == u',') {
            items.append(unescape(value.sliced(start, i - start)).trimmed());
            start = i + 1;
        }
    }
    items.append(unescape(value.sliced(start)).trimmed());
    return items;
}

} // namespace

// The cell holds the categories in its own list form (CategoryList). Most lists hold neither an
// escape nor a quote, and read as written, shared from card to card; a later line adds its
// categories to the list.
void readCategories(Target& t, const cvCardLine& line, QByteArrayView)
{
    const QByteArrayView bytes = line.valueBytes();
    const QString list = indexOfByte(bytes, '\\') < 0 && indexOfByte(bytes, '"') < 0
        ? recurringValueText(t, line)
        : CategoryList::join(listItems(line.Value(t.undeclared)));
    if (t.contact.categories.isEmpty())
        t.contact.categories = list;
    else
        CategoryList::append(t.contact.categories, list);
}

void readGeo(Target& t, const cvCardLine& line, QByteArrayView)
{
    replaceField(t, t.contact.rareForWriting().geoData, valueText(t, line), QStringLiteral("GEO"));
}

// A sex letter, then the person's own words (RFC 6350): the words are what the grid showed
// when we wrote them ("M;male" comes back "male"); a letter the words do not mean stays beside
// them, and a lone letter ("M") is read as it stands.
void readGender(Target& t, const cvCardLine& line, QByteArrayView)
{
    const Components parts(t, line);
    const QString sex = parts[0].trimmed();
    QStringList rest;
    for (qsizetype i = 1; i < parts.size(); ++i)
        rest << parts[i];
    const QString words = rest.join(u';');
    QString gender;
    if (words.isEmpty())
        gender = sex;
    else if (sex.isEmpty()
        || (sex.size() == 1 && sex.compare(Contact::genderSexOf(words), Qt::CaseInsensitive) == 0))
        gender = words;
    else
        gender = sex + u';' + words;
    if (gender.isEmpty())
        return;
    replaceField(t, t.contact.rareForWriting().gender, gender, QStringLiteral("GENDER"));
}

namespace
{

inline char16_t unit(QChar c)
{
    return c.unicode();
}

inline char16_t unit(char c)
{
    return char16_t(uchar(c));
}

inline bool isDigitUnit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The ISO readers below take a text of QChars or of ASCII bytes alike.
template <typename Text> bool readDigits(Text text, qsizetype& at, int count, int& out)
{
    if (at + count > text.size())
        return false;
    out = 0;
    for (int k = 0; k < count; ++k) {
        const char16_t c = unit(text[at + k]);
        if (!isDigitUnit(c))
            return false;
        out = out * 10 + (c - u'0');
    }
    at += count;
    return true;
}

inline bool isDigitAt(QStringView text, qsizetype at)
{
    return text[at].isDigit();
}

inline bool isDigitAt(QByteArrayView text, qsizetype at)
{
    return isDigitUnit(unit(text[at]));
}

// "T" (or a blank) and HH:mm[:ss] or HHmm[ss], fractions, then "Z" or an offset.
template <typename Text> bool readIsoTime(Text text, qsizetype at, QTime& time)
{
    const qsizetype n = text.size();
    int hour = 0, minute = 0, second = 0;
    const char16_t separator = unit(text[at++]);
    if (separator != u'T' && separator != u't' && separator != u' ')
        return false;
    if (!readDigits(text, at, 2, hour))
        return false;
    const bool colons = at < n && unit(text[at]) == u':';
    if (colons)
        ++at;
    if (!readDigits(text, at, 2, minute))
        return false;
    if (at < n && (colons ? unit(text[at]) == u':' : isDigitAt(text, at))) {
        if (colons)
            ++at;
        if (!readDigits(text, at, 2, second))
            return false;
    }
    if (at < n && (unit(text[at]) == u'.' || unit(text[at]) == u',')) {
        ++at;
        while (at < n && isDigitAt(text, at))
            ++at;
    }
    if (at < n && (unit(text[at]) == u'Z' || unit(text[at]) == u'z')) {
        ++at;
    } else if (at < n && (unit(text[at]) == u'+' || unit(text[at]) == u'-')) {
        int offset;
        ++at;
        if (!readDigits(text, at, 2, offset))
            return false;
        if (at < n && unit(text[at]) == u':')
            ++at;
        if (at < n && !readDigits(text, at, 2, offset))
            return false;
    }
    time = QTime(hour, minute, second);
    return at == n;
}

// The ISO forms cards use: yyyy-MM-dd or yyyyMMdd, optionally followed by a time. The date and
// time are taken as written: a birthday does not move with the time zone.
template <typename Text> bool readIsoDate(Text text, QDate& date, QTime& time)
{
    const qsizetype n = text.size();
    qsizetype at = 0;
    int year, month, day;
    if (!readDigits(text, at, 4, year))
        return false;
    const bool extended = at < n && unit(text[at]) == u'-';
    if (extended)
        ++at;
    if (!readDigits(text, at, 2, month))
        return false;
    if (extended && (at >= n || unit(text[at++]) != u'-'))
        return false;
    if (!readDigits(text, at, 2, day))
        return false;
    time = QTime(0, 0);
    if (at < n && !readIsoTime(text, at, time))
        return false;
    date = QDate(year, month, day);
    return date.isValid() && time.isValid();
}

struct CardDate {
    QDate date;
    QTime time;
};

// A card's date: ISO whatever the user's locale, else the forms the date reader knows in the
// C locale; taken as written, so a birthday does not move with the time zone. Nothing for text
// that is no date (partial dates such as --0203, free text).
std::optional<CardDate> cardDate(const QString& value)
{
    if (value.isEmpty() || !value.front().isDigit())
        return std::nullopt;
    CardDate read;
    if (readIsoDate(QStringView(value), read.date, read.time))
        return read;
    const std::optional<QDateTime> when
        = DateReader::read(value, DateReader::TimePart::Read, QLocale::c());
    if (when && when->date().isValid())
        return CardDate { when->date(), when->time() };
    return std::nullopt;
}

// The ISO date of a value written in ASCII, read from its bytes as cardDate reads the text.
// Any other byte (a code page's letter, an escape) is no part of such a date.
std::optional<CardDate> asciiIsoDate(QByteArrayView value)
{
    CardDate read;
    if (value.isEmpty() || !isDigitUnit(unit(value.front()))
        || !readIsoDate(value, read.date, read.time))
        return std::nullopt;
    return read;
}

// Whether the label says the date's year is none: X-APPLE-OMIT-YEAR equal to that year.
bool omitsYear(const cvCardLabel& label, QDate date)
{
    const QByteArrayView year = label.parameterValue("X-APPLE-OMIT-YEAR");
    bool ok = false;
    return !year.isEmpty() && year.toInt(&ok) == date.year() && ok;
}

} // namespace

void readBirthday(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    // Most birthdays are ISO dates in ASCII, read without making a text first.
    const QByteArrayView bytes = trimmed(line.valueBytes());
    std::optional<CardDate> read;
    QString value;
    if (line.label().GetCurEncoding().isNull())
        read = asciiIsoDate(bytes);
    if (!read) {
        value = line.Value(t.undeclared).trimmed();
        read = cardDate(value);
    }
    // A birthday without a year: --0615 or --06-15 as RFC 6350 writes it (in a text value too),
    // or an iPhone's date whose X-APPLE-OMIT-YEAR names its own year, a placeholder (1604).
    std::optional<DateReader::MonthDay> monthDay;
    if (!read)
        monthDay = DateReader::readMonthDay(value);
    else if (omitsYear(line.label(), read->date))
        monthDay = DateReader::MonthDay { read->date.month(), read->date.day() };
    if (monthDay) {
        replaceField(t, c.birthdate, DateReader::monthDayText(*monthDay), QStringLiteral("BDAY"));
        return;
    }
    // A value that is no date leaves the field as it was and is kept as a custom field, unless
    // the card states it as text (4.0): then it is the birth date as it was written.
    if (read) {
        replaceField(t, c.birthdate, t.texts.copy(t.birthdates.scratchText(read->date, read->time)),
            QStringLiteral("BDAY"));
        if (t.birthdates.readsBack(read->date))
            c.keepBirthdayDay(read->date, t.birthdates.locale());
    } else if (containsIgnoringCase(line.label().completeString(), "VALUE=TEXT")) {
        replaceField(t, c.birthdate, unescape(value), QStringLiteral("BDAY"));
    } else
        addCustomField(t, QStringLiteral("BDAY"), unescape(value));
}

void readPhoto(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    // The raw text after the colon: folded data lines are already joined, and Base64 is
    // decoded exactly once whatever the label says about its encoding.
    const QByteArrayView whole(line.completeString());
    const qsizetype colon = labelColon(whole);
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
    // A link names the photo rather than holding it; a web link is the contact's picture
    // address, from which an export downloads the photo.
    if (value.contains(':')) {
        if (!startsWithIgnoringCase(value, "http:") && !startsWithIgnoringCase(value, "https:"))
            return;
        const QString link = QString::fromUtf8(value);
        if (c.rare().photoURL.isEmpty())
            c.rareForWriting().photoURL = link;
        else if (c.rare().photoURL != link)
            addCustomField(t, QStringLiteral("PHOTO"), link);
        return;
    }
    c.photoBinaryString = decodeBase64(value);
}

// ---- Messaging and profiles ---------------------------------------------------------------

namespace
{

void setSkype(Target& t, QString name)
{
    if (name.startsWith(QLatin1String("skype:"), Qt::CaseInsensitive))
        name.remove(0, 6);
    QString& skype = t.contact.rareForWriting().skypeAddress;
    if (skype.isEmpty())
        skype = name;
    else if (skype != name)
        addCustomField(t, QStringLiteral("Skype"), name);
}

} // namespace

void readMessaging(Target& t, const cvCardLine& line, QByteArrayView)
{
    const QString value = valueText(t, line).trimmed();
    const bool skype = value.startsWith(QLatin1String("skype:"), Qt::CaseInsensitive)
        || containsIgnoringCase(line.label().completeString(), "=skype");
    if (skype)
        setSkype(t, value);
    else
        addCustomField(t, QString::fromLatin1(ungroupedName(line)), value);
}

void readSkype(Target& t, const cvCardLine& line, QByteArrayView)
{
    const QString value = valueText(t, line).trimmed();
    if (!value.isEmpty())
        setSkype(t, value);
}

void readSocialProfile(Target& t, const cvCardLine& line, QByteArrayView)
{
    Contact& c = t.contact;
    const QString value = valueText(t, line).trimmed();
    const std::pair<const char*, QString*> profiles[] = {
        { "XING", &c.rareForWriting().XINGURL },
        { "facebook", &c.rareForWriting().facebookURL },
        { "LinkedIn", &c.rareForWriting().LinkedInURL },
        { "Twitter", &c.rareForWriting().twitterURL },
    };
    for (const auto& [type, field] : profiles) {
        if (line.label().hasTypeWord(type) && field->isEmpty()) {
            *field = value;
            return;
        }
    }
    addCustomField(t, QStringLiteral("SOCIALPROFILE"), value);
}

void readGroupLabel(Target& t, const cvCardLine& line, QByteArrayView)
{
    const QByteArrayView identifier = trimmed(line.label().identifierBytes());
    const qsizetype dot = lastIndexOfByte(identifier, '.');
    if (dot <= 0)
        return; // a label of no group labels nothing
    t.card.addGroupLabel(identifier.first(dot), kindsOfGroupLabel(valueText(t, line)));
}

void readOther(Target& t, const cvCardLine& line, QByteArrayView)
{
    // Binary values (keys, logos, sounds) are no text a cell could show.
    if (line.label().isBase64Encoded())
        return;
    QByteArrayView name = ungroupedName(line);
    if (name.size() > 2 && startsWithIgnoringCase(name, "X-"))
        name = name.sliced(2);
    addCustomField(t, QString::fromUtf8(name), valueText(t, line));
}

} // namespace vCardCardReading
