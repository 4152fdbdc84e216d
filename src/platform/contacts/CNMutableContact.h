/*
 * Adds setters to CNContact that overwrite its protected fields one at a time; none of them
 * touches mKeys, which only the inherited constructors fill.
 */
#pragma once

#include "platform/contacts/CNContact.h"

// A record that can be filled: what is handed to the serializer, and how a record is built
// by hand.
class CNMutableContact : public CNContact
{
public:
    using CNContact::CNContact;

    // Plain assignments: an empty text is stored as given, and these fields have no missing state.
    void setIdentifier(const QString& value) { mIdentifier = value; }
    void setGivenName(const QString& value) { mGivenName = value; }
    void setFamilyName(const QString& value) { mFamilyName = value; }
    void setJobTitle(const QString& value) { mJobTitle = value; }
    void setOrganizationName(const QString& value) { mOrganizationName = value; }
    void setDepartmentName(const QString& value) { mDepartmentName = value; }
    void setNote(const QString& value) { mNote = value; }

    // std::nullopt clears the thumbnail, while an empty QByteArray still counts as present.
    void setThumbnailImageData(const std::optional<QByteArray>& value)
    {
        mThumbnailImageData = value;
    }
    // The full-size picture; a record holds one exactly when this was given bytes.
    void setImageData(const std::optional<QByteArray>& value) { mImageData = value; }
    // A null pointer stands for a record without a birthday, the way birthday() reads it.
    void setBirthday(const std::shared_ptr<NSDateComponents>& value) { mBirthday = value; }

    // std::nullopt makes the list missing altogether, which readers must tell apart from an empty
    // list.
    void setPostalAddresses(const std::optional<CNLabeledValueList>& value)
    {
        mPostalAddresses = value;
    }
    void setEmailAddresses(const std::optional<CNLabeledValueList>& value)
    {
        mEmailAddresses = value;
    }
    void setSocialProfiles(const std::optional<CNLabeledValueList>& value)
    {
        mSocialProfiles = value;
    }
    // As with the lists above, nullopt marks the list missing while an empty list is present with
    // no entries; null elements are stored as given.
    void setPhoneNumbers(const std::optional<CNLabeledValueList>& value) { mPhoneNumbers = value; }
    void setUrlAddresses(const std::optional<CNLabeledValueList>& value) { mUrlAddresses = value; }
    void setDates(const std::optional<CNLabeledValueList>& value) { mDates = value; }
    void setInstantMessageAddresses(const std::optional<CNLabeledValueList>& value)
    {
        mInstantMessageAddresses = value;
    }
};

using CNMutableContactPtr = std::shared_ptr<CNMutableContact>;
