/*
 * Formats numbers the way spreadsheet number format codes show them. NumberFormat splits a code
 * into sections at ";" and builds a Section for each. A Section tokenizes its code once and
 * records its decimal point, exponent, fraction slash, placeholder counts, scaling commas and any
 * condition. format picks a section by sign or by condition, has it render the absolute value from
 * the 15 significant digits decimalOf keeps, and adds a minus only where one is needed; with no
 * section to take a value it falls back to General.
 */
#include "platform/xl/NumberFormat.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace xl
{

namespace
{

struct Token {
    enum Kind {
        Digit,
        Point,
        Comma,
        Percent,
        Exponent,
        Slash,
        Denominator,
        General,
        Text,
        Literal
    };
    Kind kind;
    QChar ch; // the placeholder of a Digit, the sign of an Exponent
    QString text; // a Literal's text
    int width = 0; // an Exponent's digit count, a fixed Denominator's value
};

// Splits at each ";" outside quotes. An escape, "_" or "*" is copied together with its next
// character, so an escaped ";" stays in its section; quotes stay in the text. "0;-0;;@" gives four
// sections, the third empty.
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

// "[$€-407]" shows "€"; "[$-409]" (a locale only) and every other bracket show nothing.
QString bracketText(QStringView inner)
{
    if (!inner.startsWith(u'$'))
        return {};
    const qsizetype dash = inner.indexOf(u'-');
    // Without a "-", everything after "$" shows: "[$USD]" gives "USD".
    return inner.mid(1, dash < 0 ? -1 : dash - 1).toString();
}

// Letters with no meaning to the number formatter, date letters included, become literal text, and
// consecutive literals merge.
QList<Token> tokenize(const QString& s)
{
    QList<Token> tokens;
    auto literal = [&tokens](const QString& text) {
        if (text.isEmpty())
            return;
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
        case '@':
            tokens.append({ Token::Text, ch, {} });
            break;
        case '/': {
            tokens.append({ Token::Slash, ch, {} });
            // A fixed denominator: "?/8", "# ?/100".
            qsizetype end = i + 1;
            while (end < n && s.at(end).isDigit() && end - i <= 6)
                ++end;
            if (end > i + 1 && s.at(i + 1) != QLatin1Char('0')) {
                Token t { Token::Denominator, QChar(), {} };
                t.width = s.mid(i + 1, end - i - 1).toInt();
                tokens.append(t);
                i = end - 1;
            }
            break;
        }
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
        // "_x" drops x and leaves a single space; "*x" drops x and adds nothing.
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
            literal(bracketText(QStringView(s).mid(i + 1, (end < 0 ? n : end) - i - 1)));
            i = end < 0 ? n : end;
            break;
        }
        case 'E':
        case 'e':
            // An exponent needs a sign: "E+00" becomes one Exponent with sign "+" and width 2, and
            // i is left on its last placeholder. An E without a sign is literal text.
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
        case 'G':
        case 'g':
            if (QStringView(s).mid(i).startsWith(u"General", Qt::CaseInsensitive)) {
                tokens.append({ Token::General, ch, {} });
                i += 6;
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

// Rounded to 15 significant digits, as the spreadsheet itself keeps no more.
double clean(double v)
{
    // The round trip through 15-digit text turns 0.1 + 0.2, held as 0.30000000000000004, back into
    // 0.3.
    if (!std::isfinite(v) || v == 0)
        return v;
    return QString::number(v, 'g', 15).toDouble();
}

// |v| as the spreadsheet keeps it, to 15 significant digits: the digits without trailing
// zeros, the decimal point after `point` of them (before the first when negative, past the
// last when beyond them). No digits for 0. Formatting from these digits rather than from the
// binary value shows 1.005 with two decimals as 1.01, and the places after the 15th as zeros.
struct Decimal {
    char digits[16];
    int count = 0;
    int point = 0;
};

Decimal decimalOf(double v)
{
    Decimal d;
    v = std::fabs(v);
    if (v == 0 || !std::isfinite(v))
        return d;
    char text[32];
    const auto end
        = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 14).ptr;
    // "d.dddddddddddddde+XX"
    d.digits[0] = text[0];
    // In the scientific text, index 0 is the lead digit, 2 to 15 are the other fourteen, and 17 is
    // the exponent's sign; a "+" is stepped over before from_chars reads the exponent.
    std::memcpy(d.digits + 1, text + 2, 14);
    d.count = 15;
    int exponent = 0;
    std::from_chars(text + 17 + (text[17] == '+'), end, exponent);
    // 1234.5 reads "1.23450000000000e+03" and gives digits "12345", count 5, point 4; 0.05 gives
    // "5" with point -1.
    d.point = exponent + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
    return d;
}

// The digits of d times 10^shift, rounded half away from zero to `decimals` places: integer
// digits (none for a value below 1) and exactly `decimals` fraction digits.
void roundedDigits(
    const Decimal& d, int shift, int decimals, QString& intDigits, QString& fracDigits)
{
    // One place in front for a carry.
    char buffer[17];
    buffer[0] = '1';
    std::memcpy(buffer + 1, d.digits, size_t(d.count));
    const char* digits = buffer + 1;
    int count = d.count;
    int point = d.point + shift;
    const int keep = point + decimals;
    // keep is how many digits survive, and the digit at keep decides rounding on the decimal
    // digits. 1.005 to two places keeps "100", sees the 5 and makes it "101". When keep is
    // negative everything drops: 0.004 to two places is 0.
    if (keep < count) {
        const bool up = keep >= 0 && digits[keep] >= '5';
        count = std::max(keep, 0);
        if (up) {
            int i = count;
            // buffer[i] is digits[i - 1]. Nines become zeros until a digit can take the carry;
            // when none can, the "1" at buffer[0] becomes the lead digit, which also rounds 0.6
            // with no decimals up to "1".
            while (i > 0 && buffer[i] == '9')
                buffer[i--] = '0';
            if (i > 0) {
                ++buffer[i];
            } else {
                // Carried past the first digit: 9.96 -> 10.0.
                digits = buffer;
                ++count;
                ++point;
            }
        }
    }
    // Places past the kept digits fill with zeros (1.2e5 with no decimals gives "120000"); a value
    // below 1 has no integer digits.
    intDigits.resize(std::max(point, 0));
    for (int i = 0; i < point; ++i)
        intDigits[i] = QLatin1Char(i < count ? digits[i] : '0');
    fracDigits.resize(decimals);
    for (int i = 0; i < decimals; ++i) {
        const int at = point + i;
        fracDigits[i] = QLatin1Char(at >= 0 && at < count ? digits[at] : '0');
    }
}

QString group(const QString& digits, const QString& separator)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Puts the separator before every third digit counted from the right: "1234567" gives
        // "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

// Digits for integer placeholders: missing places give "0", " " or nothing by placeholder;
// the first place takes every digit beyond the count.
QStringList placeDigits(const QString& digits, const QList<QChar>& places)
{
    QStringList parts;
    // "12345" over three places gives "123", "4", "5", and "7" over "#", "#", "0" gives "", "",
    // "7". No digits over a "0" place give "0", so 0.5 shows as 0.50 under "0.00" and as .50 under
    // "#.00".
    const qsizetype missing = places.size() - digits.size();
    qsizetype next = 0;
    for (qsizetype place = 0; place < places.size(); ++place) {
        const QChar p = places.at(place);
        if (place < missing)
            parts << (p == QLatin1Char('0') ? QStringLiteral("0")
                    : p == QLatin1Char('?') ? QStringLiteral(" ")
                                            : QString());
        else if (place == 0)
            parts << digits.left(next = digits.size() - places.size() + 1);
        else
            parts << QString(digits.at(next++));
    }
    return parts;
}

// Excel's General with every digit it would show; the sign is the caller's.
QString generalDigits(double a)
{
    if (a == 0)
        return QStringLiteral("0");
    // Whole numbers, the common case, need no rounding.
    if (a == std::floor(a) && a < 1e15)
        return QString::number(static_cast<qulonglong>(a));
    a = clean(a);
    if (a == std::floor(a) && a < 1e15)
        return QString::number(static_cast<qulonglong>(a));
    const int exponent = QString::number(a, 'e', 14).section(QLatin1Char('e'), 1).toInt();
    // A decimal exponent from -4 to 10 prints in fixed point, with nine decimals below 1 and fewer
    // as the whole part grows: 1/3 gives "0.333333333" and 123456.789012 gives "123456.789".
    if (exponent >= -5 + 1 && exponent <= 10) {
        // Eleven characters: the whole part, the point and as many decimals as fit.
        const int decimals = exponent < 0 ? 9 : std::max(0, 9 - exponent);
        QString fixed = QString::number(a, 'f', decimals);
        if (fixed.contains(QLatin1Char('.'))) {
            while (fixed.endsWith(QLatin1Char('0')))
                fixed.chop(1);
            if (fixed.endsWith(QLatin1Char('.')))
                fixed.chop(1);
        }
        return fixed;
    }
    // Six significant digits and an exponent of at least two digits: 3.45E-06, 1.23457E+15.
    const QString e = QString::number(a, 'e', 5);
    QString mantissa = e.section(QLatin1Char('e'), 0, 0);
    while (mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    if (mantissa.endsWith(QLatin1Char('.')))
        mantissa.chop(1);
    const int power = e.section(QLatin1Char('e'), 1).toInt();
    return mantissa + QLatin1Char('E') + (power < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QString::number(std::abs(power)).rightJustified(2, QLatin1Char('0'));
}

// The fraction closest to v (0 <= v) whose denominator is at most most: the last
// continued-fraction convergent within the bound, or the best semiconvergent after it.
void closestFraction(double v, qint64 most, qint64* numerator, qint64* denominator)
{
    const double whole = std::floor(v);
    double rest = v - whole;
    // p0/q0 and p1/q1 are the last two convergents, seeded so the recurrence p2 = a*p1 + p0 starts
    // from the whole part.
    qint64 p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    for (int step = 0; step < 64; ++step) {
        const double a = step == 0 ? whole : std::floor(rest);
        // For 0.3333 with most 9 the convergents are 0/1, then 1/3. The next term, 3333, would
        // pass the bound; its semiconvergent 2/7 lies farther off than 1/3, so 1/3 stands.
        if (q1 > 0 && a > double(most - q0) / double(q1)) {
            // The best fraction between the last two convergents, if closer than the last.
            const qint64 k = q1 > 0 ? (most - q0) / q1 : 0;
            const qint64 ps = p0 + k * p1, qs = q0 + k * q1;
            if (qs > 0 && q1 > 0
                && std::fabs(v - double(ps) / double(qs))
                    < std::fabs(v - double(p1) / double(q1))) {
                p1 = ps;
                q1 = qs;
            }
            break;
        }
        const qint64 p2 = qint64(a) * p1 + p0, q2 = qint64(a) * q1 + q0;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        if (step > 0)
            rest -= a;
        // A remainder near zero means v equals the last convergent.
        if (rest < 1e-12)
            break;
        rest = 1 / rest;
    }
    *numerator = q1 > 0 ? p1 : std::llround(v);
    *denominator = q1 > 0 ? q1 : 1;
}

QString localised(QString digits, const QLocale& locale)
{
    // Only the decimal point changes; General's digits carry no group separators.
    if (locale.decimalPoint() != QLatin1String("."))
        digits.replace(QLatin1Char('.'), locale.decimalPoint());
    return digits;
}

} // namespace

// A section's condition, "[<4.17]" or "[=0]": which values the section shows.
struct Condition {
    enum Op { None, Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual } op = None;
    double operand = 0;

    bool holds(double v) const
    {
        switch (op) {
        case Less:
            return v < operand;
        case LessOrEqual:
            return v <= operand;
        case Greater:
            return v > operand;
        case GreaterOrEqual:
            return v >= operand;
        case Equal:
            return v == operand;
        case NotEqual:
            return v != operand;
        case None:
            break;
        }
        return true;
    }
    // A section for negative values only shows them without a minus, as the second section of
    // a format without conditions does.
    bool onlyNegative() const
    {
        // "[<0]" and "[<=-1]" qualify; "[<=0]" does not, since 0 reaches it too.
        return (op == Less && operand <= 0) || (op == LessOrEqual && operand < 0);
    }
};

// The first bracket of a section that compares, outside quotes and escapes.
Condition conditionOf(const QString& section)
{
    // Brackets that don't compare, and brackets whose operand doesn't parse as a number, are
    // passed over, so "[Red][<0]0" gives Less than 0. An unclosed bracket ends the search with no
    // condition.
    bool quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar ch = section.at(i);
        if (ch == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (ch == u'[') {
            const qsizetype end = section.indexOf(u']', i + 1);
            if (end < 0)
                break;
            QStringView inner = QStringView(section).mid(i + 1, end - i - 1).trimmed();
            Condition c;
            // The two-character operators are tested first so that "<=" is not read as "<".
            if (inner.startsWith(u"<="))
                c.op = Condition::LessOrEqual;
            else if (inner.startsWith(u">="))
                c.op = Condition::GreaterOrEqual;
            else if (inner.startsWith(u"<>"))
                c.op = Condition::NotEqual;
            else if (inner.startsWith(u'<'))
                c.op = Condition::Less;
            else if (inner.startsWith(u'>'))
                c.op = Condition::Greater;
            else if (inner.startsWith(u'='))
                c.op = Condition::Equal;
            if (c.op != Condition::None) {
                inner = inner.mid(c.op == Condition::Less || c.op == Condition::Greater
                            || c.op == Condition::Equal
                        ? 1
                        : 2);
                bool ok = false;
                c.operand = inner.trimmed().toDouble(&ok);
                if (ok)
                    return c;
            }
            i = end;
        }
    }
    return {};
}

// One section's code, its tokens and the layout read from them; format renders the value's
// absolute amount and leaves the sign to NumberFormat.
struct NumberFormat::Section {
    QString code;
    Condition condition;
    DateKind dateKind = DateKind::None;
    bool showsSeconds = false;
    QList<Token> tokens;
    qsizetype pointAt = -1, expAt = -1, slashAt = -1;
    int intPlaces = 0, fracPlaces = 0, percents = 0, scaleCommas = 0;
    bool grouping = false;
    bool engineering = false; // "#" among several integer places before an exponent
    bool hasDigits = false;
    bool text = false;
    // A fraction: the numerator's digit tokens end just before slashAt; digits before
    // numeratorAt belong to the whole part.
    qsizetype numeratorAt = -1;
    int denominatorPlaces = 0, fixedDenominator = 0;

    explicit Section(const QString& code);
    QString format(double value, const QLocale& locale) const;
    QString formatFraction(double value, const QLocale& locale) const;
};

NumberFormat::Section::Section(const QString& sectionCode)
    : code(sectionCode)
    , condition(conditionOf(sectionCode))
    , dateKind(dateKindOf(sectionCode))
    , showsSeconds(xl::showsSeconds(sectionCode))
    , tokens(tokenize(sectionCode))
{
    qsizetype lastIntDigit = -1, lastFracDigit = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Text)
            text = true;
        // A slash starts a fraction only with a placeholder right before it and a placeholder or
        // fixed denominator right after; otherwise it prints as a plain "/".
        if (t.kind == Token::Slash && slashAt < 0 && i > 0 && tokens[i - 1].kind == Token::Digit
            && i + 1 < tokens.size()
            && (tokens[i + 1].kind == Token::Digit || tokens[i + 1].kind == Token::Denominator))
            slashAt = i;
        // Only the first point before any exponent is the decimal point; placeholders after the
        // exponent count toward no places.
        if (t.kind == Token::Exponent && expAt < 0)
            expAt = i;
        else if (t.kind == Token::Point && pointAt < 0 && expAt < 0)
            pointAt = i;
        else if (t.kind == Token::Percent)
            ++percents;
        else if (t.kind == Token::Digit) {
            hasDigits = true;
            if (expAt >= 0)
                continue;
            if (pointAt < 0) {
                ++intPlaces;
                lastIntDigit = i;
            } else {
                ++fracPlaces;
                lastFracDigit = i;
            }
        }
    }
    if (slashAt >= 0) {
        numeratorAt = slashAt;
        while (numeratorAt > 0 && tokens[numeratorAt - 1].kind == Token::Digit)
            --numeratorAt;
        if (tokens[slashAt + 1].kind == Token::Denominator)
            fixedDenominator = std::max(1, tokens[slashAt + 1].width);
        for (qsizetype i = slashAt + 1; i < tokens.size() && tokens[i].kind == Token::Digit; ++i)
            ++denominatorPlaces;
        pointAt = expAt = -1;
        return;
    }
    // "##0.0E+0" is engineering with three integer places; "0.00E+00" and "00.0E+0", which have no
    // "#", are not.
    if (expAt >= 0 && intPlaces > 1)
        for (qsizetype i = 0; i < expAt && (pointAt < 0 || i < pointAt); ++i)
            engineering |= tokens[i].kind == Token::Digit && tokens[i].ch == QLatin1Char('#');
    // A comma between integer placeholders groups; each comma after the last placeholder of
    // the whole part or of the decimals ("#,##0," "0.0,,") divides by 1,000. A comma among the
    // decimals does neither.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Comma || (expAt >= 0 && i > expAt))
            continue;
        if (pointAt >= 0 && i > pointAt) {
            if (i > std::max(lastIntDigit, lastFracDigit) && hasDigits)
                ++scaleCommas;
        } else if (i < lastIntDigit) {
            grouping = true;
        } else if (lastIntDigit >= 0) {
            ++scaleCommas;
        }
    }
}

QString NumberFormat::Section::formatFraction(double value, const QLocale& locale) const
{
    double v = std::fabs(clean(value));
    // Without a placeholder before the numerator the whole value goes into the fraction: 1.5 under
    // "?/?" shows 3/2.
    const bool mixed = numeratorAt > 0
        && std::any_of(tokens.begin(), tokens.begin() + numeratorAt,
            [](const Token& t) { return t.kind == Token::Digit; });
    // So large a number has no fraction left to show.
    if (v >= 1e14)
        return generalDigits(v);
    double whole = mixed ? std::floor(v) : 0;
    const double part = v - whole;
    qint64 numerator = 0, denominator = 1;
    if (fixedDenominator > 0) {
        denominator = fixedDenominator;
        if (part * double(denominator) >= 9.0e18)
            return generalDigits(v);
        // With a fixed denominator the numerator is rounded and the fraction is left unreduced:
        // 0.3 under "?/8" shows 2/8.
        numerator = std::llround(part * double(denominator));
    } else {
        const qint64 most = qint64(std::pow(10, std::min(denominatorPlaces, 4))) - 1;
        closestFraction(part, std::max<qint64>(most, 1), &numerator, &denominator);
    }
    // 2.99 under "# ?/?" finds 1/1 as its closest fraction with a denominator of 9 or less, which
    // carries into the whole part and shows 3 with no fraction.
    if (mixed && numerator == denominator) {
        whole += 1;
        numerator = 0;
    }
    QString out;
    QList<QChar> wholePlaces;
    for (qsizetype i = 0; i < numeratorAt; ++i)
        if (tokens[i].kind == Token::Digit)
            wholePlaces << tokens[i].ch;
    // With a fraction but no whole part, the whole placeholders show only their fill: 0.5 gives "
    // 1/2" under "# ?/?" and "0 1/2" under "0 ?/?".
    const QString wholeText = whole > 0 || numerator == 0
        ? placeDigits(QString::number(qint64(whole)), wholePlaces).join(QString())
        : placeDigits(QString(), wholePlaces).join(QString());
    bool wholePlaced = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Digit && i < numeratorAt) {
            if (!wholePlaced)
                out += wholeText;
            wholePlaced = true;
        } else if (i == numeratorAt) {
            if (numerator == 0 && mixed)
                break; // a whole number shows without "0/1"
            out += QString::number(numerator).rightJustified(slashAt - numeratorAt, u' ');
            i = slashAt;
            out += QLatin1Char('/');
            if (fixedDenominator > 0) {
                out += QString::number(denominator);
                ++i;
            } else {
                out += QString::number(denominator).leftJustified(denominatorPlaces, u' ');
                i += denominatorPlaces;
            }
        } else if (t.kind == Token::Literal) {
            out += t.text;
        } else if (t.kind == Token::Percent) {
            out += QLatin1Char('%');
        } else if (t.kind == Token::Point) {
            out += locale.decimalPoint();
        }
    }
    // Without a whole part, a zero numerator shows as a bare "0", literals and all dropped: 0.01
    // under "?/?" gives "0".
    if (!mixed && numerator == 0)
        return QStringLiteral("0");
    return out;
}

QString NumberFormat::Section::format(double value, const QLocale& locale) const
{
    if (slashAt >= 0)
        return formatFraction(value, locale);
    if (!hasDigits) {
        // Literals only, or General or @ among them.
        QString out;
        for (const Token& t : tokens)
            if (t.kind == Token::Literal)
                out += t.text;
            else if (t.kind == Token::General || t.kind == Token::Text)
                out += localised(generalDigits(std::fabs(value)), locale);
            else if (t.kind == Token::Percent)
                out += QLatin1Char('%');
        return out;
    }

    // Percent and scaling commas move the decimal point; the digits stay as they are kept.
    const Decimal digits = decimalOf(value);
    // Each percent multiplies by 100 and each scaling comma divides by 1,000, done by shifting the
    // point: 0.1234 under "0.0%" is 12.3%, and 1234567 under "#,##0," is 1,235.
    const int shift = 2 * percents - 3 * scaleCommas;
    int exponent = 0;
    // "##0.0E+0" steps the exponent by the integer places (engineering notation); "00.0E+0"
    // fills them all.
    const int lead = std::max(intPlaces, 1);
    const int exponentStep = engineering ? lead : 1;
    // 12345 under "0.00E+00" has magnitude 4 and shows 1.23E+04. Under "##0.0E+0" the exponent
    // drops to the multiple of 3 at or below, giving 12.3E+3, and 0.00012 (magnitude -4) gives
    // 120.0E-6.
    if (expAt >= 0 && digits.count > 0) {
        const int magnitude = digits.point + shift - 1;
        exponent = engineering ? int(std::floor(double(magnitude) / lead)) * lead
                               : magnitude - (lead - 1);
    }
    QString intDigits, fracDigits;
    roundedDigits(digits, shift - exponent, fracPlaces, intDigits, fracDigits);
    if (expAt >= 0 && intDigits.size() > lead) {
        // Rounding carried into another digit (9.99E+00 -> 10.0): move the point.
        exponent += exponentStep;
        // 9.996 under "0.00E+00" first rounds to 10.00; the exponent steps to 1 and this pass
        // gives 1.00E+01.
        roundedDigits(digits, shift - exponent, fracPlaces, intDigits, fracDigits);
    }

    QList<QChar> intPlacesOf;
    for (qsizetype i = 0;
         i < tokens.size() && (pointAt < 0 || i < pointAt) && (expAt < 0 || i < expAt); ++i)
        if (tokens[i].kind == Token::Digit)
            intPlacesOf << tokens[i].ch;
    QStringList intParts = placeDigits(intDigits, intPlacesOf);
    // Grouped digits become one string, placed at the first integer placeholder; spaces from "?"
    // places are dropped first.
    if (grouping) {
        QString digitsOnly = intParts.join(QString());
        digitsOnly.remove(QLatin1Char(' '));
        intParts = QStringList { group(digitsOnly, locale.groupSeparator()) };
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
    // Each integer placeholder takes the next part, the first fraction placeholder writes all
    // fraction digits, and commas write nothing. Only the point at pointAt follows the locale; any
    // later point prints as ".".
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
        case Token::Percent:
            out += QLatin1Char('%');
            break;
        case Token::Exponent: {
            // Digits are padded to the token's width; "E-" shows a sign only for negative
            // exponents, "E+" for both.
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
        case Token::Slash:
            out += QLatin1Char('/');
            break;
        case Token::Denominator:
            out += QString::number(t.width);
            break;
        case Token::Literal:
            out += t.text;
            break;
        default:
            break;
        }
    }
    return out;
}

QString builtinFormatCode(int id)
{
    static const char* const codes[]
        = { "General", "0", "0.00", "#,##0", "#,##0.00", "\"$\"#,##0_);(\"$\"#,##0)",
              "\"$\"#,##0_);[Red](\"$\"#,##0)", "\"$\"#,##0.00_);(\"$\"#,##0.00)",
              "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)", "0%", "0.00%", "0.00E+00", "# ?/?",
              "# ?"
              "?/??",
              "m/d/yyyy", "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM", "h:mm",
              "h:mm:ss", "m/d/yyyy h:mm", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              "#,##0_);(#,##0)", "#,##0_);[Red](#,##0)", "#,##0.00_);(#,##0.00)",
              "#,##0.00_);[Red](#,##0.00)", "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)",
              "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)",
              "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)",
              "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", "mm:ss",
              "[h]:mm:ss", "mm:ss.0", "##0.0E+0", "@" };
    static_assert(sizeof codes / sizeof *codes == 50);
    if (id < 0 || id >= 50 || !codes[id])
        return {};
    return QString::fromLatin1(codes[id]);
}

QString formatGeneral(double value, const QLocale& locale)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const QString digits = localised(generalDigits(std::fabs(value)), locale);
    // The "-" is added only when the digits are not "0".
    return value < 0 && digits != QLatin1String("0") ? QLatin1Char('-') + digits : digits;
}

NumberFormat::NumberFormat(const QString& code)
    : mCode(code)
    , mDateKind(dateKindOf(code))
    , mShowsSeconds(xl::showsSeconds(code))
{
    // mNumberSections keeps, in order, the sections numbers may use; a section with "@" and no
    // digit placeholders is left out unless it is the only one. "0;-0;;@" gives three number
    // sections, the third empty, so zero shows as nothing.
    for (const QString& section : splitSections(code))
        mSections.push_back(std::make_unique<Section>(section));
    // A section for text (one with "@") is never one for numbers, unless it is the only one.
    for (const auto& s : mSections) {
        if (!s->text || s->hasDigits || mSections.size() == 1)
            mNumberSections.push_back(s.get());
        mHasDateSection = mHasDateSection || s->dateKind != DateKind::None;
        mHasConditions = mHasConditions || s->condition.op != Condition::None;
    }
}

NumberFormat::~NumberFormat() = default;

const NumberFormat::Section* NumberFormat::sectionFor(double value, bool* minus) const
{
    *minus = value < 0;
    if (mNumberSections.empty())
        return nullptr;
    // Without conditions, the second of two or more sections takes negatives and drops the minus,
    // since its own code carries any sign, so "0;(0)" shows -5 as (5). With three or more, zero
    // takes the third.
    if (!mHasConditions) {
        // Positive (and zero); negative; zero.
        if (value < 0 && mNumberSections.size() >= 2) {
            *minus = false; // the negative section shows its own sign, if any
            return mNumberSections[1];
        }
        if (value == 0 && mNumberSections.size() >= 3)
            return mNumberSections[2];
        return mNumberSections[0];
    }
    // With conditions the first section whose condition holds shows the value; one without a
    // condition takes every value that reaches it.
    for (const Section* s : mNumberSections)
        if (s->condition.holds(value)) {
            if (s->condition.onlyNegative())
                *minus = false;
            return s;
        }
    return nullptr;
}

DateKind NumberFormat::dateKind(double value) const
{
    bool minus = false;
    const Section* s = sectionFor(value, &minus);
    return s ? s->dateKind : DateKind::None;
}

bool NumberFormat::showsSeconds(double value) const
{
    bool minus = false;
    const Section* s = sectionFor(value, &minus);
    return s && s->showsSeconds;
}

QString NumberFormat::sectionCode(double value) const
{
    bool minus = false;
    const Section* s = sectionFor(value, &minus);
    return s ? s->code : QString();
}

bool NumberFormat::showsDate(double value, bool declaredDate) const
{
    if (dateKind(value) != DateKind::None)
        return true;
    // A cell declared a date (a date format without a code of its own, an ISO date value)
    // shows one unless a section of its code says otherwise.
    return declaredDate && !mHasDateSection;
}

QString NumberFormat::format(double value, const QLocale& locale) const
{
    if (!std::isfinite(value))
        return QString::number(value);
    bool minus = false;
    const Section* section = sectionFor(value, &minus);
    if (!section)
        return formatGeneral(value, locale);
    QString out = section->format(value, locale);
    // -0.004 under "0.00" rounds to "0.00" and stays unsigned; any nonzero digit in the output,
    // literal text included, brings the minus back.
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

QString formatNumber(double value, const QString& pattern, const QLocale& locale)
{
    // The pattern is parsed on every call; a NumberFormat kept across calls tokenizes only once.
    return NumberFormat(pattern).format(value, locale);
}

} // namespace xl
