#pragma once

#include "platform/base/LargeBlocks.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <string>
#include <vector>

// The texts of one list row in a single block: the cell count, the end offset of every cell,
// then the characters of all cells one after another. A row of 30 short texts costs one block
// instead of 30 strings, and about a third of the memory. Cells past the stored count, and
// every cell of a row without a block, are empty.
//
// A row whose characters all fit Latin-1 (most rows of most files) keeps one byte a character,
// which halves the fresh memory a large fill touches. It is widened to UTF-16 in place the first
// time a view of one of its cells is asked for; text() and the view with a scratch string read
// it without widening, for readers that go through every row.
//
// Rows made by a Builder lie side by side in large stores shared by many rows, so a fill of
// 100,000 rows makes a few dozen allocations, not 100,000, and touches fresh memory in large
// pieces. A store goes when its last row goes; a row that is changed moves to a block of its
// own, so an edited or removed row leaves its old place unused until then.
class ListBoxCells
{
    using Store = LargeBlocks::Block;

public:
    ListBoxCells() = default;
    // Trailing empty texts are not stored: they read back empty anyway.
    explicit ListBoxCells(const std::vector<QString>& texts);
    ~ListBoxCells();
    ListBoxCells(ListBoxCells&& other) noexcept;
    ListBoxCells& operator=(ListBoxCells&& other) noexcept;
    ListBoxCells(const ListBoxCells& other);
    ListBoxCells& operator=(const ListBoxCells& other);

    // The number of cells stored, trailing empty ones left out.
    int size() const { return mBlock ? int(mBlock[0] & ~kLatin1) : 0; }
    // The cell's text; empty for any column at or past size(). The view holds until the row
    // is changed.
    QStringView view(int column) const;
    // The same text, in scratch when the row is kept as Latin-1: the view holds until the row
    // or scratch is changed. With longest, at most that many characters from the start, since
    // a reader that looks only at the start of a cell of megabytes should not copy all of it.
    QStringView view(int column, QString& scratch, qsizetype longest = -1) const;
    QString text(int column) const;

    // Replaces one cell; columns between the stored ones and it become empty.
    void set(int column, QStringView text);
    // Keeps the first count cells.
    void truncate(int count);
    // Removes one cell; those to its right move one place left.
    void erase(int column);

    // A row in a block of its own (nothing when all cells are empty), copied once from texts:
    // for a row too large to share a store, whose texts stay put until it is made. between,
    // when given, is called after each few million characters looked at or copied (it may
    // throw).
    static ListBoxCells pack(
        const std::vector<QStringView>& texts, const std::function<void()>& between = {});
    // The characters looked at or copied between two calls of pack's between.
    static constexpr size_t kCharsBetween = size_t(512) << 10;

    // Collects one row's cells, then hands them over packed into the builder's current store.
    // Reused from row to row, a fill loop allocates only now and then.
    class Builder
    {
    public:
        Builder() = default;
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        void append(QStringView text);
        // The row collected so far; the builder starts over.
        ListBoxCells take();
        int size() const { return int(mEnds.size()); }

    private:
        ListBoxCells place();

        std::u16string mChars;
        std::vector<quint32> mEnds;
        std::vector<QStringView> mViews;
        // All collected characters OR-ed: below 0x100 when the row fits Latin-1.
        char16_t mAllBits = 0;
        Store* mStore = nullptr;
        size_t mNextStoreBytes = 0;
    };

private:
    // Set in the count word of a block whose characters are one byte each.
    static constexpr quint32 kLatin1 = quint32(1) << 31;

    // Lays out the block for cells given as views at memory of blockBytes(texts) bytes.
    static size_t storedCount(const std::vector<QStringView>& texts);
    static bool fitsLatin1(const std::vector<QStringView>& texts, size_t count,
        const std::function<void()>& between = {});
    static size_t blockBytes(const std::vector<QStringView>& texts, size_t count, bool latin1);
    // The bytes a block of count cells with chars characters in all takes, not rounded up.
    static size_t layoutBytes(size_t count, size_t chars, bool latin1)
    {
        return sizeof(quint32) * (1 + count) + (latin1 ? 1 : sizeof(char16_t)) * chars;
    }
    static void fill(quint32* block, const std::vector<QStringView>& texts, size_t count,
        bool latin1, const std::function<void()>& between = {});
    bool isLatin1() const { return mBlock && (mBlock[0] & kLatin1); }
    const void* chars() const { return mBlock + 1 + size(); }
    // The cell's characters as offsets into chars().
    quint32 begin(int column) const { return column == 0 ? 0 : mBlock[column]; }
    quint32 end(int column) const { return mBlock[1 + column]; }
    // Views of all stored cells; the row is widened first.
    std::vector<QStringView> views() const;
    // Turns a Latin-1 row into UTF-16 in a block of its own.
    void widen() const;
    void release() noexcept;

    // Mutable: a row is widened on the first view of it, which changes no text.
    mutable quint32* mBlock = nullptr;
    // The shared store the block lies in; nullptr for a block of its own.
    mutable Store* mStore = nullptr;
};
