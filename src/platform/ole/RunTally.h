#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace ole
{

struct StoredContactItem;

// What became of the saves of one run (one export), item by item, as far as the file is
// concerned: a save counts once a write put it into the file, and a save that a failed read or
// write of the file took away counts as not written. So the run's report tells what the file
// holds, not what was saved in memory.
class OutlookStore;

class RunTally
{
public:
    struct Counts {
        qint64 created = 0; // new items the file holds
        qint64 updated = 0; // items it held before the run, updated
        // Saves of an item that an earlier save of the run had made or updated already.
        qint64 savedAgain = 0;
        // Saves of a new item whose names another program gave an item of its own meanwhile,
        // which was left alone as the run's rule says.
        qint64 leftAlone = 0;
        // Updates of items another program deleted (or gave another contact's entry ID, or
        // changed both names of) meanwhile, and those items' names as the run saved them, in
        // the order first left out.
        qint64 deleted = 0;
        QStringList deletedNames;
        // Saves a failed read or write of the file took away, and their items' names in the
        // order first saved.
        qint64 notWritten = 0;
        QStringList notWrittenNames;
    };

    // One save of the item (as the store keeps it now, with its entry ID): a new item (isNew)
    // or one the file held.
    void saved(const std::shared_ptr<const StoredContactItem>& item, bool isNew);
    // Room for that many items, made now rather than a step at a time.
    void reserve(qint64 items);
    // An update of an item the store no longer held when it was saved, named so.
    void deletedBeforeSave(const QString& name);
    // Entry IDs given again in a merge, by upper-case old ID.
    void renamed(const QHash<QString, QString>& renamed);
    // The saves still owed of that item were left out of a merge: another program deleted it.
    void deletedMeanwhile(const QString& entryId);
    // The file as a merge read it: the items the run wrote that it no longer holds (another
    // program deleted them or gave their entry IDs to other contacts, or another store took
    // the file's place) no longer count as made or updated, but as deleted meanwhile.
    void keptIn(const OutlookStore& file);
    // A new item of the run was found in a merge to be another program's item of the same
    // names: its saves go to that item (updated; renamed() moves them there) or are left out.
    void matched(const QString& entryId, bool updated);
    // Every save still owed is in the file now.
    void written();
    // Every save still owed is gone.
    void lost();
    void clear();

    Counts counts() const;

private:
    enum class Match { None, Updated, LeftAlone };
    struct Item {
        // As last saved: named only when the report needs it.
        std::shared_ptr<const StoredContactItem> saved;
        QString entryId; // as the item has it now, also after it was given again
        bool isNew = false;
        Match match = Match::None;
        qint64 owed = 0;
        qint64 written = 0;
        qint64 lost = 0;
        qint64 deleted = 0;
        qint64 leftAlone = 0;
    };

    Item* find(const QString& entryId);

    QList<Item> mItems; // in the order first saved
    QHash<quint64, qsizetype> mIndex; // entry ID (its number) to position in mItems
    qint64 mDeletedBeforeSave = 0;
    QStringList mDeletedBeforeSaveNames;
    bool mOwed = false;
};

} // namespace ole
