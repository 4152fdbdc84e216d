/*
 * Talks to Outlook through late-bound automation objects. Most operations open a session through
 * openSession (application object, then the "MAPI" namespace, then logon) and keep nothing
 * afterwards. getContactsFolder opens its own and tolerates a refused logon. Lookups build a
 * filter with nameFilter or idFilter, run it through findContactAsOLEObject on the default
 * contacts folder, and read any hit into a Contact with contactFromOutlookItem. The only state
 * kept is the installation answer, held in a static until resetInstalledCache clears it.
 */
#include "cMSOutlook.h"

#include <QDebug>

#include "contact/cBoolean.h"
#include "outlook/ContactFromOutlookItem.h"
#include "platform/base/Exceptions.h"
#include "platform/base/UiServices.h"
#include "platform/base/Yield.h"

using ole::Args;
using ole::Object;
using ole::Value;

namespace
{

const QString kProgramId = QStringLiteral("Outlook.Application");
constexpr qint64 kContactItemType = 2; // olContactItem
constexpr qint64 kContactsFolder = 10; // olFolderContacts

// Empty until isInstalled_WIN has an answer; from then on it holds that answer for the run.
cBooleanPtr& installedCache()
{
    static cBooleanPtr cache;
    return cache;
}

// Turns a nil result into a NilObjectException naming what was missing, so a chain of gets stops
// at the first absent object instead of calling into nil.
Object required(const Value& value, const char* what)
{
    const Object object = value.toObject();
    if (object.isNil())
        throw NilObjectException(QStringLiteral("Nil object: %1").arg(QLatin1String(what)));
    return object;
}

// Hands back the same reference it was given, so callers copy the value before the temporary it
// may refer to is gone.
const Value& notNil(const Value& value, const char* what)
{
    if (value.isNil())
        throw NilObjectException(QStringLiteral("Nil object: %1").arg(QLatin1String(what)));
    return value;
}

Object nameSpaceOf(const Object& application)
{
    return application.get(QStringLiteral("GetNamespace"), { QStringLiteral("MAPI") }).toObject();
}

// Profile and password left empty; Outlook's show-dialog and new-session switches go as
// the text "False", not as Booleans.
void logon(const Object& nameSpace)
{
    // Checks the namespace first, so a nil from GetNamespace raises the nil-object error instead
    // of a call on nil.
    required(Value(nameSpace), "namespace");
    nameSpace.call(QStringLiteral("Logon"),
        { QString(), QString(), QStringLiteral("False"), QStringLiteral("False") });
}

struct Session {
    Object application;
    Object nameSpace;
};

// The steps run in this order and nothing is caught; a failing step ends the session and reaches
// the caller.
Session openSession()
{
    Session session;
    session.application = Object::create(kProgramId);
    session.nameSpace = nameSpaceOf(session.application);
    logon(session.nameSpace);
    return session;
}

// The category and account walks: "count" is read again before every entry, because the
// collection may change while the walk yields.
QStringList walkNameSpaceCollection(const QString& collection, const QString& separator)
{
    QStringList texts;
    try {
        const Session session = openSession();
        const Object entries = required(session.nameSpace.get(collection), "collection");
        if (entries.get(QStringLiteral("Count")).compare(Value::fromInt64(0)) <= 0)
            return texts;
        // Entries are numbered from 1. With a count of 3 the walk reads 1, 2 and 3 and stops when
        // i is 4; a count that drops meanwhile ends it sooner.
        for (qint64 i = 1;; ++i) {
            const Value count = notNil(entries.get(QStringLiteral("count")), "count");
            if (count.compare(Value::fromInt64(i)) < 0)
                break;
            const Object entry
                = required(entries.get(QStringLiteral("item"), { Value::fromInt64(i) }), "entry");
            const Value id = notNil(entry.get(QStringLiteral("CategoryID")), "CategoryID");
            const Value name = notNil(entry.get(QStringLiteral("Name")), "Name");
            texts.append(name.toText() + separator + id.toText());
            yield();
        }
    } catch (...) {
        // Whatever stops the walk, the caller gets what was read: no Outlook is no entries.
    }
    return texts;
}

// Doubles each single quote so the value stays inside the filter's quotes: "O'Neil" becomes
// "O''Neil".
QString quoted(const QString& value)
{
    return QString(value).replace(u'\'', QLatin1String("''"));
}

// No shell here can start Outlook: the answer is the shell's "file not found".
int shellExecute(const QString& file)
{
    Q_UNUSED(file);
    return 2;
}

} // namespace

cMSOutlook::~cMSOutlook() = default;

Object cMSOutlook::createContactItem()
{
    const Session session = openSession();
    return session.application
        .get(QStringLiteral("CreateItem"), { Value::fromInt64(kContactItemType) })
        .toObject();
}

QStringList cMSOutlook::getAccounts()
{
    return walkNameSpaceCollection(QStringLiteral("Accounts"), QStringLiteral("/"));
}

QStringList cMSOutlook::getAllContactCategories()
{
    return walkNameSpaceCollection(QStringLiteral("Categories"), QStringLiteral("§$§"));
}

void cMSOutlook::launch()
{
    // Results below 32 count as failure; with the 2 that shellExecute gives, the message shows on
    // every call.
    if (shellExecute(QStringLiteral("Outlook.exe")) < 32)
        UiServices::instance().showMessage(QStringLiteral("Konnte Outlook nicht starten"));
}

Object cMSOutlook::getContactsFolder()
{
    // Built here instead of through openSession so that a refused logon can be caught and the
    // folder still asked for.
    const Object application = Object::create(kProgramId);
    const Object nameSpace = nameSpaceOf(application);
    try {
        logon(nameSpace);
    } catch (const OLEException&) {
        // A refused logon still leaves the default profile's folders reachable.
    }
    return nameSpace.get(QStringLiteral("GetDefaultFolder"), { Value::fromInt64(kContactsFolder) })
        .toObject();
}

QList<ContactPtr> cMSOutlook::getContacts()
{
    QList<ContactPtr> contacts;
    const Object folder = required(Value(getContactsFolder()), "contacts folder");
    const Object items = required(folder.get(QStringLiteral("items")), "items");
    // The count is read once, before the loop. Each item from 1 to that count becomes one contact,
    // in the folder's order.
    const qint64 count = notNil(items.get(QStringLiteral("count")), "count").toInt64();
    for (qint64 i = 1; i <= count; ++i) {
        const Object item = items.get(QStringLiteral("item"), { Value::fromInt64(i) }).toObject();
        auto contact = std::make_shared<Contact>();
        contactFromOutlookItem(*contact, item);
        contacts.append(contact);
        yield();
    }
    return contacts;
}

Object cMSOutlook::findContactAsOLEObject(const QString& filter)
{
    const Object folder = getContactsFolder();
    if (folder.isNil())
        return Object();
    const Value items = folder.get(QStringLiteral("items"));
    // An OLEException raised here is logged with its filter and answered with nil; other
    // exceptions reach the caller.
    try {
        return required(items, "items").get(QStringLiteral("Find"), { filter }).toObject();
    } catch (const OLEException&) {
        qDebug().noquote() << QStringLiteral("OLEException incontacts.Find(Filter) with Filter ")
                + filter;
        return Object();
    }
}

Object cMSOutlook::findContactByName(const QString& firstName, const QString& lastName)
{
    return findContactAsOLEObject(nameFilter(firstName, lastName));
}

Object cMSOutlook::findContactByID(const QString& identifier)
{
    return findContactAsOLEObject(idFilter(identifier));
}

Object cMSOutlook::createCategory(const QString& name)
{
    const Session session = openSession();
    const Object categories
        = required(session.nameSpace.get(QStringLiteral("Categories")), "categories");
    return categories.get(QStringLiteral("add"), { name }).toObject();
}

ContactPtr cMSOutlook::findContact(const QString& filter)
{
    const Object item = findContactAsOLEObject(filter);
    if (item.isNil())
        return nullptr;
    auto contact = std::make_shared<Contact>();
    contactFromOutlookItem(*contact, item);
    return contact;
}

void cMSOutlook::checkWritable()
{
    ole::checkServerWritable(kProgramId);
}

bool cMSOutlook::isInstalled_WIN()
{
    // Only a RegistryAccessErrorException caches false. Any other exception leaves the cache empty
    // and reaches the caller, so the next call tests again.
    cBooleanPtr& cache = installedCache();
    if (cache)
        return cache->mValue;
    try {
        ole::openServerRegistration(kProgramId);
        cache = std::make_shared<cBoolean>(true);
    } catch (const RegistryAccessErrorException&) {
        cache = std::make_shared<cBoolean>(false);
    }
    return cache->mValue;
}

bool cMSOutlook::isOutlookInstalled()
{
    return isInstalled_WIN();
}

void cMSOutlook::resetInstalledCache()
{
    installedCache().reset();
}

// ("Ann", "O'Neil") gives [FirstName]='Ann' AND [LastName]='O''Neil'.
QString cMSOutlook::nameFilter(const QString& firstName, const QString& lastName)
{
    return QStringLiteral("[FirstName]='") + quoted(firstName)
        + QStringLiteral("' AND [LastName]='") + quoted(lastName) + u'\'';
}

QString cMSOutlook::idFilter(const QString& identifier)
{
    // Matches on the item's User4 property: "42" gives [User4]='42'.
    return QStringLiteral("[User4]='") + quoted(identifier) + u'\'';
}
