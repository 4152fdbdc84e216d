#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/contacts/CNLabeledValue.h"
#include "platform/contacts/NSDateComponents.h"

// One address-book record as it was fetched: read only. A list whose key the record was not
// fetched with must not be read (isKeyAvailable); a list may also be missing altogether.
class CNContact
{
public:
    // A record fetched with the keys of all its lists.
    CNContact();
    // A record fetched with only these keys.
    explicit CNContact(const QStringList& keysToFetch);
    virtual ~CNContact();
    CNContact(const CNContact&) = default;
    CNContact& operator=(const CNContact&) = default;

    // Keys that name the labelled lists of a record.
    static QString CNContactEmailAddressesKey();
    static QString CNContactSocialProfilesKey();
    static QString CNContactPhoneNumbersKey();
    static QString CNContactUrlAddressesKey();
    static QString CNContactDatesKey();
    static QString CNContactInstantMessageAddressesKey();
    static QStringList allListKeys();

    bool isKeyAvailable(const QString& key) const;

    const QString& identifier() const { return mIdentifier; }
    const QString& givenName() const { return mGivenName; }
    const QString& familyName() const { return mFamilyName; }
    const QString& jobTitle() const { return mJobTitle; }
    const QString& organizationName() const { return mOrganizationName; }
    const QString& departmentName() const { return mDepartmentName; }
    const QString& note() const { return mNote; }

    const std::optional<QByteArray>& thumbnailImageData() const { return mThumbnailImageData; }
    bool imageDataAvailable() const { return mImageData.has_value(); }
    const std::optional<QByteArray>& imageData() const { return mImageData; }
    // None when the record has no birthday.
    const std::shared_ptr<NSDateComponents>& birthday() const { return mBirthday; }

    const std::optional<CNLabeledValueList>& postalAddresses() const { return mPostalAddresses; }
    const std::optional<CNLabeledValueList>& emailAddresses() const { return mEmailAddresses; }
    const std::optional<CNLabeledValueList>& socialProfiles() const { return mSocialProfiles; }
    const std::optional<CNLabeledValueList>& phoneNumbers() const { return mPhoneNumbers; }
    const std::optional<CNLabeledValueList>& urlAddresses() const { return mUrlAddresses; }
    const std::optional<CNLabeledValueList>& dates() const { return mDates; }
    const std::optional<CNLabeledValueList>& instantMessageAddresses() const
    {
        return mInstantMessageAddresses;
    }

protected:
    QStringList mKeys;
    QString mIdentifier;
    QString mGivenName;
    QString mFamilyName;
    QString mJobTitle;
    QString mOrganizationName;
    QString mDepartmentName;
    QString mNote;
    std::optional<QByteArray> mThumbnailImageData;
    std::optional<QByteArray> mImageData;
    std::shared_ptr<NSDateComponents> mBirthday;
    std::optional<CNLabeledValueList> mPostalAddresses;
    std::optional<CNLabeledValueList> mEmailAddresses;
    std::optional<CNLabeledValueList> mSocialProfiles;
    std::optional<CNLabeledValueList> mPhoneNumbers;
    std::optional<CNLabeledValueList> mUrlAddresses;
    std::optional<CNLabeledValueList> mDates;
    std::optional<CNLabeledValueList> mInstantMessageAddresses;
};

using CNContactPtr = std::shared_ptr<CNContact>;
