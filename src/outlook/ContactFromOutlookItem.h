#pragma once

#include "contact/Contact.h"
#include "platform/ole/Object.h"

// Fills a new contact from one Outlook contact item: entry ID (as uid), names, job title,
// title, addresses, phones and e-mails with their labels, web pages and notes, read one
// after the other; then saves the item's "ContactPicture.jpg" attachment as
// "ol_<entry ID>.jpg" in the temporary folder. Nothing is caught: a failing read ends the
// filling where it is and reaches the caller, and what was stored stays.
void contactFromOutlookItem(Contact& contact, const ole::Object& item);
