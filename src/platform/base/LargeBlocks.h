#pragma once

#include <atomic>
#include <cstddef>

// Memory for many small objects that live about as long as each other, handed out front to
// back from large blocks. A block of a huge page or more is aligned so the system can back it
// with huge pages: the first touch of fresh memory is a large share of filling a big list, and
// one fault then serves 2 MB instead of 4 KB.
namespace LargeBlocks
{

// Blocks of at least this size get huge pages.
constexpr size_t kHugePageBytes = size_t(2) << 20;

// One block; freed when its last reference goes.
class Block
{
public:
    // A block with room for at least bytes (whole huge pages when that large), holding one
    // reference: the caller's. Throws std::bad_alloc.
    static Block* create(size_t bytes);

    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    void ref() noexcept { mRefs.fetch_add(1, std::memory_order_relaxed); }
    void unref() noexcept;

    size_t room() const { return mCapacity - mUsed; }
    // The next bytes of the block (at most room()); the caller keeps sizes aligned as its
    // objects need, the first piece being aligned for any type.
    char* take(size_t bytes) noexcept
    {
        char* piece = mData + mUsed;
        mUsed += bytes;
        return piece;
    }

private:
    Block() = default;
    ~Block();

    std::atomic<size_t> mRefs { 1 };
    size_t mCapacity = 0;
    size_t mUsed = 0;
    char* mData = nullptr;
};

} // namespace LargeBlocks
