// Contact::tovCardString: one contact as the bytes of one vCard 2.1, 3.0 or 4.0 card.

#include "contact/Contact.h"

#include <QLocale>
#include <QPointer>
#include <optional>

#include "app/App.h"
#include "app/DateReader.h"
#include "app/Language.h"
#include "app/SystemInformation.h"
#include "app/cPrefs.h"
#include "platform/base/Exceptions.h"
#include "platform/base/LineEnd.h"
#include "platform/base/Yield.h"
#include "platform/text/TextEncoding.h"
#include "vcard/cvCardLine.h"
#include "vcard/vCardBase64.h"

using Version = SystemInformation::evCardFormatVersion;

namespace
{

QString escapeLineEnds(QString text)
{
    // Values written as fixed text are not escaped, but a raw line end would start a new
    // property line of its own choosing.
    if (text.contains(u'\r') || text.contains(u'\n')) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
        text.replace(u'\r', QLatin1String("\\n"));
        text.replace(u'\n', QLatin1String("\\n"));
    }
    return text;
}

QLatin1String versionText(Version version)
{
    switch (version) {
    case Version::version21:
        return QLatin1String("2.1");
    case Version::version40:
        return QLatin1String("4.0");
    default:
        return QLatin1String("3.0");
    }
}

// GEO is written unescaped. "48,2,16,3" (decimal commas) becomes "48.2,16.3"; 4.0 wants the
// separating comma escaped unless the text already carries an escape.
QString geoValue(const QString& geoData, Version version)
{
    QString text = geoData;
    const qsizetype commas = text.count(u',');
    if (commas == 3) {
        text[text.indexOf(u',')] = u'.';
        text[text.lastIndexOf(u',')] = u'.';
    }
    if ((commas == 1 || commas == 3) && version == Version::version40 && !text.contains(u'\\'))
        text.replace(u',', QLatin1String("\\,"));
    return escapeLineEnds(text);
}

void appendTwoDigits(QString& text, int number)
{
    text += QChar(u'0' + number / 10 % 10);
    text += QChar(u'0' + number % 10);
}

// 2.1 and 4.0 write 19800517, 3.0 the SQL form 1980-05-17 with a four-digit year.
QString birthdayValue(const QDate& date, Version version)
{
    const bool digitsOnly = version == Version::version21 || version == Version::version40;
    QString value = QString::number(date.year());
    if (!digitsOnly)
        value = value.rightJustified(4, u'0');
    const QLatin1String separator(digitsOnly ? "" : "-");
    value += separator;
    appendTwoDigits(value, date.month());
    value += separator;
    appendTwoDigits(value, date.day());
    return value;
}

// A heading may hold anything a cell can; a line end or ":" in the property name would
// break the card's structure.
QString customFieldIdentifier(const QString& name)
{
    QString identifier = QStringLiteral("X-") + name.toUpper();
    identifier.remove(u'\r');
    identifier.remove(u'\n');
    identifier.remove(u':');
    return identifier;
}

// The card line list, kept as the joined text itself: elements are appended with the line end
// between them, so the card is never copied line by line at the end.
class CardText
{
public:
    CardText() { mText.reserve(1024); }

    // One element made of the parts, appended without building it on its own first.
    template <typename... Parts> void add(const Parts&... parts)
    {
        if (mCount++ > 0)
            mText += QLatin1String(LineEnd::kBytes);
        (mText.append(parts), ...);
    }

    CardText& operator<<(const QString& element)
    {
        add(element);
        return *this;
    }

    // For elements written straight into the card (the folded photo).
    QString& buffer() { return mText; }
    const QString& text() const { return mText; }

private:
    QString mText;
    qsizetype mCount = 0;
};

// The export asks for the note mode once per card, and every read of the store is a database
// query; the answer is kept until the store reports a change.
bool preferredCustomFieldsToNotes()
{
    static std::optional<bool> cached;
    static QPointer<cPrefs> source;
    cPrefs& prefs = App::instance().Prefs();
    if (source != &prefs) {
        source = &prefs;
        cached.reset();
        QObject::connect(&prefs, &cPrefs::PreferencesChanged, &prefs, [] { cached.reset(); });
    }
    if (!cached)
        cached = App::instance().getUserWantsCustomFieldsExportedToNotesField();
    return *cached;
}

// One card being written: the working lists of one call and one small function per group
// of lines, run in the card's fixed order.
class CardWriter
{
public:
    CardWriter(Contact& contact, const cBoolean* customFieldsToNotes, Version version,
        const QString& charsetName)
        : mContact(contact)
        , mCustomFieldsToNotes(customFieldsToNotes)
        , mVersion(version)
        , mCharsetName(charsetName)
    {
    }

    QString write()
    {
        using Step = void (CardWriter::*)();
        static constexpr Step kSteps[] = {
            &CardWriter::writeHeader,
            &CardWriter::writeName,
            &CardWriter::writeOrganisation,
            &CardWriter::writePhones,
            &CardWriter::writeEMails,
            &CardWriter::writeGeo,
            &CardWriter::writeAddresses,
            &CardWriter::writeGender,
            &CardWriter::writeWebPages,
            &CardWriter::writeAddressLabels,
            &CardWriter::writeNoteStart,
            &CardWriter::writeCategories,
            &CardWriter::writeBirthday,
            &CardWriter::writeSkype,
            &CardWriter::writeSocialProfiles,
            &CardWriter::writeCustomFields,
            &CardWriter::writeNote,
            &CardWriter::writePhoto,
        };
        for (const Step step : kSteps)
            (this->*step)();
        mLines << QStringLiteral("END:VCARD");
        return mLines.text();
    }

private:
    // Renders the line from the working lists, then empties them for the next line.
    void addLine(const QString& identifier)
    {
        mLines << cvCardLine(identifier, mValues, mTypes, mCharsetName, mVersion).tovCardString();
        clearLists();
    }

    // The line object shares the lists' data until it is gone; emptied only after that, they
    // keep their storage for the next line.
    void clearLists()
    {
        mTypes.clear();
        mValues.clear();
    }

    void addLine(const QString& identifier, const QString& value)
    {
        mValues << value;
        addLine(identifier);
    }

    void writeHeader()
    {
        mLines << QStringLiteral("BEGIN:VCARD");
        // The version actually rendered: a stored preference that disagrees would announce a
        // format the card's lines do not follow.
        mLines.add(QLatin1String("VERSION:"), versionText(mVersion));
        mLines.add(QLatin1String("PRODID:-//quorvel//Tolvane "), App::shortVersion());
    }

    void writeName()
    {
        const Contact& c = mContact;
        mValues << c.lastName << c.firstName << c.additionalNames << c.title << c.suffix;
        addLine(QStringLiteral("N"));

        QString fullName;
        if (!c.title.isEmpty())
            fullName = c.title + u' ';
        fullName += c.firstName + u' ' + c.lastName;
        addLine(QStringLiteral("FN"), fullName);
    }

    void writeOrganisation()
    {
        const Contact& c = mContact;
        mValues << c.businessName << c.compartment << c.officeDescription;
        addLine(QStringLiteral("ORG"));
        if (!c.jobtitle.isEmpty())
            addLine(QStringLiteral("TITLE"), c.jobtitle);
    }

    void writePhones()
    {
        for (qsizetype i = 0; i < mContact.phoneNumbers.size(); ++i) {
            const phoneNumber& phone = mContact.phoneNumbers.at(i);
            mTypes << Contact::mapLabelTovCardType(phone.label)
                   << (phone.isFax() ? QStringLiteral("FAX") : QStringLiteral("VOICE"));
            addLine(QStringLiteral("TEL"), phone.number);
            yield();
        }
    }

    void writeEMails()
    {
        const auto addresses = mContact.getEMailAddresses(QString());
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            const eMailAddress& address = addresses.at(i);
            mTypes << Contact::mapLabelTovCardType(address.label) << QStringLiteral("INTERNET");
            addLine(QStringLiteral("EMAIL"), address.address);
            yield();
        }
    }

    void writeGeo()
    {
        if (mContact.geoData.isEmpty())
            return;
        addLine(QStringLiteral("GEO"), geoValue(mContact.geoData, mVersion));
    }

    void writeAddress(const QString& addressText, const QString& type, const QString& street,
        const QString& city, const QString& province, const QString& zip, const QString& country)
    {
        if (addressText.isEmpty())
            return;
        mTypes << type;
        mValues << QString() << QString() << street << city << province << zip << country;
        {
            cvCardLine line(QStringLiteral("ADR"), mValues, mTypes, mCharsetName, mVersion);
            // 4.0 has no LABEL property; the text travels as a parameter of ADR instead.
            if (mVersion == Version::version40)
                line.addParameter(QStringLiteral("LABEL"), addressText);
            mLines << line.tovCardString();
        }
        clearLists();
    }

    void writeAddresses()
    {
        const Contact& c = mContact;
        mHomeAddress = mContact.homeAddress();
        mBusinessAddress = mContact.businessAddress();
        writeAddress(mHomeAddress, QStringLiteral("HOME"), c.homeStreet, c.homeCity, c.homeProvince,
            c.homeZip, c.homeCountry);
        writeAddress(mBusinessAddress, QStringLiteral("WORK"), c.businessStreet, c.businessCity,
            c.businessProvince, c.businessZip, c.businessCountry);
    }

    void writeGender()
    {
        if (mVersion == Version::version40 && !mContact.gender.isEmpty())
            addLine(QStringLiteral("GENDER"), mContact.gender);
    }

    void writeWebPages()
    {
        if (!mContact.homePage.isEmpty()) {
            mTypes << QStringLiteral("HOME");
            addLine(QStringLiteral("URL"), mContact.homePage);
        }
        if (!mContact.businessURL.isEmpty()) {
            mTypes << QStringLiteral("WORK");
            addLine(QStringLiteral("URL"), mContact.businessURL);
        }
    }

    void writeAddressLabels()
    {
        if (mVersion == Version::version40)
            return;
        if (!mBusinessAddress.isEmpty()) {
            mTypes << QStringLiteral("WORK");
            addLine(QStringLiteral("LABEL"), mBusinessAddress);
        }
        if (!mHomeAddress.isEmpty()) {
            mTypes << QStringLiteral("HOME");
            addLine(QStringLiteral("LABEL"), mHomeAddress);
        }
    }

    void writeNoteStart()
    {
        if (!mContact.notes.isEmpty())
            mNoteParts << mContact.notes;
    }

    void writeCategories()
    {
        if (!mContact.categories.isEmpty())
            addLine(QStringLiteral("CATEGORIES"), mContact.categories);
    }

    void writeBirthday()
    {
        const std::optional<QDate> date = DateReader::readDate(mContact.birthdate, QLocale());
        if (!date || !date->isValid())
            return;
        addLine(QStringLiteral("BDAY"), birthdayValue(*date, mVersion));
    }

    void writeSkype()
    {
        if (mContact.skypeAddress.isEmpty())
            return;
        mLines.add(QLatin1String("item1.IMPP;X-SERVICE-TYPE=Skype:skype:"),
            escapeLineEnds(mContact.skypeAddress), QLatin1String(LineEnd::kBytes),
            QLatin1String("item1.X-ABLabel:_$!<Other>!$_"));
    }

    void writeSocialProfiles()
    {
        const Contact& c = mContact;
        const std::pair<const QString*, QLatin1String> profiles[] = {
            { &c.XINGURL, QLatin1String("X-SOCIALPROFILE;type=XING:") },
            { &c.facebookURL, QLatin1String("X-SOCIALPROFILE;type=facebook:") },
            { &c.LinkedInURL, QLatin1String("X-SOCIALPROFILE;type=LinkedIn:") },
            { &c.twitterURL, QLatin1String("X-SOCIALPROFILE;type=Twitter:") },
        };
        for (const auto& [address, prefix] : profiles) {
            if (!address->isEmpty())
                mLines.add(prefix, escapeLineEnds(*address));
        }
    }

    void writeCustomFields()
    {
        const CustomFieldDictionary& fields = mContact.customFieldValues();
        if (fields.count() < 1)
            return;
        // Decided once, so a preference changed while the card is written cannot split it.
        const bool toNotes
            = mCustomFieldsToNotes ? mCustomFieldsToNotes->mValue : preferredCustomFieldsToNotes();
        for (qsizetype i = 0; i < fields.count(); ++i) {
            const QString name = fields.keyAt(i);
            const QString value = fields.valueAt(i);
            if (toNotes)
                mNoteParts << name + QStringLiteral(": ") + value;
            else
                addLine(customFieldIdentifier(name), value);
            yield();
        }
    }

    void writeNote() { addLine(QStringLiteral("NOTE"), mNoteParts.join(QLatin1String("\r\n"))); }

    void writePhoto()
    {
        if (!mContact.photoBinaryString)
            return;
        mLines.add(QLatin1String("PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n "));
        vCardBase64::appendFolded(mLines.buffer(), *mContact.photoBinaryString);
    }

    Contact& mContact;
    const cBoolean* mCustomFieldsToNotes;
    const Version mVersion;
    const QString mCharsetName;

    CardText mLines;
    QStringList mValues;
    QStringList mTypes;
    QStringList mNoteParts;
    QString mHomeAddress;
    QString mBusinessAddress;
};

} // namespace

QByteArray Contact::tovCardString(
    const cBooleanPtr& customFieldsToNotes, Version version, const TextEncoding& encoding)
{
    QString charsetName;
    if (version == Version::version21) {
        // 2.1 has no fixed encoding: without one there is nothing to write the card in.
        if (encoding.isNull())
            throw NilObjectException(QStringLiteral("Nil text encoding for a vCard 2.1 card"));
        charsetName = encoding.internetName();
    }
    const QString card = CardWriter(*this, customFieldsToNotes.get(), version, charsetName).write();
    if (version == Version::version21 && encoding != TextEncoding::utf8())
        return encoding.encode(card); // "?" for what the encoding cannot hold
    return card.toUtf8();
}

QByteArray Contact::tovCardString_old(
    const cBooleanPtr& customFieldsToNotes, Version version, const TextEncoding& encoding)
{
    return tovCardString(customFieldsToNotes, version, encoding);
}

QString Contact::mapLabelTovCardType(const QString& label)
{
    // Compared with the texts of the current language at every call, the way labels are made.
    const std::pair<QString (*)(const QString&), QLatin1String> table[] = {
        { &Language::kHomePhone, QLatin1String("HOME") },
        { &Language::kHomeEmail, QLatin1String("HOME") },
        { &Language::kHomeFax, QLatin1String("HOME") },
        { &Language::kOtherPhone, QLatin1String("OTHER") },
        { &Language::kOtherEmail, QLatin1String("OTHER") },
        { &Language::kBusinessPhone, QLatin1String("WORK") },
        { &Language::kBusinessEmail, QLatin1String("WORK") },
        { &Language::kBusinessFax, QLatin1String("WORK") },
        { &Language::kMobile, QLatin1String("CELL") },
    };
    for (const auto& [text, word] : table) {
        const QString candidate = text(QString());
        // Case folding here is unit by unit, so texts of different lengths never match.
        if (candidate.size() == label.size() && label.compare(candidate, Qt::CaseInsensitive) == 0)
            return word;
    }
    return QString();
}
