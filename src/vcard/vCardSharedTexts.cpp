#include "vcard/vCardSharedTexts.h"

#include "vcard/vCardDecoding.h"

#include <QLatin1String>

#include <algorithm>
#include <cstring>

namespace
{

// A hash of the first and last eight bytes and the length: values that recur differ from the
// values beside them at one end or the other (a name, a number), and the hash costs a few
// instructions instead of a pass over every byte.
size_t hashOf(QByteArrayView value)
{
    const qsizetype n = value.size();
    quint64 head = 0;
    quint64 tail = 0;
    std::memcpy(&head, value.data(), size_t(std::min<qsizetype>(n, 8)));
    if (n > 8)
        std::memcpy(&tail, value.data() + std::max<qsizetype>(8, n - 8),
            size_t(n - std::max<qsizetype>(8, n - 8)));
    const quint64 mixed
        = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ quint64(n);
    return size_t(mixed ^ (mixed >> 29));
}

bool isShareable(QByteArrayView value)
{
    for (char c : value)
        if (uchar(c) >= 0x80 || c == '\\')
            return false;
    return true;
}

} // namespace

QString vCardSharedTexts::text(QByteArrayView value, vCardTextArena& arena)
{
    QString text = shared(value);
    return text.isNull() ? vCardDecoding::unescapeUtf8(value, arena) : text;
}

QString vCardSharedTexts::text(QByteArrayView value)
{
    QString text = shared(value);
    return text.isNull() ? vCardDecoding::unescapeUtf8(value) : text;
}

QString vCardSharedTexts::shared(QByteArrayView value)
{
    if (value.isEmpty() || value.size() > kLongest || !isShareable(value))
        return QString();
    const QLatin1String latin(value.data(), value.size());
    // Two slots per hash: a hit moves to the first, a new text pushes the first to the second,
    // so a text used on every card outlasts the one-off values that share its hash.
    QString* pair = mSlots + 2 * (hashOf(value) & (kSets - 1));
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
