/*
 * Returns kClassName, which a refused cast quotes when the value is a date.
 */
#include "platform/contacts/NSDateComponents.h"

const char* NSDateComponents::className() const
{
    return kClassName;
}
