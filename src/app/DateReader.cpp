#include "DateReader.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace
{

constexpr qsizetype kLongestDateText = 128;

// One form to try, with whether it is made of numeric fields and literals only (worked out
// once, as every date cell of a column is tried against the same forms).
struct Form {
    QString text;
    bool numeric = true;
};

struct LocaleForms {
    std::vector<Form> dates;
    std::vector<Form> times;
    QString shortDate; // the short form with a four-digit year
};

// A form with a two-digit year ("yy" but not "yyyy") widened to four digits, or "".
QString widenedYear(const QString& form)
{
    if (form.contains(QLatin1String("yyyy")) || !form.contains(QLatin1String("yy")))
        return QString();
    QString wide = form;
    wide.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return wide;
}

// A time form without its trailing zone name ("h:mm:ss AP t" gives "h:mm:ss AP"), or "".
QString withoutZoneName(const QString& form)
{
    const QString trimmed = form.trimmed();
    if (!trimmed.endsWith(u't') || (trimmed.size() > 1 && trimmed.at(trimmed.size() - 2) == u't'))
        return QString();
    return trimmed.chopped(1).trimmed();
}

bool isNumericToken(QChar c)
{
    return c == u'd' || c == u'M' || c == u'y' || c == u'H' || c == u'h' || c == u'm' || c == u's'
        || c == u'z';
}

// Whether a form holds only numeric fields (d dd M MM yy yyyy H HH h hh m mm s ss z zzz) and
// literal characters; names, AM/PM and quoted text need QLocale.
bool isNumericForm(const QString& form)
{
    for (const QChar c : form) {
        if ((c.isLetter() && !isNumericToken(c)) || c == u'\'')
            return false;
    }
    return !form.contains(QLatin1String("ddd")) && !form.contains(QLatin1String("MMM"));
}

void addForm(std::vector<Form>& forms, const QString& form)
{
    if (form.isEmpty())
        return;
    for (const Form& known : forms)
        if (known.text == form)
            return;
    forms.push_back(Form { form, isNumericForm(form) });
}

// The forms to try for a locale, worked out once per locale.
const LocaleForms& formsFor(const QLocale& locale)
{
    // Cells are read one after another in the same locale: compare with the last one before
    // building a key.
    thread_local QLocale lastLocale;
    thread_local std::shared_ptr<const LocaleForms> lastForms;
    if (lastForms && locale == lastLocale)
        return *lastForms;

    thread_local QHash<QString, std::shared_ptr<const LocaleForms>> cache;
    // Two locales can share a name and differ by script ("bm_ML" in Latin and in N'Ko), with
    // other date forms.
    const QString key = locale.name() + u'|' + QString::number(int(locale.language())) + u'|'
        + QString::number(int(locale.script()));
    auto found = cache.constFind(key);
    if (found == cache.constEnd()) {
        auto forms = std::make_shared<LocaleForms>();
        for (const auto format : { QLocale::ShortFormat, QLocale::LongFormat }) {
            const QString form = locale.dateFormat(format);
            addForm(forms->dates, form);
            addForm(forms->dates, widenedYear(form));
        }
        forms->shortDate = locale.dateFormat(QLocale::ShortFormat);
        if (const QString wide = widenedYear(forms->shortDate); !wide.isEmpty())
            forms->shortDate = wide;
        addForm(forms->dates, QStringLiteral("yyyy-MM-dd"));
        addForm(forms->dates, QStringLiteral("yyyyMMdd"));
        addForm(forms->dates, QStringLiteral("d.M.yyyy"));

        for (const auto format : { QLocale::ShortFormat, QLocale::LongFormat }) {
            const QString form = locale.timeFormat(format);
            addForm(forms->times, form);
            // Long forms end in the zone's name, which no cell written by a program holds.
            addForm(forms->times, withoutZoneName(form));
        }
        addForm(forms->times, QStringLiteral("H:mm"));
        addForm(forms->times, QStringLiteral("H:mm:ss"));
        addForm(forms->times, QStringLiteral("H:mm:ss.zzz"));
        addForm(forms->times, QStringLiteral("HHmmss"));
        addForm(forms->times, QStringLiteral("HHmm"));
        // Spreadsheets and databases of the United States write "5/17/1980 12:00:00 AM".
        addForm(forms->times, QStringLiteral("h:mm AP"));
        addForm(forms->times, QStringLiteral("h:mm:ss AP"));
        found = cache.insert(key, std::move(forms));
    }
    lastLocale = locale;
    lastForms = *found;
    return *lastForms;
}

// A year of two digits in the century that puts it at most at this year: "05" is 2005 and
// "80" is 1980 (in 2026), as the century completion of birth dates reads them.
int fullYear(int twoDigits)
{
    thread_local int currentYear = 0;
    thread_local qint64 takenAt = 0;
    // Read again now and then, so a program left running over New Year moves on.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (currentYear == 0 || now - takenAt > 60) {
        currentYear = QDate::currentDate().year();
        takenAt = now;
    }
    const int century = currentYear / 100 * 100;
    return century + twoDigits > currentYear ? century - 100 + twoDigits : century + twoDigits;
}

struct Fields {
    int year = -1;
    int month = -1;
    int day = -1;
    int hour = -1;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

// Matches text against a numeric form (see isNumericForm). Returns false when it does not
// match.
bool matchNumeric(const QString& text, const QString& form, Fields& out)
{
    Fields fields;
    qsizetype pos = 0;
    qsizetype i = 0;
    const qsizetype n = form.size();
    while (i < n) {
        const QChar token = form.at(i);
        if (!isNumericToken(token)) {
            if (pos >= text.size() || text.at(pos).toCaseFolded() != token.toCaseFolded())
                return false;
            ++pos;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && form.at(i + run) == token)
            ++run;
        i += run;

        int minDigits = 1;
        int maxDigits = 2;
        if (token == u'y') {
            minDigits = maxDigits = (run >= 4 ? 4 : 2);
        } else if (token == u'z') {
            maxDigits = 3;
        } else if (run >= 2 && i < n && isNumericToken(form.at(i))) {
            // Two fields without a separator ("yyyyMMdd", "HHmm"): widths are fixed.
            minDigits = 2;
        }
        int value = 0;
        int digits = 0;
        while (digits < maxDigits && pos < text.size() && text.at(pos).isDigit()
            && text.at(pos).unicode() < 128) {
            value = value * 10 + (text.at(pos).unicode() - '0');
            ++pos;
            ++digits;
        }
        if (digits < minDigits)
            return false;
        switch (token.unicode()) {
        case 'd':
            fields.day = value;
            break;
        case 'M':
            fields.month = value;
            break;
        case 'y':
            fields.year = run >= 4 ? value : fullYear(value);
            break;
        case 'H':
        case 'h':
            fields.hour = value;
            break;
        case 'm':
            fields.minute = value;
            break;
        case 's':
            fields.second = value;
            break;
        case 'z':
            fields.msec = digits == 1 ? value * 100 : digits == 2 ? value * 10 : value;
            break;
        }
    }
    if (pos != text.size())
        return false;
    out = fields;
    return true;
}

// Forms that QLocale must read hold month or day names, AM/PM or quoted words, so a text
// without any letter cannot match them; skipping them keeps numeric dates fast.
bool hasLetter(const QString& text)
{
    for (const QChar c : text) {
        if (c.isLetter())
            return true;
    }
    return false;
}

std::optional<QDate> dateByForm(const QString& text, const Form& form, const QLocale& locale)
{
    if (form.numeric) {
        Fields fields;
        if (!matchNumeric(text, form.text, fields))
            return std::nullopt;
        const QDate date(fields.year, fields.month, fields.day);
        if (fields.year > 0 && date.isValid())
            return date;
        return std::nullopt;
    }
    if (!hasLetter(text))
        return std::nullopt;
    const QDate date = locale.toDate(text, form.text);
    if (date.isValid())
        return date;
    return std::nullopt;
}

std::optional<QTime> timeByForm(const QString& text, const Form& form, const QLocale& locale)
{
    if (form.numeric) {
        Fields fields;
        if (!matchNumeric(text, form.text, fields))
            return std::nullopt;
        const QTime time(fields.hour, fields.minute, fields.second, fields.msec);
        if (fields.hour >= 0 && time.isValid())
            return time;
        return std::nullopt;
    }
    if (!hasLetter(text))
        return std::nullopt;
    const QTime time = locale.toTime(text, form.text);
    if (time.isValid())
        return time;
    return std::nullopt;
}

std::optional<QDate> wholeDate(const QString& text, const LocaleForms& forms, const QLocale& locale)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const Form& form : forms.dates) {
        if (auto date = dateByForm(text, form, locale))
            return date;
    }
    return std::nullopt;
}

// The length of a UTC offset that ends the text ("+02:00", "-0500", "+01"), or 0. It follows a
// digit of the time, with or without a blank between.
qsizetype zoneOffsetLength(const QString& text)
{
    qsizetype end = text.size();
    qsizetype digits = 0;
    while (end > 0 && text.at(end - 1).isDigit() && text.at(end - 1).unicode() < 128) {
        --end;
        ++digits;
    }
    if (digits == 2 && end > 3 && text.at(end - 1) == u':' && text.at(end - 2).isDigit()
        && text.at(end - 3).isDigit()) {
        end -= 3;
        digits = 4;
    }
    if ((digits != 2 && digits != 4) || end < 2)
        return 0;
    const QChar sign = text.at(end - 1);
    if (sign != u'+' && sign != u'-')
        return 0;
    qsizetype before = end - 1;
    while (before > 0 && text.at(before - 1).isSpace())
        --before;
    if (before == 0 || !text.at(before - 1).isDigit())
        return 0;
    return text.size() - before;
}

std::optional<QTime> wholeTime(QString text, const LocaleForms& forms, const QLocale& locale)
{
    // The time is taken as written: a zone (Z or an offset) moves no date here.
    if (text.endsWith(u'Z') || text.endsWith(u'z'))
        text.chop(1);
    else
        text.chop(zoneOffsetLength(text));
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    for (const Form& form : forms.times) {
        if (auto time = timeByForm(text, form, locale))
            return time;
    }
    return std::nullopt;
}

// The date and, when one follows, the time the text holds. Kept apart from QDateTime, whose
// local-time constructor consults the time-zone data on every call.
std::optional<std::pair<QDate, QTime>> readParts(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    // No date with its time runs this long; the limit keeps the split search below from
    // turning quadratic on a long cell.
    if (trimmed.isEmpty() || trimmed.size() > kLongestDateText)
        return std::nullopt;
    // Every form needs a digit somewhere; this turns most non-dates away cheaply.
    bool hasDigit = false;
    for (const QChar c : trimmed) {
        if (c.isDigit()) {
            hasDigit = true;
            break;
        }
    }
    if (!hasDigit)
        return std::nullopt;

    const LocaleForms& forms = formsFor(locale);
    if (auto date = wholeDate(trimmed, forms, locale))
        return std::make_pair(*date, QTime(0, 0));

    // A date followed by a time: try every blank or "T" as the point between them, so
    // forms that hold blanks themselves ("dddd, MMMM d, yyyy") still split right.
    for (qsizetype i = 1; i + 1 < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (!c.isSpace() && c != u'T')
            continue;
        auto date = wholeDate(trimmed.left(i).trimmed(), forms, locale);
        if (!date)
            continue;
        auto time = wholeTime(trimmed.mid(i + 1), forms, locale);
        if (!time)
            continue;
        return std::make_pair(*date, *time);
    }
    return std::nullopt;
}

// The length of the date a text begins with when it is three runs of one to four ASCII digits
// parted by one and the same separator (".", "/" or "-") whose day and month are zero: the first
// two runs, or the last two after a year written first ("0000-00-00"). 0 for any other text.
qsizetype zeroDateLength(QStringView text)
{
    const auto zeros = [](QStringView run) {
        return std::all_of(run.begin(), run.end(), [](QChar c) { return c == u'0'; });
    };
    qsizetype at = 0;
    QChar separator;
    bool yearFirst = false;
    for (int r = 0; r < 3; ++r) {
        const qsizetype start = at;
        while (at < text.size() && at - start < 5 && text[at] >= u'0' && text[at] <= u'9')
            ++at;
        const QStringView run = text.sliced(start, at - start);
        if (run.isEmpty() || run.size() > 4)
            return 0;
        yearFirst = yearFirst || (r == 0 && run.size() > 2);
        // Most texts are real dates: they end here, at their day or month.
        if ((yearFirst ? r > 0 : r < 2) && !zeros(run))
            return 0;
        if (r == 2)
            break;
        if (at >= text.size() || (text[at] != u'.' && text[at] != u'/' && text[at] != u'-')
            || (r == 1 && text[at] != separator))
            return 0;
        separator = text[at++];
    }
    return at;
}

// Every birth date of an export is asked: a time of day (and the locale for it) is looked for
// only after a zero date.
bool zeroDate(const QString& text, const QLocale* locale)
{
    QStringView trimmed(text);
    if (!trimmed.isEmpty() && (trimmed.front().isSpace() || trimmed.back().isSpace()))
        trimmed = trimmed.trimmed();
    if (trimmed.size() > kLongestDateText)
        return false;
    const qsizetype date = zeroDateLength(trimmed);
    if (date == 0)
        return false;
    if (date == trimmed.size())
        return true;
    const qsizetype time
        = DateReader::timeOfDayStart(trimmed.toString(), locale ? *locale : QLocale());
    return time >= date && trimmed.sliced(date, time - date).trimmed().isEmpty();
}

} // namespace

namespace DateReader
{

std::optional<QDateTime> read(const QString& text, TimePart timePart, const QLocale& locale)
{
    const auto parts = readParts(text, locale);
    if (!parts)
        return std::nullopt;
    return QDateTime(parts->first, timePart == TimePart::Read ? parts->second : QTime(0, 0));
}

std::optional<QDate> readDate(const QString& text, const QLocale& locale)
{
    if (const auto parts = readParts(text, locale))
        return parts->first;
    return std::nullopt;
}

QString shortDateForm(const QLocale& locale)
{
    return formsFor(locale).shortDate;
}

qsizetype timeOfDayStart(const QString& text, const QLocale& locale)
{
    if (text.size() > kLongestDateText)
        return -1;
    // Looked up at the first blank or "T": most birth dates have neither.
    const LocaleForms* forms = nullptr;
    bool digitBefore = false;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text.at(i);
        if (digitBefore && (c.isSpace() || c == u'T')) {
            const QString time = text.mid(i + 1).trimmed();
            // After a blank, digits alone are a year or a number as often as a time.
            bool digitsOnly = true;
            for (const QChar d : time)
                digitsOnly = digitsOnly && d.isDigit();
            if (c == u'T' || !digitsOnly) {
                if (!forms)
                    forms = &formsFor(locale);
                if (wholeTime(time, *forms, locale))
                    return i;
            }
        }
        digitBefore = digitBefore || c.isDigit();
    }
    return -1;
}

bool isZeroDate(const QString& text)
{
    return zeroDate(text, nullptr);
}

bool isZeroDate(const QString& text, const QLocale& locale)
{
    return zeroDate(text, &locale);
}

std::optional<MonthDay> readMonthDay(QStringView text)
{
    // Asked of every birth date a contact is given or a card is written with: most end here.
    if (text.isEmpty() || (text.front() != u'-' && !text.front().isSpace()))
        return std::nullopt;
    text = text.trimmed();
    // "--MMDD" or "--MM-DD"
    if ((text.size() != 6 && text.size() != 7) || !text.startsWith(u"--")
        || (text.size() == 7 && text.at(4) != u'-'))
        return std::nullopt;
    const auto twoDigits = [](QStringView digits) {
        const char16_t tens = digits[0].unicode();
        const char16_t ones = digits[1].unicode();
        if (tens < u'0' || tens > u'9' || ones < u'0' || ones > u'9')
            return -1;
        return (tens - u'0') * 10 + (ones - u'0');
    };
    const MonthDay read { twoDigits(text.sliced(2, 2)), twoDigits(text.last(2)) };
    // Any leap year has every day a birthday can fall on.
    if (!QDate(2000, read.month, read.day).isValid())
        return std::nullopt;
    return read;
}

QString monthDayText(MonthDay monthDay)
{
    return QString::asprintf("--%02d-%02d", monthDay.month, monthDay.day);
}

std::optional<QTime> readTime(const QString& text, const QLocale& locale)
{
    if (text.size() > kLongestDateText)
        return std::nullopt;
    return wholeTime(text.trimmed(), formsFor(locale), locale);
}

} // namespace DateReader
