// libFuzzer target: FreeXL input. FreeXL opens by path only, so the bytes go to a temporary
// file first; then every cell is read.
#include "FuzzWorkbook.h"

#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

inline int fuzzXls(const uint8_t* data, size_t size)
{
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    auto book = xl::Book::create(false);
    if (book->load(file.fileName()))
        fuzzReadEveryCell(*book);
    return 0;
}

#ifndef TOLVANE_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzXls(data, size);
}
#endif
