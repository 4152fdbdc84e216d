#include "platform/text/Utf8Validity.h"

#include <cstdint>
#include <cstring>
#include <iterator>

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

// The forms by their lead byte: two to six bytes, and the smallest value each may carry.
struct Form {
    unsigned leadBelow;
    int length;
    unsigned leadBits;
    std::uint32_t least;
};
constexpr Form kForms[] = {
    { 0xE0, 2, 0x1F, 0x80 },
    { 0xF0, 3, 0x0F, 0x800 },
    { 0xF8, 4, 0x07, 0x10000 },
    { 0xFC, 5, 0x03, 0x200000 },
    { 0xFE, 6, 0x01, 0x4000000 },
};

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
        // A continuation byte alone, or an overlong two-byte form.
        if (lead < 0xC2)
            return false;
        const Form* form = std::begin(kForms);
        while (form != std::end(kForms) && lead >= form->leadBelow)
            ++form;
        if (form == std::end(kForms))
            return false;
        const int length = form->length;
        std::uint32_t value = lead & form->leadBits;
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            const unsigned next = p[i];
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        if (value < form->least || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        p += length;
    }
}

} // namespace Utf8Validity
