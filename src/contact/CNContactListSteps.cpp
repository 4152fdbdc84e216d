/*
 * Files each labelled list of an address-book record into a Contact. Every public step hands walk
 * the list's fetch key, the CNContact getter and a handler, and walk feeds that handler one entry
 * at a time. The handlers turn the record's labels into the program's own through a Chain searched
 * by firstEqual, where the earliest case-insensitive match wins. E-mail and phone entries are
 * appended in list order. URLs, social profiles and the Skype address go into single fields, so a
 * later entry can replace an earlier one.
 */
#include "contact/CNContactListSteps.h"

#include <QList>
#include <optional>
#include <utility>

#include "app/Language.h"
#include "contact/Contact.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Yield.h"
#include "platform/contacts/CNContact.h"
#include "platform/contacts/CNInstantMessageAddress.h"
#include "platform/contacts/CNPhoneNumber.h"
#include "platform/contacts/CNSocialProfile.h"

namespace CNContactListSteps
{

namespace
{

// Letter case is ignored, so "HOME" matches the home label. A null and an empty QString compare
// equal, so an entry with no label matches a QString() test.
bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A chain of label (or service) tests: the first text equal to the one tested decides.
template <class T> using Chain = QList<std::pair<QString, T>>;

// Tests run in list order and the first match returns, so a later pair with the same text never
// decides. When nothing matches it gives nullopt, and each caller handles that its own way: a
// default label, a skipped entry, or no field.
template <class T> std::optional<T> firstEqual(const Chain<T>& chain, const QString& text)
{
    for (const auto& [test, result] : chain) {
        if (sameText(test, text))
            return result;
    }
    return std::nullopt;
}

using ListRead = const std::optional<CNLabeledValueList>& (CNContact::*)() const;

// The frame every list step shares.
template <class Handle>
void walk(const CNContact& record, const QString& key, ListRead read, Handle handle)
{
    // A record fetched without this key is not asked for the list, so the step does nothing. A
    // missing list likewise leaves the contact untouched.
    if (!record.isKeyAvailable(key))
        return;
    const std::optional<CNLabeledValueList>& list = (record.*read)();
    if (!list)
        return;
    for (qint64 i = 0; i < list->size(); ++i) {
        // requireObject checks each entry before the handler sees it. Entries handled earlier keep
        // what they stored.
        handle(requireObject(list->at(i).get(), "address-book list entry"));
        yield();
    }
}

// Where urlAddresses files a URL: one of the two fields outright, or firstFree, which fills
// whichever field is still empty.
enum class WebTarget { homePage, businessURL, firstFree };

// A phone entry's value may be plain text or a CNPhoneNumber. Anything else gives an empty number,
// which phoneNumbers still appends.
QString phoneNumberText(const CNLabeledValue& entry)
{
    if (entry.valueIsText())
        return entry.valueText();
    if (entry.valueIs<CNPhoneNumber>())
        return entry.valueAs<CNPhoneNumber>()->stringValue;
    return QString();
}

} // namespace

void eMailAddresses(Contact& contact, const CNContact& record)
{
    const QString home = Language::kHomeEmail();
    // The home label and the empty label both give the home e-mail label. A label found nowhere
    // gives an empty label, so the address is kept rather than dropped.
    const Chain<QString> labels = {
        { CNLabeledValue::CNLabelHome(), home },
        { QString(), home },
        { CNLabeledValue::CNLabelWork(), Language::kBusinessEmail() },
        { CNLabeledValue::CNLabelOther(), Language::kOtherEmail() },
    };
    walk(record, CNContact::CNContactEmailAddressesKey(), &CNContact::emailAddresses,
        [&](const CNLabeledValue& entry) {
            const QString address = entry.valueText();
            contact.eMailAddresses.append(
                eMailAddress(firstEqual(labels, entry.Label).value_or(QString()), address));
        });
}

void socialProfiles(Contact& contact, const CNContact& record)
{
    // Maps a profile's service name to the Rare field that holds its URL. A service outside this
    // chain that does not begin with XING is ignored.
    const Chain<QString Contact::Rare::*> services = {
        { CNSocialProfile::CNSocialProfileServiceFacebook(), &Contact::Rare::facebookURL },
        { CNSocialProfile::CNSocialProfileServiceLinkedIn(), &Contact::Rare::LinkedInURL },
        { CNSocialProfile::CNSocialProfileServiceTwitter(), &Contact::Rare::twitterURL },
    };
    const QString xing = QStringLiteral("XING");
    walk(record, CNContact::CNContactSocialProfilesKey(), &CNContact::socialProfiles,
        [&](const CNLabeledValue& entry) {
            const auto profile = entry.valueAs<CNSocialProfile>();
            const QString& service = requireObject(profile.get(), "social profile").service;
            std::optional<QString Contact::Rare::*> target = firstEqual(services, service);
            // XING's service names vary after the name itself.
            if (!target && sameText(service.left(xing.size()), xing))
                target = &Contact::Rare::XINGURL;
            // setRareField makes no Rare part for an empty URL on a contact that has none. A
            // second profile of the same service overwrites the first.
            if (target)
                contact.setRareField(*target, profile->urlString);
        });
}

void phoneNumbers(Contact& contact, const CNContact& record)
{
    const QString main = QStringLiteral("main");
    const QString business = Language::kBusinessPhone();
    const QString mobile = Language::kMobile();
    // An empty label becomes "main", the kind Contact's getters treat as no stated kind. The pager
    // entry yields an empty label, which value_or does not replace, so a pager number is kept
    // unlabelled rather than as an other phone.
    const Chain<QString> labels = {
        { CNLabeledValue::CNLabelHome(), Language::kHomePhone() },
        { CNLabeledValue::CNLabelWork(), business },
        { QStringLiteral("VOICE"), business },
        { CNLabeledValue::CNLabelOther(), Language::kOtherPhone() },
        { QStringLiteral("_$!<WorkFAX>!$_"), Language::kBusinessFax() },
        { QStringLiteral("_$!<HomeFAX>!$_"), Language::kHomeFax() },
        { QStringLiteral("_$!<Mobile>!$_"), mobile },
        { QStringLiteral("iPhone"), mobile },
        { QStringLiteral("_$!<OtherFAX>!$_"), Language::kOtherFax() },
        { QString(), main },
        { QStringLiteral("_$!<Main>!$_"), main },
        { QStringLiteral("_$!<Pager>!$_"), QString() },
    };
    // A label found nowhere in the chain falls back to the other-phone label.
    const QString custom = Language::kOtherPhone();
    walk(record, CNContact::CNContactPhoneNumbersKey(), &CNContact::phoneNumbers,
        [&](const CNLabeledValue& entry) {
            contact.phoneNumbers.append(phoneNumber(
                firstEqual(labels, entry.Label).value_or(custom), phoneNumberText(entry)));
        });
}

void urlAddresses(Contact& contact, const CNContact& record)
{
    // A label found nowhere leaves the URL unused. Example: on an empty contact, entries labelled
    // work "a" then other "b" set businessURL to "a" and, since that field is taken, homePage to
    // "b".
    const Chain<WebTarget> labels = {
        { CNLabeledValue::CNLabelHome(), WebTarget::homePage },
        { CNLabeledValue::CNLabelURLAddressHomePage(), WebTarget::homePage },
        { CNLabeledValue::CNLabelWork(), WebTarget::businessURL },
        { QString(), WebTarget::businessURL },
        { QStringLiteral("COMPANY WEBSITE"), WebTarget::businessURL },
        { CNLabeledValue::CNLabelOther(), WebTarget::firstFree },
    };
    walk(record, CNContact::CNContactUrlAddressesKey(), &CNContact::urlAddresses,
        [&](const CNLabeledValue& entry) {
            const QString address = entry.valueText();
            const std::optional<WebTarget> target = firstEqual(labels, entry.Label);
            if (!target)
                return;
            switch (*target) {
            // homePage and businessURL are assigned outright, so the last entry of that kind wins.
            case WebTarget::homePage:
                contact.homePage = address;
                break;
            case WebTarget::businessURL:
                contact.businessURL = address;
                break;
            case WebTarget::firstFree:
                // Never replaces: fills the business address first, then the home page.
                if (contact.businessURL.isEmpty())
                    contact.businessURL = address;
                else if (contact.homePage.isEmpty())
                    contact.homePage = address;
                break;
            }
        });
}

void dates(Contact&, const CNContact& record)
{
    // The handler does nothing, so only the key check, the list check, the per-entry check and the
    // yield run.
    walk(record, CNContact::CNContactDatesKey(), &CNContact::dates, [](const CNLabeledValue&) {});
}

void instantMessageAddresses(Contact& contact, const CNContact& record)
{
    const QString skype = QStringLiteral("SkypeInstant");
    walk(record, CNContact::CNContactInstantMessageAddressesKey(),
        &CNContact::instantMessageAddresses, [&](const CNLabeledValue& entry) {
            const auto account = entry.valueAs<CNInstantMessageAddress>();
            // A missing account value gives an empty username. The label test comes first and ||
            // stops there, so a Skype-labelled entry never reaches requireObject, while any other
            // entry needs its account. Each Skype entry overwrites skypeAddress, even with an
            // empty username, and creates the Rare part.
            const QString username = account ? account->username : QString();
            // The label decides first, so a Skype entry needs no value.
            if (sameText(entry.Label, skype)
                || sameText(requireObject(account.get(), "instant-message address").service, skype))
                contact.rareForWriting().skypeAddress = username;
        });
}

} // namespace CNContactListSteps
