#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include "platform/base/Exceptions.h"
#include "platform/contacts/NSObject.h"

// One entry of an address-book record's lists: a label (one of the built-in labels below, a
// label of the user's own, or empty) and a value whose kind depends on the list.
class CNLabeledValue
{
public:
    // Nothing, a text, a number, or an object (postal address, phone number, profile, ...).
    using Variant = std::variant<std::monostate, QString, double, std::shared_ptr<NSObject>>;

    CNLabeledValue() = default;
    CNLabeledValue(const QString& label, Variant value)
        : Label(label)
        , Value(std::move(value))
    {
    }

    // The address book's built-in labels.
    static QString CNLabelHome();
    static QString CNLabelWork();
    static QString CNLabelOther();
    static QString CNLabelURLAddressHomePage();
    static QString CNLabelDateAnniversary();

    bool valueIsText() const { return std::holds_alternative<QString>(Value); }
    // The value when it is a text; the empty text for every other value.
    QString valueText() const;
    // True when the value is an object of class T.
    template <class T> bool valueIs() const
    {
        const auto* object = std::get_if<std::shared_ptr<NSObject>>(&Value);
        return object && std::dynamic_pointer_cast<T>(*object);
    }
    // The value taken as an object of class T: null when there is no value (nothing, or a
    // null object); TypeMismatchException for a text, a number or an object of another class.
    template <class T> std::shared_ptr<T> valueAs() const;

    QString Label;
    Variant Value;

private:
    // "a text", "a number", "a CNPhoneNumber": what the value is, for a refused cast.
    QString describeValue() const;
};

using CNLabeledValuePtr = std::shared_ptr<CNLabeledValue>;
// A record's list; an element may be null where the address book gave no entry.
using CNLabeledValueList = QList<CNLabeledValuePtr>;

template <class T> std::shared_ptr<T> CNLabeledValue::valueAs() const
{
    if (std::holds_alternative<std::monostate>(Value))
        return nullptr;
    if (const auto* object = std::get_if<std::shared_ptr<NSObject>>(&Value)) {
        if (!*object)
            return nullptr;
        if (auto cast = std::dynamic_pointer_cast<T>(*object))
            return cast;
    }
    throw TypeMismatchException(
        QStringLiteral("%1 is no %2").arg(describeValue(), QLatin1String(T::kClassName)));
}
