/*
 * Routes vCard writing through one process-wide writer slot: dataWithContacts calls whatever
 * setTestWriter last stored, and refuses while the slot is empty.
 */
#include "platform/contacts/CNContactVCardSerialization.h"

#include "platform/base/Exceptions.h"

namespace
{
CNContactVCardSerialization::Writer& testWriter()
{
    static CNContactVCardSerialization::Writer writer;
    return writer;
}
} // namespace

std::optional<QByteArray> CNContactVCardSerialization::dataWithContacts(
    const QList<CNContactPtr>& contacts, std::shared_ptr<NSError>& error)
{
    // An empty std::function tests false, so a writer cleared by setTestWriter also refuses here.
    if (!testWriter())
        throw UnsupportedOperationException(QStringLiteral("requires macOS"));
    return testWriter()(contacts, error);
}

void CNContactVCardSerialization::setTestWriter(Writer writer)
{
    testWriter() = std::move(writer);
}
