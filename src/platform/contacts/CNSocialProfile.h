#pragma once

#include <QString>

#include "platform/contacts/NSObject.h"

// One social-network profile of an address-book record.
class CNSocialProfile : public NSObject
{
public:
    static constexpr const char* kClassName = "CNSocialProfile";
    const char* className() const override;

    // The address book's names of the services it knows by name.
    static QString CNSocialProfileServiceFacebook();
    static QString CNSocialProfileServiceLinkedIn();
    static QString CNSocialProfileServiceTwitter();

    QString service;
    QString urlString;
    QString username;
    QString userIdentifier;
};
