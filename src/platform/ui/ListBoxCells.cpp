/*
 * Packs a row's cell texts into one block: a first word holding the count and a Latin-1 flag, then
 * one cumulative end offset per cell, then the characters, one byte each when every character is
 * below 0x100 and two bytes otherwise. pack() checks the texts with fitsLatin1, sizes the block
 * with blockBytes and writes it with fill; the Builder collects one row at a time and carves small
 * rows out of shared, reference-counted stores. Reading a one-byte row through view() first widens
 * it to two bytes in place. Every change rebuilds the whole row from views() through pack().
 */
#include "platform/ui/ListBoxCells.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace
{

// Stores start small, so a short list costs little, and double up to this size.
constexpr size_t kFirstStoreBytes = size_t(64) << 10;
// Stores never grow past this size, and place() gives any row over a quarter of it a block of its
// own.
constexpr size_t kLargestStoreBytes = size_t(4) << 20;

} // namespace

// ---- Layout ----

namespace
{

// OR of all characters: below 0x100 when every one fits Latin-1. Branch-free, so the compiler
// runs it over many characters at a time.
char16_t allBits(const char16_t* chars, size_t size)
{
    // For example, 'a' (0x61) | 'é' (0xE9) gives 0xE9, which still fits; adding 'Ā' (0x100) sets
    // bit 8 and the result no longer fits.
    char16_t bits = 0;
    for (size_t i = 0; i < size; ++i)
        bits |= chars[i];
    return bits;
}

// Keeps only the low byte, so it is only called after the check has shown that every character is
// below 0x100.
void narrow(char* out, const char16_t* from, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        out[i] = char(from[i]);
}

// The uchar cast zero-extends, so byte 0xE9 becomes U+00E9 and not a sign-extended 0xFFE9.
void widenInto(char16_t* out, const char* from, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        out[i] = char16_t(uchar(from[i]));
}

const char16_t* utf16Of(QStringView text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

// Trailing empty texts are not stored: {"a","",""} gives 1, and all-empty input gives 0, which
// makes pack() return an empty row.
size_t ListBoxCells::storedCount(const std::vector<QStringView>& texts)
{
    size_t count = texts.size();
    while (count > 0 && texts[count - 1].isEmpty())
        --count;
    return count;
}

bool ListBoxCells::fitsLatin1(
    const std::vector<QStringView>& texts, size_t count, const std::function<void()>& between)
{
    char16_t bits = 0;
    size_t sinceBetween = 0;
    // The loop stops at the first character of 0x100 or above, since that one character already
    // makes the block two bytes wide.
    for (size_t i = 0; i < count && bits < 0x100; ++i) {
        const char16_t* chars = utf16Of(texts[i]);
        const size_t size = size_t(texts[i].size());
        // A cell of hundreds of millions of characters takes a second to look at.
        for (size_t done = 0; done < size && bits < 0x100;) {
            // Without between, a cell is read in one part; with it, parts are at most
            // kCharsBetween long, so between runs after about every kCharsBetween characters.
            const size_t part = between ? std::min(size - done, kCharsBetween) : size - done;
            bits |= allBits(chars + done, part);
            done += part;
            sinceBetween += part;
            if (between && sinceBetween >= kCharsBetween && bits < 0x100) {
                between();
                sinceBetween = 0;
            }
        }
    }
    return bits < 0x100;
}

size_t ListBoxCells::blockBytes(const std::vector<QStringView>& texts, size_t count, bool latin1)
{
    size_t total = 0;
    for (size_t i = 0; i < count; ++i)
        total += size_t(texts[i].size());
    // Rounded up so the next block in a store starts aligned for its counts.
    const size_t bytes = layoutBytes(count, total, latin1);
    // Rounds up to a multiple of quint32's alignment; with an alignment of 4, 13 bytes become 16.
    return (bytes + alignof(quint32) - 1) & ~(alignof(quint32) - 1);
}

void ListBoxCells::fill(quint32* block, const std::vector<QStringView>& texts, size_t count,
    bool latin1, const std::function<void()>& between)
{
    // The character area begins after the count word and the count end offsets; its offsets count
    // bytes for one-byte rows and char16_t units otherwise.
    block[0] = quint32(count) | (latin1 ? kLatin1 : 0);
    void* const chars = block + 1 + count;
    quint32 end = 0;
    size_t sinceBetween = 0;
    for (size_t i = 0; i < count; ++i) {
        const QStringView text = texts[i];
        const char16_t* from = utf16Of(text);
        for (size_t done = 0, size = size_t(text.size()); done < size;) {
            const size_t part = between ? std::min(size - done, kCharsBetween) : size - done;
            if (latin1)
                narrow(static_cast<char*>(chars) + end + done, from + done, part);
            else
                std::memcpy(static_cast<char16_t*>(chars) + end + done, from + done, 2 * part);
            done += part;
            sinceBetween += part;
            if (between && sinceBetween >= kCharsBetween) {
                between();
                sinceBetween = 0;
            }
        }
        end += quint32(text.size());
        // Ends are cumulative, so cells "ab" and "cde" store 2 and 5, and each cell begins where
        // the previous one ended.
        block[1 + i] = end;
    }
}

ListBoxCells ListBoxCells::pack(
    const std::vector<QStringView>& texts, const std::function<void()>& between)
{
    const size_t count = storedCount(texts);
    ListBoxCells cells;
    if (count == 0)
        return cells;
    const bool latin1 = fitsLatin1(texts, count, between);
    auto* block = static_cast<quint32*>(std::malloc(blockBytes(texts, count, latin1)));
    if (!block)
        throw std::bad_alloc();
    // The block is its own until it is handed over: a throw from between must not leak it.
    std::unique_ptr<quint32, decltype(&std::free)> owned(block, &std::free);
    fill(block, texts, count, latin1, between);
    cells.mBlock = owned.release();
    return cells;
}

// This runs on a const row because readers only ask for a view, but it replaces the block itself;
// offsets are copied unchanged and only the characters grow to two bytes.
void ListBoxCells::widen() const
{
    const auto count = size_t(size());
    const size_t total = count == 0 ? 0 : end(int(count) - 1);
    auto* block = static_cast<quint32*>(std::malloc(layoutBytes(count, total, false)));
    if (!block)
        throw std::bad_alloc();
    block[0] = quint32(count);
    std::memcpy(block + 1, mBlock + 1, sizeof(quint32) * count);
    widenInto(
        reinterpret_cast<char16_t*>(block + 1 + count), static_cast<const char*>(chars()), total);
    // The one-byte block goes with this stand-in.
    ListBoxCells old;
    // old takes over the one-byte block and its store, so its destructor frees or unrefs them when
    // widen returns.
    old.mBlock = std::exchange(mBlock, block);
    old.mStore = std::exchange(mStore, nullptr);
}

// ---- Life time ----

void ListBoxCells::release() noexcept
{
    // A block carved from a store is never freed on its own; the row drops its reference, and the
    // store goes with its last one.
    if (mStore)
        mStore->unref();
    else
        std::free(mBlock);
    mBlock = nullptr;
    mStore = nullptr;
}

ListBoxCells::~ListBoxCells()
{
    release();
}

ListBoxCells::ListBoxCells(ListBoxCells&& other) noexcept
    : mBlock(std::exchange(other.mBlock, nullptr))
    , mStore(std::exchange(other.mStore, nullptr))
{
}

ListBoxCells& ListBoxCells::operator=(ListBoxCells&& other) noexcept
{
    if (this != &other) {
        release();
        mBlock = std::exchange(other.mBlock, nullptr);
        mStore = std::exchange(other.mStore, nullptr);
    }
    return *this;
}

ListBoxCells::ListBoxCells(const std::vector<QString>& texts)
{
    std::vector<QStringView> views;
    views.reserve(texts.size());
    for (const QString& text : texts)
        views.emplace_back(text);
    *this = pack(views);
}

ListBoxCells::ListBoxCells(const ListBoxCells& other)
{
    *this = other;
}

ListBoxCells& ListBoxCells::operator=(const ListBoxCells& other)
{
    if (this == &other)
        return *this;
    // Copying an empty row leaves this row empty as well.
    if (other.size() == 0) {
        release();
        return *this;
    }
    // The block as it is, Latin-1 or not: its layout does not depend on where it lies.
    const auto count = size_t(other.size());
    const size_t bytes = layoutBytes(count, other.end(int(count) - 1), other.isLatin1());
    // A copy always gets a malloc'd block of its own, even when other lies in a store. The
    // allocation comes before release(), so a failure leaves this row unchanged.
    auto* block = static_cast<quint32*>(std::malloc(bytes));
    if (!block)
        throw std::bad_alloc();
    std::memcpy(block, other.mBlock, bytes);
    release();
    mBlock = block;
    return *this;
}

// ---- Reading and changing ----

QStringView ListBoxCells::view(int column) const
{
    // Columns past the stored count, such as trailing empty cells, read as empty.
    if (column < 0 || column >= size())
        return {};
    if (isLatin1())
        widen();
    return QStringView(static_cast<const char16_t*>(chars()) + begin(column),
        qsizetype(end(column) - begin(column)));
}

// A negative longest means no limit. A one-byte row is copied into scratch, at most longest
// characters, instead of being widened, so it stays compact.
QStringView ListBoxCells::view(int column, QString& scratch, qsizetype longest) const
{
    if (column < 0 || column >= size())
        return {};
    if (!isLatin1()) {
        const QStringView whole = view(column);
        return longest < 0 ? whole : whole.first(std::min(whole.size(), longest));
    }
    qsizetype length = qsizetype(end(column) - begin(column));
    if (longest >= 0)
        length = std::min(length, longest);
    scratch = QLatin1StringView(static_cast<const char*>(chars()) + begin(column), length);
    return scratch;
}

QString ListBoxCells::text(int column) const
{
    if (column < 0 || column >= size())
        return {};
    // A one-byte cell converts straight to a QString without widening the row.
    if (isLatin1())
        return QLatin1StringView(static_cast<const char*>(chars()) + begin(column),
            qsizetype(end(column) - begin(column)));
    return view(column).toString();
}

std::vector<QStringView> ListBoxCells::views() const
{
    std::vector<QStringView> all;
    all.reserve(size_t(size()));
    for (int c = 0; c < size(); ++c)
        all.push_back(view(c));
    return all;
}

void ListBoxCells::set(int column, QStringView text)
{
    // A negative column is ignored, and an empty text past the end changes nothing because
    // trailing empty cells are not stored anyway.
    if (column < 0)
        return;
    if (column >= size() && text.isEmpty())
        return;
    // The views may point into this row's own block (text too): pack() reads them all before
    // the assignment lets the old block go.
    std::vector<QStringView> all = views();
    if (size_t(column) >= all.size())
        all.resize(size_t(column) + 1);
    all[size_t(column)] = text;
    *this = pack(all);
}

void ListBoxCells::truncate(int count)
{
    // A negative count clears the row; a count at or above the size leaves it as it is.
    if (count >= size())
        return;
    std::vector<QStringView> all = views();
    all.resize(size_t(std::max(0, count)));
    *this = pack(all);
}

void ListBoxCells::erase(int column)
{
    if (column < 0 || column >= size())
        return;
    std::vector<QStringView> all = views();
    // The cells to the right of the erased column each move one place left.
    all.erase(all.begin() + column);
    *this = pack(all);
}

// ---- Builder ----

ListBoxCells::Builder::~Builder()
{
    // Only the builder's own reference is dropped; rows placed in the store keep it alive.
    if (mStore)
        mStore->unref();
}

void ListBoxCells::Builder::append(QStringView text)
{
    // An empty text adds only an end offset; no characters are added and the Latin-1 bits are
    // unchanged.
    if (!text.isEmpty()) {
        const char16_t* from = utf16Of(text);
        mAllBits |= allBits(from, size_t(text.size()));
        mChars.append(from, size_t(text.size()));
    }
    mEnds.push_back(quint32(mChars.size()));
}

ListBoxCells ListBoxCells::Builder::take()
{
    // The views are made only once every text of the row is in, because they point into mChars as
    // it is now.
    mViews.clear();
    quint32 begin = 0;
    for (const quint32 end : mEnds) {
        mViews.emplace_back(mChars.data() + begin, qsizetype(end - begin));
        begin = end;
    }
    ListBoxCells cells = place();
    // Only now: the views point into the collected characters.
    mChars.clear();
    mEnds.clear();
    mViews.clear();
    mAllBits = 0;
    return cells;
}

ListBoxCells ListBoxCells::Builder::place()
{
    const size_t count = storedCount(mViews);
    if (count == 0)
        return {};
    // mAllBits is the OR of every character appended since the last take(), so it decides the
    // width of the whole row.
    const bool latin1 = mAllBits < 0x100;
    const size_t bytes = blockBytes(mViews, count, latin1);
    // A row too large for a store gets a block of its own.
    if (bytes > kLargestStoreBytes / 4)
        return pack(mViews);
    if (!mStore || mStore->room() < bytes) {
        // Doubling, but always room for this row (which is at most a quarter of the largest).
        mNextStoreBytes = std::clamp(
            std::max(mNextStoreBytes * 2, bytes), kFirstStoreBytes, kLargestStoreBytes);
        // The new store's one reference is the builder's own.
        Store* store = Store::create(mNextStoreBytes);
        if (mStore)
            mStore->unref();
        mStore = store;
    }
    ListBoxCells cells;
    // The row's bytes are carved from the store, and the row holds its own reference to it, so the
    // store lives until its last row is released.
    cells.mBlock = reinterpret_cast<quint32*>(mStore->take(bytes));
    cells.mStore = mStore;
    mStore->ref();
    fill(cells.mBlock, mViews, count, latin1);
    return cells;
}
