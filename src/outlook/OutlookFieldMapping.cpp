#include "OutlookFieldMapping.h"

#include <QDir>
#include <QImage>
#include <QTemporaryFile>
#include <array>

#include "app/DateReader.h"
#include "platform/base/Exceptions.h"

using eNums::eFieldName;
using ole::Object;
using ole::Value;

namespace
{

using Writer = void (*)(const Object& item, const QString& property, const QString& text);

struct Row {
    const char* property = nullptr;
    Writer write = nullptr;
};

void writeText(const Object& item, const QString& property, const QString& text)
{
    item.set(property, {}, Value(text));
}

// CR LF, a lone CR and a lone LF each become one space.
void writeOneLine(const Object& item, const QString& property, const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        line.append(c == u'\r' || c == u'\n' ? QChar(u' ') : c);
    }
    writeText(item, property, line);
}

// A text that reads as no date writes nothing, so an updated item keeps its birthday.
void writeBirthday(const Object& item, const QString& property, const QString& text)
{
    if (const auto day = DateReader::readDate(text))
        item.set(property, {}, Value::fromDate(QDateTime(*day, QTime(0, 0))));
}

// Outlook's numbers: 1 female, 2 male, 0 unspecified, by the sex the text means ("F",
// "female", "weiblich" are female).
void writeGender(const Object& item, const QString& property, const QString& text)
{
    const QString sex = Contact::genderParts(text).sex;
    qint64 number = 0;
    if (sex == QLatin1String("F"))
        number = 1;
    else if (sex == QLatin1String("M"))
        number = 2;
    item.set(property, {}, Value::fromInt64(number));
}

// The name goes into the item's one user property "Skype" (type 1, text), made when missing.
void writeSkype(const Object& item, const QString& property, const QString& text)
{
    const QString name = QStringLiteral("Skype");
    try {
        Object skype = item.get(QStringLiteral("UserProperties"))
                           .toObject()
                           .get(QStringLiteral("Find"), { name })
                           .toObject();
        if (skype.isNil())
            skype = item.get(QStringLiteral("UserProperties"))
                        .toObject()
                        .get(QStringLiteral("Add"), { name, Value::fromInt32(1) })
                        .toObject();
        if (!skype.isNil())
            skype.set(property, {}, Value(text));
    } catch (const OLEException&) {
        // Outlook refusing the user property costs only that property.
    }
}

// Indexed by field value; the property names go out exactly as spelled here.
std::array<Row, 42> buildRows()
{
    std::array<Row, 42> rows {};
    auto row = [&rows](eFieldName field, const char* property, Writer write = &writeText) {
        rows[size_t(field)] = { property, write };
    };
    using F = eFieldName;
    row(F::firstName, "FirstName");
    row(F::lastName, "LastName");
    row(F::jobTitle, "JobTitle");
    row(F::company, "CompanyName");
    row(F::businessStreet, "BusinessaddressStreet");
    row(F::businessCity, "BusinessaddressCity", &writeOneLine);
    row(F::businessZip, "BusinessaddressPostalCode");
    row(F::businessCountry, "BusinessaddressCountry");
    row(F::businessEmail, "Email1Address");
    row(F::businessFax, "BusinessFaxNumber");
    row(F::businessURL, "BusinessHomepage");
    row(F::businessPhone, "BusinessTelephoneNumber");
    row(F::businessProvince, "BusinessaddressState");
    row(F::homeStreet, "HomeaddressStreet", &writeOneLine);
    row(F::homeCity, "Homeaddresscity");
    row(F::homeZip, "HomeaddressPostalCode");
    row(F::homeCountry, "HomeaddressCountry");
    row(F::homeEmail, "Email2Address");
    row(F::homeFax, "HomeFaxNumber");
    row(F::homePage, "Webpage");
    row(F::homePhone, "HomeTelephoneNumber");
    row(F::homeProvince, "HomeaddressState");
    row(F::birthdate, "Birthday", &writeBirthday);
    row(F::skype, "value", &writeSkype);
    row(F::mobile, "MobileTelephoneNumber");
    row(F::notes, "body");
    row(F::gender, "gender", &writeGender);
    row(F::compartment, "Department");
    row(F::otherEmail, "Email3Address");
    row(F::otherPhone, "OtherTelephoneNumber");
    return rows;
}

const std::array<Row, 42>& mappingRows()
{
    static const std::array<Row, 42> table = buildRows();
    return table;
}

} // namespace

void OutlookFieldMapping::writeField(const Object& item, eFieldName field, const QString& text)
{
    const std::array<Row, 42>& rows = mappingRows();
    // One unsigned comparison: a negative value counts as a very large one.
    const auto index = quint64(qint64(field));
    if (index >= rows.size() || !rows[index].write)
        return;
    rows[index].write(item, QLatin1String(rows[index].property), text);
}

bool OutlookFieldMapping::takesText(eFieldName field, const QString& text)
{
    if (field == eFieldName::gender) {
        // A gender that says unspecified ("Unspecified", "unknown") goes in as it is meant.
        const QString sex = Contact::genderParts(text).sex;
        return sex == QLatin1String("F") || sex == QLatin1String("M") || sex == QLatin1String("U");
    }
    return field != eFieldName::birthdate || DateReader::readDate(text).has_value();
}

bool OutlookFieldMapping::reachesOutlook(eFieldName field)
{
    switch (field) {
    case eFieldName::pictureURL: // downloaded into the picture
    case eFieldName::photoBinaryString:
    case eFieldName::firstNameLastName: // split into the two names
    case eFieldName::lastNameCommaFirstName:
        return true;
    default:
        break;
    }
    const auto index = quint64(qint64(field));
    return index < mappingRows().size() && mappingRows()[index].write;
}

void OutlookFieldMapping::addPicture(const Object& item, Contact& contact)
{
    const QImage picture = contact.Photo();
    if (picture.isNull())
        return;
    // A name of its own for every contact, readable by this user only, removed with the
    // object, also when Outlook refuses the file.
    QTemporaryFile file(
        QDir(QDir::tempPath()).filePath(QStringLiteral("tolvane-picture-XXXXXX.jpg")));
    if (!file.open())
        throw IOException(
            QStringLiteral("Cannot create a temporary picture file: %1").arg(file.errorString()));
    if (!picture.save(&file, "JPG") || !file.flush())
        throw IOException(
            QStringLiteral("Cannot write the picture file \"%1\"").arg(file.fileName()));
    try {
        item.call(QStringLiteral("AddPicture"), { QDir::toNativeSeparators(file.fileName()) });
    } catch (const OLEException&) {
        // Outlook refusing the picture leaves the item as it was; it is saved all the same.
    }
}
