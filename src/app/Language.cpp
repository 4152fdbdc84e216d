/*
 * Defines one function per catalogue row, each resolving its "Language." key against the installed
 * translation tables and falling back to the row's English text. A key index built from the same
 * rows lets lookup call a constant's own function and lets englishText read its stored default.
 * The tables live in one function-local static that resolve reads and that setTranslation and
 * clearTranslations change. LoadString fills caret placeholders, and listWithMore builds on it.
 */
#include "app/Language.h"
#include "app/IntegerExtensions.h"

#include <QLocale>

#include "platform/base/Exceptions.h"

namespace Language
{

namespace
{

using TextFunction = QString (*)(const QString&);

// Installed translations by language code; empty unless someone supplies one, so the
// common path is a plain return of the English default.
QHash<QString, QHash<QString, QString>>& translations()
{
    static QHash<QString, QHash<QString, QString>> table;
    return table;
}

// For a code without "_", such as "de", both candidates are the same string, so one table is
// searched twice with the same result.
QString resolve(const QString& key, const QString& english, const QString& languageCode)
{
    const auto& all = translations();
    if (all.isEmpty())
        return english;
    QString code = languageCode;
    if (code.isEmpty())
        code = QLocale().name();
    // "de_AT" falls back to a table for "de".
    for (const QString& candidate : { code, code.section(QLatin1Char('_'), 0, 0) }) {
        const auto language = all.constFind(candidate);
        if (language == all.constEnd())
            continue;
        const auto text = language->constFind(key);
        if (text != language->constEnd())
            return *text;
    }
    // Reached when neither candidate has a table, or neither table holds the key.
    return english;
}

struct CatalogueEntry {
    const char* key;
    const char* english; // UTF-8
    TextFunction function;
};

} // namespace

// The key is built by stringizing the name, exactly as kCatalogue's entries do, so a direct call
// and lookup by key resolve the same key.
#define TOLVANE_LANGUAGE_DEFINE(name, text)                                                        \
    QString name(const QString& languageCode)                                                      \
    {                                                                                              \
        return resolve(QStringLiteral("Language." #name), QStringLiteral(text), languageCode);     \
    }
TOLVANE_LANGUAGE_CATALOGUE(TOLVANE_LANGUAGE_DEFINE)
#undef TOLVANE_LANGUAGE_DEFINE

namespace
{

#define TOLVANE_LANGUAGE_ENTRY(name, text) { "Language." #name, text, &Language::name },
const CatalogueEntry kCatalogue[] = { TOLVANE_LANGUAGE_CATALOGUE(TOLVANE_LANGUAGE_ENTRY) };
#undef TOLVANE_LANGUAGE_ENTRY

const QHash<QString, const CatalogueEntry*>& entriesByKey()
{
    // Built once on first use. Keys cannot repeat: two rows with one name would define the same
    // function twice and fail to compile.
    static const QHash<QString, const CatalogueEntry*> index = [] {
        QHash<QString, const CatalogueEntry*> result;
        for (const CatalogueEntry& entry : kCatalogue)
            result.insert(QString::fromLatin1(entry.key), &entry);
        return result;
    }();
    return index;
}

const CatalogueEntry& entryFor(const QString& key)
{
    const auto found = entriesByKey().constFind(key);
    if (found == entriesByKey().constEnd())
        throw KeyNotFoundException(QStringLiteral("No text constant with the key ") + key);
    // The pointer targets kCatalogue, which has static storage, so the returned reference stays
    // valid.
    return **found;
}

} // namespace

QStringList allKeys()
{
    QStringList keys;
    keys.reserve(int(std::size(kCatalogue)));
    for (const CatalogueEntry& entry : kCatalogue)
        keys << QString::fromLatin1(entry.key);
    return keys;
}

bool hasKey(const QString& key)
{
    return entriesByKey().contains(key);
}

QString lookup(const QString& key, const QString& languageCode)
{
    return entryFor(key).function(languageCode);
}

QString englishText(const QString& key)
{
    return QString::fromUtf8(entryFor(key).english);
}

QString listWithMore(const QStringList& items, qint64 more)
{
    QString list = items.join(QStringLiteral(", "));
    if (more > 0) {
        if (!list.isEmpty())
            list += QStringLiteral(", ");
        // Example: items {"a", "b"} with more = 1234 gives "a, b, 1,234 more" under English.
        list += LoadString(kAndMoreLeftOut(), { IntegerExtensions::toGroupedText(more) });
    }
    return list;
}

QString LoadString(const QString& text, const QStringList& arguments)
{
    QString result = text;
    // Decided on the text passed in: a caret inside an argument never switches modes.
    const bool hasPlaceholders = text.contains(QLatin1Char('^'));
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i).trimmed();
        if (hasPlaceholders) {
            const QString placeholder = QLatin1Char('^') + QString::number(i + 1);
            // Example: "^1 of ^2 rows" with {" 3", "10"} gives "3 of 10 rows", because each
            // argument is trimmed.
            const qsizetype at = result.indexOf(placeholder);
            if (at >= 0)
                result.replace(at, placeholder.size(), argument);
        } else {
            // Example: "Export" with {"now"} gives "Export now".
            result += QLatin1Char(' ') + argument;
        }
    }
    // One left-to-right pass without overlap: three spaces become two, four become two.
    result.replace(QStringLiteral("  "), QStringLiteral(" "));
    return result;
}

bool isEnglish()
{
    // Resolved in the current language, so this is also true when an installed table lacks
    // kFirstName's key.
    return kFirstName().compare(QStringLiteral("first name"), Qt::CaseInsensitive) == 0;
}

void setTranslation(const QString& languageCode, const QHash<QString, QString>& textsByKey)
{
    // An existing table for the same code is replaced, not merged.
    translations().insert(languageCode, textsByKey);
}

void clearTranslations()
{
    translations().clear();
}

} // namespace Language
