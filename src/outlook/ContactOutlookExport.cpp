#include "ContactOutlookExport.h"

#include "outlook/ContactFromOutlookItem.h"
#include "outlook/OutlookFieldMapping.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Yield.h"

using ole::Object;
using ole::Value;

namespace
{

// Both kept for the run and shared by every contact of every export.
cMSOutlookPtr& cachedOutlook()
{
    static cMSOutlookPtr outlook;
    return outlook;
}

Object& cachedContactsFolder()
{
    static Object folder;
    return folder;
}

// A list field gives its first entry; only that one reaches Outlook.
QString fieldText(const FieldValue& value)
{
    if (const auto* list = std::get_if<QStringList>(&value))
        return list->isEmpty() ? QString() : list->first();
    return fieldValueToText(value);
}

// Adds the category to the item's comma-separated list unless an element names it already
// (blanks around it and letter case aside); the elements there are written back as they were.
void fileUnderCategory(const Object& item, const QString& categoryName)
{
    const Value current = item.get(QStringLiteral("Categories"));
    if (current.isNil())
        throw NilObjectException(QStringLiteral("Nil object: \"Categories\""));
    const QString text = current.toText();
    QStringList elements = text.isEmpty() ? QStringList() : text.split(u',');
    const QString wanted = categoryName.trimmed();
    for (const QString& element : std::as_const(elements)) {
        if (element.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return;
    }
    elements.append(categoryName);
    item.set(QStringLiteral("Categories"), {}, Value(elements.join(u',')));
}

void writeFields(const Object& item, Contact& contact)
{
    for (const eNums::eFieldName field : Contact::getExportableFieldNames()) {
        try {
            const QString text = fieldText(contact.getFieldValue(field));
            if (!text.isEmpty())
                OutlookFieldMapping::writeField(item, field, text);
        } catch (const OLEException&) {
            // Outlook refusing one property costs only that field.
        }
        yield();
    }
}

} // namespace

OutlookWrite writeToOutlook(
    Contact& contact, bool allowDuplicates, bool updateMatches, const QString& categoryName)
{
    cMSOutlookPtr& outlook = cachedOutlook();
    if (!outlook)
        outlook = std::make_shared<cMSOutlook>();
    // With duplicates allowed nothing is looked up: every contact becomes a new item.
    Object item = allowDuplicates ? Object() : findInOutlook_WIN(contact, outlook);
    const bool isNew = item.isNil();
    if (isNew)
        item = outlook->createContactItem();
    else if (!updateMatches)
        return OutlookWrite::LeftAlone;
    Object& folder = cachedContactsFolder();
    if (folder.isNil())
        folder = outlook->getContactsFolder();
    if (folder.isNil())
        return OutlookWrite::NoFolder;
    if (item.isNil())
        throw NilObjectException(QStringLiteral("Nil object: Outlook contact item"));
    item.set(QStringLiteral("FullName"), {}, Value(contact.firstName + u' ' + contact.lastName));
    if (!categoryName.trimmed().isEmpty())
        fileUnderCategory(item, categoryName);
    writeFields(item, contact);
    OutlookFieldMapping::addPicture(item, contact);
    item.call(QStringLiteral("Save"));
    return isNew ? OutlookWrite::Created : OutlookWrite::Updated;
}

QString exportToOutlook_WIN(
    Contact& contact, bool allowDuplicates, bool updateMatches, const QString& categoryName)
{
    switch (writeToOutlook(contact, allowDuplicates, updateMatches, categoryName)) {
    case OutlookWrite::Created:
    case OutlookWrite::Updated:
        return QStringLiteral("1");
    case OutlookWrite::LeftAlone:
    case OutlookWrite::NoFolder:
        break;
    }
    return QString();
}

Object findInOutlook_WIN(Contact& contact, cMSOutlookPtr outlook)
{
    if (!outlook)
        outlook = std::make_shared<cMSOutlook>();
    if (!cMSOutlook::isInstalled_WIN())
        return Object();
    const Object match = findInOutlookByName_WIN(contact, outlook);
    if (match.isNil())
        return Object();
    auto found = std::make_shared<Contact>();
    contactFromOutlookItem(*found, match);
    contact.rareForWriting().mOutlookRecordfoundInOutlookByName = found;
    return match;
}

Object findInOutlookByName_WIN(Contact& contact, cMSOutlookPtr outlook)
{
    if (!cMSOutlook::isInstalled_WIN())
        return Object();
    if (!outlook)
        outlook = std::make_shared<cMSOutlook>();
    // A contact without names would match every nameless item in Outlook.
    if (contact.firstName.trimmed().isEmpty() && contact.lastName.trimmed().isEmpty())
        return Object();
    const Object match = outlook->findContactByName(contact.firstName, contact.lastName);
    if (match.isNil())
        return Object();
    contact.rareForWriting().searchedInOutlookByName = true;
    return match;
}

void resetOutlookExportCaches()
{
    cachedOutlook().reset();
    cachedContactsFolder() = Object();
}
