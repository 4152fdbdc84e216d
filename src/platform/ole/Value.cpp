/*
 * Holds one automation value in a variant whose alternatives stand in the order of Type, so type()
 * is the variant's index. The from* factories pick the alternative and so the type. toText,
 * toInt64 and toDate switch on that type and throw TypeMismatchException through mismatch() where
 * no form exists. compare() refuses objects, then tries numbers, then dates, and falls back to
 * texts, while operator== compares the variant as it stands.
 */
#include "Value.h"

#include <cmath>
#include <optional>

#include "platform/base/Exceptions.h"
#include "platform/ole/Dispatch.h"

namespace ole
{

namespace
{

// Uses only operator<, so it serves doubles, integers and QDateTime alike; a NaN against anything
// gives 0.
template <typename T> int sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

[[noreturn]] void mismatch(const Value& value, const char* wanted)
{
    // Gives messages such as "\"abc\" has no integer value", naming the value by debugText().
    throw TypeMismatchException(
        QStringLiteral("%1 has no %2 value").arg(value.debugText(), QLatin1String(wanted)));
}

// A text that reads as a number, for comparisons against numbers.
std::optional<double> numberIn(const QString& text)
{
    bool ok = false;
    // Trimmed, so " 42 " counts as 42; an empty or non-numeric text fails, and compare() then
    // orders it as text.
    const double number = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

Value::Value(const QString& text)
    : mData(text)
{
}

Value::Value(const Object& object)
    : mData(object)
{
    // A nil object is stored as nil, so type() says Nil and isObject() is false for it.
    if (object.isNil())
        mData = std::monostate();
}

Value Value::fromInt32(qint32 number)
{
    Value v;
    v.mData = Int32Box { number };
    return v;
}

Value Value::fromInt64(qint64 number)
{
    Value v;
    v.mData = Int64Box { number };
    return v;
}

Value Value::fromDouble(double number)
{
    Value v;
    v.mData = number;
    return v;
}

Value Value::fromBool(bool flag)
{
    Value v;
    v.mData = flag;
    return v;
}

Value Value::fromDate(const QDateTime& moment)
{
    Value v;
    v.mData = moment;
    return v;
}

// Bool counts as a number, so compare() sets true against 1 and false against 0.
bool Value::isNumber() const
{
    switch (type()) {
    case Type::Int32:
    case Type::Int64:
    case Type::Double:
    case Type::Bool:
        return true;
    default:
        return false;
    }
}

bool Value::isObject() const
{
    return type() == Type::Object;
}

Object Value::toObject() const
{
    if (const auto* object = std::get_if<Object>(&mData))
        return *object;
    return Object();
}

QString Value::toText() const
{
    switch (type()) {
    case Type::Nil:
        return QString();
    case Type::Text:
        return std::get<QString>(mData);
    case Type::Int32:
        return QString::number(std::get<Int32Box>(mData).v);
    case Type::Int64:
        return QString::number(std::get<Int64Box>(mData).v);
    case Type::Double:
        // Fifteen significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
        return QString::number(std::get<double>(mData), 'g', 15);
    case Type::Bool:
        return std::get<bool>(mData) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Date: {
        const QDateTime& moment = std::get<QDateTime>(mData);
        // At midnight only the date is written, as "1980-12-24"; any other time gives the date and
        // the time.
        if (moment.time() == QTime(0, 0))
            return moment.date().toString(Qt::ISODate);
        return moment.toString(Qt::ISODate);
    }
    case Type::Object:
        break;
    }
    mismatch(*this, "text");
}

qint64 Value::toInt64() const
{
    switch (type()) {
    case Type::Nil:
        return 0;
    case Type::Int32:
        return std::get<Int32Box>(mData).v;
    case Type::Int64:
        return std::get<Int64Box>(mData).v;
    case Type::Bool:
        return std::get<bool>(mData) ? 1 : 0;
    case Type::Double: {
        // Rounded half away from zero: 2.5 gives 3 and -2.5 gives -3. The bounds are -2^63 and
        // 2^63; the lower one fits a qint64 and the upper one does not.
        const double number = std::round(std::get<double>(mData));
        // Out-of-range doubles have no 64-bit form; converting them would be undefined.
        if (!std::isfinite(number) || number < -9.2233720368547758e18
            || number >= 9.2233720368547758e18)
            break;
        return qint64(number);
    }
    case Type::Text: {
        bool ok = false;
        // "12" gives 12, but "1.5" or "" fails and ends in mismatch().
        const qint64 number = std::get<QString>(mData).trimmed().toLongLong(&ok);
        if (ok)
            return number;
        break;
    }
    case Type::Date:
    case Type::Object:
        break;
    }
    mismatch(*this, "integer");
}

QDateTime Value::toDate() const
{
    if (const auto* moment = std::get_if<QDateTime>(&mData))
        return *moment;
    mismatch(*this, "date");
}

int Value::compare(const Value& other) const
{
    if (isObject() || other.isObject())
        throw TypeMismatchException(
            QStringLiteral("Cannot compare %1 with %2").arg(debugText(), other.debugText()));
    // Nil counts as a number only against a number: nil against Int32(5) compares 0 with 5 and
    // gives -1, while nil against "a" falls through to texts and compares "" with "a".
    const bool leftNumeric = isNumber() || (isNil() && other.isNumber());
    const bool rightNumeric = other.isNumber() || (other.isNil() && isNumber());
    auto asNumber = [](const Value& v) -> std::optional<double> {
        switch (v.type()) {
        case Type::Nil:
            return 0.0;
        case Type::Int32:
        case Type::Int64:
        case Type::Bool:
            return double(v.toInt64());
        case Type::Double:
            return std::get<double>(v.mData);
        case Type::Text:
            return numberIn(std::get<QString>(v.mData));
        default:
            return std::nullopt;
        }
    };
    // A text that holds no number leaves asNumber empty, so Int32(10) against "abc" compares "10"
    // with "abc" as texts; against "9" it compares 10 with 9 and gives 1.
    if (leftNumeric || rightNumeric) {
        const auto a = asNumber(*this);
        const auto b = asNumber(other);
        if (a && b) {
            // Integers of full width compare exactly, not through doubles.
            if ((type() == Type::Int32 || type() == Type::Int64)
                && (other.type() == Type::Int32 || other.type() == Type::Int64))
                return sign(toInt64(), other.toInt64());
            return sign(*a, *b);
        }
    }
    // A date against a number or a text has no numeric form and is compared by its ISO text.
    if (type() == Type::Date && other.type() == Type::Date)
        return sign(toDate(), other.toDate());
    // Case matters here: "B" comes before "a". The result is reduced to -1, 0 or 1.
    const int order = toText().compare(other.toText(), Qt::CaseSensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool Value::operator==(const Value& other) const
{
    // Different alternatives are never equal, so Int32(1) differs from Int64(1) and Double(1),
    // though compare() calls them equal.
    return mData == other.mData;
}

QString Value::debugText() const
{
    switch (type()) {
    case Type::Nil:
        return QStringLiteral("nil");
    case Type::Text:
        return u'"' + std::get<QString>(mData) + u'"';
    case Type::Int32:
        return QStringLiteral("Int32(%1)").arg(toText());
    case Type::Int64:
        return QStringLiteral("Int64(%1)").arg(toText());
    case Type::Double:
        return QStringLiteral("Double(%1)").arg(toText());
    case Type::Bool:
        return QStringLiteral("Bool(%1)").arg(std::get<bool>(mData) ? "true" : "false");
    case Type::Date:
        return QStringLiteral("Date(%1)").arg(toText());
    case Type::Object:
        return QStringLiteral("Object(%1)").arg(std::get<Object>(mData).kind());
    }
    return QString();
}

} // namespace ole
