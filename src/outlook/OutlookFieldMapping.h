#pragma once

#include <QString>

#include "contact/Contact.h"
#include "contact/eNums.h"
#include "platform/ole/Object.h"

// How an exported field reaches an Outlook contact item: which property takes its text and
// how the text is converted on the way.
namespace OutlookFieldMapping
{

// Writes one field's text (never empty) into the item. Fields without a property write
// nothing. OLEException when Outlook refuses the write; the nil-object error when an object
// the write needs is missing. The Skype name's user property has a catch of its own, so
// Outlook refusing it costs nothing else.
void writeField(const ole::Object& item, eNums::eFieldName field, const QString& text);

// Whether a column of that field carries its text into Outlook: a field with a property of
// its own, one that fills the first or last name, or one that makes the contact's picture.
// The others (title, suffix, categories, social profiles, composed addresses ...) stay with
// the row's contact.
bool reachesOutlook(eNums::eFieldName field);

// Whether Outlook can take the field's text (never empty) as its property's kind: false for a
// birth date that reads as no date, which writes nothing, and for a gender that means neither
// female nor male nor unspecified, which Outlook holds only as unspecified.
bool takesText(eNums::eFieldName field, const QString& text);

// Gives the item the contact's photo, if it has one, through a private temporary JPEG file
// that is gone again afterwards. Outlook refusing the picture is dropped; a picture file that
// cannot be written raises IOException.
void addPicture(const ole::Object& item, Contact& contact);

} // namespace OutlookFieldMapping
