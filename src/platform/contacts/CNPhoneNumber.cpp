/*
 * Returns kClassName, which describeValue quotes when a value holding a phone number is cast to
 * another class.
 */
#include "platform/contacts/CNPhoneNumber.h"

const char* CNPhoneNumber::className() const
{
    return kClassName;
}
