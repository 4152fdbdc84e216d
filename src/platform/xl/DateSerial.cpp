/*
 * Converts between spreadsheet serial numbers and wall-clock dates in both date systems, and reads
 * date and time format codes. unpackDate and packDate mirror each other around the 29 February
 * 1900 that serial 60 stands for in the 1900 system. isDateFormatCode scans a whole code in one
 * pass. dateKindOf, showsSeconds and formatDuration all work from the tokens timeTokens builds
 * from a code's first section, in which each m has already been settled as a month or a minute.
 */
#include "platform/xl/DateSerial.h"

#include <QList>
#include <cmath>

namespace xl
{

namespace
{
constexpr double kLastSerial = 2958465; // 9999-12-31 in the 1900 system
}

std::optional<QDateTime> unpackDate(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= kLastSerial + 1)
        return std::nullopt;
    qint64 days = static_cast<qint64>(std::floor(serial));
    qint64 seconds = std::llround((serial - static_cast<double>(days)) * 86400.0);
    // Seconds are rounded, so a fraction within half a second of midnight rolls into the next day:
    // 1.999999 gives 86399.9136 seconds, rounded to 86400, so days becomes 2 and seconds 0.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    QDate date;
    // In the 1900 system serial 1 is 1900-01-01 from a base of 1899-12-31, and serial 60 is pinned
    // to 28 February. From serial 61 on, the base moves back a day to 1899-12-30, so 61 lands on 1
    // March. In the 1904 system serial 0 is 1904-01-01.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60)
        date = QDate(1899, 12, 31).addDays(days);
    else if (days == 60)
        // Excel counts a 29 February 1900 that never was; show it as the day before.
        date = QDate(1900, 2, 28);
    else
        date = QDate(1899, 12, 30).addDays(days);
    // A 1904 serial can pass the bound above yet land past 9999-12-31; such a date is refused
    // here.
    if (!date.isValid() || date > QDate(9999, 12, 31))
        return std::nullopt;
    // seconds lies in 0..86399 here, so addSecs stays within the day; the UTC tag keeps any zone
    // conversion from shifting the wall-clock value.
    return QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(seconds)), Qt::UTC);
}

double packDate(const QDate& date, const QTime& time, bool date1904)
{
    qint64 days;
    // Dates before 1 March 1900 count from 1899-12-31 and later ones from 1899-12-30, so 28
    // February 1900 gives 59 and 1 March gives 61; no date packs to 60.
    if (date1904)
        days = QDate(1904, 1, 1).daysTo(date);
    else if (date < QDate(1900, 3, 1))
        days = QDate(1899, 12, 31).daysTo(date);
    else
        days = QDate(1899, 12, 30).daysTo(date);
    // An invalid time counts as midnight; milliseconds carry into the fraction, so 12:00 adds 0.5
    // and 06:00:00.500 adds about 0.2500058.
    const double secs = time.isValid() ? time.msecsSinceStartOfDay() / 1000.0 : 0.0;
    return static_cast<double>(days) + secs / 86400.0;
}

bool isBuiltinDateFormat(int id)
{
    // Any id outside these ranges, a workbook's own ids from 164 included, gives false.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58);
}

bool isDateFormatCode(const QString& code)
{
    // Returns on the first y, m, d, h or s found outside quotes, escapes and non-elapsed brackets.
    // "[Red]0" stays false because the whole bracket, with its d, is skipped. An unclosed quote or
    // bracket skips to the end.
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = code.at(i);
        switch (ch.unicode()) {
        case '"': {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? n : end;
            break;
        }
        case '\\':
        case '_':
        case '*':
            ++i; // the next character is a literal, a width or a fill
            break;
        case '[': {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inner = code.mid(i + 1, (end < 0 ? n : end) - i - 1).toLower();
            // Elapsed hours, minutes or seconds: [h], [hh], [mm], [ss] ...
            const bool elapsed = !inner.isEmpty()
                && (inner.count(QLatin1Char('h')) == inner.size()
                    || inner.count(QLatin1Char('m')) == inner.size()
                    || inner.count(QLatin1Char('s')) == inner.size());
            // "[h]" or "[ss]" decides at once; a bracket that mixes letters, such as "[hm]", is
            // skipped like a colour or a locale.
            if (elapsed)
                return true;
            i = end < 0 ? n : end;
            break;
        }
        default:
            switch (ch.toLower().unicode()) {
            case 'y':
            case 'm':
            case 'd':
            case 'h':
            case 's':
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

} // namespace xl

namespace xl
{

namespace
{

// One element of a first section's tokens; a Month token may become a Minute once the whole
// section is read.
struct TimeToken {
    enum Kind { Year, Month, Day, Hour, Minute, Second, Elapsed, Fraction, Literal } kind;
    int width = 0; // letters in a row ("mm" 2), or the digits of a fraction of a second
    QChar unit; // h, m or s of an elapsed token
    QString text; // a literal's text
};

// The code up to its first section separator, a ";" outside quotes that no backslash, "_" or "*"
// claims as its next character: "h:mm;@" gives "h:mm".
QStringView firstSection(QStringView code)
{
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (ch == u'"')
            quoted = !quoted;
        else if (!quoted && (ch == u'\\' || ch == u'_' || ch == u'*'))
            ++i;
        else if (!quoted && ch == u';')
            return code.first(i);
    }
    return code;
}

// The length of the run of one letter at i, ignoring case, so i must index into s: "yyYY" from 0
// gives 4.
qsizetype runOf(QStringView s, qsizetype i)
{
    qsizetype end = i;
    while (end < s.size() && s[end].toLower() == s[i].toLower())
        ++end;
    return end - i;
}

QList<TimeToken> timeTokens(QStringView code)
{
    const QStringView s = firstSection(code);
    QList<TimeToken> tokens;
    // Text next to a Literal joins it rather than adding another token.
    auto literal = [&tokens](const QString& text) {
        if (!tokens.isEmpty() && tokens.last().kind == TimeToken::Literal)
            tokens.last().text += text;
        else
            tokens.append({ TimeToken::Literal, 0, QChar(), text });
    };
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = s[i];
        const char16_t lower = ch.toLower().unicode();
        if (ch == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            literal(s.mid(i + 1, (end < 0 ? n : end) - i - 1).toString());
            i = end < 0 ? n : end;
        } else if (ch == u'\\' && i + 1 < n) {
            literal(s[++i]);
        } else if (ch == u'_' || ch == u'*') {
            if (ch == u'_')
                literal(QStringLiteral(" "));
            ++i;
        } else if (ch == u'[') {
            const qsizetype end = s.indexOf(u']', i + 1);
            const QStringView inner = s.mid(i + 1, (end < 0 ? n : end) - i - 1);
            // A bracket holding one letter repeated, h, m or s, becomes an elapsed token as wide
            // as the bracket's text; colours, locales and conditions are dropped.
            if (!inner.isEmpty() && runOf(inner, 0) == inner.size()
                && QStringView(u"hms").contains(inner[0].toLower()))
                tokens.append({ TimeToken::Elapsed, int(inner.size()), inner[0].toLower(), {} });
            i = end < 0 ? n : end;
        } else if (s.mid(i).startsWith(u"AM/PM", Qt::CaseInsensitive)) {
            i += 4;
        } else if (s.mid(i).startsWith(u"A/P", Qt::CaseInsensitive)) {
            i += 2;
        } else if (lower == u'.' && !tokens.isEmpty()
            && (tokens.last().kind == TimeToken::Second
                || (tokens.last().kind == TimeToken::Elapsed && tokens.last().unit == u's'))
            && i + 1 < n && s[i + 1] == u'0') {
            const qsizetype zeros = runOf(s, i + 1);
            tokens.append({ TimeToken::Fraction, int(zeros), QChar(), {} });
            i += zeros;
        } else if (lower == u'y' || lower == u'd' || lower == u'h' || lower == u'm'
            || lower == u's') {
            // A run such as "yyyy" becomes one token of width 4, with i left on its last letter;
            // every m starts out as a Month.
            const qsizetype run = runOf(s, i);
            const TimeToken::Kind kind = lower == u'y' ? TimeToken::Year
                : lower == u'd'                        ? TimeToken::Day
                : lower == u'h'                        ? TimeToken::Hour
                : lower == u'm'                        ? TimeToken::Month
                                                       : TimeToken::Second;
            tokens.append({ kind, int(run), QChar(), {} });
            i += run - 1;
        } else {
            literal(ch);
        }
    }
    // An m next to an hour or before a second counts minutes, not months.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != TimeToken::Month)
            continue;
        auto neighbour = [&tokens](qsizetype from, int step) -> const TimeToken* {
            for (qsizetype k = from + step; k >= 0 && k < tokens.size(); k += step)
                if (tokens[k].kind != TimeToken::Literal)
                    return &tokens[k];
            return nullptr;
        };
        // Neighbours are the nearest non-literal tokens on each side, so in "h:mm" the ":" is
        // passed over, while "m/d/yyyy" keeps its month because only a Day follows.
        const TimeToken* before = neighbour(i, -1);
        const TimeToken* after = neighbour(i, 1);
        if ((before
                && (before->kind == TimeToken::Hour
                    || (before->kind == TimeToken::Elapsed && before->unit == u'h')))
            || (after
                && (after->kind == TimeToken::Second
                    || (after->kind == TimeToken::Elapsed && after->unit == u's'))))
            tokens[i].kind = TimeToken::Minute;
    }
    return tokens;
}

QString padded(qint64 value, int width)
{
    // Pads to at least width digits; a longer number is shown whole.
    return QString::number(value).rightJustified(width, u'0');
}

} // namespace

DateKind dateKindOf(const QString& code)
{
    // An elapsed token anywhere makes the code a Duration, whatever date letters it has; otherwise
    // a date letter with a time letter gives DateTime. AM/PM alone gives None because it makes no
    // token.
    bool date = false, time = false;
    for (const TimeToken& t : timeTokens(code)) {
        switch (t.kind) {
        case TimeToken::Elapsed:
            return DateKind::Duration;
        case TimeToken::Year:
        case TimeToken::Month:
        case TimeToken::Day:
            date = true;
            break;
        case TimeToken::Hour:
        case TimeToken::Minute:
        case TimeToken::Second:
            time = true;
            break;
        default:
            break;
        }
    }
    return date && time ? DateKind::DateTime
        : date          ? DateKind::Date
        : time          ? DateKind::Time
                        : DateKind::None;
}

bool showsSeconds(const QString& code)
{
    for (const TimeToken& t : timeTokens(code))
        if (t.kind == TimeToken::Second || (t.kind == TimeToken::Elapsed && t.unit == u's'))
            return true;
    return false;
}

QString formatDuration(double serial, const QString& code)
{
    // Beyond some three hundred million years the milliseconds no longer fit.
    if (!std::isfinite(serial) || std::fabs(serial) >= 1e11)
        return QString::number(serial, 'g', 15);
    // The last Fraction token, capped at 3 digits, sets the rounding step: none rounds to whole
    // seconds (1000 ms) and "ss.00" rounds to hundredths (10 ms).
    const QList<TimeToken> tokens = timeTokens(code);
    int fraction = 0;
    for (const TimeToken& t : tokens)
        if (t.kind == TimeToken::Fraction)
            fraction = std::min(t.width, 3);
    // Milliseconds, rounded to what the code shows.
    const qint64 step = qint64(std::pow(10, 3 - fraction));
    // The whole duration is rounded once, so carries run through every unit. With "[h]:mm:ss", 1.5
    // gives 129600000 ms and shows "36:00:00". With "[s].00", 0.0000123 gives 1062.72 ms, or
    // 106.272 steps of 10, rounded to 1060 ms and shown as "1.06".
    const qint64 total = std::llround(std::fabs(serial) * 86400000.0 / double(step)) * step;
    // A negative duration that rounds to zero prints without "-".
    QString out = serial < 0 && total > 0 ? QStringLiteral("-") : QString();
    for (const TimeToken& t : tokens) {
        switch (t.kind) {
        case TimeToken::Elapsed:
            out += padded(t.unit == u'h' ? total / 3600000
                    : t.unit == u'm'     ? total / 60000
                                         : total / 1000,
                t.width);
            break;
        case TimeToken::Hour:
            // Hours, minutes and seconds outside brackets wrap at 24, 60 and 60 and show at most
            // two digits, while an elapsed token shows its whole count.
            out += padded(total / 3600000 % 24, std::min(t.width, 2));
            break;
        case TimeToken::Minute:
            out += padded(total / 60000 % 60, std::min(t.width, 2));
            break;
        case TimeToken::Second:
            out += padded(total / 1000 % 60, std::min(t.width, 2));
            break;
        case TimeToken::Fraction:
            out += QLatin1Char('.') + padded(total % 1000, 3).left(t.width);
            break;
        case TimeToken::Literal:
            out += t.text;
            break;
        default:
            break; // a day, month or year has no place in elapsed time
        }
    }
    return out;
}

} // namespace xl
