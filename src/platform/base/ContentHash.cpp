/*
 * Buffers incoming bytes until a full 64 KB block is ready and hashes each block into a running
 * seed. The final answer folds in the total size and the leftover tail, so however the input was
 * cut into pieces, the result is the same.
 */
#include "platform/base/ContentHash.h"

#include <QHashFunctions>

void ContentHash::addBlock(const char* block)
{
    // Never seeded with 0, which takes a slower road.
    mHash = quint64(qHashBits(block, size_t(kBlock), size_t(mHash | 1)));
}

void ContentHash::add(QByteArrayView bytes)
{
    mSize += bytes.size();
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    if (!mPending.isEmpty()) {
        const qsizetype taken = std::min(left, kBlock - mPending.size());
        mPending.append(data, taken);
        data += taken;
        left -= taken;
        if (mPending.size() < kBlock)
            return;
        addBlock(mPending.constData());
        mPending.clear();
    }
    for (; left >= kBlock; data += kBlock, left -= kBlock)
        addBlock(data);
    mPending.append(data, left);
}

quint64 ContentHash::result() const
{
    // Reads the state without changing it, so more bytes can still be added after asking for a
    // result.
    return quint64(qHashBits(
        mPending.constData(), size_t(mPending.size()), size_t((mHash ^ quint64(mSize)) | 1)));
}

quint64 ContentHash::of(QByteArrayView bytes)
{
    ContentHash hash;
    hash.add(bytes);
    return hash.result();
}
