#include "platform/xl/NumberFormat.h"

#include <QList>
#include <QStringList>
#include <cmath>

namespace xl
{

namespace
{

struct Token {
    enum Kind { Digit, Point, Comma, Percent, Exponent, Literal } kind;
    QChar ch; // the placeholder of a Digit, the sign of an Exponent
    QString text; // a Literal's text
    int width = 0; // an Exponent's digit count
};

QStringList splitSections(const QString& pattern)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*'))
            && i + 1 < pattern.size()) {
            current += ch;
            current += pattern.at(++i);
            continue;
        }
        if (!quoted && ch == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += ch;
    }
    sections << current;
    return sections;
}

QList<Token> tokenize(const QString& s)
{
    QList<Token> tokens;
    auto literal = [&tokens](const QString& text) {
        if (!tokens.isEmpty() && tokens.last().kind == Token::Literal)
            tokens.last().text += text;
        else
            tokens.append({ Token::Literal, QChar(), text });
    };
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = s.at(i);
        switch (ch.unicode()) {
        case '0':
        case '#':
        case '?':
            tokens.append({ Token::Digit, ch, {} });
            break;
        case '.':
            tokens.append({ Token::Point, ch, {} });
            break;
        case ',':
            tokens.append({ Token::Comma, ch, {} });
            break;
        case '%':
            tokens.append({ Token::Percent, ch, {} });
            break;
        case '"': {
            const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
            literal(s.mid(i + 1, (end < 0 ? n : end) - i - 1));
            i = end < 0 ? n : end;
            break;
        }
        case '\\':
            if (i + 1 < n)
                literal(QString(s.at(++i)));
            break;
        case '_':
            if (i + 1 < n)
                ++i;
            literal(QStringLiteral(" "));
            break;
        case '*':
            if (i + 1 < n)
                ++i;
            break;
        case '[': {
            const qsizetype end = s.indexOf(QLatin1Char(']'), i + 1);
            i = end < 0 ? n : end;
            break;
        }
        case 'E':
        case 'e':
            if (i + 1 < n && (s.at(i + 1) == QLatin1Char('+') || s.at(i + 1) == QLatin1Char('-'))) {
                Token t { Token::Exponent, s.at(i + 1), {} };
                i += 2;
                while (i < n
                    && (s.at(i) == QLatin1Char('0') || s.at(i) == QLatin1Char('#')
                        || s.at(i) == QLatin1Char('?'))) {
                    ++t.width;
                    ++i;
                }
                --i;
                tokens.append(t);
            } else {
                literal(QString(ch));
            }
            break;
        default:
            literal(QString(ch));
        }
    }
    return tokens;
}

// Rounds to 15 significant digits first, as the spreadsheet itself keeps no more, so that
// 1.005 with two decimals gives 1.01 rather than the binary 1.00499...
double clean(double v)
{
    if (!std::isfinite(v) || v == 0)
        return v;
    return QString::number(v, 'g', 15).toDouble();
}

// |v| rounded half away from zero to `decimals` places: integer digits and fraction digits.
void roundedDigits(double v, int decimals, QString& intDigits, QString& fracDigits)
{
    v = std::fabs(clean(v));
    const double scaled = clean(v * std::pow(10.0, decimals));
    QString all;
    if (scaled < 9.0e18) {
        all = QString::number(static_cast<qulonglong>(std::llround(scaled)));
    } else {
        all = QString::number(v, 'f', decimals);
        all.remove(QLatin1Char('.'));
    }
    while (all.size() <= decimals)
        all.prepend(QLatin1Char('0'));
    intDigits = all.left(all.size() - decimals);
    fracDigits = all.right(decimals);
    while (intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
}

QString group(const QString& digits, const QString& separator)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

QString general(double v, const QLocale& locale)
{
    QString s = QString::number(v, 'g', 10);
    s.replace(QLatin1Char('.'), locale.decimalPoint());
    return s;
}

QString formatSection(double value, const QString& section, const QLocale& locale)
{
    if (section.trimmed().compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return general(value, locale);
    const QList<Token> tokens = tokenize(section);

    // Where the integer part, the fraction and the exponent begin and end.
    qsizetype pointAt = -1, expAt = -1;
    int intPlaces = 0, fracPlaces = 0, percents = 0;
    bool grouping = false;
    qsizetype lastIntDigit = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Exponent && expAt < 0)
            expAt = i;
        else if (t.kind == Token::Point && pointAt < 0 && expAt < 0)
            pointAt = i;
        else if (t.kind == Token::Percent)
            ++percents;
        else if (t.kind == Token::Digit && expAt < 0) {
            if (pointAt < 0) {
                ++intPlaces;
                lastIntDigit = i;
            } else {
                ++fracPlaces;
            }
        }
    }
    // A comma between integer placeholders groups; commas right after the last one scale.
    int scaleCommas = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Comma || (pointAt >= 0 && i > pointAt)
            || (expAt >= 0 && i > expAt))
            continue;
        if (i < lastIntDigit)
            grouping = true;
        else if (lastIntDigit >= 0)
            ++scaleCommas;
    }

    double v = std::fabs(value) * std::pow(100.0, percents) / std::pow(1000.0, scaleCommas);
    int exponent = 0;
    if (expAt >= 0 && v != 0 && std::isfinite(v)) {
        const int lead = std::max(intPlaces, 1);
        exponent = static_cast<int>(std::floor(std::log10(clean(v)))) - (lead - 1);
        v = v / std::pow(10.0, exponent);
    }
    QString intDigits, fracDigits;
    roundedDigits(v, fracPlaces, intDigits, fracDigits);
    if (expAt >= 0 && intDigits.size() > std::max(intPlaces, 1)) {
        // Rounding carried into another digit (9.99E+00 -> 10.0): move the point.
        ++exponent;
        roundedDigits(std::fabs(value) * std::pow(100.0, percents) / std::pow(10.0, exponent),
            fracPlaces, intDigits, fracDigits);
    }

    // Integer placeholders: the first takes every digit beyond the placeholder count.
    QStringList intParts;
    {
        const qsizetype digits = intDigits.size();
        const qsizetype missing = intPlaces - digits;
        qsizetype place = 0, next = 0;
        for (qsizetype i = 0;
             i < tokens.size() && (pointAt < 0 || i < pointAt) && (expAt < 0 || i < expAt); ++i) {
            if (tokens[i].kind != Token::Digit)
                continue;
            if (place < missing) {
                if (tokens[i].ch == QLatin1Char('0'))
                    intParts << QStringLiteral("0");
                else if (tokens[i].ch == QLatin1Char('?'))
                    intParts << QStringLiteral(" ");
                else
                    intParts << QString();
            } else if (place == 0) {
                next = digits - intPlaces + 1;
                intParts << intDigits.left(next);
            } else {
                intParts << QString(intDigits.at(next++));
            }
            ++place;
        }
        if (grouping) {
            QString digitsOnly = intParts.join(QString());
            digitsOnly.remove(QLatin1Char(' '));
            intParts = QStringList { group(digitsOnly, locale.groupSeparator()) };
        }
    }
    // Without integer placeholders the whole part still shows before the point (".00").
    const QString bareInt = intPlaces == 0 ? intDigits : QString();

    // Fraction placeholders: trailing zeros vanish under "#" and become spaces under "?".
    QString fracOut;
    {
        QList<QChar> places;
        for (qsizetype i = pointAt + 1;
             pointAt >= 0 && i < tokens.size() && (expAt < 0 || i < expAt); ++i)
            if (tokens[i].kind == Token::Digit)
                places << tokens[i].ch;
        qsizetype keep = fracDigits.size();
        while (keep > 0 && fracDigits.at(keep - 1) == QLatin1Char('0')
            && places[keep - 1] != QLatin1Char('0'))
            --keep;
        for (qsizetype i = 0; i < places.size(); ++i)
            fracOut += i < keep ? fracDigits.at(i)
                                : (places[i] == QLatin1Char('?') ? QChar(' ') : QChar());
        fracOut.remove(QChar());
    }

    QString out;
    bool intPlaced = false, fracPlaced = false;
    qsizetype intPart = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        switch (t.kind) {
        case Token::Digit:
            if (expAt >= 0 && i > expAt)
                break;
            if (pointAt < 0 || i < pointAt) {
                if (intPart < intParts.size())
                    out += intParts.at(intPart++);
            } else {
                if (!fracPlaced)
                    out += fracOut;
                fracPlaced = true;
            }
            break;
        case Token::Point:
            if (i == pointAt) {
                if (!intPlaced)
                    out += bareInt;
                intPlaced = true;
                out += locale.decimalPoint();
            } else
                out += QLatin1Char('.');
            break;
        case Token::Comma:
            break;
        case Token::Percent:
            out += QLatin1Char('%');
            break;
        case Token::Exponent: {
            QString digits = QString::number(std::abs(exponent));
            while (digits.size() < t.width)
                digits.prepend(QLatin1Char('0'));
            out += QLatin1Char('E');
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (t.ch == QLatin1Char('+'))
                out += QLatin1Char('+');
            out += digits;
            break;
        }
        case Token::Literal:
            out += t.text;
            break;
        }
    }
    return out;
}

} // namespace

QString formatNumber(double value, const QString& pattern, const QLocale& locale)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const QStringList sections = splitSections(pattern);
    QString section = sections.value(0);
    bool minus = value < 0;
    if (value < 0 && sections.size() >= 2) {
        section = sections.at(1);
        minus = false; // the negative section shows its own sign, if any
    } else if (value == 0 && sections.size() >= 3) {
        section = sections.at(2);
    }
    QString out = formatSection(value, section, locale);
    if (minus) {
        // No minus in front of a result that rounds to zero ("-0").
        bool nonZero = false;
        for (QChar ch : out)
            if (ch.isDigit() && ch != QLatin1Char('0'))
                nonZero = true;
        if (nonZero)
            out.prepend(QLatin1Char('-'));
    }
    return out;
}

QString formatWholeNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const double r = std::round(clean(value)); // std::round: half away from zero
    if (r == 0)
        return QStringLiteral("0");
    if (std::fabs(r) < 9.0e18)
        return QString::number(static_cast<qlonglong>(r));
    return QString::number(r, 'f', 0);
}

} // namespace xl
