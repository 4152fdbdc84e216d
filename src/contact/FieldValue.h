#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <variant>

// The value of one contact field: nothing, a text, a list of texts (phones, faxes,
// e-mails) or the photo's bytes.
using FieldValue = std::variant<std::monostate, QString, QStringList, QByteArray>;

// Any field value as one text: nothing gives "", a list its elements joined by ", ",
// bytes one character per byte (Latin-1), so no byte is lost.
QString fieldValueToText(const FieldValue& value);

inline bool fieldValueIsEmptyKind(const FieldValue& value)
{
    return std::holds_alternative<std::monostate>(value);
}
