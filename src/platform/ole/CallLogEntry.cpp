/*
 * Renders one logged automation call as a readable line, so call logs can be compared as text.
 */
#include "CallLogEntry.h"

namespace ole
{

QString CallLogEntry::text() const
{
    if (operation == Operation::Create)
        return QStringLiteral("create ") + member;
    QStringList args;
    for (const Value& argument : arguments)
        args.append(argument.debugText());
    // Indexed by the enum's value, so this order must stay the order of Operation: Create, Get,
    // Set, Call.
    static const char* const names[] = { "create", "get", "set", "call" };
    QString line = QStringLiteral("%1.%2 %3(%4)")
                       .arg(kind, QLatin1String(names[int(operation)]), member,
                           args.join(QStringLiteral(", ")));
    if (operation == Operation::Set)
        line += QStringLiteral(" = ") + value.debugText();
    return line;
}

} // namespace ole
