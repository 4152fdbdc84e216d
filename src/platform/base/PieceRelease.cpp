#include "platform/base/PieceRelease.h"

#include <algorithm>
#include <cstdint>
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace PieceRelease
{

void release(QString& text, const std::function<void()>& between)
{
    // Emptied however the loop ends, a throw from between included.
    struct Emptied {
        QString& text;
        ~Emptied() { text = QString(); }
    } emptied { text };
#ifdef __linux__
    const size_t bytes = size_t(text.capacity()) * sizeof(char16_t);
    if (!between || !text.isDetached() || bytes <= kPieceBytes)
        return;
    // Only whole pages inside the buffer: the allocator's own words around it stay.
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(text.data());
    uintptr_t from = (begin + page - 1) & ~(page - 1);
    const uintptr_t to = (begin + bytes) & ~(page - 1);
    while (from < to) {
        const uintptr_t next = from + std::min<uintptr_t>(kPieceBytes, to - from);
        // The text is about to go: its pages read back as zeros until then, which nobody does.
        madvise(reinterpret_cast<void*>(from), next - from, MADV_DONTNEED);
        from = next;
        between();
    }
#endif
}

} // namespace PieceRelease
