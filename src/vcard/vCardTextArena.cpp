/*
 * Hands out QStrings whose characters lie side by side in a shared block: room reserves space, the
 * caller writes characters there, and take ends them with a NUL and gives the text a reference to
 * the block. copy does both steps. When a block runs short, release drops the arena's own
 * reference, and the block is freed once its last text goes.
 */
#include "vcard/vCardTextArena.h"

#include <cstring>

vCardTextArena::~vCardTextArena()
{
    release();
}

void vCardTextArena::release()
{
    if (mBlock && !mBlock->deref())
        QTypedArrayData<char16_t>::deallocate(mBlock);
    mBlock = nullptr;
    mFree = nullptr;
    mLeft = 0;
}

char16_t* vCardTextArena::room(qsizetype count)
{
    Q_ASSERT(count >= 0 && count <= kLongestText);
    // The extra character is the NUL that take writes: with 10 characters left, a count of 9 fits
    // and a count of 10 starts a new block.
    if (mLeft < count + 1) {
        release();
        const auto [block, data] = QTypedArrayData<char16_t>::allocate(kBlockCharacters);
        if (!block)
            qBadAlloc();
        // The arena's own reference; each text adds one.
        mBlock = block;
        mFree = data;
        mLeft = kBlockCharacters;
    }
    return mFree;
}

QString vCardTextArena::take(qsizetype length)
{
    if (length == 0)
        return QString(0, Qt::Uninitialized); // empty, as decoding an empty value gives
    Q_ASSERT(mBlock && length + 1 <= mLeft);
    char16_t* const text = mFree;
    text[length] = u'\0';
    mFree += length + 1;
    mLeft -= length + 1;
    // Each text keeps the block alive after the arena releases it.
    mBlock->ref();
    return QString(QStringPrivate(static_cast<QTypedArrayData<char16_t>*>(mBlock), text, length));
}

QString vCardTextArena::copy(QStringView text)
{
    if (text.size() > kLongestText)
        return text.toString();
    char16_t* const to = room(text.size());
    if (!text.isEmpty())
        std::memcpy(to, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return take(text.size());
}
