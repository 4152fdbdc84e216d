/*
 * Allocates reference-counted blocks; a request of a huge page or more is rounded up to whole 2 MB
 * pages, aligned and advised for huge pages, and the last unref frees memory and bookkeeping.
 */
#include "platform/base/LargeBlocks.h"

#include "platform/base/HugePages.h"

#include <cstdlib>
#include <new>

namespace LargeBlocks
{

Block* Block::create(size_t bytes)
{
    const bool huge = bytes >= kHugePageBytes;
    // For example, 3 MB becomes 4 MB, since aligned_alloc wants a size that is a multiple of the
    // alignment.
    if (huge)
        bytes = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    // The bookkeeping first: once the memory is taken, nothing can fail and leak it.
    auto* block = new Block;
    void* memory = huge ? std::aligned_alloc(kHugePageBytes, bytes) : std::malloc(bytes);
    if (!memory) {
        delete block;
        throw std::bad_alloc();
    }
    if (huge)
        HugePages::advise(memory, bytes);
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
