// Arbitrary bytes as a column configuration file: the positional reader must answer "invalid"
// or a list of entries, never crash or hang.
#include "import/ColumnConfig.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<ColumnConfig::Entries> read = ColumnConfig::readConfig(bytes);
    if (read) {
        qsizetype total = 0;
        for (const std::optional<QString>& entry : read->entries)
            total += entry ? entry->size() : 0;
        (void)total;
    }
    return 0;
}
