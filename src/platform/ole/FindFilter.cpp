/*
 * Parses contact search filters into clauses and tests items against them. A FilterScanner walks
 * the text with a single position. The constructor calls its steps in a fixed order for each
 * clause: bracket, field, '=', quote and value, then "AND" and a space before the next one. Any
 * mismatch raises OLEException quoting the whole filter.
 */
#include "FindFilter.h"

#include "platform/base/Exceptions.h"

namespace ole
{

namespace
{

// Reads one filter text from left to right.
class FilterScanner
{
public:
    explicit FilterScanner(const QString& text)
        : mText(text)
    {
    }

    bool atEnd() const { return mPos >= mText.size(); }
    void skipBlanks()
    {
        while (!atEnd() && mText.at(mPos) == u' ')
            ++mPos;
    }
    bool take(QChar c)
    {
        if (atEnd() || mText.at(mPos) != c)
            return false;
        ++mPos;
        return true;
    }
    bool takeWord(QLatin1String word)
    {
        // Near the end the view is shorter than the word and compares unequal, so nothing reads
        // past the text; "and" in lower case matches too.
        if (QStringView(mText).mid(mPos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        mPos += word.size();
        return true;
    }
    // The text up to the closing bracket.
    bool field(QString& out)
    {
        // The first ']' ends the field, so a field name can never contain one.
        const qsizetype end = mText.indexOf(u']', mPos);
        if (end < 0)
            return false;
        out = mText.mid(mPos, end - mPos);
        mPos = end + 1;
        return true;
    }
    // A quoted value after its opening quote; '' stands for one quote.
    bool quoted(QString& out)
    {
        while (!atEnd()) {
            const QChar c = mText.at(mPos++);
            if (c != u'\'') {
                out.append(c);
                continue;
            }
            // Example: after the opening quote, O''Brien' yields O'Brien and stops after the last
            // quote. Text that ends before a lone quote answers false.
            if (take(u'\''))
                out.append(u'\'');
            else
                return true;
        }
        return false;
    }

private:
    const QString& mText;
    qsizetype mPos = 0;
};

[[noreturn]] void refuse(const QString& filter, const QString& why)
{
    throw OLEException(QStringLiteral("Cannot parse the filter \"%1\": %2").arg(filter, why));
}

} // namespace

FindFilter::FindFilter(const QString& filter)
{
    FilterScanner scan(filter);
    do {
        scan.skipBlanks();
        Clause clause;
        if (!scan.take(u'[') || !scan.field(clause.property))
            refuse(filter, QStringLiteral("a clause must begin with [Field]"));
        const ContactProperty* property = ContactProperty::find(clause.property);
        if (!property)
            refuse(filter, QStringLiteral("unknown field \"%1\"").arg(clause.property));
        // The clause keeps the found property's own name, not the spelling the filter used.
        clause.property = property->name;
        scan.skipBlanks();
        if (!scan.take(u'='))
            refuse(filter, QStringLiteral("\"=\" expected after [%1]").arg(clause.property));
        scan.skipBlanks();
        if (!scan.take(u'\'') || !scan.quoted(clause.value))
            refuse(filter, QStringLiteral("a quoted value expected for [%1]").arg(clause.property));
        mClauses.append(clause);
        scan.skipBlanks();
    } while (!scan.atEnd() && scan.takeWord(QLatin1String("AND")) && scan.take(u' '));
    if (!scan.atEnd())
        refuse(filter, QStringLiteral("clauses must be joined by \" AND \""));
}

bool FindFilter::matches(const StoredContactItem& item) const
{
    for (const Clause& clause : mClauses) {
        if (item.get(clause.property).toText().compare(clause.value, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

FindFilter FindFilter::ofNames(const QString& firstName, const QString& lastName)
{
    // Doubling quotes keeps a name such as O'Brien inside its value: [LastName]='O''Brien'.
    const auto quoted = [](QString value) { return value.replace(u'\'', QLatin1String("''")); };
    return FindFilter(QStringLiteral("[FirstName]='%1' AND [LastName]='%2'")
                          .arg(quoted(firstName), quoted(lastName)));
}

} // namespace ole
