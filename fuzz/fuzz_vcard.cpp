// libFuzzer target for the vCard reader: arbitrary bytes as a whole file, and as the text of
// one card. Any crash, hang or sanitizer report is a fault; the results themselves are not
// checked here (the reader's tests do that).
#include "contact/Contact.h"
#include "vcard/vCardReader.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const vCardReader::Result result = vCardReader::readBytes(bytes);
    for (const auto& contact : result.contacts)
        if (!contact)
            __builtin_trap();
    const Contact card(bytes);
    (void)card;
    return 0;
}
