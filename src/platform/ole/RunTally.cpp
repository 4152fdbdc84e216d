#include "RunTally.h"

#include <QSet>
#include <utility>

#include "platform/ole/OutlookStore.h"
#include "platform/ole/StoreChanges.h"

namespace ole
{

namespace
{

// An entry ID is 16 hexadecimal digits: its number is its key, letter case aside.
quint64 key(const QString& entryId)
{
    return entryId.toULongLong(nullptr, 16);
}

} // namespace

RunTally::Item* RunTally::find(const QString& entryId)
{
    const auto at = mIndex.constFind(key(entryId));
    return at == mIndex.cend() ? nullptr : &mItems[*at];
}

void RunTally::saved(const std::shared_ptr<const StoredContactItem>& saved, bool isNew)
{
    Item* item = find(saved->entryId);
    if (!item) {
        mIndex.insert(key(saved->entryId), mItems.size());
        mItems.append({ nullptr, saved->entryId, isNew });
        item = &mItems.last();
    }
    item->saved = saved;
    ++item->owed;
    mOwed = true;
}

void RunTally::deletedBeforeSave(const QString& name)
{
    ++mDeletedBeforeSave;
    mDeletedBeforeSaveNames.append(name);
}

void RunTally::reserve(qint64 items)
{
    mItems.reserve(qsizetype(items));
    mIndex.reserve(qsizetype(items));
}

void RunTally::renamed(const QHash<QString, QString>& renamed)
{
    // All keys go first: one item may take the entry ID another leaves in the same merge.
    QList<std::pair<qsizetype, QString>> moving;
    moving.reserve(renamed.size());
    for (auto it = renamed.cbegin(); it != renamed.cend(); ++it) {
        if (const auto at = mIndex.constFind(key(it.key())); at != mIndex.cend()) {
            moving.append({ *at, *it });
            mIndex.erase(at);
        }
    }
    for (const auto& [position, to] : std::as_const(moving)) {
        Item* there = find(to);
        if (!there) {
            mIndex.insert(key(to), position);
            mItems[position].entryId = to;
            continue;
        }
        // Both stand for the same item now: the entry there takes the other's saves.
        const Item moved = std::exchange(mItems[position], Item());
        if (!there->saved)
            there->saved = moved.saved;
        there->owed += moved.owed;
        there->written += moved.written;
        there->lost += moved.lost;
        there->deleted += moved.deleted;
        there->leftAlone += moved.leftAlone;
    }
}

void RunTally::deletedMeanwhile(const QString& entryId)
{
    if (Item* item = find(entryId))
        item->deleted += std::exchange(item->owed, 0);
}

void RunTally::keptIn(const OutlookStore& file)
{
    for (Item& item : mItems) {
        if (item.written == 0)
            continue;
        const std::shared_ptr<StoredContactItem> there = file.findByEntryId(item.entryId);
        if (!there || !StoreChanges::sameContact(*item.saved, *there))
            item.deleted += std::exchange(item.written, 0);
    }
}

void RunTally::matched(const QString& entryId, bool updated)
{
    Item* item = find(entryId);
    if (!item)
        return;
    item->match = updated ? Match::Updated : Match::LeftAlone;
    if (!updated)
        item->leftAlone += std::exchange(item->owed, 0);
}

void RunTally::written()
{
    if (!std::exchange(mOwed, false))
        return;
    for (Item& item : mItems)
        item.written += std::exchange(item.owed, 0);
}

void RunTally::lost()
{
    if (!std::exchange(mOwed, false))
        return;
    for (Item& item : mItems)
        item.lost += std::exchange(item.owed, 0);
}

void RunTally::clear()
{
    mItems.clear();
    mIndex.clear();
    mDeletedBeforeSave = 0;
    mDeletedBeforeSaveNames.clear();
    mOwed = false;
}

RunTally::Counts RunTally::counts() const
{
    Counts counts;
    counts.deleted = mDeletedBeforeSave;
    // A contact is named once, however many of its rows were left out.
    QSet<QString> named;
    const auto name = [&](const QString& text) {
        if (!named.contains(text)) {
            named.insert(text);
            counts.deletedNames.append(text);
        }
    };
    for (const QString& text : mDeletedBeforeSaveNames)
        name(text);
    for (const Item& item : mItems) {
        counts.deleted += item.deleted;
        if (item.deleted > 0)
            name(item.saved->reportName());
        counts.leftAlone += item.leftAlone;
        if (item.lost > 0) {
            counts.notWritten += item.lost;
            counts.notWrittenNames.append(item.saved->reportName());
        }
        if (item.written == 0)
            continue;
        // The first save that reached the file made or updated the item; the rest went into
        // what an earlier save of the run had put there.
        if (item.isNew && item.match == Match::None)
            ++counts.created;
        else
            ++counts.updated;
        counts.savedAgain += item.written - 1;
    }
    return counts;
}

} // namespace ole
