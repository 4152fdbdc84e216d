/*
 * Reads and writes the comma-separated category cell. next is the one scanner: it skips blanks,
 * hands a leading quote to quoted, and falls back to a plain comma split when that quote is never
 * closed. forEach, split and append all go through next. join writes the form next reads back,
 * quoting through appendQuoted. A quoted category is built in the caller's scratch string, so the
 * view next returns holds only until the next call with that scratch.
 */
#include "contact/CategoryList.h"

namespace CategoryList
{

namespace
{

constexpr char16_t kQuote = u'"';

bool needsQuotes(QStringView category)
{
    // A comma would split the category and a leading quote would start quoting, so only these two
    // need quotes. A quote elsewhere stays bare.
    return category.contains(u',') || category.startsWith(kQuote);
}

void appendQuoted(QString& out, QStringView category)
{
    if (!needsQuotes(category)) {
        out += category;
        return;
    }
    out += kQuote;
    for (const QChar c : category) {
        if (c == kQuote)
            out += kQuote;
        out += c;
    }
    out += kQuote;
}

// The quoted category that begins at the quote at start, into scratch; where the text after it
// ends (at its comma or the end); -1 when the quote is never closed.
qsizetype quoted(QStringView text, qsizetype start, QString& scratch)
{
    const qsizetype n = text.size();
    scratch.clear();
    for (qsizetype q = start + 1; q < n; ++q) {
        if (text[q] != kQuote) {
            scratch += text[q];
        } else if (q + 1 < n && text[q + 1] == kQuote) {
            scratch += kQuote;
            ++q;
        } else {
            // Text between the closing quote and the comma is kept with the category.
            const qsizetype comma = text.indexOf(u',', q + 1);
            const qsizetype end = comma < 0 ? n : comma;
            scratch += text.sliced(q + 1, end - q - 1);
            return end;
        }
    }
    return -1;
}

} // namespace

bool next(QStringView text, qsizetype& from, QStringView& category, QString& scratch)
{
    const qsizetype n = text.size();
    while (from < n) {
        qsizetype start = from;
        while (start < n && text[start].isSpace())
            ++start;
        qsizetype end = -1;
        if (start < n && text[start] == kQuote) {
            end = quoted(text, start, scratch);
            if (end >= 0)
                category = QStringView(scratch).trimmed();
        }
        // An unclosed quote leaves end at -1, so the same text is split at its next comma with the
        // quote kept as a character.
        if (end < 0) {
            const qsizetype comma = text.indexOf(u',', start);
            end = comma < 0 ? n : comma;
            category = text.sliced(start, end - start).trimmed();
        }
        // from moves past the comma, or to n at the end so the loop stops. An empty category sends
        // the loop on to the next one.
        from = end < n ? end + 1 : n;
        if (!category.isEmpty())
            return true;
    }
    return false;
}

QStringList split(QStringView text)
{
    QStringList categories;
    forEach(text, [&categories](QStringView category) { categories.append(category.toString()); });
    return categories;
}

QString join(const QStringList& categories)
{
    QString out;
    for (const QString& category : categories) {
        // Each category is trimmed first, so blanks never reach the cell and an empty one adds no
        // comma.
        const QStringView trimmed = QStringView(category).trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!out.isEmpty())
            out += u',';
        appendQuoted(out, trimmed);
    }
    return out;
}

void append(QString& text, QStringView more)
{
    const QStringList known = split(text);
    QStringList added;
    forEach(more, [&](QStringView category) {
        // Duplicates are checked, ignoring case, against both the existing categories and those
        // added so far.
        if (!known.contains(category, Qt::CaseInsensitive)
            && !added.contains(category, Qt::CaseInsensitive))
            added.append(category.toString());
    });
    if (added.isEmpty())
        return;
    // A text holding no categories (only blanks or commas) is cleared rather than given a leading
    // comma.
    if (!known.isEmpty())
        text += u',';
    else
        text.clear();
    text += join(added);
}

} // namespace CategoryList
