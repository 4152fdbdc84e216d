#include "platform/base/BulkHeap.h"

#include "platform/base/HugePages.h"

#include <cstdlib> // defines __GLIBC__

#if defined(__SANITIZE_ADDRESS__)
#define TOLVANE_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TOLVANE_OWN_ALLOCATOR 1
#endif
#endif

#if defined(__GLIBC__) && !defined(TOLVANE_OWN_ALLOCATOR)
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace
{

// glibc's own default: what the heap grows by beyond a request.
constexpr int kDefaultTopPad = 128 * 1024;
// Large enough that most 2 MB blocks of a step lie wholly inside it.
constexpr int kBulkTopPad = 64 * 1024 * 1024;
constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
constexpr std::uintptr_t kPage = 4096;

int gDepth = 0;

char* heapEnd()
{
    return static_cast<char*>(sbrk(0));
}

// What the heap just grew by, lent to the measurement of whether huge pages pay: the rest of the
// block the heap ended in, which holds pages in use, and the first whole block above it, which
// the heap fills next. Pages the reading touches next in any case, whatever is asked. The lent
// part of the block below starts a few pages before the former end, where the free rest of
// the heap may begin.
HugePages::Lent lentFrom(std::uintptr_t seen, std::uintptr_t from, std::uintptr_t to)
{
    constexpr std::uintptr_t kBefore = 16 * kPage;
    const std::uintptr_t page = seen & ~(kPage - 1);
    if (to - from < kHugePage || from == page)
        return {};
    const std::uintptr_t small = std::max(from - kHugePage, page - std::min(page, kBefore));
    return { reinterpret_cast<char*>(small), from - small, reinterpret_cast<char*>(from) };
}

} // namespace

BulkHeap::BulkHeap()
{
    if (gDepth++ == 0)
        mallopt(M_TOP_PAD, kBulkTopPad);
    mSeen = heapEnd();
}

BulkHeap::~BulkHeap()
{
    follow();
    if (--gDepth == 0)
        mallopt(M_TOP_PAD, kDefaultTopPad);
}

void BulkHeap::follow()
{
    char* const end = heapEnd();
    if (end == mSeen || end == reinterpret_cast<char*>(-1))
        return;
    if (end > mSeen) {
        // Only whole 2 MB blocks: the part below is already in use.
        const auto seen = reinterpret_cast<std::uintptr_t>(mSeen);
        const std::uintptr_t from = (seen + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end);
        if (to > from) {
            // Where the choice is still open, it is measured on this memory first: so the
            // reading pays no more than where huge pages are asked for without measuring.
            HugePages::asked([seen, from, to] { return lentFrom(seen, from, to); });
            HugePages::advise(reinterpret_cast<void*>(from), to - from);
        }
    }
    mSeen = end;
}

bool BulkHeap::followsTheHeap()
{
    return true;
}

#else

BulkHeap::BulkHeap() = default;
BulkHeap::~BulkHeap() = default;
void BulkHeap::follow() { }
bool BulkHeap::followsTheHeap()
{
    return false;
}

#endif
