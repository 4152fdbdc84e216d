/*
 * Returns kClassName, so a refused cast of a postal-address value names this class.
 */
#include "platform/contacts/CNPostalAddress.h"

const char* CNPostalAddress::className() const
{
    return kClassName;
}
