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
    // The first separator that cuts the text into exactly three pieces; the pieces are read in
    // place, as every birth date of a large export passes through here.
    QChar separator;
    for (const QChar candidate : { u'.', u'/', u'-' }) {
        if (date.count(candidate) == 2) {
            separator = candidate;
            break;
        }
    }
    if (separator.isNull())
        return date;
    const qsizetype firstEnd = date.indexOf(separator);
    const qsizetype lastStart = date.lastIndexOf(separator) + 1;
    const QStringView last = QStringView(date).sliced(lastStart);
    if (last.size() != 2)
        return date;
    // A year written first ("1980-05-27") ends in a day, not a year: never complete it.
    if (firstEnd > 2)
        return date;
    const int year = leadingNumber(last);
    const int currentTwoDigitYear = today.year() - 2000;
    if (currentTwoDigitYear >= year)
        return date;
    QString completed;
    completed.reserve(date.size() + 2);
    completed.append(QStringView(date).first(lastStart)).append(u"19").append(last);
    return completed;
}

} // namespace StringExtensions
