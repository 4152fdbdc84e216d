/*
 * Defines the virtual destructor out of line, so deleting through an NSObject pointer reaches the
 * subclass.
 */
#include "platform/contacts/NSObject.h"

NSObject::~NSObject() = default;
