// libFuzzer target: an .xlsx/.xlsm workbook read from memory, then every cell read.
#include "FuzzWorkbook.h"

#include <cstddef>
#include <cstdint>

inline int fuzzXlsx(const uint8_t* data, size_t size)
{
    auto book = xl::Book::create(true);
    if (book->loadData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        fuzzReadEveryCell(*book);
    return 0;
}

#ifndef TOLVANE_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzXlsx(data, size);
}
#endif
