#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>

// The contact field vocabulary: every datum a grid column, a row of the field list or an
// export column can stand for, with its heading (the user-visible name) and the way back.
namespace eNums
{

// Values are fixed: headings, saved configurations and the exportable order refer to them.
// 27 and 31 name no field; any integer may still be cast to this type and passed around,
// and every operation taking a field answers such values as "no field".
enum class eFieldName : qint64 {
    firstName = 0,
    lastName = 1,
    jobTitle = 2,
    company = 3,
    businessStreet = 4,
    businessCity = 5,
    businessZip = 6,
    businessCountry = 7,
    businessEmail = 8,
    businessFax = 9,
    businessURL = 10,
    businessPhone = 11,
    businessProvince = 12,
    homeStreet = 13,
    homeCity = 14,
    homeZip = 15,
    homeCountry = 16,
    homeEmail = 17,
    homeFax = 18,
    homePage = 19,
    homePhone = 20,
    homeProvince = 21,
    birthdate = 22,
    pictureURL = 23,
    skype = 24,
    photoBinaryString = 25,
    mobile = 26,
    notes = 28,
    created = 29,
    modified = 30,
    unassigned = 32,
    categories = 33,
    gender = 34,
    compartment = 35,
    officeDescription = 36,
    title = 37,
    suffix = 38,
    additionalNames = 39,
    otherEmail = 40,
    otherPhone = 41,
    facebook = 42,
    linkedIn = 43,
    xing = 44,
    twitter = 45,
    firstNameLastName = 46,
    lastNameCommaFirstName = 47,
    geoData = 48,
    businessAddress = 49,
    homeAddress = 50,
    otherAddress = 51,
};

// The heading of a field in the current interface language, resolved at each call;
// "photoBinaryString" for that field in every language; "" for 27, created, 31,
// unassigned and every value outside 0..51.
QString getUserFriendlyFieldName(eFieldName field);

// The field whose heading the text is (letter case ignored, nothing trimmed); unassigned
// when the text is no heading.
eFieldName geteFieldNameForUserFriendlyString(const QString& heading);

// The same mapping for many headings at once: the texts are resolved when the object is made,
// so a loop over columns and rows does not resolve every text for every heading.
class FieldNameLookup
{
public:
    FieldNameLookup();
    eFieldName operator()(const QString& heading) const;

private:
    std::shared_ptr<const QHash<QString, eFieldName>> mIndex;
    // The last texts asked: an export asks the labels of every contact's phones and e-mail
    // addresses, the same few texts again and again.
    struct Asked {
        QString text;
        eFieldName field;
    };
    mutable std::array<Asked, 8> mAsked {};
    mutable size_t mNextAsked = 0;
};

// True for the members whose value is a list of texts (the phone, fax and e-mail fields).
bool isListField(eFieldName field);

} // namespace eNums
