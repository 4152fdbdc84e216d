#include "vcard/vCardSharedTexts.h"

#include "vcard/vCardDecoding.h"

#include <QHash>
#include <QLatin1String>

QString vCardSharedTexts::text(QByteArrayView value)
{
    if (value.isEmpty() || value.size() > kLongest)
        return vCardDecoding::unescapeUtf8(value);
    for (char c : value)
        if (uchar(c) >= 0x80 || c == '\\')
            return vCardDecoding::unescapeUtf8(value);
    const QLatin1String latin(value.data(), value.size());
    // Two slots per hash: a hit moves to the first, a new text pushes the first to the second,
    // so a text used on every card outlasts the one-off values that share its hash.
    QString* pair = mSlots + 2 * (qHash(value) & (kSets - 1));
    if (pair[0] == latin)
        return pair[0];
    if (pair[1] == latin) {
        pair[0].swap(pair[1]);
        return pair[0];
    }
    pair[1] = std::move(pair[0]);
    pair[0] = QString(latin);
    return pair[0];
}
