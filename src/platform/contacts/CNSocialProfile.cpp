/*
 * Gives the class name for refused casts and the three fixed service names, each built afresh as a
 * QString.
 */
#include "platform/contacts/CNSocialProfile.h"

const char* CNSocialProfile::className() const
{
    return kClassName;
}

QString CNSocialProfile::CNSocialProfileServiceFacebook()
{
    return QStringLiteral("Facebook");
}

QString CNSocialProfile::CNSocialProfileServiceLinkedIn()
{
    return QStringLiteral("LinkedIn");
}

QString CNSocialProfile::CNSocialProfileServiceTwitter()
{
    return QStringLiteral("Twitter");
}
