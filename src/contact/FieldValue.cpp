/*
 * Flattens a FieldValue into one text by trying each alternative in turn; monostate matches none
 * and gives an empty string.
 */
#include "FieldValue.h"

QString fieldValueToText(const FieldValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* list = std::get_if<QStringList>(&value))
        return list->join(QStringLiteral(", "));
    if (const auto* bytes = std::get_if<QByteArray>(&value))
        return QString::fromLatin1(*bytes);
    return QString();
}
