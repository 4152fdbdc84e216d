#include "Contact.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

#include "app/App.h"
#include "app/Language.h"
#include "platform/base/LineEnd.h"

namespace
{
// The label the vCard reader gives a line of no stated kind.
const QLatin1StringView kNoStatedKind("main");

// The texts of the entries labelled kind (letter case ignored), in stored order; with
// orNoStatedKind also those of no stated kind.
template <typename Entry>
QStringList textsLabelled(const QList<Entry>& entries, QString Entry::*text, QStringView kind,
    bool orNoStatedKind = false)
{
    QStringList texts;
    for (const Entry& entry : entries) {
        if (entry.label.compare(kind, Qt::CaseInsensitive) == 0
            || (orNoStatedKind && entry.label.compare(kNoStatedKind, Qt::CaseInsensitive) == 0))
            texts.append(entry.*text);
    }
    return texts;
}
} // namespace

Contact::Contact() = default;

Contact::~Contact() = default;

const Contact::Rare& Contact::rare() const
{
    static const Rare none;
    return mRare ? *mRare : none;
}

Contact::Rare& Contact::rareForWriting()
{
    if (!mRare)
        mRare = std::make_unique<Rare>();
    return *mRare;
}

void Contact::setRareField(QString Rare::*field, QString value)
{
    if (mRare || !value.isEmpty())
        rareForWriting().*field = std::move(value);
}

void Contact::setSeldomField(QString Seldom::*field, const QString& value)
{
    if (mSeldom || !value.isEmpty())
        seldom().*field = value;
}

Contact::Seldom& Contact::seldom()
{
    if (!mSeldom)
        mSeldom = std::make_unique<Seldom>();
    return *mSeldom;
}

const QByteArray& Contact::downloadedPhoto() const
{
    static const QByteArray none;
    return mSeldom ? mSeldom->downloadedPhoto : none;
}

const QString& Contact::photoFolderItem() const
{
    static const QString none;
    return mSeldom ? mSeldom->photoFolderItem : none;
}

void Contact::setPhotoFolderItem(const QString& path)
{
    setSeldomField(&Seldom::photoFolderItem, path);
}

CustomFieldDictionary& Contact::customFieldValues()
{
    if (!mCustomFieldValues)
        mCustomFieldValues = std::make_unique<CustomFieldDictionary>();
    return *mCustomFieldValues;
}

const CustomFieldDictionary& Contact::customFieldValues() const
{
    static const CustomFieldDictionary none;
    return mCustomFieldValues ? *mCustomFieldValues : none;
}

// ---- Labelled lists ----

QStringList Contact::getPhoneNumbers(const QString& label) const
{
    return textsLabelled(phoneNumbers, &phoneNumber::number, label);
}

QStringList Contact::getHomePhoneNumbers() const
{
    return getPhoneNumbers(Language::kHomePhone());
}

QStringList Contact::getBusinessPhoneNumbers() const
{
    return getPhoneNumbers(Language::kBusinessPhone());
}

// A number or address of no stated kind ("main", as most phones and mail programs write it)
// has no field of its own: it shows, and goes to workbooks and Outlook, as the other one rather
// than nowhere.
QStringList Contact::getOtherPhoneNumbers() const
{
    return textsLabelled(phoneNumbers, &phoneNumber::number, Language::kOtherPhone(), true);
}

QStringList Contact::getMobilePhoneNumbers() const
{
    return getPhoneNumbers(Language::kMobile());
}

QStringList Contact::getHomeFaxNumbers() const
{
    return getPhoneNumbers(Language::kHomeFax());
}

QStringList Contact::getBusinessFaxNumbers() const
{
    return getPhoneNumbers(Language::kBusinessFax());
}

QList<eMailAddress> Contact::getEMailAddresses(const QString& label) const
{
    QList<eMailAddress> found;
    for (const eMailAddress& mail : eMailAddresses) {
        if (label.isEmpty() || mail.label.compare(label, Qt::CaseInsensitive) == 0)
            found.append(mail);
    }
    return found;
}

QStringList Contact::getEMailAddressesAsStrings(const QString& label) const
{
    if (!label.isEmpty())
        return textsLabelled(eMailAddresses, &eMailAddress::address, label);
    QStringList addresses;
    for (const eMailAddress& mail : eMailAddresses)
        addresses.append(mail.address);
    return addresses;
}

QStringList Contact::getHomeEMailaddresses() const
{
    return getEMailAddressesAsStrings(Language::kHomeEmail());
}

QStringList Contact::getBusinessEMailaddresses() const
{
    return getEMailAddressesAsStrings(Language::kBusinessEmail());
}

QStringList Contact::getOtherEMailaddresses() const
{
    return textsLabelled(eMailAddresses, &eMailAddress::address, Language::kOtherEmail(), true);
}

// ---- Whole addresses ----

QString Contact::composeAddress(const QString& street, const QString& zip, const QString& city,
    const QString& province, const QString& country)
{
    // German addresses carry no province line.
    const bool withProvince = !province.isEmpty() && !App::languageIsGerman();
    const QString lineEnd = LineEnd::text();
    // Filled in place: the address is made for every card written.
    const qsizetype size = (street.isEmpty() ? 0 : street.size() + lineEnd.size())
        + (zip.isEmpty() ? 0 : zip.size() + 1) + city.size()
        + (withProvince ? lineEnd.size() + province.size() : 0)
        + (country.isEmpty() ? 0 : lineEnd.size() + country.size());
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    const auto put = [&out](const QString& part) {
        if (!part.isEmpty())
            out = std::copy_n(part.constData(), part.size(), out);
    };
    if (!street.isEmpty()) {
        put(street);
        put(lineEnd);
    }
    if (!zip.isEmpty()) {
        put(zip);
        *out++ = u' ';
    }
    put(city);
    if (withProvince) {
        put(lineEnd);
        put(province);
    }
    if (!country.isEmpty()) {
        put(lineEnd);
        put(country);
    }
    return text;
}

QString Contact::homeAddress() const
{
    if (mSeldom && !mSeldom->homeAddress.isEmpty())
        return mSeldom->homeAddress;
    return composeAddress(homeStreet, homeZip, homeCity, homeProvince, homeCountry);
}

QString Contact::businessAddress() const
{
    if (mSeldom && !mSeldom->businessAddress.isEmpty())
        return mSeldom->businessAddress;
    return composeAddress(
        businessStreet, businessZip, businessCity, businessProvince, businessCountry);
}

QString Contact::otherAddress() const
{
    return mSeldom ? mSeldom->otherAddress : QString();
}

bool Contact::hasHomeAddressData() const
{
    return !homeCity.isEmpty() || !homeStreet.isEmpty() || !homeZip.isEmpty()
        || !homeCountry.isEmpty();
}

bool Contact::hasBusinessAddressData() const
{
    return !businessCity.isEmpty() || !businessStreet.isEmpty() || !businessZip.isEmpty()
        || !businessCountry.isEmpty();
}

// ---- Value checks ----

Contact::GenderParts Contact::genderParts(const QString& gender)
{
    static const QString kSexes = QStringLiteral("MFONU");
    const QString trimmed = gender.trimmed();
    if (trimmed.size() == 1 && kSexes.contains(trimmed.at(0).toUpper()))
        return { trimmed.toUpper(), QString() };
    const qsizetype semicolon = trimmed.indexOf(u';');
    if (semicolon == 0 || (semicolon == 1 && kSexes.contains(trimmed.at(0).toUpper())))
        return { trimmed.left(semicolon).toUpper(), trimmed.mid(semicolon + 1) };
    return { genderSexOf(trimmed), gender };
}

QString Contact::genderSexOf(const QString& words)
{
    // The words address books, HR systems and forms use, in the languages met most; a word not
    // listed means no sex here, never the one its first letter happens to name ("nonbinary" is
    // not N).
    static const QHash<QString, QChar> kSexes = [] {
        const std::pair<char, const char*> words[] = {
            { 'M', "m" },
            { 'M', "male" },
            { 'M', "man" },
            { 'M', "masculine" },
            { 'M', "m\u00E4nnlich" },
            { 'M', "maennlich" },
            { 'M', "mann" },
            { 'M', "masculin" },
            { 'M', "masculino" },
            { 'M', "maschile" },
            { 'M', "mannelijk" },
            { 'F', "f" },
            { 'F', "female" },
            { 'F', "woman" },
            { 'F', "feminine" },
            { 'F', "w" },
            { 'F', "weiblich" },
            { 'F', "frau" },
            { 'F', "f\u00E9minin" },
            { 'F', "feminin" },
            { 'F', "femenino" },
            { 'F', "femminile" },
            { 'F', "vrouwelijk" },
            { 'F', "vrouw" },
            { 'O', "o" },
            { 'O', "other" },
            { 'O', "nonbinary" },
            { 'O', "non-binary" },
            { 'O', "non binary" },
            { 'O', "divers" },
            { 'O', "diverse" },
            { 'O', "andere" },
            { 'O', "anderes" },
            { 'O', "autre" },
            { 'O', "otro" },
            { 'N', "n" },
            { 'N', "none" },
            { 'N', "n/a" },
            { 'N', "not applicable" },
            { 'U', "u" },
            { 'U', "unknown" },
            { 'U', "unbekannt" },
            { 'U', "undisclosed" },
            { 'U', "unspecified" },
            // "unspecified" in German, French, Spanish, Italian and Dutch
            { 'U', "nicht angegeben" },
            { 'U', "non sp\u00E9cifi\u00E9" },
            { 'U', "sin especificar" },
            { 'U', "non specificato" },
            { 'U', "niet opgegeven" },
            { 'U', "keine angabe" },
            { 'U', "prefer not to say" },
        };
        QHash<QString, QChar> sexes;
        for (const auto& [sex, word] : words)
            sexes.insert(QString::fromUtf8(word).toCaseFolded(), QChar::fromLatin1(sex));
        return sexes;
    }();
    const QString key = words.trimmed().toCaseFolded();
    const auto found = kSexes.constFind(key);
    return found == kSexes.cend() ? QString() : QString(*found);
}

bool Contact::genderValueLooksValid(const QString& value)
{
    if (value.isEmpty())
        return false;
    switch (value.at(0).toUpper().unicode()) {
    case 'M':
    case 'F':
    case 'O':
    case 'N':
    case 'U':
        return true;
    default:
        return false;
    }
}

QString Contact::extractTitle(const QString& name)
{
    static const QString kTitles[] = {
        QStringLiteral("Prof. Dr."),
        QStringLiteral("Prof."),
        QStringLiteral("Dr. med."),
        QStringLiteral("Dr. Ing."),
        QStringLiteral("Dr. Rer."),
        QStringLiteral("Dr."),
    };
    // Every title holds a full stop: most names hold none and need no search at all.
    if (!name.contains(u'.'))
        return name.trimmed();
    QString rest = name;
    for (const QString& candidate : kTitles) {
        const qsizetype at = rest.indexOf(candidate, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        title = candidate;
        rest.remove(at, candidate.size());
    }
    return rest.trimmed();
}

// ---- Lookups ----

bool Contact::hasURLAddresses() const
{
    return !homePage.isEmpty() || !businessURL.isEmpty();
}

qint64 Contact::findInListbox(const GridRowView* grid) const
{
    if (!grid)
        return -1;
    // No yield inside: the scan is a few comparisons per row, and letting events run here
    // could close the grid under the loop.
    const qint64 rows = grid->rowCount();
    for (qint64 row = 0; row < rows; ++row) {
        if (grid->rowContact(row).get() == this)
            return row;
    }
    return -1;
}

// ---- Building from a grid row ----

void Contact::initWithListboxData(
    const GridRowView& grid, qint64 row, const FieldListLookup* fieldList)
{
    GridColumnFields columns(fieldList);
    initWithListboxData(grid, row, columns);
}

void Contact::initWithListboxData(const GridRowView& grid, qint64 row, GridColumnFields& columns)
{
    eMailAddresses.clear();
    phoneNumbers.clear();
    columns.update(grid);
    QString scratch;
    if (columns.hasListColumns())
        reserveListRoom(grid, row, columns);
    // The picture is downloaded after every cell is read: the window stays live while it
    // waits, and the grid may change or go away meanwhile.
    QStringList pictureURLs;
    for (GridColumnFields::Column& column : columns.columns()) {
        const QStringView cell = grid.cellView(row, column.index, scratch);
        if (cell.isEmpty())
            continue;
        const QString& value = column.share(cell);
        if (column.field == eNums::eFieldName::unassigned)
            customFieldValues().setValue(column.customKey, value);
        else if (column.field == eNums::eFieldName::pictureURL)
            pictureURLs.append(value);
        else
            setFieldValue(column.field, value);
    }
    for (const QString& url : std::as_const(pictureURLs))
        setFieldValue(eNums::eFieldName::pictureURL, url);
}

// Room for exactly the numbers and addresses the row holds: the lists are sized once instead
// of growing step by step, and a row without any takes none.
void Contact::reserveListRoom(const GridRowView& grid, qint64 row, const GridColumnFields& columns)
{
    qsizetype phones = 0;
    qsizetype eMails = 0;
    QString scratch;
    for (const GridColumnFields::Column& column : columns.columns()) {
        if (column.list == GridColumnFields::List::none
            || grid.cellView(row, column.index, scratch).isEmpty())
            continue;
        if (column.list == GridColumnFields::List::phones)
            ++phones;
        else
            ++eMails;
    }
    phoneNumbers.reserve(phones);
    eMailAddresses.reserve(eMails);
}

namespace
{

// Appends to into the entries of from that no grid column shows. A kind with a field of its
// own shows in that field's column (its label is the field's name), and no stated kind in the
// other one's; any other kind (a fax of no stated kind) has no column.
template <typename Entry>
void appendUnshown(QList<Entry>& into, const QList<Entry>& from, GridColumnFields::List list,
    const eNums::FieldNameLookup& fieldNamed)
{
    for (const Entry& entry : from) {
        if (GridColumnFields::listOf(fieldNamed(entry.label)) != list
            && entry.label.compare(kNoStatedKind, Qt::CaseInsensitive) != 0)
            into.append(entry);
    }
}

} // namespace

void Contact::takeWhatNoColumnShows(const Contact& read, const eNums::FieldNameLookup& fieldNamed)
{
    if (read.photoBinaryString)
        photoBinaryString = read.photoBinaryString;
    appendUnshown(phoneNumbers, read.phoneNumbers, GridColumnFields::List::phones, fieldNamed);
    appendUnshown(eMailAddresses, read.eMailAddresses, GridColumnFields::List::eMails, fieldNamed);
    // The suffix has a column only where the English texts are in force.
    if (!read.rare().suffix.isEmpty()
        && !getExportableFieldNames().contains(eNums::eFieldName::suffix))
        setRareField(&Rare::suffix, read.rare().suffix);
}

QString Contact::getCustomFieldsData() const
{
    QStringList lines;
    for (const CustomFieldDictionary::Entry& entry : customFieldValues())
        lines.append(entry.key + QStringLiteral(": ") + entry.value);
    return lines.join(LineEnd::text());
}

// ---- Operations kept empty on this platform ----

QString Contact::exportToOutlookWindowsViaCOM_OLD(const QString&, bool)
{
    return QString();
}

QString Contact::exportToOutlook_Mac(bool, bool, qint64)
{
    return QString();
}
