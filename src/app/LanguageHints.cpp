#include "app/Language.h"

namespace Language
{

namespace
{

using TextFunction = QString (*)(const QString&);

struct FieldHint {
    TextFunction fieldName;
    TextFunction hint; // nullptr: the field has no hint
};

// Every standard field the field list shows, in the order names are tried: with a
// translation that gives two fields one name, the earlier row's hint wins.
const FieldHint kFieldHints[] = {
    { kFirstName, kFirstNameHint },
    { kLastName, nullptr },
    { kAdditionalNames, kAdditionalNamesHint },
    { kTitle, kTitleHint },
    { kgender, kGenderHint },
    { kbusiness, nullptr },
    { kCompartment, kCompartmentDescriptionHint },
    { kOfficeDescription, kOfficeDescriptionHint },
    { kJobtitle, kjobTitleHint },
    { kSuffix, kSuffixHint },
    { kgeoData, kgeoDataDescription },
    { kBusinessStreet, nullptr },
    { kBusinessCity, nullptr },
    { kBusinessZip, nullptr },
    { kBusinessProvince, nullptr },
    { kBusinessCountry, nullptr },
    { kBusinessEmail, nullptr },
    { kBusinessFax, nullptr },
    { kBusinessPhone, nullptr },
    { kBusinessURL, nullptr },
    { kHomeStreet, nullptr },
    { kHomeCity, nullptr },
    { kHomeZip, nullptr },
    { kHomeProvince, nullptr },
    { kHomeCountry, nullptr },
    { kHomeEmail, nullptr },
    { kHomeFax, nullptr },
    { kHomePhone, nullptr },
    { kOtherEmail, nullptr },
    { kOtherPhone, nullptr },
    { kHomePage, kHomePageHint },
    { kPictureURL, kPictureURLHint },
    { kBirthdate, nullptr },
    { kMobile, kMobileHint },
    { kSkypeName, nullptr },
    { kNotes, nullptr },
    { kCategories, kCategoryHint },
    { kTwitter, kTwitterURLHint },
    { kXING, kXINGURLHint },
    { kFacebook, kFacebookURLHint },
    { kLinkedIn, kLinkedInURLHint },
    { kCustomFieldDefaultName, kDefaultCustomFieldNameHint },
    { kFirstNameLastName, kFirstNameLastNameHint },
    { kLastNameCommaFirstName, kLastNameCommaFirstNameHint },
    { kbusinessAddress, kbusinessAddressHint },
    { khomeAddress, khomeAddressHint },
    { kOtherAddress, nullptr },
};

} // namespace

QString getHintForField(const QString& fieldName)
{
    // Names are compared untrimmed: " first name" is taken for a custom field.
    for (const FieldHint& row : kFieldHints) {
        if (row.fieldName(QString()).compare(fieldName, Qt::CaseInsensitive) == 0)
            return row.hint ? row.hint(QString()) : QString();
    }
    return LoadString(kCustomFieldNameHint(), { fieldName });
}

} // namespace Language
