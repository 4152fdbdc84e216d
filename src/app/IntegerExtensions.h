#pragma once

#include <QLocale>
#include <QString>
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

// The number in decimal with the thousands separators of the locale (22,298 in English), also
// where the locale leaves them out by default (the C locale): counts told to the user.
inline QString toGroupedText(qint64 value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

} // namespace IntegerExtensions
