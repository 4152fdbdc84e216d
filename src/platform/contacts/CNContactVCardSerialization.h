#pragma once

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/contacts/CNContact.h"
#include "platform/contacts/NSError.h"

// The address book's own vCard writer. It exists on macOS only: here every call raises
// UnsupportedOperationException "requires macOS" unless a test has put a writer in its place.
class CNContactVCardSerialization
{
public:
    // Gives the bytes for the records, or none; may set error either way.
    using Writer = std::function<std::optional<QByteArray>(
        const QList<CNContactPtr>& contacts, std::shared_ptr<NSError>& error)>;

    static std::optional<QByteArray> dataWithContacts(
        const QList<CNContactPtr>& contacts, std::shared_ptr<NSError>& error);

    // Tests: the writer that stands in for the address book; an empty one removes it.
    static void setTestWriter(Writer writer);
};
