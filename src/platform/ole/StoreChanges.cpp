#include "StoreChanges.h"

#include <algorithm>
#include <utility>

#include "platform/ole/ItemChanges.h"
#include "platform/ole/OutlookStore.h"

namespace ole
{

namespace
{

QString key(const QString& entryId)
{
    return entryId.toUpper();
}

// How a report names an item: its full name, else its names, else its entry ID.
QString nameOf(const StoredContactItem& item)
{
    const QString full = item.get(QStringLiteral("FullName")).toText().trimmed();
    if (!full.isEmpty())
        return full;
    const QString names = (item.get(QStringLiteral("FirstName")).toText() + u' '
        + item.get(QStringLiteral("LastName")).toText())
                              .trimmed();
    return names.isEmpty() ? item.entryId : names;
}

void add(StoreChanges::Merge& into, const StoreChanges::Merge& found)
{
    into.deleted += found.deleted;
    into.changedByBoth.insert(found.changedByBoth);
}

} // namespace

qsizetype StoreChanges::indexOf(const QString& entryId) const
{
    return mIndex.value(key(entryId), -1);
}

void StoreChanges::itemSaved(const QString& entryId, const std::shared_ptr<StoredContactItem>& base)
{
    qsizetype at = indexOf(entryId);
    if (at < 0) {
        at = mSaved.size();
        mSaved.append({ entryId, base });
        mIndex.insert(key(entryId), at);
    }
    ++mSaved[at].saves;
}

void StoreChanges::categoryAdded(const QString& name)
{
    mCategories.append(name);
}

void StoreChanges::reserve(qint64 items)
{
    mSaved.reserve(qsizetype(items));
    mIndex.reserve(qsizetype(items));
}

void StoreChanges::clear()
{
    // The room stays for the next changes of the run.
    mSaved.clear();
    mIndex.removeIf([](const auto&) { return true; });
    mCategories.clear();
    mPending = Merge();
}

void StoreChanges::written()
{
    add(mFound, mPending);
    clear();
}

StoreChanges::Merge StoreChanges::takeFound()
{
    return std::exchange(mFound, Merge());
}

StoreChanges::Merge StoreChanges::layOver(const OutlookStore& ours, OutlookStore& theirs) const
{
    Merge merge;
    theirs.nextEntryNumber = std::max(theirs.nextEntryNumber, ours.nextEntryNumber);
    for (const Saved& saved : mSaved) {
        const std::shared_ptr<StoredContactItem> item = ours.findByEntryId(saved.entryId);
        if (!item)
            continue;
        const std::shared_ptr<StoredContactItem> current = theirs.findByEntryId(saved.entryId);
        if (!saved.base) {
            if (!current) {
                theirs.save(item);
                continue;
            }
            // Both programs gave this number to an item of their own: ours takes another.
            std::shared_ptr<StoredContactItem> moved = item->clone();
            moved->entryId = theirs.takeFreeEntryId();
            merge.renamed.insert(key(saved.entryId), moved->entryId);
            if (moved->localId != 0)
                merge.reissued.insert(moved->localId, moved->entryId);
            theirs.save(moved);
            continue;
        }
        // Deleted there meanwhile: an update does not bring it back.
        if (!current) {
            merge.deleted += saved.saves;
            continue;
        }
        merge.fileItems.insert(key(saved.entryId), current);
        const ItemChanges changes(*saved.base, *item);
        if (changes.clashWith(*saved.base, *current))
            merge.changedByBoth.insert(key(saved.entryId), nameOf(*item));
        theirs.save(changes.appliedTo(*current));
    }
    for (const QString& name : mCategories) {
        const std::shared_ptr<StoredCategory> category = ours.category(name);
        if (!category || theirs.category(name))
            continue;
        bool taken = false;
        for (const auto& other : std::as_const(theirs.categories))
            taken = taken || other->categoryId == category->categoryId;
        if (taken)
            theirs.addCategory(name);
        else
            theirs.categories.append(category);
    }
    return merge;
}

OutlookStore StoreChanges::owedOf(const OutlookStore& ours) const
{
    OutlookStore owed;
    for (const Saved& saved : mSaved) {
        if (std::shared_ptr<StoredContactItem> item = ours.findByEntryId(saved.entryId))
            owed.contacts.append(std::move(item));
    }
    owed.categories = ours.categories;
    owed.nextEntryNumber = ours.nextEntryNumber;
    return owed;
}

void StoreChanges::adopt(const Merge& merge)
{
    QList<Saved> kept;
    kept.reserve(mSaved.capacity());
    mIndex.removeIf([](const auto&) { return true; });
    for (Saved& saved : mSaved) {
        if (const auto to = merge.renamed.constFind(key(saved.entryId)); to != merge.renamed.cend())
            saved.entryId = *to;
        if (saved.base) {
            // What the file holds now is what the next merge measures the changes against.
            saved.base = merge.fileItems.value(key(saved.entryId));
            if (!saved.base)
                continue;
        }
        mIndex.insert(key(saved.entryId), kept.size());
        kept.append(std::move(saved));
    }
    mSaved = std::move(kept);
    add(mPending, merge);
}

} // namespace ole
