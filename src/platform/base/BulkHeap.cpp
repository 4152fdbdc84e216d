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

#include <cstdint>

namespace
{

// glibc's own default: what the heap grows by beyond a request.
constexpr int kDefaultTopPad = 128 * 1024;
// Large enough that most 2 MB blocks of a step lie wholly inside it.
constexpr int kBulkTopPad = 64 * 1024 * 1024;
constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;

int gDepth = 0;

char* heapEnd()
{
    return static_cast<char*>(sbrk(0));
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
        const std::uintptr_t from
            = (reinterpret_cast<std::uintptr_t>(mSeen) + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end);
        if (to > from)
            HugePages::advise(reinterpret_cast<void*>(from), to - from);
    }
    mSeen = end;
}

#else

BulkHeap::BulkHeap() = default;
BulkHeap::~BulkHeap() = default;
void BulkHeap::follow() { }

#endif
