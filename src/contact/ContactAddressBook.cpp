// Contact and the macOS address book: a contact filled from a record, and the card the
// address book writes for a contact.

#include "contact/Contact.h"

#include <QDate>
#include <QLocale>
#include <limits>

#include "addressbook/CNContactExtensions.h"
#include "contact/CNContactListSteps.h"
#include "platform/base/Exceptions.h"
#include "platform/contacts/CNContactVCardSerialization.h"
#include "platform/contacts/CNMutableContact.h"
#include "platform/contacts/CNPostalAddress.h"
#include "platform/contacts/MemoryBlockExtensions.h"

using CNContactExtensions::eCNKeys;

namespace
{

struct AddressFields {
    QString Contact::*street;
    QString Contact::*zip;
    QString Contact::*city;
    QString Contact::*province;
    QString Contact::*country;
};

// A part is taken only when it holds text, so an address never blanks what is there.
void takePostalAddress(Contact& contact, const CNLabeledValuePtr& labelled, const AddressFields& to)
{
    // Records without such an address are common; they leave the parts as they are.
    if (!labelled)
        return;
    const std::shared_ptr<CNPostalAddress> address = labelled->valueAs<CNPostalAddress>();
    if (!address)
        return;
    const auto take = [&contact](QString Contact::*field, const QString& part) {
        if (!part.isEmpty())
            contact.*field = part;
    };
    take(to.street, address->Street);
    take(to.zip, address->PostalCode);
    take(to.city, address->City);
    take(to.province, address->State);
    take(to.country, address->Country);
}

// The date of the parts; an invalid date (no such day, or a part out of range) when there is
// none.
QDate dateOf(const NSDateComponents& parts)
{
    const auto fits = [](qint64 value) {
        return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    };
    if (!fits(parts.year) || !fits(parts.month) || !fits(parts.day))
        return QDate();
    return QDate(int(parts.year), int(parts.month), int(parts.day));
}

void takeBirthday(Contact& contact, const CNContact& record)
{
    const std::shared_ptr<NSDateComponents> birthday = record.birthday();
    if (!birthday)
        return;
    contact.birthdateDay = birthday->day;
    contact.birthdateMonth = birthday->month;
    if (birthday->year == NSDateComponents::NSDateComponentUndefined) {
        const QString day = QString::number(birthday->day);
        const QString month = QString::number(birthday->month);
        contact.birthdate = SystemInformation::DateBeforeMonth() ? day + QLatin1Char('.') + month
                                                                 : month + QLatin1Char('.') + day;
        return;
    }
    contact.birthdateYear = birthday->year;
    const QLocale locale;
    contact.birthdate = locale.toString(dateOf(*birthday), QLocale::LongFormat);
    contact.keepBirthdayDay(dateOf(*birthday), locale);
}

} // namespace

Contact::Contact(const std::shared_ptr<CNContact>& record, eCNKeys keys)
    : Contact()
{
    initWithCNContact(record, keys);
}

void Contact::initWithCNContact(const std::shared_ptr<CNContact>& recordPtr, eCNKeys keys)
{
    // Held here: the list steps yield, and the caller's pointer could be reset meanwhile.
    const std::shared_ptr<CNContact> held = recordPtr;
    const CNContact& record = requireObject(held.get(), "address-book record");

    uid = record.identifier();
    if (keys == eCNKeys::identifierOnly)
        return;

    firstName = record.givenName();
    lastName = record.familyName();
    jobtitle = record.jobTitle();
    businessName = record.organizationName();
    compartment = record.departmentName();

    takePostalAddress(*this, CNContactExtensions::homeAddress(record),
        { &Contact::homeStreet, &Contact::homeZip, &Contact::homeCity, &Contact::homeProvince,
            &Contact::homeCountry });
    takePostalAddress(*this, CNContactExtensions::businessAddress(record),
        { &Contact::businessStreet, &Contact::businessZip, &Contact::businessCity,
            &Contact::businessProvince, &Contact::businessCountry });

    CNContactListSteps::eMailAddresses(*this, record);
    CNContactListSteps::socialProfiles(*this, record);
    CNContactListSteps::phoneNumbers(*this, record);
    CNContactListSteps::urlAddresses(*this, record);
    CNContactListSteps::dates(*this, record);
    CNContactListSteps::instantMessageAddresses(*this, record);

    // A picture file saved by another reader wins over the record's picture.
    if (keys == eCNKeys::allWithImage && photoFolderItem().isEmpty())
        takeCNContactPicture(record);

    notes = record.note();
    takeBirthday(*this, record);
}

void Contact::takeCNContactPicture(const CNContact& record)
{
    if (record.thumbnailImageData())
        photoBinaryString = record.thumbnailImageData();
    else if (record.imageDataAvailable())
        photoBinaryString = record.imageData();
}

QString Contact::tovCardStringViaCNPerson(const cBooleanPtr& customFieldsToNotes,
    SystemInformation::evCardFormatVersion, const TextEncoding&)
{
    const QList<CNContactPtr> records { getAsCNPersonMBS(customFieldsToNotes) };
    // Only the data decides: the address book may report an error and still write the card.
    std::shared_ptr<NSError> error;
    const std::optional<QByteArray> data
        = CNContactVCardSerialization::dataWithContacts(records, error);
    if (!data)
        throw NilObjectException(QStringLiteral("The address book wrote no vCard data"));
    return MemoryBlockExtensions::GetStringMBS(*data, 0, data->size());
}

std::shared_ptr<CNMutableContact> Contact::getAsCNPersonMBS(const cBooleanPtr&)
{
    return nullptr;
}

std::shared_ptr<CNContact> Contact::getAsCNPersonMBS_old(const cBooleanPtr&, const TextEncoding&)
{
    return nullptr;
}

// No record is built from a contact, so there is nothing to fill.
void Contact::initEMailAddresses(const std::shared_ptr<CNMutableContact>&) { }
void Contact::initInstantMessagesAddresses(const std::shared_ptr<CNMutableContact>&) { }
void Contact::initNotes(const std::shared_ptr<CNMutableContact>&) { }
void Contact::initPhoneNumbers(const std::shared_ptr<CNMutableContact>&) { }
void Contact::InitSocialProfiles(const std::shared_ptr<CNMutableContact>&) { }
void Contact::initURLAddresses(const std::shared_ptr<CNMutableContact>&) { }
