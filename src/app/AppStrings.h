#pragma once

#include <QString>

class QObject;

// Fills the placeholders that window layouts carry for the product's own data:
// "{AppName}", "{AppVersion_Short}", "{AppVersion_Long}", "{AppVersion_CreatedOnAt}",
// "{AppCopyright}", "{AppURL}" and "{AppEmail}" (found ignoring case). Values are read
// anew at every call: the name follows the current language.
namespace AppStrings
{

// "© Quorvel".
QString AppCopyright();
// The product's web site and support address.
QString AppURL();
QString AppEmail();
// The long version text, naming the maker ("Version 4.1.1 by Quorvel").
QString AppVersionLong();

// Every placeholder of text replaced; a text without "{" comes back untouched and reads
// no value.
QString ReplaceAppStrings(const QString& text);

// The window's title and the texts of its labels (link labels included), line edits and
// text areas, replaced in place. Controls nested in plain containers (central widget,
// group boxes, frames, stacked pages) count as the window's; other controls are not
// looked into. Works through Qt's properties, so the core needs no widget library.
void ReplaceAppStrings(QObject* window);

} // namespace AppStrings
