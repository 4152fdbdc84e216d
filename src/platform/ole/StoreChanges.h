#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace ole
{

class OutlookStore;
struct StoredContactItem;

// What a merge does with a new item of this program when the file holds an item of the same first
// and last name that another program saved meanwhile (as two exports of one list at once do).
enum class SameNames {
    KeepBoth, // both stay: duplicates are allowed
    Update, // this program's item goes into the other's
    LeaveAlone, // the other's stays as it is, and this program's is left out
};

// What this program saved into the store since its file was last written. When another program
// (or a hand) changed the file meanwhile, these changes are laid over the file's store instead
// of writing this program's whole copy over it, so neither side's changes are lost: a new item
// goes in whole, a saved one only with the properties this program changed in it.
class StoreChanges
{
public:
    // What laying the changes over the file found.
    struct Merge {
        // Entry IDs this program gave that another program had given meanwhile: the new ones,
        // by the upper-case old one and by the item's local ID.
        QHash<QString, QString> renamed;
        QHash<quint64, QString> reissued;
        // Saves of items deleted in the file meanwhile, left out, and the upper-case entry IDs
        // of those items (an item whose entry ID another contact has now counts as deleted).
        qint64 deleted = 0;
        QStringList deletedIds;
        // New items of this program that the other program's item of the same names stands for
        // now, by upper-case old entry ID: that item's entry ID (also in renamed) and whether
        // this program's item went into it.
        struct Match {
            QString theirs;
            bool updated = false;
        };
        QHash<QString, Match> matched;
        // The names of the items whose same property both changed (this program's value
        // kept), by entry ID.
        QMap<QString, QString> changedByBoth;
        // The items saved here as the file holds them, by upper-case entry ID.
        QHash<QString, std::shared_ptr<StoredContactItem>> fileItems;
    };

    // A save of the item of that entry ID: a new one (its entry ID given by this save; sameNames
    // says what a merge does when another program saved one of the same names meanwhile), or
    // one read from the file, then as base (the first save since the file was last read or
    // written records what it held).
    void itemSaved(const QString& entryId, const std::shared_ptr<StoredContactItem>& base,
        SameNames sameNames = SameNames::KeepBoth);
    // A save of an item the file no longer holds: it is not brought back.
    void updateOfDeletedItem() { ++mPending.deleted; }
    void categoryAdded(const QString& name);
    // Room for that many items saved, made now (kept when the changes are written).
    void reserve(qint64 items);
    bool isEmpty() const { return mSaved.isEmpty() && mCategories.isEmpty(); }
    // Forgets the changes and what their merges found (a failed write: none of it happened).
    void clear();
    // The changes are in the file: what their merges found is the run's.
    void written();

    // Lays the changes, as ours holds them, over theirs (the store as its file holds it now):
    // a new item goes to the end, under a free entry ID where the other program gave its own
    // meanwhile, or into the other program's item of the same names (or not at all) as its
    // sameNames says; a saved item takes theirs with the properties this program changed laid
    // over it, and is left out where theirs has none or where that entry ID names another
    // contact now (both first and last name differ). A category added here joins unless theirs has
    // one of that name (case ignored), under a free identifier. The entry counter ends past
    // both. Changes nothing here: adopt() takes what it found once theirs is the store.
    Merge layOver(const OutlookStore& ours, OutlookStore& theirs) const;
    // What of ours the changes need to be laid over a file: the items saved, the categories
    // and the entry counter (the rest of ours can go before the file is read again).
    OutlookStore owedOf(const OutlookStore& ours) const;
    // The store layOver() made is the store now: the changes are owed under the entry IDs
    // given there, measured against what the file holds now, and deleted items are no longer.
    void adopt(const Merge& merge);

    // What the merges of the changes written so far found, since the last call.
    Merge takeFound();

    // Whether the file's item of an entry ID is still the contact this program read under it:
    // not when both its first and its last name differ (a hand swapped two contacts' entry
    // IDs, or gave one to another contact).
    static bool sameContact(const StoredContactItem& read, const StoredContactItem& file);

private:
    struct Saved {
        QString entryId;
        std::shared_ptr<StoredContactItem> base; // nullptr for a new item
        qint64 saves = 0;
        SameNames sameNames = SameNames::KeepBoth;
    };

    qsizetype indexOf(const QString& entryId) const;
    // A new item of ours laid over theirs; laid holds the upper-case entry IDs this merge put
    // there so far.
    static void layNew(const Saved& saved, const std::shared_ptr<StoredContactItem>& item,
        OutlookStore& theirs, QSet<QString>& laid, Merge& merge);

    QList<Saved> mSaved; // in the order first saved
    QHash<QString, qsizetype> mIndex; // upper-case entry ID to position in mSaved
    QStringList mCategories;
    Merge mPending; // found by merges of changes not yet written
    Merge mFound; // found by merges of changes written
};

} // namespace ole
