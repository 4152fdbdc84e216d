#include "platform/base/LargeBlocks.h"

#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace LargeBlocks
{

Block* Block::create(size_t bytes)
{
    const bool huge = bytes >= kHugePageBytes;
    if (huge)
        bytes = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    // The bookkeeping first: once the memory is taken, nothing can fail and leak it.
    auto* block = new Block;
    void* memory = huge ? std::aligned_alloc(kHugePageBytes, bytes) : std::malloc(bytes);
    if (!memory) {
        delete block;
        throw std::bad_alloc();
    }
#ifdef __linux__
    if (huge)
        madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    block->mData = static_cast<char*>(memory);
    block->mCapacity = bytes;
    return block;
}

Block::~Block()
{
    std::free(mData);
}

void Block::unref() noexcept
{
    if (mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

} // namespace LargeBlocks
