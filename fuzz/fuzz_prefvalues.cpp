// Arbitrary stored preference texts through the preference store's readers: booleans,
// integers (through a double), numbers, colours and pictures must read without crashing.
#include "app/cPrefs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)cPrefs::booleanFromText(text);
    (void)cPrefs::integerFromText(text);
    (void)cPrefs::numberFromText(text);
    (void)cPrefs::colorFromText(text);
    (void)cPrefs::pictureFromText(text);
    return 0;
}
