#include "ContactFromOutlookItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/Language.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Yield.h"

using ole::Object;
using ole::Value;

namespace
{

const QString kPictureAttachment = QStringLiteral("ContactPicture.jpg");
// Long enough for any entry ID Outlook gives, short enough for every file system.
constexpr qsizetype kMaxIdInFileName = 200;

// A property's value as it came; a lookup that answers nothing is the nil-object error.
Value lookUp(const Object& item, const QString& property)
{
    const Value value = item.get(property);
    if (value.isNil())
        throw NilObjectException(QStringLiteral("Nil object: \"%1\"").arg(property));
    return value;
}

QString read(const Object& item, const QString& property)
{
    return lookUp(item, property).toText();
}

bool isEmptyProperty(const Object& item, const QString& property)
{
    return lookUp(item, property).compare(Value(QString())) == 0;
}

// One read of the table: a text property of the contact, or an entry of its phone or
// e-mail list with its label.
struct ItemRead {
    enum class Target { Store, Phone, Mail, BusinessPhone };
    const char* property;
    Target target;
    QString Contact::*store = nullptr;
    QString (*label)(const QString&) = nullptr;
};

using T = ItemRead::Target;

// The order is the order of the reads; the property names go out as spelled here.
const ItemRead kReads[] = {
    { "EntryId", T::Store, &Contact::uid },
    { "firstName", T::Store, &Contact::firstName },
    { "lastName", T::Store, &Contact::lastName },
    { "jobTitle", T::Store, &Contact::jobtitle },
    { "title", T::Store, &Contact::title },
    { "HomeaddressStreet", T::Store, &Contact::homeStreet },
    { "HomeaddressCity", T::Store, &Contact::homeCity },
    { "HomeaddressPostalCode", T::Store, &Contact::homeZip },
    { "HomeaddressState", T::Store, &Contact::homeProvince },
    { "HomeAddressCountry", T::Store, &Contact::homeCountry },
    { "homeTelephonenumber", T::Phone, nullptr, &Language::kHomePhone },
    { "Email2Address", T::Mail, nullptr, &Language::kHomeEmail },
    { "homeFaxNumber", T::Phone, nullptr, &Language::kHomeFax },
    { "MobileTelephoneNumber", T::Phone, nullptr, &Language::kMobile },
    { "companyname", T::Store, &Contact::businessName },
    { "businessaddressstreet", T::Store, &Contact::businessStreet },
    { "businessaddresscity", T::Store, &Contact::businessCity },
    { "businessaddressPostalCode", T::Store, &Contact::businessZip },
    { "businessaddressstate", T::Store, &Contact::businessProvince },
    { "businessaddresscountry", T::Store, &Contact::businessCountry },
    { nullptr, T::BusinessPhone },
    { "Email1Address", T::Mail, nullptr, &Language::kBusinessEmail },
    { "BusinessHomePage", T::Store, &Contact::businessURL },
    { "PersonalHomePage", T::Store, &Contact::homePage },
    { "body", T::Store, &Contact::notes },
};

// At most one business number, by precedence: the business phone; the primary phone, but
// only for a contact with a company; the company's main phone. A property is tested before
// it is read for its value.
void readBusinessPhone(Contact& contact, const Object& item)
{
    QString source;
    if (!isEmptyProperty(item, QStringLiteral("BusinessTelephoneNumber")))
        source = QStringLiteral("BusinessTelephoneNumber");
    else if (!contact.businessName.isEmpty()
        && !isEmptyProperty(item, QStringLiteral("PrimaryTelephoneNumber")))
        source = QStringLiteral("PrimaryTelephoneNumber");
    else if (!isEmptyProperty(item, QStringLiteral("CompanyMainTelephoneNumber")))
        source = QStringLiteral("CompanyMainTelephoneNumber");
    if (source.isEmpty())
        return;
    const QString label = Language::kBusinessPhone();
    contact.phoneNumbers.append(phoneNumber(label, read(item, source)));
}

// "ol_" and the entry ID's letters and digits: an entry ID from the store can name no other
// folder and no hidden or special file.
QString pictureFileName(const QString& uid)
{
    QString safe;
    for (const QChar c : uid) {
        if (safe.size() == kMaxIdInFileName)
            break;
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            safe.append(c);
    }
    return QStringLiteral("ol_") + safe + QStringLiteral(".jpg");
}

void savePicture(Contact& contact, const Object& attachment)
{
    const QString folder = QDir::tempPath();
    if (folder.isEmpty())
        throw NilObjectException(QStringLiteral("Nil object: temporary folder"));
    const QString path = QDir(folder).absoluteFilePath(pictureFileName(contact.uid));
    // A link of that name is taken away rather than written through; one that stays keeps
    // the picture out.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return;
    contact.setPhotoFolderItem(path);
    attachment.call(QStringLiteral("SaveAsFile"), { QDir::toNativeSeparators(path) });
}

// Every attachment named "ContactPicture.jpg" is saved, each to the same file; "count" is
// read before every pass, so a collection that changes meanwhile is followed.
void readPicture(Contact& contact, const Object& item)
{
    const Object attachments = item.get(QStringLiteral("Attachments")).toObject();
    const Value pictureName(kPictureAttachment);
    for (qint64 counter = 1;; ++counter) {
        if (attachments.isNil())
            throw NilObjectException(QStringLiteral("Nil object: \"Attachments\""));
        if (lookUp(attachments, QStringLiteral("count")).compare(Value::fromInt64(counter)) < 0)
            break;
        const Value entry = attachments.get(QStringLiteral("item"), { Value::fromInt64(counter) });
        if (entry.isNil())
            throw NilObjectException(QStringLiteral("Nil object: attachment %1").arg(counter));
        const Object attachment = entry.toObject();
        if (lookUp(attachment, QStringLiteral("FileName")).compare(pictureName) == 0)
            savePicture(contact, attachment);
        yield();
    }
}

} // namespace

void contactFromOutlookItem(Contact& contact, const Object& item)
{
    if (item.isNil())
        throw NilObjectException(QStringLiteral("Nil object: Outlook contact item"));
    for (const ItemRead& step : kReads) {
        switch (step.target) {
        case T::Store:
            contact.*step.store = read(item, QLatin1String(step.property));
            break;
        case T::Phone: {
            const QString label = step.label(QString());
            contact.phoneNumbers.append(
                phoneNumber(label, read(item, QLatin1String(step.property))));
            break;
        }
        case T::Mail: {
            const QString label = step.label(QString());
            contact.eMailAddresses.append(
                eMailAddress(label, read(item, QLatin1String(step.property))));
            break;
        }
        case T::BusinessPhone:
            readBusinessPhone(contact, item);
            break;
        }
    }
    readPicture(contact, item);
}
