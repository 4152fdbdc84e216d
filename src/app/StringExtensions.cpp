#include "app/StringExtensions.h"

namespace StringExtensions
{

namespace
{

// Characters (code points) in a stretch of UTF-16, so that a character outside the
// basic plane counts once, as the program counts lengths and positions.
qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

// UTF-16 index just after the first n characters of text (clamped to its size).
qsizetype indexAfterCharacters(QStringView text, qsizetype n)
{
    qsizetype i = 0;
    while (n > 0 && i < text.size()) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++i;
        --n;
    }
    return i;
}

// Decides the cases with an empty text or part; false when the real test must run.
bool emptyRuleDecides(
    const QString& text, const QString& part, bool emptyMatchesEmpty, bool& result)
{
    if (text.isEmpty() && part.isEmpty()) {
        result = emptyMatchesEmpty;
        return true;
    }
    if (text.isEmpty() || part.isEmpty()) {
        result = false;
        return true;
    }
    return false;
}

Qt::CaseSensitivity sensitivity(bool caseSensitive)
{
    return caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

} // namespace

bool beginsWith_(
    const QString& text, const QString& prefix, bool caseSensitive, bool emptyMatchesEmpty)
{
    bool decided = false;
    if (emptyRuleDecides(text, prefix, emptyMatchesEmpty, decided))
        return decided;
    return QStringView(text).left(prefix.size()).compare(prefix, sensitivity(caseSensitive)) == 0;
}

qint64 containsAt(
    const QString& text, const QString& part, bool caseSensitive, bool emptyMatchesEmpty)
{
    bool decided = false;
    if (emptyRuleDecides(text, part, emptyMatchesEmpty, decided))
        return decided ? 1 : 0;
    const qsizetype at = text.indexOf(part, 0, sensitivity(caseSensitive));
    if (at < 0)
        return 0;
    const QStringView before = QStringView(text).left(at);
    if (caseSensitive)
        return before.toUtf8().size() + 1;
    return characterCount(before) + 1;
}

bool contains(const QString& text, const QString& part, bool caseSensitive, bool emptyMatchesEmpty)
{
    return containsAt(text, part, caseSensitive, emptyMatchesEmpty) > 0;
}

qint64 find(const QString& text, const QString& part, eSearchMode mode, bool emptyMatchesEmpty)
{
    bool decided = false;
    if (emptyRuleDecides(text, part, emptyMatchesEmpty, decided))
        return decided ? 1 : 0;
    switch (mode) {
    case eSearchMode::containsIgnoringCase:
        return containsAt(text, part, false, emptyMatchesEmpty);
    case eSearchMode::containsCaseSensitive:
        return containsAt(text, part, true, emptyMatchesEmpty);
    case eSearchMode::beginsWithCaseSensitive:
        return beginsWith_(text, part, true, emptyMatchesEmpty) ? 1 : 0;
    case eSearchMode::beginsWithIgnoringCase:
        return beginsWith_(text, part, false, emptyMatchesEmpty) ? 1 : 0;
    case eSearchMode::equalsCaseSensitive:
        return text == part ? 1 : 0;
    case eSearchMode::equalsIgnoringCase:
        return text.compare(part, Qt::CaseInsensitive) == 0 ? 1 : 0;
    }
    // Stored modes come from outside (search options); an unknown number matches nothing.
    return 0;
}

bool search(const QString& text, const QString& part, eSearchMode mode, bool emptyMatchesEmpty)
{
    return find(text, part, mode, emptyMatchesEmpty) > 0;
}

bool beginsWithAny(const QString& text, const QStringList& prefixes)
{
    for (const QString& prefix : prefixes) {
        // QString::startsWith answers false for a null text even with an empty prefix.
        if (prefix.size() <= text.size()
            && QStringView(text).left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isAnyOf(const QString& text, const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        if (text.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString replaceBetween(const QString& text, const QString& startMark, const QString& endMark,
    bool flag1, bool flag2, const QString& replacement)
{
    const qsizetype start = text.indexOf(startMark, 0, Qt::CaseInsensitive);
    const qsizetype from = start >= 0 ? start + startMark.size() : 0;
    const qsizetype end = text.indexOf(endMark, from, Qt::CaseInsensitive);
    // No end mark after the start: nothing is delimited, so nothing is replaced (the one
    // caller only passes number formats holding a bracketed section).
    if (end < 0)
        return text;
    return text.left(from) + replacement + text.mid(end);
}

qint64 numberOfOccurances(const QString& text, const QString& part)
{
    if (text.isEmpty() || part.isEmpty())
        return 0;
    // QString::count would count overlapping occurrences; these resume after each one.
    qint64 count = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(part, from, Qt::CaseInsensitive)) >= 0) {
        ++count;
        from += part.size();
    }
    return count;
}

QString replaceNthOccurance(
    const QString& text, qint64 n, const QString& part, const QString& replacement)
{
    if (n < 1 || part.isEmpty())
        return QString();
    qint64 matches = 0;
    // Every position is tried, so overlapping occurrences of a longer part each count.
    for (qsizetype at = 0; at + part.size() <= text.size(); ++at) {
        if (QStringView(text).mid(at, part.size()).compare(part, Qt::CaseInsensitive) != 0)
            continue;
        if (++matches == n)
            return text.left(at) + replacement + text.mid(at + part.size());
    }
    return QString();
}

QString getCSVEscapedString(const QString& text, const QString& search, const QString& escape)
{
    if (search.isEmpty())
        return text;
    QString result = text;
    qsizetype from = 0;
    while ((from = result.indexOf(search, from, Qt::CaseInsensitive)) >= 0) {
        result.insert(from, escape);
        from += escape.size() + search.size();
    }
    return result;
}

QString getCSVFriendlyString(const QString& text)
{
    const QString quote = QStringLiteral("\"");
    return quote + getCSVEscapedString(text, quote, quote) + quote;
}

QString getvCardFriendlyString(const QString& text)
{
    // One pass; most values need no escaping at all and are returned shared, uncopied.
    qsizetype extra = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        extra += (u == '\\' || u == ',' || u == ';' || u == '\r' || u == '\n');
    }
    if (extra == 0)
        return text;
    QString result;
    result.reserve(text.size() + extra);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\': result.append(QLatin1String("\\\\")); break;
        case ',': result.append(QLatin1String("\\,")); break;
        case ';': result.append(QLatin1String("\\;")); break;
        case '\r':
            // CR LF, a lone CR and a lone LF each become one escaped line end.
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            result.append(QLatin1String("\\n"));
            break;
        case '\n': result.append(QLatin1String("\\n")); break;
        default: result.append(c);
        }
    }
    return result;
}

QString getFileNameFriendlyVersion(const QString& text)
{
    static const QString removed = QStringLiteral("<>?\":|\\/* \u201D");
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Control characters break file systems and shells as surely as the reserved ones.
        if (c.unicode() < 0x20 || removed.contains(c))
            continue;
        result.append(c);
    }
    result.truncate(indexAfterCharacters(result, 255));
    // File systems limit names to 255 bytes; cut whole characters until the UTF-8 fits.
    while (result.toUtf8().size() > 255) {
        const qsizetype count = characterCount(result);
        result.truncate(indexAfterCharacters(result, count - 1));
    }
    return result;
}

QString getFirstRow(const QString& text)
{
    const qsizetype end = text.indexOf(QStringLiteral("\r\n"));
    return end < 0 ? text : text.left(end);
}

QString stripLineBreaks(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char('\r'));
    result.remove(QLatin1Char('\n'));
    return result;
}

QString TrimNCharsFromEnd(const QString& text, qint64 n)
{
    if (n <= 0)
        return text;
    const qsizetype count = characterCount(text);
    if (n >= count)
        return QString();
    return text.left(indexAfterCharacters(text, count - n));
}

} // namespace StringExtensions
