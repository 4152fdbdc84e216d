#pragma once

#include <memory>

// A Boolean that can also be missing. As an optional argument a missing object (nullptr)
// means that the matching preference decides; as a cache, that nothing is known yet.
class cBoolean
{
public:
    explicit cBoolean(bool value = false)
        : mValue(value)
    {
    }

    bool mValue;
};

using cBooleanPtr = std::shared_ptr<cBoolean>;
