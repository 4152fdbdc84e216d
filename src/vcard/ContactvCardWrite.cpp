// Contact::tovCardString: one contact as the bytes of one vCard 2.1, 3.0 or 4.0 card.

#include "contact/Contact.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <cstring>
#include <optional>

#include "app/App.h"
#include "app/DateReader.h"
#include "app/Language.h"
#include "app/SystemInformation.h"
#include "app/cPrefs.h"
#include "contact/CategoryList.h"
#include "platform/base/Exceptions.h"
#include "platform/base/LineEnd.h"
#include "platform/base/Yield.h"
#include "platform/text/TextEncoding.h"
#include "vcard/vCardBase64.h"
#include "vcard/vCardCardLosses.h"
#include "vcard/vCardLineText.h"
#include "vcard/vCardOutputEncoding.h"

using Version = SystemInformation::evCardFormatVersion;

namespace
{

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

// A text written into the storage of a QString that is kept between cards. Appending only
// checks the room left: QString::append costs more per call than copying a typical value, and
// a card is made of a hundred or more pieces.
class CardText
{
public:
    explicit CardText(QString& storage)
        : mStorage(storage)
    {
        if (mStorage.size() < kInitialRoom)
            mStorage.resize(kInitialRoom);
        point(0);
    }
    CardText(const CardText&) = delete;
    CardText& operator=(const CardText&) = delete;

    void append(QStringView text)
    {
        // An empty view may hold no pointer at all, which memcpy must not be given.
        if (!text.isEmpty())
            std::memcpy(extend(text.size()), text.utf16(), size_t(text.size()) * sizeof(char16_t));
    }
    void append(QChar c) { *extend(1) = c.unicode(); }
    CardText& operator+=(QStringView text)
    {
        append(text);
        return *this;
    }
    CardText& operator+=(QChar c)
    {
        append(c);
        return *this;
    }

    // Room for count more characters, to be written by the caller.
    char16_t* extend(qsizetype count)
    {
        if (mEnd - mPos < count)
            grow(count);
        char16_t* const room = mPos;
        mPos += count;
        return room;
    }

    // Gives back the last count characters of the room extend handed out, unwritten.
    void giveBack(qsizetype count) { mPos -= count; }

    void clear() { mPos = mBegin; }
    bool isEmpty() const { return mPos == mBegin; }
    qsizetype size() const { return mPos - mBegin; }

    // Whether a text beyond ASCII was appended since the last forgetWide: the values' escaping
    // says so as it goes, so a line need not be read again to know its octets are its units.
    void markWide() { mWide = true; }
    bool wide() const { return mWide; }
    void forgetWide() { mWide = false; }
    QStringView view() const { return QStringView(mBegin, mPos - mBegin); }

private:
    static constexpr qsizetype kInitialRoom = 2048;

    void grow(qsizetype count)
    {
        const qsizetype used = mPos - mBegin;
        mStorage.resize(qMax(2 * mStorage.size(), used + count));
        point(used);
    }
    void point(qsizetype used)
    {
        mBegin = reinterpret_cast<char16_t*>(mStorage.data());
        mPos = mBegin + used;
        mEnd = mBegin + mStorage.size();
    }

    QString& mStorage;
    char16_t* mBegin = nullptr;
    char16_t* mPos = nullptr;
    char16_t* mEnd = nullptr;
    bool mWide = false;
};

// The storage of the texts one card is written into. It is kept from card to card, so writing
// a card allocates next to nothing; a card started while another is being written on the same
// thread (from an event handled during a yield) gets storage of its own.
struct CardBuffers {
    QString card; // the card's lines joined with the line end
    QString note; // the NOTE value, escaped, built part by part
    QString scratch; // one composed value before it is escaped
    QString folded; // a line being folded
    // Birthdays are held as the locale's date text; reading one back costs more than writing
    // the rest of the card, so each distinct text is read once for the locale it was read in.
    QLocale birthdayLocale;
    QHash<QString, std::optional<QDate>> birthdays;
};

class BorrowedBuffers
{
public:
    BorrowedBuffers()
    {
        if (!sInUse) {
            sInUse = true;
            mOwner = true;
            mBuffers = &sShared;
        } else {
            mBuffers = &mOwn;
        }
    }
    ~BorrowedBuffers()
    {
        if (!mOwner)
            return;
        sInUse = false;
        // A card with a large photo or note leaves large texts; they are not kept for the next.
        for (QString* storage :
            { &sShared.card, &sShared.note, &sShared.scratch, &sShared.folded }) {
            if (storage->size() > kKeptSize)
                *storage = QString();
        }
    }
    BorrowedBuffers(const BorrowedBuffers&) = delete;
    BorrowedBuffers& operator=(const BorrowedBuffers&) = delete;

    CardBuffers& operator*() { return *mBuffers; }

private:
    static constexpr qsizetype kKeptSize = 128 * 1024;
    static thread_local CardBuffers sShared;
    static thread_local bool sInUse;
    CardBuffers mOwn;
    CardBuffers* mBuffers = nullptr;
    bool mOwner = false;
};

thread_local CardBuffers BorrowedBuffers::sShared;
thread_local bool BorrowedBuffers::sInUse = false;

QStringView versionText(Version version)
{
    switch (version) {
    case Version::version21:
        return u"2.1";
    case Version::version40:
        return u"4.0";
    default:
        return u"3.0";
    }
}

// The TYPE words of phone and e-mail labels: a label is compared with the texts of the current
// language, the way labels are made. The texts are taken once per card, not once per label and
// word.
class LabelTypes
{
public:
    QStringView typeOf(const QString& label)
    {
        if (!mTaken) {
            for (size_t i = 0; i < std::size(kWords); ++i)
                mTexts[i] = kWords[i].first(QString());
            mTaken = true;
        }
        // Labels read from cards and set by the field setter are these very texts.
        for (size_t i = 0; i < std::size(kWords); ++i) {
            if (mTexts[i].constData() == label.constData() && mTexts[i].size() == label.size())
                return kWords[i].second;
        }
        for (size_t i = 0; i < std::size(kWords); ++i) {
            const QString& candidate = mTexts[i];
            // Case folding here is unit by unit, so texts of different lengths never match.
            if (candidate.size() == label.size()
                && label.compare(candidate, Qt::CaseInsensitive) == 0)
                return kWords[i].second;
        }
        return {};
    }

private:
    static constexpr std::pair<QString (*)(const QString&), QStringView> kWords[] = {
        { &Language::kHomePhone, u"HOME" },
        { &Language::kHomeEmail, u"HOME" },
        { &Language::kHomeFax, u"HOME" },
        { &Language::kOtherPhone, u"OTHER" },
        { &Language::kOtherEmail, u"OTHER" },
        { &Language::kBusinessPhone, u"WORK" },
        { &Language::kBusinessEmail, u"WORK" },
        { &Language::kBusinessFax, u"WORK" },
        { &Language::kMobile, u"CELL" },
    };
    QString mTexts[std::size(kWords)];
    bool mTaken = false;
};

// phoneNumber::isFax without the general case-insensitive search, which costs more than the
// rest of a TEL line: no character but the ASCII letters folds to "f", "a" or "x".
bool labelHoldsFax(const QString& label)
{
    const char16_t* data = QStringView(label).utf16();
    for (qsizetype i = 0; i + 2 < label.size(); ++i) {
        if ((data[i] | 0x20) == u'f' && (data[i + 1] | 0x20) == u'a'
            && (data[i + 2] | 0x20) == u'x')
            return true;
    }
    return false;
}

// The property name of a custom field's line, as the line's label gives it back: the heading
// upper-cased, without CR, LF and ":" (they would break the card's structure), up to its
// first ";".
QString customFieldIdentifier(const QString& name)
{
    QString identifier = QStringLiteral("X-") + name.toUpper();
    identifier.remove(u'\r');
    identifier.remove(u'\n');
    identifier.remove(u':');
    // A quote would make a reader look for the name's end past the colon inside the value.
    identifier.remove(u'"');
    // A dot in a property name marks a group to a reader, which would then lose the value.
    identifier.replace(u'.', u'-');
    const qsizetype semicolon = identifier.indexOf(u';');
    if (semicolon >= 0)
        identifier.truncate(semicolon);
    for (const QChar c : std::as_const(identifier)) {
        // A label is kept as UTF-8: a lone surrogate comes back as whatever that makes of it.
        if (c.isSurrogate())
            return QString::fromUtf8(identifier.toUtf8());
    }
    return identifier;
}

// The kind of picture a photo's bytes hold, as the PHOTO line names it: the TYPE word of 2.1
// and 3.0 and the media type of a 4.0 data URI. Bytes of no kind known here are taken for the
// JPEG a photo usually is.
struct PhotoType {
    QStringView word;
    QStringView mediaType;
};

PhotoType photoTypeOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return { u"PNG", u"image/png" };
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return { u"GIF", u"image/gif" };
    return { u"JPEG", u"image/jpeg" };
}

// One card being written: one small function per group of lines, run in the card's fixed
// order, each appending its lines straight to the card's text.
class CardWriter
{
public:
    CardWriter(Contact& contact, const cBoolean* customFieldsToNotes, Version version,
        CardBuffers& buffers)
        : mContact(contact)
        , mCustomFieldsToNotes(customFieldsToNotes)
        , mVersion(version)
        , mCard(buffers.card)
        , mNote(buffers.note)
        , mScratch(buffers.scratch)
        , mBuffers(buffers)
    {
    }

    // Whether the contact's birth date is no date and was left out (2.1 and 3.0).
    bool birthdayLeftOut() const { return mBirthdayLeftOut; }
    // Whether the contact's gender was left out (2.1 and 3.0 have no GENDER).
    bool genderLeftOut() const { return mGenderLeftOut; }

    // The card's text, valid until the buffers are used for the next card.
    QStringView write()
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
        startLine();
        mCard += u"END:VCARD";
        return mCard.view();
    }

private:
    // Every line but the first starts with the line end that joins it to the one before; the
    // line before is folded first, where its version asks for it.
    void startLine()
    {
        if (mCard.isEmpty())
            return;
        // A unit takes at most three octets, an ASCII one one: most lines fit at a glance.
        const qsizetype units = mCard.size() - mLineStart;
        if (mVersion != Version::version21 && !mLineFolded && units > kFoldOctets / 3
            && (units > kFoldOctets || mCard.wide()))
            foldLine();
        mLineFolded = false;
        mCard.forgetWide();
        mCard += LineEnd::text();
        mLineStart = mCard.size();
    }

    // 3.0 and 4.0 lines are at most 75 octets of UTF-8 long: a longer one goes on in lines that
    // start with a blank, never splitting a character. (2.1 folds only at white space, which
    // its readers keep, so its lines stay whole.)
    void foldLine()
    {
        const QStringView line = mCard.view().sliced(mLineStart);
        if (line.size() <= kFoldOctets && vCardLineText::utf8OctetsAtMost(line) <= kFoldOctets)
            return;
        qsizetype end = foldPoint(line, 0, 0);
        if (end == line.size())
            return;
        QString& folded = mBuffers.folded;
        folded.resize(0); // keeps the room of earlier lines
        folded.append(line);
        mCard.giveBack(line.size());
        const QStringView whole(folded);
        for (qsizetype start = 0;;) {
            mCard += whole.sliced(start, end - start);
            if (end == whole.size())
                break;
            mCard += LineEnd::text();
            mCard += u' ';
            start = end;
            end = foldPoint(whole, start, 1); // the blank is the first octet
        }
    }

    // Where the piece of text from start ends: at the first character that would take a line
    // already used octets long past kFoldOctets; at the text's end when all of it fits.
    static qsizetype foldPoint(QStringView text, qsizetype start, qsizetype used)
    {
        // As many units as octets are left fit when they are ASCII, as most are.
        const qsizetype room = std::min(kFoldOctets - used, text.size() - start);
        if (vCardLineText::isAscii(text.sliced(start, room)))
            return start + room;
        return vCardLineText::utf8Prefix(text, start, kFoldOctets - used);
    }

    void addLine(QStringView identifier, std::initializer_list<QStringView> types,
        std::initializer_list<QStringView> values)
    {
        startLine();
        vCardLineText::appendLine(mCard, identifier, types, values, mVersion);
    }

    void addLine(QStringView identifier, QStringView value) { addLine(identifier, {}, { value }); }

    void writeHeader()
    {
        mCard += u"BEGIN:VCARD";
        // The version actually rendered: a stored preference that disagrees would announce a
        // format the card's lines do not follow.
        startLine();
        mCard += u"VERSION:";
        mCard += versionText(mVersion);
        startLine();
        mCard += u"PRODID:-//quorvel//Tolvane ";
        mCard += App::shortVersion();
    }

    void writeName()
    {
        const Contact& c = mContact;
        addLine(u"N", {}, { c.lastName, c.firstName, c.additionalNames, c.title, c.rare().suffix });

        // Escaped as one value: a line end may straddle two of its parts. The parts that are
        // there, one blank between two; a contact without names is named by its company, as
        // readers (ours too) take an FN equal to ORG.
        mScratch.clear();
        for (const QString* part : { &c.title, &c.firstName, &c.lastName }) {
            if (part->isEmpty())
                continue;
            if (!mScratch.isEmpty())
                mScratch += u' ';
            mScratch += *part;
        }
        if (mScratch.isEmpty())
            mScratch += c.businessName;
        addLine(u"FN", mScratch.view());
    }

    void writeOrganisation()
    {
        const Contact& c = mContact;
        addLine(u"ORG", {}, { c.businessName, c.compartment, c.rare().officeDescription });
        if (!c.jobtitle.isEmpty())
            addLine(u"TITLE", c.jobtitle);
    }

    void writePhones()
    {
        for (qsizetype i = 0; i < mContact.phoneNumbers.size(); ++i) {
            const phoneNumber& phone = mContact.phoneNumbers.at(i);
            const QStringView kind
                = labelHoldsFax(phone.label) ? QStringView(u"FAX") : QStringView(u"VOICE");
            addLine(u"TEL", { mLabelTypes.typeOf(phone.label), kind }, { phone.number });
            yield();
        }
    }

    void writeEMails()
    {
        // Every address, as the list of the empty label gives them; the list is not copied.
        for (qsizetype i = 0; i < mContact.eMailAddresses.size(); ++i) {
            const eMailAddress& address = mContact.eMailAddresses.at(i);
            addLine(
                u"EMAIL", { mLabelTypes.typeOf(address.label), u"INTERNET" }, { address.address });
            yield();
        }
    }

    // GEO is written unescaped. "48,2,16,3" (decimal commas) becomes "48.2,16.3"; 4.0 wants the
    // separating comma escaped unless the text already carries an escape.
    void writeGeo()
    {
        const QString& geo = mContact.rare().geoData;
        if (geo.isEmpty())
            return;
        const qsizetype commas = geo.count(u',');
        const qsizetype firstComma = commas == 3 ? geo.indexOf(u',') : -1;
        const qsizetype lastComma = commas == 3 ? geo.lastIndexOf(u',') : -1;
        const bool escapeCommas = (commas == 1 || commas == 3) && mVersion == Version::version40
            && !geo.contains(u'\\');
        mScratch.clear();
        for (qsizetype i = 0; i < geo.size(); ++i) {
            const QChar c = geo.at(i);
            if (c != u',')
                mScratch += c;
            else if (i == firstComma || i == lastComma)
                mScratch += u'.';
            else if (escapeCommas)
                mScratch += u"\\,";
            else
                mScratch += c;
        }
        startLine();
        mCard += u"GEO:";
        vCardLineText::appendWithEscapedLineEnds(mCard, mScratch.view());
    }

    void writeAddress(const QString& addressText, QStringView type, const QString& street,
        const QString& city, const QString& province, const QString& zip, const QString& country)
    {
        if (addressText.isEmpty())
            return;
        if (mVersion != Version::version40) {
            addLine(u"ADR", { type },
                { QStringView(), QStringView(), street, city, province, zip, country });
            return;
        }
        // 4.0 has no LABEL property: the whole address goes in the LABEL parameter of its ADR.
        startLine();
        mCard += u"ADR";
        vCardLineText::appendTypes(mCard, std::initializer_list<QStringView> { type }, mVersion);
        mCard += u";LABEL=\"";
        appendParameterValue(addressText);
        mCard += u"\":;;";
        for (const QString* part : { &street, &city, &province, &zip, &country }) {
            if (part != &street)
                mCard += u';';
            vCardLineText::appendEscaped(mCard, *part);
        }
    }

    // A quoted parameter value as 4.0 escapes it: ^n a line end, ^' a quotation mark, ^^ a
    // caret; nothing else, a backslash included, is escaped there.
    void appendParameterValue(QStringView text)
    {
        char16_t units = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            units |= u;
            switch (u) {
            case u'\r':
                if (i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                mCard += u"^n";
                break;
            case u'\n':
                mCard += u"^n";
                break;
            case u'"':
                mCard += u"^'";
                break;
            case u'^':
                mCard += u"^^";
                break;
            default:
                mCard += QChar(u);
            }
        }
        if (units >= 0x80)
            mCard.markWide();
    }

    void writeAddresses()
    {
        const Contact& c = mContact;
        mHomeAddress = mContact.homeAddress();
        mBusinessAddress = mContact.businessAddress();
        writeAddress(mHomeAddress, u"HOME", c.homeStreet, c.homeCity, c.homeProvince, c.homeZip,
            c.homeCountry);
        writeAddress(mBusinessAddress, u"WORK", c.businessStreet, c.businessCity,
            c.businessProvince, c.businessZip, c.businessCountry);
        // The other address is one text without parts: it is written as the street of an ADR
        // line of neither kind, so every reader shows it and ours reads it back as it was.
        const QString other = mContact.otherAddress();
        if (!other.isEmpty())
            addLine(u"ADR", {},
                { QStringView(), QStringView(), other, QStringView(), QStringView(), QStringView(),
                    QStringView() });
    }

    // The sex letter, then the person's own words as its text: "GENDER:M;male", "GENDER:;x".
    // A reader that takes the first letter for the sex would read "nonbinary" as N.
    void writeGender()
    {
        const QString& gender = mContact.rare().gender;
        if (gender.isEmpty())
            return;
        const Contact::GenderParts parts = Contact::genderParts(gender);
        if (mVersion != Version::version40) {
            // A gender stated as unknown ("Unspecified", as Outlook's CSV gives every contact)
            // says nothing a card without a gender does not: leaving it out loses nothing.
            mGenderLeftOut = parts.sex != u"U";
            return;
        }
        startLine();
        mCard += u"GENDER:";
        mCard += parts.sex;
        if (parts.identity.isEmpty())
            return;
        mCard += u';';
        vCardLineText::appendEscaped(mCard, parts.identity);
    }

    void writeWebPages()
    {
        if (!mContact.homePage.isEmpty())
            addLine(u"URL", { u"HOME" }, { mContact.homePage });
        if (!mContact.businessURL.isEmpty())
            addLine(u"URL", { u"WORK" }, { mContact.businessURL });
    }

    void writeAddressLabels()
    {
        if (mVersion == Version::version40)
            return;
        if (!mBusinessAddress.isEmpty())
            addLine(u"LABEL", { u"WORK" }, { mBusinessAddress });
        if (!mHomeAddress.isEmpty())
            addLine(u"LABEL", { u"HOME" }, { mHomeAddress });
    }

    // The note parts are escaped one by one as they come, joined by escaped line ends: the same
    // text as escaping the parts joined by CR LF, whose line ends never pair with a part's.
    void addNotePart(QStringView part)
    {
        if (mNoteParts++ > 0)
            mNote += u"\\n";
        vCardLineText::appendEscaped(mNote, part);
    }

    void writeNoteStart()
    {
        if (!mContact.notes.isEmpty())
            addNotePart(mContact.notes);
    }

    // A list: each category of the cell (CategoryList) escaped, so a comma of its own is
    // written "\," and stays in it.
    void writeCategories()
    {
        bool first = true;
        CategoryList::forEach(mContact.categories, [this, &first](QStringView category) {
            if (first)
                startLine();
            mCard += first ? QStringView(u"CATEGORIES:") : QStringView(u",");
            first = false;
            vCardLineText::appendEscaped(mCard, category);
        });
    }

    // 2.1 and 4.0 write 19800517, 3.0 the SQL form 1980-05-17 with a four-digit year.
    std::optional<QDate> birthdayDate()
    {
        const QLocale locale;
        if (!(mBuffers.birthdayLocale == locale)) {
            mBuffers.birthdays.clear();
            mBuffers.birthdayLocale = locale;
        }
        if (const std::optional<QDate> kept = mContact.keptBirthdayDay(locale))
            return kept;
        auto known = mBuffers.birthdays.constFind(mContact.birthdate);
        if (known != mBuffers.birthdays.cend())
            return *known;
        // Enough for every day of a long lifetime in a few forms; past that, start again.
        if (mBuffers.birthdays.size() >= 100000)
            mBuffers.birthdays.clear();
        const std::optional<QDate> date = DateReader::readDate(mContact.birthdate, locale);
        mBuffers.birthdays.insert(mContact.birthdate, date);
        return date;
    }

    void writeBirthday()
    {
        if (mContact.birthdate.isEmpty())
            return;
        if (const std::optional<DateReader::MonthDay> monthDay
            = DateReader::readMonthDay(mContact.birthdate)) {
            writeBirthdayWithoutYear(*monthDay);
            return;
        }
        const std::optional<QDate> date = birthdayDate();
        if (!date || !date->isValid()) {
            if (mContact.birthdate.trimmed().isEmpty())
                return;
            // 4.0 states a birth date that is no date as text; 2.1 and 3.0 hold only dates.
            if (mVersion != Version::version40) {
                mBirthdayLeftOut = true;
                return;
            }
            startLine();
            mCard += u"BDAY;VALUE=text:";
            vCardLineText::appendEscaped(mCard, mContact.birthdate);
            return;
        }
        const bool digitsOnly = mVersion == Version::version21 || mVersion == Version::version40;
        startLine();
        mCard += u"BDAY:";
        // Four digits in every version, "0001" too: "10101" is no date to any reader. The
        // date reader reads no year past 9999.
        const int year = date->year();
        appendTwoDigits(year / 100);
        appendTwoDigits(year % 100);
        if (!digitsOnly)
            mCard += u'-';
        appendTwoDigits(date->month());
        if (!digitsOnly)
            mCard += u'-';
        appendTwoDigits(date->day());
    }

    // 4.0 has RFC 6350's form for a date without a year; 2.1 and 3.0 hold only whole dates.
    void writeBirthdayWithoutYear(DateReader::MonthDay monthDay)
    {
        if (mVersion != Version::version40) {
            mBirthdayLeftOut = true;
            return;
        }
        startLine();
        mCard += u"BDAY:--";
        appendTwoDigits(monthDay.month);
        appendTwoDigits(monthDay.day);
    }

    void appendTwoDigits(int number)
    {
        mCard += QChar(u'0' + number / 10 % 10);
        mCard += QChar(u'0' + number % 10);
    }

    void writeSkype()
    {
        if (mContact.rare().skypeAddress.isEmpty())
            return;
        startLine();
        mCard += u"item1.IMPP;X-SERVICE-TYPE=Skype:skype:";
        vCardLineText::appendWithEscapedLineEnds(mCard, mContact.rare().skypeAddress);
        startLine();
        mCard += u"item1.X-ABLabel:_$!<Other>!$_";
    }

    void writeSocialProfiles()
    {
        const Contact& c = mContact;
        const std::pair<const QString*, QStringView> profiles[] = {
            { &c.rare().XINGURL, u"X-SOCIALPROFILE;type=XING:" },
            { &c.rare().facebookURL, u"X-SOCIALPROFILE;type=facebook:" },
            { &c.rare().LinkedInURL, u"X-SOCIALPROFILE;type=LinkedIn:" },
            { &c.rare().twitterURL, u"X-SOCIALPROFILE;type=Twitter:" },
        };
        for (const auto& [address, prefix] : profiles) {
            if (address->isEmpty())
                continue;
            startLine();
            mCard += prefix;
            // A reader undoes the escapes of every value, so a "\" or ";" of the address
            // written as it is would come back changed.
            vCardLineText::appendEscaped(mCard, *address, mVersion);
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
            if (toNotes) {
                // Neither ":" nor the blank is escaped, and a line end of the name cannot pair
                // with one of the value across them.
                addNotePart(name);
                mNote += u": ";
                vCardLineText::appendEscaped(mNote, value);
            } else {
                const QString identifier = customFieldIdentifier(name);
                addLine(identifier, value);
                if (!vCardLineText::isAscii(identifier))
                    mCard.markWide();
            }
            yield();
        }
    }

    void writeNote()
    {
        if (mNote.isEmpty())
            return;
        startLine();
        mCard += u"NOTE:";
        mCard += mNote.view();
        if (mNote.wide())
            mCard.markWide();
    }

    void writePhoto()
    {
        // A photo downloaded from a picture address is the contact's picture, like one read
        // from a file.
        const QByteArray& downloaded = mContact.downloadedPhoto();
        if (downloaded.isEmpty() && !mContact.photoBinaryString)
            return;
        const QByteArray& photo = downloaded.isEmpty() ? *mContact.photoBinaryString : downloaded;
        const PhotoType type = photoTypeOf(photo);
        startLine();
        // 4.0 holds the bytes in a data URI; 3.0 names Base64 "b", 2.1 "BASE64".
        if (mVersion == Version::version40) {
            mCard += u"PHOTO:data:";
            mCard += type.mediaType;
            mCard += u";base64,";
        } else {
            mCard += mVersion == Version::version30 ? QStringView(u"PHOTO;ENCODING=b;TYPE=")
                                                    : QStringView(u"PHOTO;ENCODING=BASE64;TYPE=");
            mCard += type.word;
            mCard += u':';
        }
        // The data lines are folded as they are written: each starts with a blank.
        mCard += u"\r\n ";
        vCardBase64::writeFolded(mCard.extend(vCardBase64::foldedSize(photo.size())), photo);
        mLineFolded = true;
    }

    // The longest a 3.0 or 4.0 line may be, in octets, line end not counted.
    static constexpr qsizetype kFoldOctets = 75;

    Contact& mContact;
    const cBoolean* mCustomFieldsToNotes;
    const Version mVersion;

    CardText mCard;
    CardText mNote;
    CardText mScratch;
    CardBuffers& mBuffers;
    qsizetype mLineStart = 0; // where the line being written starts in the card
    bool mLineFolded = false; // the line being written is folded already
    bool mBirthdayLeftOut = false;
    bool mGenderLeftOut = false;
    LabelTypes mLabelTypes;
    qsizetype mNoteParts = 0;
    QString mHomeAddress;
    QString mBusinessAddress;
};

} // namespace

QByteArray Contact::tovCardString(const cBooleanPtr& customFieldsToNotes, Version version,
    const TextEncoding& encoding, vCardCardLosses* losses)
{
    // 2.1 has no fixed encoding: without one there is nothing to write the card in.
    if (version == Version::version21 && encoding.isNull())
        throw NilObjectException(QStringLiteral("Nil text encoding for a vCard 2.1 card"));
    BorrowedBuffers buffers;
    CardWriter writer(*this, customFieldsToNotes.get(), version, *buffers);
    const QStringView card = writer.write();
    if (losses)
        *losses = { false, writer.birthdayLeftOut(), writer.genderLeftOut() };
    if (version == Version::version21) // "?" for what it cannot hold
        return vCardOutputEncoding::encode(card, encoding, losses ? &losses->characters : nullptr);
    return vCardOutputEncoding::toUtf8(card);
}

QByteArray Contact::tovCardString_old(
    const cBooleanPtr& customFieldsToNotes, Version version, const TextEncoding& encoding)
{
    return tovCardString(customFieldsToNotes, version, encoding);
}

QString Contact::mapLabelTovCardType(const QString& label)
{
    return LabelTypes().typeOf(label).toString();
}
