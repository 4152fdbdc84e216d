/*
 * Flattens a contact into text lines so a test can compare the reader's whole result as one list.
 * Plain fields come first in a fixed order, then whole address texts. After them comes one line
 * per phone number, e-mail address and custom field, in the contact's own order, plus the photo
 * bytes as hex, so the same contact always gives the same list.
 */
#pragma once

#include "contact/Contact.h"

#include <QStringList>

namespace ContactDescription
{

// Everything the vCard reader can set on a contact, one "field: value" entry per non-empty
// field, so a test states the whole outcome and notices fields set by mistake. A whole address
// text is listed only where it is more than its parts compose.
inline QStringList describe(const Contact& c)
{
    QStringList out;
    // Empty values add no line, so a field left unset and one set to empty text look the same.
    auto add = [&out](const char* name, const QString& value) {
        if (!value.isEmpty())
            out << QString::fromLatin1(name) + QStringLiteral(": ") + value;
    };
    add("lastName", c.lastName);
    add("firstName", c.firstName);
    add("additionalNames", c.additionalNames);
    add("title", c.title);
    add("suffix", c.rare().suffix);
    add("businessName", c.businessName);
    add("compartment", c.compartment);
    add("officeDescription", c.rare().officeDescription);
    add("jobtitle", c.jobtitle);
    add("notes", c.notes);
    add("uid", c.uid);
    add("businessURL", c.businessURL);
    add("homePage", c.homePage);
    add("birthdate", c.birthdate);
    add("categories", c.categories);
    add("geoData", c.rare().geoData);
    add("gender", c.rare().gender);
    add("skypeAddress", c.rare().skypeAddress);
    add("XINGURL", c.rare().XINGURL);
    add("facebookURL", c.rare().facebookURL);
    add("LinkedInURL", c.rare().LinkedInURL);
    add("twitterURL", c.rare().twitterURL);
    add("photoURL", c.rare().photoURL);
    add("businessStreet", c.businessStreet);
    add("businessCity", c.businessCity);
    add("businessProvince", c.businessProvince);
    add("businessZip", c.businessZip);
    add("businessCountry", c.businessCountry);
    add("homeStreet", c.homeStreet);
    add("homeCity", c.homeCity);
    add("homeProvince", c.homeProvince);
    add("homeZip", c.homeZip);
    add("homeCountry", c.homeCountry);
    // The whole text is listed only when it differs from what its parts compose, and even then
    // only when it is non-empty: an empty homeAddress() beside filled parts adds nothing.
    const QString homeParts = Contact::composeAddress(
        c.homeStreet, c.homeZip, c.homeCity, c.homeProvince, c.homeCountry);
    if (c.homeAddress() != homeParts)
        add("homeAddress", c.homeAddress());
    const QString businessParts = Contact::composeAddress(
        c.businessStreet, c.businessZip, c.businessCity, c.businessProvince, c.businessCountry);
    if (c.businessAddress() != businessParts)
        add("businessAddress", c.businessAddress());
    // Has no parts to compare with, so it is listed whenever it is non-empty.
    add("otherAddress", c.otherAddress());
    // Written even with an empty label, as "tel: |123".
    for (const phoneNumber& p : c.phoneNumbers)
        out << QStringLiteral("tel: ") + p.label + u'|' + p.number;
    for (const eMailAddress& e : c.eMailAddresses)
        out << QStringLiteral("email: ") + e.label + u'|' + e.address;
    if (c.photoBinaryString)
        out << QStringLiteral("photo: ") + QString::fromLatin1(c.photoBinaryString->toHex());
    for (const CustomFieldDictionary::Entry& entry : c.customFieldValues())
        out << QStringLiteral("custom ") + entry.key + QStringLiteral(": ") + entry.value;
    return out;
}

} // namespace ContactDescription
