/*
 * Translates between eFieldName values and the heading texts a grid shows.
 * getUserFriendlyFieldName gives a field's text in the language now in force. FieldNameLookup goes
 * the other way, through a hash of case-folded texts built from kHeadingTests and cached per
 * thread, plus a small ring of recent answers kept per lookup object. A lookup object keeps the
 * index that was current when it was made, so a language change reaches only objects made
 * afterwards.
 */
#include "eNums.h"

#include "app/Language.h"

#include <QHash>
#include <QStringList>

namespace eNums
{

namespace
{

using HeadingFn = QString (*)(const QString&);

// One row of the heading table: a function that gives a language text, or a fixed word, and the
// field that the text maps to.
struct HeadingTest {
    HeadingFn constant; // nullptr: compare with fixed instead
    const char16_t* fixed;
    eFieldName field;
};

// The order decides which field a heading maps to. Homepage, Skype, Facebook and Twitter are
// recognised by fixed words in every language, "home province" as an alias, and the photo
// bytes column by its fixed, never translated name.
const HeadingTest kHeadingTests[] = {
    { &Language::kFirstName, nullptr, eFieldName::firstName },
    { &Language::kLastName, nullptr, eFieldName::lastName },
    { &Language::kAdditionalNames, nullptr, eFieldName::additionalNames },
    { &Language::kTitle, nullptr, eFieldName::title },
    { &Language::kJobtitle, nullptr, eFieldName::jobTitle },
    { &Language::kbusiness, nullptr, eFieldName::company },
    { &Language::kBusinessStreet, nullptr, eFieldName::businessStreet },
    { &Language::kBusinessCity, nullptr, eFieldName::businessCity },
    { &Language::kBusinessZip, nullptr, eFieldName::businessZip },
    { &Language::kBusinessProvince, nullptr, eFieldName::businessProvince },
    { &Language::kBusinessCountry, nullptr, eFieldName::businessCountry },
    { &Language::kBusinessEmail, nullptr, eFieldName::businessEmail },
    { &Language::kBusinessFax, nullptr, eFieldName::businessFax },
    { &Language::kBusinessPhone, nullptr, eFieldName::businessPhone },
    { &Language::kBusinessURL, nullptr, eFieldName::businessURL },
    { &Language::kHomeStreet, nullptr, eFieldName::homeStreet },
    { &Language::kHomeCity, nullptr, eFieldName::homeCity },
    { &Language::kHomeZip, nullptr, eFieldName::homeZip },
    { &Language::kHomeProvince, nullptr, eFieldName::homeProvince },
    { nullptr, u"home province", eFieldName::homeProvince },
    { &Language::kHomeCountry, nullptr, eFieldName::homeCountry },
    { &Language::kHomeEmail, nullptr, eFieldName::homeEmail },
    { &Language::kHomeFax, nullptr, eFieldName::homeFax },
    { &Language::kHomePhone, nullptr, eFieldName::homePhone },
    { &Language::kOtherPhone, nullptr, eFieldName::otherPhone },
    { &Language::kOtherEmail, nullptr, eFieldName::otherEmail },
    { nullptr, u"homepage", eFieldName::homePage },
    { &Language::kBirthdate, nullptr, eFieldName::birthdate },
    { &Language::kPictureURL, nullptr, eFieldName::pictureURL },
    { nullptr, u"photoBinaryString", eFieldName::photoBinaryString },
    { &Language::kMobile, nullptr, eFieldName::mobile },
    { nullptr, u"Skype", eFieldName::skype },
    { &Language::kNotes, nullptr, eFieldName::notes },
    { nullptr, u"twitter", eFieldName::twitter },
    { nullptr, u"facebook", eFieldName::facebook },
    { &Language::kLinkedIn, nullptr, eFieldName::linkedIn },
    { &Language::kgeoData, nullptr, eFieldName::geoData },
    { &Language::kXING, nullptr, eFieldName::xing },
    { &Language::kSuffix, nullptr, eFieldName::suffix },
    { &Language::kModifiedOnAt, nullptr, eFieldName::modified },
    { &Language::kCategories, nullptr, eFieldName::categories },
    { &Language::kgender, nullptr, eFieldName::gender },
    { &Language::kCompartment, nullptr, eFieldName::compartment },
    { &Language::kOfficeDescription, nullptr, eFieldName::officeDescription },
    { &Language::kFirstNameLastName, nullptr, eFieldName::firstNameLastName },
    { &Language::kLastNameCommaFirstName, nullptr, eFieldName::lastNameCommaFirstName },
    { &Language::kOtherAddress, nullptr, eFieldName::otherAddress },
    { &Language::khomeAddress, nullptr, eFieldName::homeAddress },
    { &Language::kbusinessAddress, nullptr, eFieldName::businessAddress },
};

} // namespace

// Every Language function is called with the same empty string. A field's text here is not always
// the text that kHeadingTests maps back to that field, so a heading written from this text does
// not necessarily read back as the same field.
QString getUserFriendlyFieldName(eFieldName field)
{
    const QString here;
    switch (field) {
    case eFieldName::firstName:
        return Language::kFirstName(here);
    case eFieldName::lastName:
        return Language::kLastName(here);
    case eFieldName::jobTitle:
        return Language::kJobtitle(here);
    case eFieldName::company:
        return Language::kbusiness(here);
    case eFieldName::businessStreet:
        return Language::kBusinessStreet(here);
    case eFieldName::businessCity:
        return Language::kBusinessCity(here);
    case eFieldName::businessZip:
        return Language::kBusinessZip(here);
    case eFieldName::businessCountry:
        return Language::kBusinessCountry(here);
    case eFieldName::businessEmail:
        return Language::kBusinessEmail(here);
    case eFieldName::businessFax:
        return Language::kBusinessFax(here);
    case eFieldName::businessURL:
        return Language::kBusinessURL(here);
    case eFieldName::businessPhone:
        return Language::kBusinessPhone(here);
    case eFieldName::businessProvince:
        return Language::kBusinessProvince(here);
    case eFieldName::homeStreet:
        return Language::kHomeStreet(here);
    case eFieldName::homeCity:
        return Language::kHomeCity(here);
    case eFieldName::homeZip:
        return Language::kHomeZip(here);
    case eFieldName::homeCountry:
        return Language::kHomeCountry(here);
    case eFieldName::homeEmail:
        return Language::kHomeEmail(here);
    case eFieldName::homeFax:
        return Language::kHomeFax(here);
    case eFieldName::homePage:
        return Language::kHomePage(here);
    case eFieldName::homePhone:
        return Language::kHomePhone(here);
    case eFieldName::homeProvince:
        return Language::kHomeProvince(here);
    case eFieldName::birthdate:
        return Language::kBirthdate(here);
    case eFieldName::pictureURL:
        return Language::kPictureURL(here);
    case eFieldName::skype:
        return Language::kSkypeName(here);
    case eFieldName::photoBinaryString:
        // A fixed, untranslated name, the same word as the fixed test in kHeadingTests, so this
        // heading maps back to photoBinaryString in every language.
        return QStringLiteral("photoBinaryString");
    case eFieldName::mobile:
        return Language::kMobile(here);
    case eFieldName::notes:
        return Language::kNotes(here);
    case eFieldName::modified:
        return Language::kModifiedOnAt(here);
    case eFieldName::categories:
        return Language::kCategories(here);
    case eFieldName::gender:
        return Language::kgender(here);
    case eFieldName::compartment:
        return Language::kCompartment(here);
    case eFieldName::officeDescription:
        return Language::kOfficeDescription(here);
    case eFieldName::title:
        return Language::kTitle(here);
    case eFieldName::suffix:
        return Language::kSuffix(here);
    case eFieldName::additionalNames:
        return Language::kAdditionalNames(here);
    case eFieldName::otherEmail:
        return Language::kOtherEmail(here);
    case eFieldName::otherPhone:
        return Language::kOtherPhone(here);
    case eFieldName::facebook:
        return Language::kFacebook(here);
    case eFieldName::linkedIn:
        return Language::kLinkedIn(here);
    case eFieldName::xing:
        return Language::kXING(here);
    case eFieldName::twitter:
        return Language::kTwitter(here);
    case eFieldName::firstNameLastName:
        return Language::kFirstNameLastName(here);
    case eFieldName::lastNameCommaFirstName:
        return Language::kLastNameCommaFirstName(here);
    case eFieldName::geoData:
        return Language::kgeoData(here);
    case eFieldName::businessAddress:
        return Language::kbusinessAddress(here);
    case eFieldName::homeAddress:
        return Language::khomeAddress(here);
    case eFieldName::otherAddress:
        return Language::kOtherAddress(here);
    // created and unassigned have no heading; they fall out of the switch to the empty string
    // returned below.
    case eFieldName::created:
    case eFieldName::unassigned:
        break;
    }
    return QString();
}

namespace
{

// The heading index for the texts now in force. It is rebuilt only when one of the texts
// differs from the last build, so mapping the columns of 100,000 rows costs one pass over
// the texts per lookup object, not one per heading.
std::shared_ptr<const QHash<QString, eFieldName>> currentHeadingIndex()
{
    // lastTexts holds one text per test in table order, so lastTexts[i] belongs to
    // kHeadingTests[i]. Both caches are per thread and so need no lock. lastIndex is a shared_ptr
    // so that lookup objects still holding an older index keep it alive after a rebuild replaces
    // it.
    constexpr qsizetype count = sizeof(kHeadingTests) / sizeof(kHeadingTests[0]);
    thread_local QList<QString> lastTexts;
    thread_local std::shared_ptr<const QHash<QString, eFieldName>> lastIndex;

    // The constants come back as literals without allocating, so this check is cheap; the
    // fixed words never change and are not looked at.
    const QString here;
    if (lastIndex) {
        bool same = true;
        // Only tests with a constant are compared; a fixed word never changes, so its slot is not
        // checked. The loop stops at the first text that differs.
        for (qsizetype i = 0; i < count && same; ++i) {
            if (kHeadingTests[i].constant && kHeadingTests[i].constant(here) != lastTexts.at(i))
                same = false;
        }
        if (same)
            return lastIndex;
    }

    // Rebuild: every test's text is folded and added unless it is empty or already present. If two
    // texts fold alike, the earlier test in the table keeps its field and the later one is
    // dropped.
    QList<QString> texts;
    texts.reserve(count);
    auto index = std::make_shared<QHash<QString, eFieldName>>();
    for (const HeadingTest& test : kHeadingTests) {
        texts.append(test.constant ? test.constant(here) : QString::fromUtf16(test.fixed));
        // The first test that matches decides, as when the texts are compared in order.
        const QString folded = texts.last().toCaseFolded();
        // Empty texts are left out, so no key is empty; operator() already returns unassigned for
        // an empty heading without consulting the index.
        if (!folded.isEmpty() && !index->contains(folded))
            index->insert(folded, test.field);
    }
    // Both caches are stored only after the whole build, so lastTexts always describes the index
    // held in lastIndex.
    lastTexts = texts;
    lastIndex = index;
    return lastIndex;
}

} // namespace

// Takes the index in force now, after checking the texts once; every heading this object maps
// afterwards uses that index, even if the language changes meanwhile.
FieldNameLookup::FieldNameLookup()
    : mIndex(currentHeadingIndex())
{
}

eFieldName FieldNameLookup::operator()(const QString& heading) const
{
    // An empty heading never reaches the ring or the index.
    if (heading.isEmpty())
        return eFieldName::unassigned;
    // The ring compares headings exactly, with case kept, so a heading that repeats, as in column
    // after column of rows, returns without hashing. Unknown headings are remembered as unassigned
    // too.
    for (const Asked& asked : mAsked)
        if (asked.text == heading)
            return asked.field;
    // Headings are mostly written exactly as the (lower-case) texts: try that before folding,
    // which costs an allocation per cell.
    const auto exact = mIndex->constFind(heading);
    // The exact lookup hits only when the heading already equals a folded key. Otherwise the
    // heading is folded and looked up again, and a text that is not in the index gives unassigned.
    const eFieldName field = exact != mIndex->constEnd()
        ? *exact
        : mIndex->value(heading.toCaseFolded(), eFieldName::unassigned);
    // Each new answer overwrites the ring slot at mNextAsked modulo the ring size, one after
    // another, so the oldest answer goes first; e.g. with four slots, the fifth new heading
    // replaces the first.
    mAsked[mNextAsked++ % mAsked.size()] = { heading, field };
    return field;
}

// A one-off lookup: each call makes a new lookup object, which checks every text against the cache
// and starts with an empty ring. Mapping many headings is cheaper through one kept
// FieldNameLookup.
eFieldName geteFieldNameForUserFriendlyString(const QString& heading)
{
    return FieldNameLookup()(heading);
}

// The nine fields held in the contact's phone and e-mail lists; they are the same nine that
// GridColumnFields::listOf assigns to List::phones or List::eMails.
bool isListField(eFieldName field)
{
    switch (field) {
    case eFieldName::businessEmail:
    case eFieldName::businessFax:
    case eFieldName::businessPhone:
    case eFieldName::homeEmail:
    case eFieldName::homeFax:
    case eFieldName::homePhone:
    case eFieldName::mobile:
    case eFieldName::otherEmail:
    case eFieldName::otherPhone:
        return true;
    default:
        return false;
    }
}

} // namespace eNums
