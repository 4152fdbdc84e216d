#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Takes a fuzz input apart into small numbers and texts. Past the end every read answers 0 and
// every text is empty, so any input makes a whole, if small, case.
class FuzzBytes
{
public:
    FuzzBytes(const uint8_t* data, size_t size)
        : mData(data)
        , mSize(size)
    {
    }

    bool atEnd() const { return mPos >= mSize; }
    uint8_t byte() { return mPos < mSize ? mData[mPos++] : 0; }
    // Each read in its own statement: operands of one expression may be read in any order,
    // which would make an input mean one thing to one compiler and another to the next.
    uint16_t u16()
    {
        const uint16_t low = byte();
        const uint16_t high = byte();
        return uint16_t(low | (high << 8));
    }
    uint32_t u32()
    {
        const uint32_t low = u16();
        const uint32_t high = u16();
        return low | (high << 16);
    }
    bool flag() { return byte() & 1; }

    // A text of at most maxCharacters characters, of a length the input gives. Bytes below
    // 0x80 stand for themselves (control characters included); a higher byte and the two
    // after it name any other code point: noncharacters, the private use areas and characters
    // outside the BMP included, lone surrogates never (no text a user has holds them).
    QString text(int maxCharacters)
    {
        const int length = maxCharacters > 0 ? int(byte()) % (maxCharacters + 1) : 0;
        QString out;
        out.reserve(length);
        for (int i = 0; i < length && !atEnd(); ++i) {
            const uint8_t lead = byte();
            if (lead < 0x80) {
                out += QChar(lead);
                continue;
            }
            char32_t codePoint
                = ((char32_t(lead & 0x7F) << 16) | (char32_t(byte()) << 8) | byte()) % 0x110000;
            if (codePoint < 0x80)
                codePoint += 0x80;
            if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
                codePoint += 0x800;
            const char32_t units[] = { codePoint };
            out += QString::fromUcs4(units, 1);
        }
        return out;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};
