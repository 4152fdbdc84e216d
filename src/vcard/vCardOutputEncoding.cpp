#include "vcard/vCardOutputEncoding.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vCardOutputEncoding
{

namespace
{

bool isSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDFFF;
}

// One byte per BMP character, learnt from the converter one character at a time. Taking a
// text apart character by character gives the converter's own result only for a code page
// without shift states; a character that takes any other number of bytes than one (a
// multi-byte code page, or a stateful one that shifts) shows that the table cannot stand in
// for the converter, and the encoding is then always converted whole.
class SingleByteTable
{
public:
    explicit SingleByteTable(const TextEncoding& encoding)
        : mEncoding(encoding)
    {
        mBytes.fill(kUnknown);
    }

    const TextEncoding& encoding() const { return mEncoding; }

    // False when the table cannot stand in for the converter on text; out is then undefined.
    bool encode(QStringView text, QByteArray& out)
    {
        if (!mUsable)
            return false;
        out.resize(text.size());
        char* p = out.data();
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (isSurrogate(u))
                return false; // pairs and lone halves are rare: the converter decides
            std::int16_t byte = mBytes[u];
            if (byte == kUnknown) {
                byte = learn(u);
                if (!mUsable)
                    return false;
            }
            *p++ = char(byte);
        }
        return true;
    }

private:
    static constexpr std::int16_t kUnknown = -1;

    std::int16_t learn(char16_t u)
    {
        const QChar c(u);
        const QByteArray bytes = mEncoding.encode(QStringView(&c, 1));
        if (bytes.size() != 1) {
            mUsable = false;
            return kUnknown;
        }
        mBytes[u] = std::int16_t(uchar(bytes[0]));
        return mBytes[u];
    }

    TextEncoding mEncoding;
    bool mUsable = true;
    std::array<std::int16_t, 0x10000> mBytes;
};

SingleByteTable& tableFor(const TextEncoding& encoding)
{
    // One export uses one encoding, so one table (the last one) is kept per thread.
    thread_local std::unique_ptr<SingleByteTable> table;
    if (!table || table->encoding() != encoding)
        table = std::make_unique<SingleByteTable>(encoding);
    return *table;
}

} // namespace

QByteArray toUtf8(QStringView text)
{
    const char16_t* const data = text.utf16();
    const qsizetype n = text.size();
    // Sized in one pass without early exits, which the compiler can vectorise.
    qsizetype size = n;
    bool surrogates = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = data[i];
        size += (u >= 0x80) + (u >= 0x800);
        surrogates |= isSurrogate(u);
    }
    if (surrogates) {
        QByteArray bytes = text.toUtf8(); // Qt's own handling of pairs and lone halves
        bytes.squeeze();
        return bytes;
    }
    QByteArray bytes(size, Qt::Uninitialized);
    char* p = bytes.data();
    if (size == n) {
        for (qsizetype i = 0; i < n; ++i)
            p[i] = char(data[i]);
        return bytes;
    }
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = data[i];
        if (u < 0x80) {
            *p++ = char(u);
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        }
    }
    return bytes;
}

QByteArray encode(QStringView text, const TextEncoding& encoding)
{
    if (encoding.isNull() || encoding == TextEncoding::utf8())
        return toUtf8(text);
    if (!encoding.isUnicode()) {
        QByteArray bytes;
        if (tableFor(encoding).encode(text, bytes))
            return bytes;
    }
    return encoding.encode(text);
}

} // namespace vCardOutputEncoding
