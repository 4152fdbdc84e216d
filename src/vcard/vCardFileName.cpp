#include "vcard/vCardFileName.h"

#include "app/StringExtensions.h"
#include "contact/Contact.h"

namespace vCardFileName
{

QString withoutUnnamableCharacters(const QString& text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.category() == QChar::Other_Control)
            continue;
        // Half a character (a lone surrogate) would reach the file system as "?".
        if (ch.isHighSurrogate() && !(i + 1 < text.size() && text.at(i + 1).isLowSurrogate()))
            continue;
        if (ch.isLowSurrogate() && !(i > 0 && text.at(i - 1).isHighSurrogate()))
            continue;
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
    QString friendly
        = StringExtensions::getFileNameFriendlyVersion(withoutUnnamableCharacters(joinedName));
    // A name that starts with a dot is a hidden file ("." and ".." as names give ".._..vcf").
    qsizetype dots = 0;
    while (dots < friendly.size() && friendly.at(dots) == u'.')
        ++dots;
    friendly.remove(0, dots);
    return cutToUtf8Bytes(friendly, kMaxStemBytes);
}

bool namesNothing(const QString& stem)
{
    for (const QChar c : stem)
        if (c != u'_' && c != u'.')
            return false;
    return true;
}

} // namespace vCardFileName

QString Contact::getvCardFileName()
{
    const QString stem = vCardFileName::stemFor(firstName + u'_' + lastName);
    if (!vCardFileName::namesNothing(stem))
        return stem;
    // A contact without names is named by its company; one without either gets the name the
    // single file is offered under.
    const QString company = vCardFileName::stemFor(businessName);
    return vCardFileName::namesNothing(company) ? QStringLiteral("vCard") : company;
}

QString Contact::getvCardFileNameWithBusiness()
{
    // Without names, the plain stem names the company already.
    if (vCardFileName::namesNothing(vCardFileName::stemFor(firstName + u'_' + lastName)))
        return getvCardFileName();
    return vCardFileName::stemFor(firstName + u'_' + lastName + u'_' + businessName);
}
