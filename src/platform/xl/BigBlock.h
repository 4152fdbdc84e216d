#pragma once

#include "platform/base/HugePages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>

namespace xl
{

// Blocks for the cells and texts of a sheet, which grow by doubling to hundreds of megabytes.
// On Linux each block is a mapping of its own: growing it moves page tables instead of copying
// the bytes (realloc copies whenever glibc's moving mmap threshold put the block in the heap,
// and that copy showed as a quarter of building a large book), and fresh pages come as
// transparent huge pages where the system allows. Elsewhere realloc and free. Callers pass the
// byte sizes they asked for before.
#if defined(__linux__) && defined(MREMAP_MAYMOVE)
inline size_t blockBytes(size_t bytes)
{
    constexpr size_t kPage = 4096;
    return (bytes + kPage - 1) & ~(kPage - 1);
}

inline void* growBlock(void* block, size_t oldBytes, size_t bytes)
{
    void* grown = block ? mremap(block, blockBytes(oldBytes), blockBytes(bytes), MREMAP_MAYMOVE)
                        : mmap(nullptr, blockBytes(bytes), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED)
        throw std::bad_alloc();
    if (bytes >= (size_t(2) << 20))
        HugePages::advise(grown, blockBytes(bytes));
    return grown;
}

inline void freeBlock(void* block, size_t bytes)
{
    if (block)
        munmap(block, blockBytes(bytes));
}
#else
inline void* growBlock(void* block, size_t, size_t bytes)
{
    void* grown = std::realloc(block, bytes);
    if (!grown)
        throw std::bad_alloc();
    return grown;
}

inline void freeBlock(void* block, size_t)
{
    std::free(block);
}
#endif

// A growable array of plain values over growBlock.
template <typename T> class BigArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    BigArray() = default;
    BigArray(const BigArray&) = delete;
    BigArray& operator=(const BigArray&) = delete;
    ~BigArray() { freeBlock(mData, mCapacity * sizeof(T)); }

    size_t size() const { return mSize; }
    size_t capacity() const { return mCapacity; }
    bool empty() const { return mSize == 0; }
    T* begin() { return mData; }
    T* end() { return mData + mSize; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mSize; }
    T& operator[](size_t i) { return mData[i]; }
    const T& operator[](size_t i) const { return mData[i]; }
    T& front() { return mData[0]; }
    T& back() { return mData[mSize - 1]; }
    const T& front() const { return mData[0]; }
    const T& back() const { return mData[mSize - 1]; }

    void reserve(size_t n)
    {
        if (n > mCapacity) {
            mData = static_cast<T*>(growBlock(mData, mCapacity * sizeof(T), n * sizeof(T)));
            mCapacity = n;
        }
    }
    void push_back(const T& value)
    {
        if (mSize == mCapacity)
            reserve(mCapacity < 1024 ? 1024 : mCapacity * 2);
        mData[mSize++] = value;
    }
    // Shrinks only.
    void resize(size_t n)
    {
        if (n < mSize)
            mSize = n;
    }

private:
    T* mData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
};

} // namespace xl
