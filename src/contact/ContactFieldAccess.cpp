// Field access by enumeration value: reading a field, writing a cell text into a field with
// its normalisation (titles, gender, dates, photo address or bytes).

#include "Contact.h"

#include <QElapsedTimer>
#include <QLocale>

#include "app/DateReader.h"
#include "app/Language.h"
#include "app/StringExtensions.h"

using eNums::eFieldName;

namespace
{

// The value is a function-local static, so it is one setting for the whole process and every
// contact; while it holds a date, today() returns that date and never consults the clock or the
// cache.
std::optional<QDate>& todayOverride()
{
    static std::optional<QDate> today;
    return today;
}

// Today's date, looked up at most once a minute: asking the clock for the local date reads
// the time-zone data, which would dominate filling 100,000 rows with birth dates.
QDate today()
{
    // The override is checked before the cache on each call, so a date set through
    // setTodayOverride takes effect at once, even inside the minute the cached date would still be
    // used.
    if (todayOverride())
        return *todayOverride();
    static QDate cached;
    static QElapsedTimer age;
    // The date is read on the first call, when neither the date nor the timer is valid, and again
    // once more than 60,000 ms have passed: read at 10:00:00, calls up to 10:01:00 reuse it and a
    // call at 10:01:01 reads the clock again.
    if (!cached.isValid() || !age.isValid() || age.elapsed() > 60'000) {
        cached = QDate::currentDate();
        age.start();
    }
    return cached;
}

// The optional is dereferenced without a check, so callers test it first, as both getFieldValue
// cases do; the date and the time each take the system locale's short format, joined by one space.
QString shortDateTime(const std::optional<QDateTime>& moment)
{
    const QLocale locale;
    return locale.toString(moment->date(), QLocale::ShortFormat) + u' '
        + locale.toString(moment->time(), QLocale::ShortFormat);
}

} // namespace

// Passing std::nullopt returns today() to the clock; the date set here is what setBirthdate hands
// to prependCenturyIfNecessary.
void Contact::setTodayOverride(std::optional<QDate> today)
{
    todayOverride() = today;
}

// Plain fields come back as their stored text, list-backed fields through their getters, rarely
// used fields through rare(), and std::monostate stands for no value, which a caller can tell
// apart from an empty string.
FieldValue Contact::getFieldValue(eFieldName field) const
{
    switch (field) {
    case eFieldName::firstName:
        return firstName;
    case eFieldName::lastName:
        return lastName;
    case eFieldName::jobTitle:
        return jobtitle;
    case eFieldName::company:
        return businessName;
    case eFieldName::businessStreet:
        return businessStreet;
    case eFieldName::businessCity:
        return businessCity;
    case eFieldName::businessZip:
        return businessZip;
    case eFieldName::businessCountry:
        return businessCountry;
    case eFieldName::businessEmail:
        return getBusinessEMailaddresses();
    case eFieldName::businessFax:
        return getBusinessFaxNumbers();
    case eFieldName::businessURL:
        return businessURL;
    case eFieldName::businessPhone:
        return getBusinessPhoneNumbers();
    case eFieldName::businessProvince:
        return businessProvince;
    case eFieldName::homeStreet:
        return homeStreet;
    case eFieldName::homeCity:
        return homeCity;
    case eFieldName::homeZip:
        return homeZip;
    case eFieldName::homeCountry:
        return homeCountry;
    case eFieldName::homeEmail:
        return getHomeEMailaddresses();
    case eFieldName::homeFax:
        return getHomeFaxNumbers();
    case eFieldName::homePage:
        return homePage;
    case eFieldName::homePhone:
        return getHomePhoneNumbers();
    case eFieldName::homeProvince:
        return homeProvince;
    case eFieldName::birthdate:
        return birthdate;
    case eFieldName::pictureURL:
        return rare().photoURL;
    case eFieldName::skype:
        return rare().skypeAddress;
    case eFieldName::photoBinaryString:
        // Only bytes actually stored are returned; a contact without a photo yields std::monostate
        // rather than an empty array.
        if (photoBinaryString)
            return *photoBinaryString;
        return std::monostate();
    case eFieldName::mobile:
        return getMobilePhoneNumbers();
    case eFieldName::notes:
        return notes;
    case eFieldName::created:
        // The creation and change moments are optional, and an unset one yields std::monostate
        // instead of a formatted empty date.
        if (rare().created)
            return shortDateTime(rare().created);
        return std::monostate();
    case eFieldName::modified:
        if (rare().Modified)
            return shortDateTime(rare().Modified);
        return std::monostate();
    case eFieldName::unassigned:
        return std::monostate();
    case eFieldName::categories:
        return categories;
    case eFieldName::gender:
        return rare().gender;
    case eFieldName::compartment:
        return compartment;
    case eFieldName::officeDescription:
        return rare().officeDescription;
    case eFieldName::title:
        return title;
    case eFieldName::suffix:
        return rare().suffix;
    case eFieldName::additionalNames:
        return additionalNames;
    case eFieldName::otherEmail:
        return getOtherEMailaddresses();
    case eFieldName::otherPhone:
        return getOtherPhoneNumbers();
    case eFieldName::facebook:
        return rare().facebookURL;
    case eFieldName::linkedIn:
        return rare().LinkedInURL;
    case eFieldName::xing:
        return rare().XINGURL;
    case eFieldName::twitter:
        return rare().twitterURL;
    case eFieldName::firstNameLastName:
        // Both parts are joined even when one is empty: firstName "Ann" with an empty lastName
        // gives "Ann " with a trailing space.
        return firstName + u' ' + lastName;
    case eFieldName::lastNameCommaFirstName:
        // "Smith" and "Ann" give "Smith, Ann"; two empty names give ", ".
        return lastName + QStringLiteral(", ") + firstName;
    case eFieldName::geoData:
        return rare().geoData;
    case eFieldName::businessAddress:
        return businessAddress();
    case eFieldName::homeAddress:
        return homeAddress();
    case eFieldName::otherAddress:
        return otherAddress();
    }
    // Reached only for a value outside the listed enumerators.
    return std::monostate();
}

// Single-valued fields are overwritten, even by an empty value, while e-mail and phone fields
// append a labelled entry, so setting homePhone twice leaves two home numbers.
void Contact::setFieldValue(eFieldName field, const QString& value)
{
    switch (field) {
    case eFieldName::firstName:
        // Names pass through extractTitle before they are stored; no other plain text field is
        // treated this way.
        firstName = extractTitle(value);
        break;
    case eFieldName::lastName:
        lastName = extractTitle(value);
        break;
    case eFieldName::jobTitle:
        jobtitle = value;
        break;
    case eFieldName::company:
        businessName = value;
        break;
    case eFieldName::businessStreet:
        businessStreet = value;
        break;
    case eFieldName::businessCity:
        businessCity = value;
        break;
    case eFieldName::businessZip:
        businessZip = value;
        break;
    case eFieldName::businessCountry:
        businessCountry = value;
        break;
    case eFieldName::businessEmail:
        // The value is appended without a check for duplicates or emptiness, so an empty cell
        // still adds an entry with the business label.
        eMailAddresses.append(eMailAddress(Language::kBusinessEmail(), value));
        break;
    case eFieldName::businessFax:
        phoneNumbers.append(phoneNumber(Language::kBusinessFax(), value));
        break;
    case eFieldName::businessURL:
        businessURL = value;
        break;
    case eFieldName::businessPhone:
        phoneNumbers.append(phoneNumber(Language::kBusinessPhone(), value));
        break;
    case eFieldName::businessProvince:
        businessProvince = value;
        break;
    case eFieldName::homeStreet:
        homeStreet = value;
        break;
    case eFieldName::homeCity:
        homeCity = value;
        break;
    case eFieldName::homeZip:
        homeZip = value;
        break;
    case eFieldName::homeCountry:
        homeCountry = value;
        break;
    case eFieldName::homeEmail:
        eMailAddresses.append(eMailAddress(Language::kHomeEmail(), value));
        break;
    case eFieldName::homeFax:
        phoneNumbers.append(phoneNumber(Language::kHomeFax(), value));
        break;
    case eFieldName::homePage:
        homePage = value;
        break;
    case eFieldName::homePhone:
        phoneNumbers.append(phoneNumber(Language::kHomePhone(), value));
        break;
    case eFieldName::homeProvince:
        homeProvince = value;
        break;
    case eFieldName::birthdate:
        setBirthdate(value);
        break;
    case eFieldName::pictureURL:
        setPictureURL(value);
        break;
    case eFieldName::skype:
        setRareField(&Rare::skypeAddress, value);
        break;
    case eFieldName::photoBinaryString:
        // The cell's bytes as they are, undecoded; a downloaded picture stays the photo.
        photoBinaryString = value.toUtf8();
        break;
    case eFieldName::mobile:
        phoneNumbers.append(phoneNumber(Language::kMobile(), value));
        break;
    case eFieldName::notes:
        notes = value;
        break;
    case eFieldName::created:
        setCreated(value);
        break;
    case eFieldName::modified:
    // Both values are ignored; the change moment is only read here, never written from a cell.
    case eFieldName::unassigned:
        break;
    case eFieldName::categories:
        categories = value;
        break;
    case eFieldName::gender:
        setGender(value);
        break;
    case eFieldName::compartment:
        compartment = value;
        break;
    case eFieldName::officeDescription:
        setRareField(&Rare::officeDescription, value);
        break;
    case eFieldName::title:
        title = value;
        break;
    case eFieldName::suffix:
        setRareField(&Rare::suffix, value);
        break;
    case eFieldName::additionalNames:
        additionalNames = value;
        break;
    case eFieldName::otherEmail:
        eMailAddresses.append(eMailAddress(Language::kOtherEmail(), value));
        break;
    case eFieldName::otherPhone:
        phoneNumbers.append(phoneNumber(Language::kOtherPhone(), value));
        break;
    case eFieldName::facebook:
        setRareField(&Rare::facebookURL, value);
        break;
    case eFieldName::linkedIn:
        setRareField(&Rare::LinkedInURL, value);
        break;
    case eFieldName::xing:
        setRareField(&Rare::XINGURL, value);
        break;
    case eFieldName::twitter:
        setRareField(&Rare::twitterURL, value);
        break;
    case eFieldName::firstNameLastName:
        splitFirstNameLastName(value);
        break;
    case eFieldName::lastNameCommaFirstName:
        splitLastNameCommaFirstName(value);
        break;
    case eFieldName::geoData:
        setRareField(&Rare::geoData, value);
        break;
    case eFieldName::businessAddress:
        setSeldomField(&Seldom::businessAddress, value);
        break;
    case eFieldName::homeAddress:
        setSeldomField(&Seldom::homeAddress, value);
        break;
    case eFieldName::otherAddress:
        setSeldomField(&Seldom::otherAddress, value);
        break;
    }
}

// The name is split at single spaces, the last piece becomes lastName and the rest firstName: "Ann
// Marie Smith" gives firstName "Ann Marie" and lastName "Smith". With one piece only firstName
// changes, and a trailing space makes the last piece empty, so "Ann Smith " gives lastName "" and
// firstName "Ann Smith".
void Contact::splitFirstNameLastName(const QString& value)
{
    const QString name = extractTitle(value);
    // A name that held only a title leaves both names as they were.
    if (name.isEmpty())
        return;
    QStringList pieces = name.split(u' ');
    if (pieces.size() >= 2) {
        lastName = pieces.takeLast().trimmed();
        firstName = pieces.join(u' ').trimmed();
    } else {
        firstName = pieces.first().trimmed();
    }
}

// The first comma-separated piece is the last name, and the remaining pieces are joined with no
// separator: "Smith, Ann, Jr" gives lastName "Smith" and firstName "Ann Jr", the second comma
// dropped. Text without a comma goes entirely into firstName, and lastName stays as it was.
void Contact::splitLastNameCommaFirstName(const QString& value)
{
    const QString name = extractTitle(value);
    if (name.isEmpty())
        return;
    QStringList pieces = name.split(u',');
    if (pieces.size() >= 2) {
        lastName = pieces.takeFirst().trimmed();
        firstName = pieces.join(QString()).trimmed();
    } else {
        firstName = pieces.first().trimmed();
    }
}

void Contact::setGender(const QString& value)
{
    const QString text = value.trimmed();
    // A blank cell leaves any gender already stored untouched.
    if (text.isEmpty())
        return;
    auto endsWith = [&text](const char* word) {
        return text.endsWith(QLatin1String(word), Qt::CaseInsensitive);
    };
    auto beginsWith = [&text](const char* word) {
        return text.startsWith(QLatin1String(word), Qt::CaseInsensitive);
    };
    auto contains = [&text](const char* word) {
        return text.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    // "Mrs" begins with "Mr", so it is told apart before the male tests run.
    if (endsWith("Herr") || contains("Herr "))
        rareForWriting().gender = QStringLiteral("M");
    else if (beginsWith("Mrs"))
        rareForWriting().gender = QStringLiteral("F");
    else if (beginsWith("Mr"))
        rareForWriting().gender = QStringLiteral("M");
    else if (endsWith("Frau") || text.compare(QLatin1String("w"), Qt::CaseInsensitive) == 0
        || contains("Frau ") || beginsWith("Ms"))
        rareForWriting().gender = QStringLiteral("F");
    else // the person's own words ("male", "weiblich", "divers"): kept as they are written
        rareForWriting().gender = text;
}

namespace
{

// A position outside the text counts as not touching, so the start and the end of the string act
// as boundaries.
bool touchesTime(const QString& text, qsizetype at)
{
    if (at < 0 || at >= text.size())
        return false;
    const QChar c = text.at(at);
    return c.isDigit() || c == u':';
}

} // namespace

void Contact::setBirthdate(const QString& value)
{
    // The remembered day is dropped first, so a day parsed for an earlier text never outlives it;
    // only the time-of-day branch sets it again.
    mKeptBirthday.reset();
    QString text = value.trimmed();
    // A birthday without a year ("--0615", "--06-15") is kept in one form, whichever road it
    // came by, so every export takes it alike.
    if (const std::optional<DateReader::MonthDay> monthDay = DateReader::readMonthDay(text)) {
        birthdate = DateReader::monthDayText(*monthDay);
        return;
    }
    // Outlook writes "0/0/00" for a contact without a birthday: no date, and no birth date.
    if (DateReader::isZeroDate(text)) {
        birthdate.clear();
        return;
    }
    // Databases, spreadsheets and cards give a birth date with a time of day
    // ("1980-05-17 00:00:00", "1980-05-17T10:00:00Z"): the day is meant, the time is not.
    if (const qsizetype time = DateReader::timeOfDayStart(text); time > 0) {
        // The text before the time is trimmed and gets its century against today(). Only when
        // readDate accepts that day is it stored and remembered; otherwise the whole text goes on
        // to the midnight step. A time starting at position 0 is not taken as a time of day.
        QString day
            = StringExtensions::prependCenturyIfNecessary(text.left(time).trimmed(), today());
        if (const std::optional<QDate> date = DateReader::readDate(day)) {
            birthdate = std::move(day);
            keepBirthdayDay(*date, QLocale());
            return;
        }
    }
    // Otherwise a midnight that stands as a time of its own goes, never a piece of a longer
    // time: "5/17/1980 12:00:00 AM", no date in this locale, stays whole for the report.
    const qsizetype midnight = text.indexOf(QLatin1String("00:00"));
    // Only the first "00:00" is checked: in "17.05.1980 00:00" it is removed, leaving
    // "17.05.1980", but in "10:00:00" it starts after a colon and stays.
    if (midnight >= 0 && !touchesTime(text, midnight - 1) && !touchesTime(text, midnight + 5))
        text = text.remove(midnight, 5).trimmed();
    // Passing today() lets a date fixed through setTodayOverride decide the century in place of
    // the clock.
    birthdate = StringExtensions::prependCenturyIfNecessary(text, today());
}

// The day is remembered together with the birthdate text and the locale it was read in; an invalid
// day clears the memory instead of storing it.
void Contact::keepBirthdayDay(QDate day, const QLocale& locale)
{
    if (day.isValid())
        mKeptBirthday = KeptBirthday { birthdate, locale, day };
    else
        mKeptBirthday.reset();
}

std::optional<QDate> Contact::keptBirthdayDay(const QLocale& locale) const
{
    // The remembered day counts only while birthdate still holds the same text and the locale
    // matches; after any other change to birthdate or with another locale, std::nullopt tells the
    // caller to parse the text again.
    if (!mKeptBirthday || !(mKeptBirthday->locale == locale) || mKeptBirthday->text != birthdate)
        return std::nullopt;
    return mKeptBirthday->day;
}

void Contact::setCreated(const QString& value)
{
    // A value DateReader cannot read leaves any stored creation moment as it was; the time of day
    // is read along with the date.
    if (auto moment = DateReader::read(value, DateReader::TimePart::Read))
        rareForWriting().created = *moment;
}
