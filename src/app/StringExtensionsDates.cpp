#include "app/StringExtensions.h"

namespace StringExtensions
{

namespace
{

// The numeric value a text begins with, fraction dropped; 0 when it begins with none.
int leadingNumber(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    int value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        value = value * 10 + (text.at(i).unicode() - u'0');
    return negative ? -value : value;
}

} // namespace

QString prependCenturyIfNecessary(const QString& date)
{
    return prependCenturyIfNecessary(date, QDate::currentDate());
}

QString prependCenturyIfNecessary(const QString& date, const QDate& today)
{
    QChar separator;
    QStringList pieces;
    for (const QChar candidate : { u'.', u'/', u'-' }) {
        separator = candidate;
        pieces = date.split(separator);
        if (pieces.size() == 3)
            break;
    }
    if (pieces.size() != 3 || pieces.at(2).size() != 2)
        return date;
    // A year written first ("1980-05-27") ends in a day, not a year: never complete it.
    if (pieces.at(0).size() > 2)
        return date;
    const int year = leadingNumber(pieces.at(2));
    const int currentTwoDigitYear = today.year() - 2000;
    if (currentTwoDigitYear >= year)
        return date;
    pieces[2] = QStringLiteral("19") + pieces.at(2);
    return pieces.join(separator);
}

} // namespace StringExtensions
