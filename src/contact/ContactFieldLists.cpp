// The fixed field lists (importable, exportable) and the delimited renderings built on them.

#include "Contact.h"

#include <QTextStream>

#include "app/Language.h"
#include "app/StringExtensions.h"
#include "platform/base/LineEnd.h"
#include "platform/base/Yield.h"

using eNums::eFieldName;

namespace
{

// Both lists share one order; the importable one adds the two combined-name columns after
// the additional names. The suffix is offered only with the English texts.
QList<eFieldName> buildFieldList(bool importable)
{
    using F = eFieldName;
    QList<F> fields { F::firstName, F::lastName, F::additionalNames };
    if (importable)
        fields << F::firstNameLastName << F::lastNameCommaFirstName;
    fields << F::title << F::gender << F::company << F::compartment << F::officeDescription
           << F::jobTitle;
    if (Language::isEnglish())
        fields << F::suffix;
    fields << F::businessStreet << F::businessCity << F::businessZip << F::businessProvince
           << F::businessCountry << F::businessAddress << F::businessEmail << F::otherEmail
           << F::businessFax << F::businessPhone << F::otherPhone << F::businessURL << F::homeStreet
           << F::homeCity << F::homeZip << F::homeProvince << F::homeCountry << F::homeAddress
           << F::homeEmail << F::homeFax << F::homePhone << F::homePage << F::birthdate
           << F::pictureURL << F::mobile << F::skype << F::facebook << F::linkedIn << F::xing
           << F::twitter << F::notes << F::geoData << F::categories << F::homeAddress
           << F::businessAddress << F::otherAddress;
    return fields;
}

} // namespace

const QList<eFieldName>& Contact::getImportableFieldNames()
{
    static const QList<eFieldName> fields = buildFieldList(true);
    return fields;
}

const QList<eFieldName>& Contact::getExportableFieldNames()
{
    static const QList<eFieldName> fields = buildFieldList(false);
    return fields;
}

QStringList Contact::getAllUserFriendlyImportableFieldNames()
{
    QStringList headings;
    for (const eFieldName field : getImportableFieldNames())
        headings.append(eNums::getUserFriendlyFieldName(field));
    return headings;
}

QString Contact::csvHeaderLine()
{
    QString line;
    for (const eFieldName field : getExportableFieldNames()) {
        line += StringExtensions::getCSVFriendlyString(eNums::getUserFriendlyFieldName(field));
        line += u';';
    }
    return line;
}

void Contact::writeCSVHeader(QTextStream& stream)
{
    stream << csvHeaderLine() << LineEnd::text();
}

QString Contact::writeToCSV() const
{
    // One item per header column: a list's elements share their column, joined by ", ",
    // so later columns never move away from their headings.
    QString line;
    for (const eFieldName field : getExportableFieldNames()) {
        line += StringExtensions::getCSVFriendlyString(fieldValueToText(getFieldValue(field)));
        line += u';';
        yield();
    }
    line += LineEnd::text();
    return line;
}

QString Contact::writeToTabDelimitedString() const
{
    QStringList items;
    for (const eFieldName field : getExportableFieldNames()) {
        items.append(fieldValueToText(getFieldValue(field)));
        yield();
    }
    return items.join(u'\t');
}
