#pragma once

#include "app/SystemInformation.h"

#include <QString>
#include <QStringView>
#include <initializer_list>

// The text of one output content line, appended straight to the text it belongs to (a whole
// card), so that no line, value or TYPE list is built on its own first. The card writer and
// cvCardLine::tovCardString share it, so both render a line the same way.
namespace vCardLineText
{

using Version = SystemInformation::evCardFormatVersion;

// Appends value with "\", "," and ";" escaped and every line end (CR LF, lone CR, lone LF)
// written as "\n".
void appendEscaped(QString& out, QStringView value);

// Appends value with only its line ends written as "\n": for values written as they are,
// where a raw line end would start a property line of its own choosing.
void appendWithEscapedLineEnds(QString& out, QStringView value);

// True when identifier names the GEO property, whose values are written as they are.
bool isVerbatim(QStringView identifier);

// Appends the TYPE words in the form of the version: 2.1 ";"-joined bare words (nothing when
// the only word is empty), later versions ";TYPE=" and ","-joined words.
template <typename Words> void appendTypes(QString& out, const Words& types, Version version)
{
    const auto count = qsizetype(std::size(types));
    if (count == 0)
        return;
    const bool bare = version == Version::version21;
    if (bare) {
        if (count == 1 && QStringView(*std::begin(types)).isEmpty())
            return;
        out += u';';
    } else {
        out += QLatin1String(";TYPE=");
    }
    bool first = true;
    for (const auto& word : types) {
        if (!first)
            out += bare ? u';' : u',';
        first = false;
        out += QStringView(word);
    }
}

// Appends the whole line without a line end: identifier, TYPE words, ":", the values
// ";"-joined and escaped (GEO values as they are).
template <typename Words, typename Values>
void appendLine(
    QString& out, QStringView identifier, const Words& types, const Values& values, Version version)
{
    out += identifier;
    appendTypes(out, types, version);
    out += u':';
    const bool verbatim = isVerbatim(identifier);
    bool first = true;
    for (const auto& value : values) {
        if (!first)
            out += u';';
        first = false;
        if (verbatim)
            out += QStringView(value);
        else
            appendEscaped(out, QStringView(value));
    }
}

// The same for lines written from literal lists.
inline void appendLine(QString& out, QStringView identifier,
    std::initializer_list<QStringView> types, std::initializer_list<QStringView> values,
    Version version)
{
    appendLine<std::initializer_list<QStringView>, std::initializer_list<QStringView>>(
        out, identifier, types, values, version);
}

} // namespace vCardLineText
