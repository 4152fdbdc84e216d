#include "platform/text/Utf8Validity.h"

#include <cstdint>
#include <cstring>

namespace Utf8Validity
{

namespace
{

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::uint64_t load8(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Where the first byte at or after p with its high bit set lies; end when there is none.
const unsigned char* skipAscii(const unsigned char* p, const unsigned char* end)
{
    while (end - p >= 16) {
        if ((load8(p) | load8(p + 8)) & kHighBits)
            break;
        p += 16;
    }
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

} // namespace

bool isValid(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (true) {
        p = skipAscii(p, end);
        if (p == end)
            return true;
        const unsigned lead = *p;
        int length;
        std::uint32_t value;
        std::uint32_t least;
        if (lead < 0xC2)
            return false; // a continuation byte alone, or an overlong two-byte form
        if (lead < 0xE0) {
            length = 2;
            value = lead & 0x1F;
            least = 0x80;
        } else if (lead < 0xF0) {
            length = 3;
            value = lead & 0x0F;
            least = 0x800;
        } else if (lead < 0xF8) {
            length = 4;
            value = lead & 0x07;
            least = 0x10000;
        } else if (lead < 0xFC) {
            length = 5;
            value = lead & 0x03;
            least = 0x200000;
        } else if (lead < 0xFE) {
            length = 6;
            value = lead & 0x01;
            least = 0x4000000;
        } else {
            return false;
        }
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            const unsigned next = p[i];
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        if (value < least || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        p += length;
    }
}

} // namespace Utf8Validity
