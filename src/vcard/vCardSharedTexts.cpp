#include "vcard/vCardSharedTexts.h"

#include "vcard/vCardDecoding.h"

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

} // namespace

QString vCardSharedTexts::text(QByteArrayView value, vCardTextArena& arena)
{
    QString text = shared(value);
    return text.isNull() ? vCardDecoding::unescapeUtf8(value, arena) : text;
}

QString vCardSharedTexts::shared(QByteArrayView value)
{
    if (value.isEmpty() || value.size() > kLongest)
        return QString();
    // Two slots per hash: a hit moves to the first, a new text pushes the first to the second,
    // so a text used on every card outlasts the one-off values that share its hash.
    Slot* pair = mSlots + 2 * (hashOf(value) & (kSets - 1));
    if (QByteArrayView(pair[0].value) == value)
        return pair[0].text;
    if (QByteArrayView(pair[1].value) == value) {
        std::swap(pair[0], pair[1]);
        return pair[0].text;
    }
    pair[1] = std::move(pair[0]);
    pair[0] = { value.toByteArray(), vCardDecoding::unescapeUtf8(value) };
    return pair[0].text;
}
