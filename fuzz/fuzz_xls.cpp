// libFuzzer target: an .xls workbook (compound file, BIFF8 or BIFF5) read from memory, then
// every cell read.
#include "FuzzWorkbook.h"

#include <cstddef>
#include <cstdint>

inline int fuzzXls(const uint8_t* data, size_t size)
{
    auto book = xl::Book::create(false);
    if (book->loadData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        fuzzReadEveryCell(*book);
    return 0;
}

#ifndef TOLVANE_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzXls(data, size);
}
#endif
