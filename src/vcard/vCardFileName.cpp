#include "vcard/vCardFileName.h"

#include "app/StringExtensions.h"
#include "contact/Contact.h"

namespace vCardFileName
{

QString withoutControlCharacters(const QString& text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.category() != QChar::Other_Control)
            cleaned += ch;
    }
    return cleaned;
}

QString cutToUtf8Bytes(const QString& text, int maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t unit = text.at(i).unicode();
        qsizetype units = 1;
        int width;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            units = 2;
            width = 4;
        } else if (unit < 0x80) {
            width = 1;
        } else if (unit < 0x800) {
            width = 2;
        } else {
            width = 3; // a lone surrogate is written as U+FFFD, also three bytes
        }
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        i += units;
    }
    return text.left(i);
}

QString stemFor(const QString& joinedName)
{
    // Control characters go first so that the character limit does not count them.
    const QString friendly
        = StringExtensions::getFileNameFriendlyVersion(withoutControlCharacters(joinedName));
    return cutToUtf8Bytes(friendly, kMaxStemBytes);
}

} // namespace vCardFileName

QString Contact::getvCardFileName()
{
    return vCardFileName::stemFor(firstName + u'_' + lastName);
}

QString Contact::getvCardFileNameWithBusiness()
{
    return vCardFileName::stemFor(firstName + u'_' + lastName + u'_' + businessName);
}
