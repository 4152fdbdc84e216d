#pragma once

#include <QtGlobal>
#include <memory>

#include "platform/contacts/CNContact.h"
#include "platform/contacts/CNLabeledValue.h"

// What a contact is filled with from an address-book record, and the record's home and
// business addresses.
//
// Only inline code over the address-book classes: the contact library uses it, and this
// folder's library links the contact library, so nothing here may need linking.
namespace CNContactExtensions
{

// How much of a record a contact takes; any value other than 0 and 2 counts as
// allWithoutImage.
enum class eCNKeys : qint64 {
    identifierOnly = 0,
    allWithoutImage = 1,
    allWithImage = 2,
};

// The record's first postal address labelled label (case ignored); none when there is none.
inline CNLabeledValuePtr postalAddressLabelled(const CNContact& record, const QString& label)
{
    if (!record.postalAddresses())
        return nullptr;
    for (const CNLabeledValuePtr& address : *record.postalAddresses()) {
        if (address && address->Label.compare(label, Qt::CaseInsensitive) == 0)
            return address;
    }
    return nullptr;
}

inline CNLabeledValuePtr homeAddress(const CNContact& record)
{
    return postalAddressLabelled(record, CNLabeledValue::CNLabelHome());
}

inline CNLabeledValuePtr businessAddress(const CNContact& record)
{
    return postalAddressLabelled(record, CNLabeledValue::CNLabelWork());
}

} // namespace CNContactExtensions
