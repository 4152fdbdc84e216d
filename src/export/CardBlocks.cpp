/*
 * Keeps the cards of an export packed one after another in reference-counted large blocks, with
 * one Piece per card recording its start, its size and the size of its line end. append asks room
 * for card plus line end, which reuses the last block while it has space and otherwise opens a new
 * one, so a card never spans two blocks and run can join neighbours by address. Moves hand over
 * the pieces and the block references; release drops every block reference and forgets the pieces.
 */
#include "export/CardBlocks.h"

#include "platform/base/LargeBlocks.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

// Blocks start small, so a short export costs little, and double up to a few huge pages.
constexpr size_t kFirstBlockBytes = size_t(64) << 10;
constexpr size_t kLargestBlockBytes = 4 * LargeBlocks::kHugePageBytes;

} // namespace

CardBlocks::~CardBlocks()
{
    release();
}

CardBlocks::CardBlocks(CardBlocks&& other) noexcept
    : mCards(std::move(other.mCards))
    , mBlocks(std::exchange(other.mBlocks, {}))
    , mNextBlockBytes(std::exchange(other.mNextBlockBytes, 0))
{
    // A moved-from vector is left in an unspecified state, so it is cleared to keep no pieces
    // pointing into blocks it no longer holds.
    other.mCards.clear();
}

CardBlocks& CardBlocks::operator=(CardBlocks&& other) noexcept
{
    // Without this, a self-move would release the very blocks it keeps.
    if (this != &other) {
        release();
        mCards = std::exchange(other.mCards, {});
        mBlocks = std::exchange(other.mBlocks, {});
        mNextBlockBytes = std::exchange(other.mNextBlockBytes, 0);
    }
    return *this;
}

void CardBlocks::release() noexcept
{
    for (LargeBlocks::Block* block : mBlocks)
        block->unref();
    mBlocks.clear();
    mCards.clear();
}

char* CardBlocks::room(qsizetype bytes)
{
    const size_t needed = size_t(bytes);
    if (mBlocks.empty() || mBlocks.back()->room() < needed) {
        // The size doubles only when a new block is needed: the first is 0*2 clamped up to 64 KiB,
        // then 128 KiB, 256 KiB and so on, up to four huge pages.
        mNextBlockBytes = std::clamp(mNextBlockBytes * 2, kFirstBlockBytes, kLargestBlockBytes);
        // A card larger than a block (a large photo) gets a block of its own size.
        LargeBlocks::Block* block = LargeBlocks::Block::create(std::max(mNextBlockBytes, needed));
        // Should the vector fail to grow, the new block is unreferenced before the exception
        // passes on, so it is not lost.
        try {
            mBlocks.push_back(block);
        } catch (...) {
            block->unref();
            throw;
        }
    }
    return mBlocks.back()->take(needed);
}

void CardBlocks::append(QByteArrayView card, QByteArrayView lineEnd)
{
    char* const to = room(card.size() + lineEnd.size());
    // An empty view may hold no pointer at all, which memcpy must not be given.
    if (!card.isEmpty())
        std::memcpy(to, card.data(), size_t(card.size()));
    if (!lineEnd.isEmpty())
        std::memcpy(to + card.size(), lineEnd.data(), size_t(lineEnd.size()));
    // Sizes are kept apart so card() can leave the line end off while run() and cardWithLineEnd()
    // include it.
    mCards.push_back({ to, card.size(), lineEnd.size() });
}

QByteArrayView CardBlocks::card(qsizetype index) const
{
    const Piece& piece = mCards[size_t(index)];
    return { piece.data, piece.cardSize };
}

QByteArrayView CardBlocks::cardWithLineEnd(qsizetype index) const
{
    const Piece& piece = mCards[size_t(index)];
    return { piece.data, piece.cardSize + piece.lineEndSize };
}

QByteArrayView CardBlocks::run(qsizetype index, qsizetype maxBytes, qsizetype& count) const
{
    const Piece& first = mCards[size_t(index)];
    const char* end = first.data + first.cardSize + first.lineEndSize;
    qsizetype k = index + 1;
    for (; k < size(); ++k) {
        const Piece& next = mCards[size_t(k)];
        // Stops at a card that does not start where the last ended (a new block) or once maxBytes
        // is reached; the test precedes each addition, so a run may pass maxBytes by one card.
        // Cards of 40 bytes with maxBytes 100: 40, 80, 120, then stop, count 3.
        if (next.data != end || end - first.data >= maxBytes)
            break;
        end += next.cardSize + next.lineEndSize;
    }
    count = k - index;
    return { first.data, end - first.data };
}
