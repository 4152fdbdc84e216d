#pragma once

#include <QString>

#include "platform/ole/Value.h"

namespace ole
{

// One call the program made on the simulated Outlook, as it made it.
struct CallLogEntry {
    enum class Operation { Create, Get, Set, Call };

    QString kind; // the object's kind ("NameSpace"); empty for a creation
    Operation operation = Operation::Get;
    QString member; // as the caller spelled it; the program identifier for a creation
    Args arguments;
    // The value set, or what a get answered (nil for a failed get). Objects here only tell
    // their kind; they answer no calls.
    Value value;

    // One line: `create Outlook.Application`, `NameSpace.get GetDefaultFolder(Int64(10))`,
    // `ContactItem.set FirstName() = "Pat"`, `ContactItem.call Save()`.
    QString text() const;
};

} // namespace ole
