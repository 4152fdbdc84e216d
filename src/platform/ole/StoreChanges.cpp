#include "StoreChanges.h"

#include <algorithm>
#include <utility>

#include "platform/ole/FindFilter.h"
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

bool sameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The categories of both, theirs first, each name once (blanks and letter case aside).
QString joinedCategories(const QString& theirs, const QString& ours)
{
    QStringList joined = theirs.isEmpty() ? QStringList() : theirs.split(u',');
    for (const QString& name : ours.split(u',', Qt::SkipEmptyParts)) {
        const bool there = std::any_of(joined.cbegin(), joined.cend(),
            [&name](const QString& other) { return sameName(other, name); });
        if (!there)
            joined.append(name);
    }
    return joined.join(u',');
}

// The other program's item of the same names as ours, one this merge did not put there; nothing
// for an item without names, which matches nothing.
std::shared_ptr<StoredContactItem> twinIn(
    const OutlookStore& theirs, const StoredContactItem& ours, const QSet<QString>& laid)
{
    const QString first = ours.get(QStringLiteral("FirstName")).toText();
    const QString last = ours.get(QStringLiteral("LastName")).toText();
    if (first.trimmed().isEmpty() && last.trimmed().isEmpty())
        return nullptr;
    return theirs.find(FindFilter::ofNames(first, last), [&laid](const StoredContactItem& item) {
        return !laid.contains(key(item.entryId));
    });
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

void StoreChanges::itemSaved(const QString& entryId,
    const std::shared_ptr<StoredContactItem>& base, SameNames sameNames)
{
    qsizetype at = indexOf(entryId);
    if (at < 0) {
        at = mSaved.size();
        mSaved.append({ entryId, base, 0, sameNames });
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

bool StoreChanges::sameContact(const StoredContactItem& read, const StoredContactItem& file)
{
    const auto name = [](const StoredContactItem& item, const char* property) {
        return item.get(QLatin1String(property)).toText();
    };
    return sameName(name(read, "FirstName"), name(file, "FirstName"))
        || sameName(name(read, "LastName"), name(file, "LastName"));
}

StoreChanges::Merge StoreChanges::takeFound()
{
    return std::exchange(mFound, Merge());
}

void StoreChanges::layNew(const Saved& saved, const std::shared_ptr<StoredContactItem>& item,
    OutlookStore& theirs, QSet<QString>& laid, Merge& merge)
{
    const QString was = key(saved.entryId);
    const auto follow = [&](const QString& to) {
        merge.renamed.insert(was, to);
        if (item->localId != 0)
            merge.reissued.insert(item->localId, to);
    };
    // Another program saved the same contact meanwhile: it is treated as the run's settings
    // treat a match, so the two exports do not give it twice.
    if (saved.sameNames != SameNames::KeepBoth) {
        if (const auto twin = twinIn(theirs, *item, laid)) {
            const bool update = saved.sameNames == SameNames::Update;
            merge.matched.insert(was, { twin->entryId, update });
            follow(twin->entryId);
            laid.insert(key(twin->entryId));
            if (!update)
                return;
            merge.fileItems.insert(key(twin->entryId), twin);
            const std::shared_ptr<StoredContactItem> joined
                = ItemChanges(StoredContactItem(), *item).appliedTo(*twin);
            const QString categories = joinedCategories(
                twin->get(QStringLiteral("Categories")).toText(),
                item->get(QStringLiteral("Categories")).toText());
            if (!categories.isEmpty())
                joined->set(QStringLiteral("Categories"), Value(categories));
            theirs.save(joined);
            return;
        }
    }
    if (!theirs.findByEntryId(saved.entryId)) {
        theirs.save(item);
        laid.insert(was);
        return;
    }
    // Both programs gave this number to an item of their own: ours takes another.
    std::shared_ptr<StoredContactItem> moved = item->clone();
    moved->entryId = theirs.takeFreeEntryId();
    follow(moved->entryId);
    laid.insert(key(moved->entryId));
    theirs.save(moved);
}

StoreChanges::Merge StoreChanges::layOver(const OutlookStore& ours, OutlookStore& theirs) const
{
    Merge merge;
    theirs.nextEntryNumber = std::max(theirs.nextEntryNumber, ours.nextEntryNumber);
    QSet<QString> laid;
    for (const Saved& saved : mSaved) {
        const std::shared_ptr<StoredContactItem> item = ours.findByEntryId(saved.entryId);
        if (!item)
            continue;
        if (!saved.base) {
            layNew(saved, item, theirs, laid, merge);
            continue;
        }
        // Deleted there meanwhile, or its entry ID given to another contact: an update does
        // not bring it back, nor go to the other.
        const std::shared_ptr<StoredContactItem> current = theirs.findByEntryId(saved.entryId);
        if (!current || !sameContact(*saved.base, *current)) {
            merge.deleted += saved.saves;
            merge.deletedIds.append(key(saved.entryId));
            continue;
        }
        laid.insert(key(saved.entryId));
        merge.fileItems.insert(key(saved.entryId), current);
        const ItemChanges changes(*saved.base, *item);
        if (changes.clashWith(*saved.base, *current))
            merge.changedByBoth.insert(key(saved.entryId), item->reportName());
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
        if (const auto match = merge.matched.constFind(key(saved.entryId));
            match != merge.matched.cend()) {
            // Left out: nothing of it is owed. Gone into the other program's item: owed as an
            // update of that item, measured against it as the file holds it.
            if (!match->updated)
                continue;
            saved.base = merge.fileItems.value(key(match->theirs));
        }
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
