// Arbitrary bytes through byte-order-mark detection and through decoding, validity tests and
// encoding in a few encodings of every kind (Unicode, single-byte, multi-byte, stateful).
#include "platform/text/ByteOrderMark.h"
#include "platform/text/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const ByteOrderMark mark = ByteOrderMarks::detect(bytes);
    if (ByteOrderMarks::length(mark) > bytes.size())
        std::abort();
    for (const char* name :
        { "UTF-8", "UTF-16", "UTF-32LE", "windows-1252", "Shift_JIS", "ISO-2022-JP", "GB18030" }) {
        const TextEncoding encoding = TextEncoding::fromInternetName(QString::fromLatin1(name));
        if (encoding.isNull())
            continue;
        const QString text = encoding.decode(bytes);
        (void)encoding.isValid(bytes);
        const QByteArray back = encoding.encode(text);
        (void)back;
    }
    return 0;
}
