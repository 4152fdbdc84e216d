#include "platform/xl/DateSerial.h"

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
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60)
        date = QDate(1899, 12, 31).addDays(days);
    else if (days == 60)
        // Excel counts a 29 February 1900 that never was; show it as the day before.
        date = QDate(1900, 2, 28);
    else
        date = QDate(1899, 12, 30).addDays(days);
    if (!date.isValid() || date > QDate(9999, 12, 31))
        return std::nullopt;
    return QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(seconds)), Qt::UTC);
}

double packDate(const QDate& date, const QTime& time, bool date1904)
{
    qint64 days;
    if (date1904)
        days = QDate(1904, 1, 1).daysTo(date);
    else if (date < QDate(1900, 3, 1))
        days = QDate(1899, 12, 31).daysTo(date);
    else
        days = QDate(1899, 12, 30).daysTo(date);
    const double secs = time.isValid() ? time.msecsSinceStartOfDay() / 1000.0 : 0.0;
    return static_cast<double>(days) + secs / 86400.0;
}

bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58);
}

bool isDateFormatCode(const QString& code)
{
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
