#include "vcard/vCardBase64.h"

#include <array>
#include <cstring>

namespace vCardBase64
{

qsizetype foldedSize(qsizetype byteCount, int lineLength)
{
    const qsizetype plainSize = (byteCount + 2) / 3 * 4;
    const qsizetype breaks
        = lineLength > 0 && plainSize > lineLength ? (plainSize - 1) / lineLength : 0;
    return plainSize + breaks * 3;
}

void writeFolded(char16_t* room, const QByteArray& bytes, int lineLength)
{
    // Photos run to kilobytes, and a Base64 copy of them cut into lines and widened piece by
    // piece costs more than the rest of the card. The plain text is written at the end of the
    // room, then its lines are moved forward into place.
    static constexpr char kAlphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Two characters for each 12 bits: half the lookups of one per 6 bits.
    static const std::array<std::array<char16_t, 2>, 4096> kPairs = [] {
        std::array<std::array<char16_t, 2>, 4096> pairs {};
        for (int i = 0; i < 4096; ++i)
            pairs[i] = { char16_t(kAlphabet[i >> 6]), char16_t(kAlphabet[i & 0x3F]) };
        return pairs;
    }();
    const qsizetype plainSize = (bytes.size() + 2) / 3 * 4;
    const qsizetype total = foldedSize(bytes.size(), lineLength);
    const qsizetype breaks = (total - plainSize) / 3;

    char16_t* p = room + total - plainSize;
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const quint32 group = quint32(in[i]) << 16 | quint32(in[i + 1]) << 8 | in[i + 2];
        std::memcpy(p, kPairs[group >> 12].data(), 2 * sizeof(char16_t));
        std::memcpy(p + 2, kPairs[group & 0xFFF].data(), 2 * sizeof(char16_t));
        p += 4;
    }
    if (i < n) {
        const bool two = i + 1 < n;
        const quint32 group = quint32(in[i]) << 16 | (two ? quint32(in[i + 1]) << 8 : 0);
        p[0] = char16_t(kAlphabet[group >> 18]);
        p[1] = char16_t(kAlphabet[(group >> 12) & 0x3F]);
        p[2] = two ? char16_t(kAlphabet[(group >> 6) & 0x3F]) : u'=';
        p[3] = u'=';
    }

    // Line k starts at k * lineLength in the plain text and k * (lineLength + 3) in the folded
    // one, never after its plain position, so moving lines in order overwrites nothing unread.
    const char16_t* plain = room + total - plainSize;
    char16_t* folded = room;
    for (qsizetype k = 0; k <= breaks; ++k) {
        if (k > 0) {
            *folded++ = u'\r';
            *folded++ = u'\n';
            *folded++ = u' ';
        }
        const qsizetype length = k < breaks ? lineLength : plainSize - breaks * lineLength;
        std::memmove(folded, plain, size_t(length) * sizeof(char16_t));
        folded += length;
        plain += length;
    }
}

QString encodeFolded(const QByteArray& bytes, int lineLength)
{
    QString folded;
    folded.resize(foldedSize(bytes.size(), lineLength));
    writeFolded(reinterpret_cast<char16_t*>(folded.data()), bytes, lineLength);
    return folded;
}

} // namespace vCardBase64
