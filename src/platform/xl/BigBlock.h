#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>

namespace xl
{

// Grows a malloc block with realloc (large blocks are remapped, not copied) and asks for
// transparent huge pages on large blocks: filling a million-cell sheet otherwise spends much of
// its time in page faults.
inline void* growBlock(void* block, size_t bytes)
{
    void* grown = std::realloc(block, bytes);
    if (!grown)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    constexpr size_t kHuge = size_t(2) << 20;
    if (bytes >= 2 * kHuge) {
        const auto start = (reinterpret_cast<uintptr_t>(grown) + kHuge - 1) & ~(kHuge - 1);
        const auto end = (reinterpret_cast<uintptr_t>(grown) + bytes) & ~(kHuge - 1);
        if (end > start)
            madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
#endif
    return grown;
}

// A growable array of plain values over growBlock.
template <typename T> class BigArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    BigArray() = default;
    BigArray(const BigArray&) = delete;
    BigArray& operator=(const BigArray&) = delete;
    ~BigArray() { std::free(mData); }

    size_t size() const { return mSize; }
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
            mData = static_cast<T*>(growBlock(mData, n * sizeof(T)));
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
