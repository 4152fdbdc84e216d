#pragma once

#include <QString>

#include "platform/ole/Object.h"

namespace ole
{

// The server side of one automation object. A server answers by member name; the name is
// passed on exactly as the caller spelled it, so the server decides about letter case.
class Dispatch
{
public:
    virtual ~Dispatch();

    virtual QString kind() const = 0;
    virtual Value get(const QString& member, const Args& args) = 0;
    virtual void set(const QString& member, const Args& args, const Value& value) = 0;
    virtual void call(const QString& member, const Args& args) = 0;
};

} // namespace ole
