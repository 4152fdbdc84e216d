#include "contact/Contact.h"
#include "vcard/vCardCardParser.h"
#include "vcard/vCardReader.h"

// The reading members of Contact live here, beside the parser they run.

Contact::Contact(const QByteArray& vCardBytes)
    : Contact()
{
    vCardCardParser::parseCard(*this, vCardBytes);
}

Contact::Contact(const QString& vCardText)
    : Contact()
{
    vCardCardParser::parseCard(*this, vCardText.toUtf8());
}

std::optional<QList<std::shared_ptr<Contact>>> Contact::newInstancesForvCardFile(
    const QStringList& filePaths)
{
    return vCardReader::readFiles(filePaths);
}
