#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/SystemInformation.h"
#include "contact/CustomFieldDictionary.h"
#include "contact/FieldValue.h"
#include "contact/GridColumnFields.h"
#include "contact/GridRowView.h"
#include "contact/cBoolean.h"
#include "contact/eMailAddress.h"
#include "contact/eNums.h"
#include "contact/phoneNumber.h"
#include "platform/text/TextEncoding.h"

class CNContact;
struct vCardCardLosses;
class CNMutableContact;
class QTextStream;
namespace net
{
class HttpFetcher;
}
namespace CNContactExtensions
{
enum class eCNKeys : qint64;
}

// One contact: the in-memory form every conversion passes through. Contacts are held by
// std::shared_ptr and compared by identity (a grid row, an export loop and a list of read
// contacts may share one object), so the class is not copyable.
//
// Operations that convert to and from vCard are declared here and defined in src/vcard;
// only code that links that library may call them.
class Contact
{
public:
    Contact();
    virtual ~Contact();
    Contact(const Contact&) = delete;
    Contact& operator=(const Contact&) = delete;

    // ---- Stored properties (public, read and written directly by the readers) ----
    QString firstName;
    QString lastName;
    QString businessName;
    QString businessStreet;
    QString businessZip;
    QString businessCountry;
    QString homeStreet;
    QString homeZip;
    QString homeCity;
    QString homeProvince;
    QString businessProvince;
    QString jobtitle;
    QString businessCity;
    QString notes;
    QString homePage;
    QString businessURL;
    QString uid;
    qint64 birthdateDay = 0;
    qint64 birthdateMonth = 0;
    qint64 birthdateYear = 0;
    QList<phoneNumber> phoneNumbers;
    // The photo's encoded image bytes. Absent and empty are different states: absent means
    // the contact never had photo bytes, empty that a source gave an empty photo.
    std::optional<QByteArray> photoBinaryString;
    QString birthdate;
    QString homeCountry;
    QString categories;
    QString compartment;
    QString title;
    QString additionalNames;
    QList<eMailAddress> eMailAddresses;

    // What few contacts hold, kept apart so that the many contacts read from one file do not
    // each carry room for it. rare() reads (nothing held: every field empty), rareForWriting()
    // makes the part on first use.
    struct Rare {
        QString suffix;
        QString officeDescription;
        QString gender;
        QString photoURL;
        QString skypeAddress;
        QString facebookURL;
        QString LinkedInURL;
        QString twitterURL;
        QString XINGURL;
        QString geoData;
        QString idAtOutlook; // unused
        std::optional<QDateTime> created;
        std::optional<QDateTime> Modified; // nothing sets it
        std::shared_ptr<Contact> mOutlookRecordfoundInOutlookByName;
        bool searchedInOutlookByName = false;
    };
    const Rare& rare() const;
    Rare& rareForWriting();
    // Stores value in one rare field; an empty value makes no part where none is.
    void setRareField(QString Rare::*field, QString value);
    bool holdsRareFields() const { return mRare != nullptr; }

    // The custom fields (headings that name no standard field), created empty on first
    // read; every read returns the same dictionary, so callers write into it.
    CustomFieldDictionary& customFieldValues();
    // The same for reading only: an empty dictionary while none was created.
    const CustomFieldDictionary& customFieldValues() const;

    // ---- Field access by enumeration value ----
    // The value of one field: a text, a list (phones, faxes, e-mails; always a list), the
    // photo bytes, or nothing (no field, no date, no photo bytes).
    FieldValue getFieldValue(eNums::eFieldName field) const;
    // Stores a cell text into one field, normalising titles, gender and dates; a photo
    // address downloads the photo. Values without a field change nothing.
    void setFieldValue(eNums::eFieldName field, const QString& value);

    // ---- Birthday as a day ----
    // Keeps the day the birthday text stands for, from a reader that had it as a date and
    // wrote the text in locale, so a writer need not read the text back. It counts only while
    // birthdate is still the text it was kept with and the writer's locale is that one.
    void keepBirthdayDay(QDate day, const QLocale& locale);
    // The kept day for a writer in locale; nothing when none was kept or it no longer counts
    // (read the text then).
    std::optional<QDate> keptBirthdayDay(const QLocale& locale) const;
    // Pins the day that century completion of birth dates counts from (nothing: today).
    static void setTodayOverride(std::optional<QDate> today);

    // ---- Photo ----
    // The photo: an assigned (downloaded) picture, else photoBinaryString decoded once and
    // cached. A null image when there is none or the bytes do not decode.
    QImage Photo();
    // Replaces the cached picture; a null image makes the next read decode the bytes again.
    void Photo(const QImage& picture);
    // The encoded bytes of the photo a picture address downloaded, while it is the picture
    // shown; empty otherwise. The vCard writer writes them as the card's photo.
    const QByteArray& downloadedPhoto() const;
    // The photo scaled to height pixels, aspect ratio kept (width cut toward zero); a null
    // image when there is no photo or either side would be below one pixel.
    QImage PhotoScaled(qint64 height);

    // The fetcher that downloads photo addresses (libcurl by default). Tests substitute it.
    static void setPhotoFetcher(std::shared_ptr<net::HttpFetcher> fetcher);
    static std::shared_ptr<net::HttpFetcher> photoFetcher();

    // ---- Lookups ----
    bool hasURLAddresses() const;
    // The first row of grid holding this very object; -1 for no grid or no such row.
    qint64 findInListbox(const GridRowView* grid) const;

    // ---- Labelled lists ----
    QStringList getPhoneNumbers(const QString& label) const;
    QStringList getHomePhoneNumbers() const;
    QStringList getBusinessPhoneNumbers() const;
    QStringList getOtherPhoneNumbers() const;
    QStringList getMobilePhoneNumbers() const;
    QStringList getHomeFaxNumbers() const;
    QStringList getBusinessFaxNumbers() const;
    // The entries whose label equals label (case ignored); every entry for the empty label.
    QList<eMailAddress> getEMailAddresses(const QString& label) const;
    QStringList getEMailAddressesAsStrings(const QString& label) const;
    QStringList getHomeEMailaddresses() const;
    QStringList getBusinessEMailaddresses() const;
    QStringList getOtherEMailaddresses() const;

    // ---- Whole addresses ----
    // A text set through setFieldValue wins; otherwise the text is composed from the parts
    // at every read (street, "zip city", province unless the locale is German, country,
    // joined by CR LF), so a card written after a grid edit shows the new parts.
    QString homeAddress() const;
    QString businessAddress() const;
    QString otherAddress() const;
    bool hasHomeAddressData() const;
    bool hasBusinessAddressData() const;

    static bool genderValueLooksValid(const QString& value);
    // A gender text as vCard 4.0 states it: the sex (M, F, O, N or U; empty when the words
    // mean none of them) and the person's own words beside it (empty for a lone letter).
    // A text already in that form ("M;male", ";divers") is taken apart at its ";".
    struct GenderParts {
        QString sex;
        QString identity;
    };
    static GenderParts genderParts(const QString& gender);
    // The sex the words mean ("male", "weiblich", "nonbinary" ...), or empty.
    static QString genderSexOf(const QString& words);
    // Takes the academic titles out of a name into title and returns the trimmed rest.
    QString extractTitle(const QString& name);

    // ---- Building from a grid row ----
    // Refills the contact from one grid row by its column headings: both lists are emptied,
    // each non-empty cell goes to its field; a heading that is no field becomes a custom field
    // when fieldList holds it (no list: such columns are skipped).
    void initWithListboxData(const GridRowView& grid, qint64 row, const FieldListLookup* fieldList);
    // The same for many rows of one grid: columns keeps what the headings stand for from row to
    // row (and works it out again when they change).
    void initWithListboxData(const GridRowView& grid, qint64 row, GridColumnFields& columns);
    // Takes from read, the contact a grid row holds (the one read from a file), what no grid
    // column shows: the photo, the phone numbers and e-mail addresses of a kind that has no
    // field (a fax of no stated kind), and the name suffix where the field list offers no
    // column for it. A contact filled from the row's cells is then the row as the grid shows it.
    // fieldNamed maps a kind's label to its field; made once, it serves many rows.
    void takeWhatNoColumnShows(const Contact& read, const eNums::FieldNameLookup& fieldNamed);
    // The custom fields as "key: value" lines joined by CR LF.
    QString getCustomFieldsData() const;

    // ---- Field lists ----
    // The fields a grid column can be assigned to, and those an export writes, built once
    // per run (the suffix only when English texts are in force at that moment); every call
    // returns the same list.
    static const QList<eNums::eFieldName>& getImportableFieldNames();
    static const QList<eNums::eFieldName>& getExportableFieldNames();
    static QStringList getAllUserFriendlyImportableFieldNames();

    // ---- Delimited renderings ----
    // One item per exportable field, each quoted, each followed by ";"; lists joined by ", ".
    QString writeToCSV() const;
    static QString csvHeaderLine(); // without line end
    static void writeCSVHeader(QTextStream& stream);
    QString writeToTabDelimitedString() const;

    // ---- Outlook picture file ----
    // The temporary file the Outlook reader saved the item's picture to (empty: none);
    // nothing else reads it.
    const QString& photoFolderItem() const;
    void setPhotoFolderItem(const QString& path);

    // ---- Operations kept empty on this platform ----
    QString exportToOutlookWindowsViaCOM_OLD(const QString& text, bool flag);
    QString exportToOutlook_Mac(bool allowDuplicates, bool updateMatches, qint64 value);

    // ---- vCard reading (defined in src/vcard) ----
    // A contact parsed from the bytes (UTF-8) or the text of one card.
    explicit Contact(const QByteArray& vCardBytes);
    explicit Contact(const QString& vCardText);
    // One contact per card of the files, in file order; nothing when reading failed before
    // any list could be made (a missing file). Failures are reported through UiServices.
    static std::optional<QList<std::shared_ptr<Contact>>> newInstancesForvCardFile(
        const QStringList& filePaths);

    // ---- vCard writing (defined in src/vcard) ----
    // The contact as the bytes of one card: UTF-8, or the 2.1 encoding when that is not
    // UTF-8; no line end after END:VCARD. customFieldsToNotes nullptr: the preference decides.
    // losses, when given, learns what the card could not hold.
    QByteArray tovCardString(const cBooleanPtr& customFieldsToNotes,
        SystemInformation::evCardFormatVersion version, const TextEncoding& encoding,
        vCardCardLosses* losses = nullptr);
    QByteArray tovCardString_old(const cBooleanPtr& customFieldsToNotes,
        SystemInformation::evCardFormatVersion version, const TextEncoding& encoding);
    // File-name stems of a per-contact card.
    QString getvCardFileName();
    QString getvCardFileNameWithBusiness();
    // A phone or e-mail label as its vCard TYPE word.
    static QString mapLabelTovCardType(const QString& label);

    // ---- macOS address book ----
    // A contact filled from an address-book record by initWithCNContact.
    Contact(const std::shared_ptr<CNContact>& record, CNContactExtensions::eCNKeys keys);
    // Copies the record's identifier and, unless keys is identifierOnly, its names, home
    // and business address, labelled lists, note, birthday and (allWithImage) picture. A
    // failure stops at its step; what earlier steps stored stays. NilObjectException for no
    // record.
    void initWithCNContact(
        const std::shared_ptr<CNContact>& record, CNContactExtensions::eCNKeys keys);
    // No record is built from a contact: both give none.
    virtual std::shared_ptr<CNContact> getAsCNPersonMBS_old(
        const cBooleanPtr& customFieldsToNotes, const TextEncoding& encoding);
    // The card the address book writes for getAsCNPersonMBS's record; version and encoding
    // are the address book's own, whatever is asked. UnsupportedOperationException "requires
    // macOS" here; NilObjectException when the address book gives no data.
    virtual QString tovCardStringViaCNPerson(const cBooleanPtr& customFieldsToNotes,
        SystemInformation::evCardFormatVersion version, const TextEncoding& encoding);
    virtual std::shared_ptr<CNMutableContact> getAsCNPersonMBS(
        const cBooleanPtr& customFieldsToNotes);

    // The whole address text made from its parts: street, "zip city", province (not in a
    // German locale), country, joined by CR LF.
    static QString composeAddress(const QString& street, const QString& zip, const QString& city,
        const QString& province, const QString& country);

private:
    // The parts of a record that filling a record from a contact would set; nothing yet.
    void initEMailAddresses(const std::shared_ptr<CNMutableContact>& record);
    void initInstantMessagesAddresses(const std::shared_ptr<CNMutableContact>& record);
    void initNotes(const std::shared_ptr<CNMutableContact>& record);
    void initPhoneNumbers(const std::shared_ptr<CNMutableContact>& record);
    void InitSocialProfiles(const std::shared_ptr<CNMutableContact>& record);
    void initURLAddresses(const std::shared_ptr<CNMutableContact>& record);
    void takeCNContactPicture(const CNContact& record);

    void reserveListRoom(const GridRowView& grid, qint64 row, const GridColumnFields& columns);
    void setGender(const QString& value);
    void setBirthdate(const QString& value);
    void setCreated(const QString& value);
    void setPictureURL(const QString& value);
    void splitFirstNameLastName(const QString& value);
    void splitLastNameCommaFirstName(const QString& value);

    // What few contacts hold (a decoded or downloaded photo, a whole-address text, an Outlook
    // picture file) is kept apart, made on first use: most contacts are read from files in
    // their thousands, and every byte of each one is fresh memory.
    struct Seldom {
        QImage photo;
        QByteArray downloadedPhoto;
        QString photoFolderItem;
        QString businessAddress;
        QString otherAddress;
        QString homeAddress;
    };
    Seldom& seldom();
    // An empty value makes no part where none is.
    void setSeldomField(QString Seldom::*field, const QString& value);

    std::unique_ptr<Seldom> mSeldom;
    std::unique_ptr<Rare> mRare;
    std::unique_ptr<CustomFieldDictionary> mCustomFieldValues;
    struct KeptBirthday {
        QString text;
        QLocale locale;
        QDate day;
    };
    std::optional<KeptBirthday> mKeptBirthday;
};

using ContactPtr = std::shared_ptr<Contact>;
