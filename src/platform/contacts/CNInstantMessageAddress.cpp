/*
 * Returns kClassName, which describeValue quotes when a value holding this class is cast to
 * another.
 */
#include "platform/contacts/CNInstantMessageAddress.h"

const char* CNInstantMessageAddress::className() const
{
    return kClassName;
}
