/*
 * Keeps two lookups over a list of shared contact items: entry ID, upper-cased, to position, and
 * for each property a search has asked for, case-folded value to the ascending positions that hold
 * it. rebuild() fills the ID table and drops the property tables, which positionsWith() then makes
 * lazily on first use. place() and reserve() patch the tables after a save and record the list's
 * storage and length, and describes() compares those two to tell whether the index still fits the
 * list.
 */
#include "StoreIndex.h"

#include <algorithm>

#include "platform/ole/OutlookStore.h"

namespace ole
{

namespace
{

QString idKey(const QString& entryId)
{
    return entryId.toUpper();
}

// Keeps each list ascending, so positions stay in folder order: lower_bound finds the first
// position not less than the new one, so 4 into {1, 7} gives {1, 4, 7}.
void insertSorted(QList<qsizetype>& positions, qsizetype position)
{
    positions.insert(std::lower_bound(positions.begin(), positions.end(), position), position);
}

} // namespace

bool StoreIndex::describes(const Items& items) const
{
    return mData == items.constData() && mCount == items.size();
}

void StoreIndex::rebuild(const Items& items)
{
    mById.clear();
    mById.reserve(items.size());
    // Two items whose IDs differ only in letter case share one key, and the later position wins,
    // as insert replaces.
    for (qsizetype i = 0; i < items.size(); ++i)
        mById.insert(idKey(items.at(i)->entryId), i);
    // The property tables are made again when next asked for.
    mByProperty.clear();
    mData = items.constData();
    mCount = items.size();
}

qsizetype StoreIndex::positionOf(const QString& entryId) const
{
    return mById.value(idKey(entryId), -1);
}

QList<qsizetype> StoreIndex::positionsWith(
    const Items& items, const QString& property, const QString& value)
{
    auto table = mByProperty.find(property);
    if (table == mByProperty.end()) {
        Positions positions;
        if (const ContactProperty* named = ContactProperty::find(property)) {
            for (qsizetype i = 0; i < items.size(); ++i)
                positions[key(items.at(i)->get(*named).toText())].append(i);
        }
        table = mByProperty.insert(property, std::move(positions));
    }
    return table->value(key(value));
}

void StoreIndex::place(const Items& items, qsizetype position, const StoredContactItem* previous)
{
    const StoredContactItem& item = *items.at(position);
    if (previous)
        mById.remove(idKey(previous->entryId));
    mById.insert(idKey(item.entryId), position);
    for (auto table = mByProperty.begin(); table != mByProperty.end(); ++table) {
        if (previous) {
            auto at = table->find(key(previous->get(table.key()).toText()));
            if (at != table->end()) {
                at->removeOne(position);
                if (at->isEmpty())
                    table->erase(at);
            }
        }
        insertSorted((*table)[key(item.get(table.key()).toText())], position);
    }
    mData = items.constData();
    mCount = items.size();
}

void StoreIndex::reserve(const Items& items, qsizetype total)
{
    mById.reserve(total);
    for (Positions& table : mByProperty)
        table.reserve(total);
    mData = items.constData();
    mCount = items.size();
}

} // namespace ole
