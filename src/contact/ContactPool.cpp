#include "contact/ContactPool.h"

#include "contact/Contact.h"
#include "platform/base/LargeBlocks.h"

#include <algorithm>
#include <cstddef>
#include <new>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace
{

using LargeBlocks::Block;

// Blocks start small, so a short list costs little, and double up to one huge page.
constexpr size_t kFirstBlockBytes = size_t(64) << 10;
constexpr size_t kLargestBlockBytes = LargeBlocks::kHugePageBytes;
constexpr size_t kAlign = alignof(std::max_align_t);

constexpr size_t roundUp(size_t bytes)
{
    return (bytes + kAlign - 1) & ~(kAlign - 1);
}

// Each object is preceded by the block it lies in, so it can be given back. Its place is not
// used again: contacts of a grid go together, when the grid is emptied or closed.
struct alignas(kAlign) SlotHeader {
    Block* block;
};

class Pool
{
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool()
    {
        if (mCurrent)
            mCurrent->unref();
    }

    void* take(size_t bytes)
    {
        const size_t slot = sizeof(SlotHeader) + roundUp(bytes);
        if (!mCurrent || mCurrent->room() < slot) {
            mNextBytes
                = std::clamp(std::max(mNextBytes * 2, slot), kFirstBlockBytes, kLargestBlockBytes);
            // The new block's one reference is the pool's own.
            Block* block = Block::create(std::max(mNextBytes, slot));
            if (mCurrent)
                mCurrent->unref();
            mCurrent = block;
        }
        auto* header = new (mCurrent->take(slot)) SlotHeader { mCurrent };
        mCurrent->ref();
        return header + 1;
    }

    static void give(void* object) noexcept
    {
        SlotHeader* header = static_cast<SlotHeader*>(object) - 1;
        Block* block = header->block;
        ASAN_POISON_MEMORY_REGION(header, sizeof(SlotHeader));
        block->unref();
    }

private:
    Block* mCurrent = nullptr;
    size_t mNextBytes = 0;
};

// Contacts are made on the interface thread; a pool per thread needs no lock wherever else
// one is made. Blocks count their references atomically, so a contact may go on any thread.
thread_local Pool tPool;

template <typename T> struct PoolAllocator {
    using value_type = T;

    PoolAllocator() = default;
    template <typename U> PoolAllocator(const PoolAllocator<U>&) noexcept { }

    T* allocate(size_t count)
    {
        static_assert(alignof(T) <= kAlign);
        return static_cast<T*>(tPool.take(sizeof(T) * count));
    }
    void deallocate(T* object, size_t count) noexcept
    {
        ASAN_POISON_MEMORY_REGION(object, sizeof(T) * count);
        Pool::give(object);
    }

    template <typename U> bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const PoolAllocator<U>&) const noexcept { return false; }
};

} // namespace

namespace ContactPool
{

std::shared_ptr<Contact> make()
{
    return std::allocate_shared<Contact>(PoolAllocator<Contact>());
}

} // namespace ContactPool
