#pragma once

// Root of the address book's object values: what a labelled value holds when it is neither a
// text nor a number. Polymorphic, so that a value can be taken as its class or refused.
class NSObject
{
public:
    NSObject() = default;
    NSObject(const NSObject&) = default;
    NSObject& operator=(const NSObject&) = default;
    virtual ~NSObject();

    // The class's name, for the message of a refused cast.
    virtual const char* className() const = 0;
};
