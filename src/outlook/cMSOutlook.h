#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "contact/Contact.h"
#include "platform/ole/Object.h"

// The program's gateway to Outlook, reached only through late-bound automation. Every
// operation that talks to Outlook opens its own session (application object, "MAPI"
// namespace, logon) and lets it go when it returns; the class keeps no state of its own
// beyond the answer of the installation test, which lasts for the run.
class cMSOutlook
{
public:
    cMSOutlook() = default;
    virtual ~cMSOutlook();

    // A new, unsaved contact item. Nothing is caught.
    virtual ole::Object createContactItem();
    // "name/categoryID" per account; the list read so far when anything fails.
    virtual QStringList getAccounts();
    // "name§$§categoryID" per category, in the collection's order; the list read so far
    // when anything fails (no Outlook: empty).
    virtual QStringList getAllContactCategories();
    // Starts Outlook through the shell; tells the user when that fails.
    virtual void launch();
    // Outlook's default contacts folder; a failing logon is ignored.
    virtual ole::Object getContactsFolder();
    // One contact per item of the default contacts folder. Nothing is caught.
    virtual QList<ContactPtr> getContacts();
    // What "Find" gives for the filter in the default contacts folder, or nil (no folder,
    // or Outlook refused the filter).
    virtual ole::Object findContactAsOLEObject(const QString& filter);
    // Searches by both names; quotes in them are doubled here.
    virtual ole::Object findContactByName(const QString& firstName, const QString& lastName);
    virtual ole::Object findContactByID(const QString& identifier);
    // Adds an Outlook category; nothing is caught.
    virtual ole::Object createCategory(const QString& name);

    // Raises ole::StoreException naming the file and the reason when Outlook cannot take
    // contacts now (the simulated Outlook's store cannot be read or written).
    static void checkWritable();

    // Whether Outlook is installed, tested once per run.
    static bool isInstalled_WIN();
    static bool isOutlookInstalled();
    // Forgets the answer of the installation test (tests).
    static void resetInstalledCache();

    // The filters the searches use, a single quote in a value doubled.
    static QString nameFilter(const QString& firstName, const QString& lastName);
    static QString idFilter(const QString& identifier);

protected:
    // The contact read from the item the filter finds, or nullptr.
    ContactPtr findContact(const QString& filter);
};

using cMSOutlookPtr = std::shared_ptr<cMSOutlook>;
