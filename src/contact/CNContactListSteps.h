#pragma once

class CNContact;
class Contact;

// The labelled lists of an address-book record filed into a contact under the program's own
// labels and properties. Each step reads its list only when the record was fetched with the
// list's key and the list exists, yields once per entry, and raises NilObjectException for a
// missing entry; what earlier entries stored stays.
namespace CNContactListSteps
{

// One eMailAddress per entry, in list order.
void eMailAddresses(Contact& contact, const CNContact& record);
// facebookURL, LinkedInURL, twitterURL, XINGURL by the profile's service.
void socialProfiles(Contact& contact, const CNContact& record);
// One phoneNumber per entry, in list order.
void phoneNumbers(Contact& contact, const CNContact& record);
// homePage and businessURL by label.
void urlAddresses(Contact& contact, const CNContact& record);
// Walks the dates; the contact has no place for them.
void dates(Contact& contact, const CNContact& record);
// skypeAddress from the last Skype account.
void instantMessageAddresses(Contact& contact, const CNContact& record);

} // namespace CNContactListSteps
