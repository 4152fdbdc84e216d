#pragma once

#include <QByteArrayView>
#include <vector>

namespace LargeBlocks
{
class Block;
}

// The bytes of the cards of one export, each followed by the line end, side by side in large
// blocks. A 100,000-row export keeps some 50 MB of cards until the save dialog is answered: as
// one heap string apiece they touch fresh pages one at a time, which costs more than writing
// the cards, and the file is then written from many small pieces.
class CardBlocks
{
public:
    CardBlocks() = default;
    ~CardBlocks();
    CardBlocks(CardBlocks&& other) noexcept;
    CardBlocks& operator=(CardBlocks&& other) noexcept;
    CardBlocks(const CardBlocks&) = delete;
    CardBlocks& operator=(const CardBlocks&) = delete;

    // Adds card followed by lineEnd. Throws std::bad_alloc.
    void append(QByteArrayView card, QByteArrayView lineEnd);

    qsizetype size() const { return qsizetype(mCards.size()); }
    bool isEmpty() const { return mCards.empty(); }
    // The card at index, without its line end.
    QByteArrayView card(qsizetype index) const;
    // The card at index with its line end.
    QByteArrayView cardWithLineEnd(qsizetype index) const;
    // The bytes of the cards from index on that lie next to each other in one block, each with
    // its line end, at most about maxBytes (always at least the card at index); count gets the
    // number of cards.
    QByteArrayView run(qsizetype index, qsizetype maxBytes, qsizetype& count) const;

private:
    struct Piece {
        const char* data;
        qsizetype cardSize;
        qsizetype lineEndSize;
    };

    char* room(qsizetype bytes);
    void release() noexcept;

    std::vector<Piece> mCards;
    std::vector<LargeBlocks::Block*> mBlocks;
    size_t mNextBlockBytes = 0;
};
