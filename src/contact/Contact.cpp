#include "Contact.h"

#include <QLocale>

#include "app/App.h"
#include "app/Language.h"
#include "platform/base/LineEnd.h"

Contact::Contact() = default;

Contact::~Contact() = default;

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
    QStringList numbers;
    for (const phoneNumber& phone : phoneNumbers) {
        if (phone.label.compare(label, Qt::CaseInsensitive) == 0)
            numbers.append(phone.number);
    }
    return numbers;
}

QStringList Contact::getHomePhoneNumbers() const
{
    return getPhoneNumbers(Language::kHomePhone());
}

QStringList Contact::getBusinessPhoneNumbers() const
{
    return getPhoneNumbers(Language::kBusinessPhone());
}

QStringList Contact::getOtherPhoneNumbers() const
{
    return getPhoneNumbers(Language::kOtherPhone());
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
    QStringList addresses;
    for (const eMailAddress& mail : eMailAddresses) {
        if (label.isEmpty() || mail.label.compare(label, Qt::CaseInsensitive) == 0)
            addresses.append(mail.address);
    }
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
    return getEMailAddressesAsStrings(Language::kOtherEmail());
}

// ---- Whole addresses ----

QString Contact::composeAddress(const QString& street, const QString& zip, const QString& city,
    const QString& province, const QString& country)
{
    QString text;
    if (!street.isEmpty())
        text += street + LineEnd::text();
    if (!zip.isEmpty())
        text += zip + u' ';
    text += city;
    // German addresses carry no province line.
    if (!province.isEmpty() && !App::languageIsGerman())
        text += LineEnd::text() + province;
    if (!country.isEmpty())
        text += LineEnd::text() + country;
    return text;
}

QString Contact::homeAddress() const
{
    if (!mHomeAddress.isEmpty())
        return mHomeAddress;
    return composeAddress(homeStreet, homeZip, homeCity, homeProvince, homeCountry);
}

QString Contact::businessAddress() const
{
    if (!mBusinessAddress.isEmpty())
        return mBusinessAddress;
    return composeAddress(
        businessStreet, businessZip, businessCity, businessProvince, businessCountry);
}

QString Contact::otherAddress() const
{
    return mOtherAddress;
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
    eMailAddresses.clear();
    phoneNumbers.clear();
    // Rows usually carry a few numbers and addresses; growing one at a time costs more.
    phoneNumbers.reserve(4);
    eMailAddresses.reserve(2);
    const eNums::FieldNameLookup fieldFor;
    const qint64 columns = grid.columnCount();
    for (qint64 column = 0; column < columns; ++column) {
        const QString cell = grid.cellText(row, column);
        if (cell.isEmpty())
            continue;
        const QString heading = grid.heading(column);
        const eNums::eFieldName field = fieldFor(heading);
        if (field != eNums::eFieldName::unassigned) {
            setFieldValue(field, cell);
            continue;
        }
        // A heading that is no field counts only when the user made it a custom field.
        if (fieldList && fieldList->containsFieldName(heading))
            customFieldValues().setValue(heading, cell);
    }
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
