#pragma once

#include <QString>

#include "contact/Contact.h"
#include "outlook/cMSOutlook.h"
#include "platform/ole/Object.h"

// The Outlook export of one contact and its lookup of a matching item, written beside the
// contact record because the record itself never sees the automation layer.

// What became of one contact written into Outlook.
enum class OutlookWrite {
    Created, // a new item was saved
    Updated, // the item of the same names was overwritten and saved
    LeftAlone, // an item of the same names is there and matches are not updated
    NoFolder, // Outlook has no contacts folder: nothing was written
};

// Writes the contact into Outlook: a found item with the same first and last name is
// overwritten (updateMatches) or left alone, otherwise a new item is made; allowDuplicates
// always makes a new one. Then the full name, the category, every exportable field with a
// value and the photo, and "Save". Outlook refusing one field costs that field only; any
// other failure ends this contact unsaved and reaches the caller.
OutlookWrite writeToOutlook(
    Contact& contact, bool allowDuplicates, bool updateMatches, const QString& categoryName);
// The same, answering "1" when the item was saved and "" when the contact was skipped as a
// match or Outlook has no contacts folder.
QString exportToOutlook_WIN(
    Contact& contact, bool allowDuplicates, bool updateMatches, const QString& categoryName);

// The item matching the contact by name, read back into the contact's
// mOutlookRecordfoundInOutlookByName; nil when Outlook is not installed or nothing matches.
ole::Object findInOutlook_WIN(Contact& contact, cMSOutlookPtr outlook);
// The item matching the contact's first and last name (a contact with neither matches
// nothing); sets searchedInOutlookByName when one is found.
ole::Object findInOutlookByName_WIN(Contact& contact, cMSOutlookPtr outlook);

// Forgets the connection and the contacts folder the export keeps for the run (tests).
void resetOutlookExportCaches();
