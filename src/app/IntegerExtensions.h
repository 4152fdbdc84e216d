#pragma once

#include <QtGlobal>
#include <initializer_list>

namespace IntegerExtensions
{

// Whether value equals one of the candidates (false for none).
inline bool IsAnyOf(qint64 value, std::initializer_list<qint64> candidates)
{
    for (qint64 candidate : candidates)
        if (candidate == value)
            return true;
    return false;
}

} // namespace IntegerExtensions
