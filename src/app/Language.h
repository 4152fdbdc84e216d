#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "app/LanguageCatalogue.h"

// Every user-visible text of the program, by name.
//
//   Language::kCancel()                 the text in the user's current language ("Cancel")
//   Language::kCancel(u"de"_s)          the text in a named language, English when none
//   Language::lookup("Language.kCancel") the same text found by its key at run time
//   Language::LoadString(text, {"3"})   fills "^1", "^2" ... (or appends without a caret)
//
// A text is resolved anew at every call and never cached by callers: a translation
// installed later shows at the next call. The program carries no translation, so every
// constant yields its English default (see LanguageCatalogue.h) unless one is installed
// with setTranslation().
//
// Keys are "Language." followed by the constant's name, letter case exactly as in the
// name ("Language.kgeoData"). Texts double as identifiers (field display names, phone and
// e-mail labels, some menu and popup entries): compare shown texts with these constants,
// never with literals.
namespace Language
{

// One function per constant: QString kCancel(const QString& languageCode = QString()) ...
// The empty language code means the user's current language.
#define TOLVANE_LANGUAGE_DECLARE(name, text) QString name(const QString& languageCode = QString());
TOLVANE_LANGUAGE_CATALOGUE(TOLVANE_LANGUAGE_DECLARE)
#undef TOLVANE_LANGUAGE_DECLARE

// Every key of the catalogue ("Language.kFirstName" ...), in catalogue order.
QStringList allKeys();

// True when the key names a constant of the catalogue (letter case counts).
bool hasKey(const QString& key);

// The text of the constant with that key, resolved like the constant's own function.
// Throws KeyNotFoundException for a key that names no constant.
QString lookup(const QString& key, const QString& languageCode = QString());

// The English default of the constant with that key; throws KeyNotFoundException.
QString englishText(const QString& key);

// Fills the placeholders "^1", "^2" ... of text with the arguments, each trimmed; the first
// occurrence of "^<i+1>" in the growing result takes argument i, and an argument without
// its placeholder is dropped. A text without any caret gets each argument appended after
// one space instead. Finally each pair of consecutive spaces becomes one, in one pass (so
// three spaces become two). Ampersands are not touched.
QString LoadString(const QString& text, const QStringList& arguments = QStringList());

// The items of a message joined by ", ", and "N more" after them when more > 0: a long list
// names its first few and counts the rest.
QString listWithMore(const QStringList& items, qint64 more);

// True when the English texts are in force (kFirstName reads "first name", any case).
bool isEnglish();

// The hint shown for a field of the field list, by its display name (case ignored): the
// empty text for a standard field without hint, the custom-field hint for any other name.
QString getHintForField(const QString& fieldName);

// Translations. A table maps keys to texts for one language code ("de", "fr" ...); a key
// missing from the table yields the English default. The empty language code at lookup
// selects the language of QLocale() (its code before "_", e.g. "de" for de_AT).
void setTranslation(const QString& languageCode, const QHash<QString, QString>& textsByKey);
void clearTranslations();

} // namespace Language
