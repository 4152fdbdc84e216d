#pragma once

#include <QList>
#include <QString>
#include <memory>

// Late-bound automation: an object is reached only by member name with a list of argument
// values, the way the program drives Outlook. Which server answers is decided by the program
// identifier the first object is created from.
namespace ole
{

class Dispatch;
class Value;
using Args = QList<Value>;

class Object
{
public:
    // The nil object: every get, set and call on it raises the nil-object error.
    Object() = default;
    explicit Object(std::shared_ptr<Dispatch> target);

    // A new automation object for the program identifier ("Outlook.Application"); raises
    // OLEException when no server can be created for it.
    static Object create(const QString& programId);

    bool isNil() const { return !mTarget; }
    // What kind of object the server says this is ("ContactItem"); empty for nil.
    QString kind() const;

    // A property's value or a method's result: a value, an object, or nil.
    Value get(const QString& member) const;
    Value get(const QString& member, const Args& args) const;
    void set(const QString& member, const Args& args, const Value& value) const;
    // A method called for its effect; its result, if any, is dropped.
    void call(const QString& member) const;
    void call(const QString& member, const Args& args) const;

    // The same server object.
    bool operator==(const Object& other) const { return mTarget == other.mTarget; }
    bool operator!=(const Object& other) const { return !(*this == other); }

private:
    Dispatch& target(const QString& member, const char* operation) const;

    std::shared_ptr<Dispatch> mTarget;
};

// Raises RegistryAccessErrorException when no server is registered for the program identifier;
// returns normally when one is. Stands in for opening the class's registry key.
void openServerRegistration(const QString& programId);

// Raises StoreException when the server cannot take writes now: the simulated Outlook's store
// file cannot be read, does not parse, or cannot be written. Returns normally otherwise, and
// for a server that keeps its own data.
void checkServerWritable(const QString& programId);

} // namespace ole

// Value holds an Object, so it can only be complete after it; users of Object get both.
#include "platform/ole/Value.h"
