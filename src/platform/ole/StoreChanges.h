#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace ole
{

class OutlookStore;

// What this program saved into the store since its file was last read or written. When another
// program (or a hand) changed the file meanwhile, these changes are laid over the file's store
// instead of writing this program's whole copy over it, so neither side's items are lost.
class StoreChanges
{
public:
    // The item of that entry ID was saved; new: its entry ID was given by this save.
    void itemSaved(const QString& entryId, bool isNew);
    void categoryAdded(const QString& name);
    bool isEmpty() const { return mSaved.isEmpty() && mCategories.isEmpty(); }
    void clear();

    // Lays the changes, as ours holds them, over theirs (the store as its file holds it now):
    // an item saved here takes the place of the item of its entry ID there, or goes to the end
    // where there is none; a new item whose entry ID the other program gave meanwhile gets a
    // free one. A category added here joins unless theirs has one of that name (case ignored),
    // under a free identifier. The entry counter ends past both. Answers the entry IDs changed,
    // old to new.
    QHash<QString, QString> layOver(const OutlookStore& ours, OutlookStore& theirs) const;
    // The items given new entry IDs by layOver() are owed under those.
    void rename(const QHash<QString, QString>& renamed);

private:
    QStringList mSaved; // entry IDs in the order first saved
    QSet<QString> mSavedSet;
    QSet<QString> mNew;
    QStringList mCategories;
};

} // namespace ole
