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
    int size() const { return mBlock ? int(mBlock[0]) : 0; }
    // The cell's text; empty for any column at or past size().
    QStringView view(int column) const;
    QString text(int column) const { return view(column).toString(); }

    // Replaces one cell; columns between the stored ones and it become empty.
    void set(int column, QStringView text);
    // Keeps the first count cells.
    void truncate(int count);
    // Removes one cell; those to its right move one place left.
    void erase(int column);

    // A row in a block of its own (nothing when all cells are empty), copied once from texts:
    // for a row too large to share a store, whose texts stay put until it is made. between,
    // when given, is called after each few million characters copied (it may throw).
    static ListBoxCells pack(
        const std::vector<QStringView>& texts, const std::function<void()>& between = {});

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
        Store* mStore = nullptr;
        size_t mNextStoreBytes = 0;
    };

private:
    // Lays out the block for cells given as views at memory of blockBytes(texts) bytes.
    static size_t storedCount(const std::vector<QStringView>& texts);
    static size_t blockBytes(const std::vector<QStringView>& texts, size_t count);
    static void fill(quint32* block, const std::vector<QStringView>& texts, size_t count,
        const std::function<void()>& between = {});
    const char16_t* chars() const
    {
        return reinterpret_cast<const char16_t*>(mBlock + 1 + mBlock[0]);
    }
    std::vector<QStringView> views() const;
    void release() noexcept;

    quint32* mBlock = nullptr;
    // The shared store the block lies in; nullptr for a block of its own.
    Store* mStore = nullptr;
};
