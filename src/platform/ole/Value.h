#pragma once

#include <QDateTime>
#include <QString>
#include <variant>

#include "platform/ole/Object.h"

namespace ole
{

// One automation value: nil, a text, a 32- or 64-bit integer, a double, a Boolean, a date or
// an object. Integers keep their width, because a server may insist on one.
class Value
{
public:
    enum class Type { Nil, Text, Int32, Int64, Double, Bool, Date, Object };

    Value() = default;
    Value(const QString& text);
    Value(const Object& object);

    static Value fromInt32(qint32 number);
    static Value fromInt64(qint64 number);
    static Value fromDouble(double number);
    static Value fromBool(bool flag);
    static Value fromDate(const QDateTime& moment);

    Type type() const { return Type(mData.index()); }
    bool isNil() const { return type() == Type::Nil; }
    bool isNumber() const;
    // True for an object that is not nil.
    bool isObject() const;

    // The object held; the nil object for any other value.
    Object toObject() const;
    // Nil gives "", numbers their decimal form, Booleans "True"/"False", dates ISO 8601 (the
    // date alone at midnight). An object has no text: TypeMismatchException.
    QString toText() const;
    // Nil gives 0, a double is rounded, a text must hold an integer; anything else raises
    // TypeMismatchException.
    qint64 toInt64() const;
    // The date held; TypeMismatchException for anything else.
    QDateTime toDate() const;

    // Negative, 0 or positive as this value is less than, equal to or greater than other.
    // Numbers compare as numbers (also with a text holding a number), texts byte for byte,
    // nil as "" against a text and as 0 against a number. Objects do not compare:
    // TypeMismatchException.
    int compare(const Value& other) const;

    // Same type and same content (objects: the same server object).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // The value with its type, for logs and test messages: "text", Int32(1), Int64(2),
    // Double(1.5), Bool(true), Date(1980-12-24), nil, Object(ContactItem).
    QString debugText() const;

private:
    struct Int32Box {
        qint32 v;
        bool operator==(const Int32Box&) const = default;
    };
    struct Int64Box {
        qint64 v;
        bool operator==(const Int64Box&) const = default;
    };
    std::variant<std::monostate, QString, Int32Box, Int64Box, double, bool, QDateTime, Object>
        mData;
};

} // namespace ole
