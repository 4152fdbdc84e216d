/*
 * Records which contact keys a contact was fetched with and answers whether a key is among them.
 * The default constructor fetches all six list keys.
 */
#include "platform/contacts/CNContact.h"

// Without a key list, every key that allListKeys names counts as available.
CNContact::CNContact()
    : mKeys(allListKeys())
{
}

CNContact::CNContact(const QStringList& keysToFetch)
    : mKeys(keysToFetch)
{
}

CNContact::~CNContact() = default;

QString CNContact::CNContactEmailAddressesKey()
{
    return QStringLiteral("emailAddresses");
}

QString CNContact::CNContactSocialProfilesKey()
{
    return QStringLiteral("socialProfiles");
}

QString CNContact::CNContactPhoneNumbersKey()
{
    return QStringLiteral("phoneNumbers");
}

QString CNContact::CNContactUrlAddressesKey()
{
    return QStringLiteral("urlAddresses");
}

QString CNContact::CNContactDatesKey()
{
    return QStringLiteral("dates");
}

QString CNContact::CNContactInstantMessageAddressesKey()
{
    return QStringLiteral("instantMessageAddresses");
}

QStringList CNContact::allListKeys()
{
    return { CNContactEmailAddressesKey(), CNContactSocialProfilesKey(), CNContactPhoneNumbersKey(),
        CNContactUrlAddressesKey(), CNContactDatesKey(), CNContactInstantMessageAddressesKey() };
}

// A key outside the fetched list is unavailable, even when it is one of the known key names.
bool CNContact::isKeyAvailable(const QString& key) const
{
    // Keys are identifiers of the address book, matched exactly as it does.
    return mKeys.contains(key);
}
