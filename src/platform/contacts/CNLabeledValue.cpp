/*
 * Supplies the built-in label texts and two readers of a value: valueText for text-only access,
 * and describeValue for the wording of a refused valueAs cast.
 */
#include "platform/contacts/CNLabeledValue.h"

QString CNLabeledValue::CNLabelHome()
{
    return QStringLiteral("_$!<Home>!$_");
}

QString CNLabeledValue::CNLabelWork()
{
    return QStringLiteral("_$!<Work>!$_");
}

QString CNLabeledValue::CNLabelOther()
{
    return QStringLiteral("_$!<Other>!$_");
}

QString CNLabeledValue::CNLabelURLAddressHomePage()
{
    return QStringLiteral("_$!<HomePage>!$_");
}

QString CNLabeledValue::CNLabelDateAnniversary()
{
    return QStringLiteral("_$!<Anniversary>!$_");
}

QString CNLabeledValue::valueText() const
{
    // get_if yields null for every non-text alternative, so numbers, objects and monostate all
    // give the empty text.
    if (const auto* text = std::get_if<QString>(&Value))
        return *text;
    return QString();
}

QString CNLabeledValue::describeValue() const
{
    if (std::holds_alternative<QString>(Value))
        return QStringLiteral("a text");
    if (std::holds_alternative<double>(Value))
        return QStringLiteral("a number");
    // A null object pointer is checked here, so it reads as "nothing" and is never dereferenced.
    if (const auto* object = std::get_if<std::shared_ptr<NSObject>>(&Value); object && *object)
        return QStringLiteral("a %1").arg(QLatin1String((*object)->className()));
    return QStringLiteral("nothing");
}
