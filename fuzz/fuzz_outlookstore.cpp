// Arbitrary bytes as the simulated Outlook's JSON store: loading must never crash or hang,
// a refused document must say why, and an accepted one must write out a document that
// loads again to the same text.
#include "platform/ole/OutlookStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    const auto store = ole::OutlookStore::fromJson(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    if (!store) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    const QByteArray written = store->toJson();
    const auto again = ole::OutlookStore::fromJson(written, &error);
    if (!again || again->toJson() != written)
        std::abort();
    return 0;
}
