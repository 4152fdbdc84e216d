#include "StoreChanges.h"

#include "platform/ole/OutlookStore.h"

namespace ole
{

void StoreChanges::itemSaved(const QString& entryId, bool isNew)
{
    const QString id = entryId.toUpper();
    if (!mSavedSet.contains(id)) {
        mSavedSet.insert(id);
        mSaved.append(entryId);
    }
    if (isNew)
        mNew.insert(id);
}

void StoreChanges::rename(const QHash<QString, QString>& renamed)
{
    for (auto it = renamed.cbegin(); it != renamed.cend(); ++it) {
        const QString from = it.key().toUpper();
        const QString to = it.value().toUpper();
        for (QString& id : mSaved) {
            if (id.toUpper() == from)
                id = it.value();
        }
        if (mSavedSet.remove(from))
            mSavedSet.insert(to);
        if (mNew.remove(from))
            mNew.insert(to);
    }
}

void StoreChanges::categoryAdded(const QString& name)
{
    mCategories.append(name);
}

void StoreChanges::clear()
{
    mSaved.clear();
    mSavedSet.clear();
    mNew.clear();
    mCategories.clear();
}

QHash<QString, QString> StoreChanges::layOver(const OutlookStore& ours, OutlookStore& theirs) const
{
    QHash<QString, QString> renamed;
    theirs.nextEntryNumber = std::max(theirs.nextEntryNumber, ours.nextEntryNumber);
    for (const QString& id : mSaved) {
        const std::shared_ptr<StoredContactItem> item = ours.findByEntryId(id);
        if (!item)
            continue;
        if (mNew.contains(id.toUpper()) && theirs.findByEntryId(id)) {
            // Both programs gave this number to an item of their own: ours takes another.
            std::shared_ptr<StoredContactItem> moved = item->clone();
            moved->entryId = theirs.takeFreeEntryId();
            renamed.insert(id.toUpper(), moved->entryId);
            theirs.save(moved);
        } else {
            theirs.save(item);
        }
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
    return renamed;
}

} // namespace ole
