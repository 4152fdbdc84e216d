#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace ole
{

struct StoredContactItem;

// Where the items of a contacts folder stand: by entry ID, and by the value of each property a
// search asks for (letter case folded, as searches compare). Kept up to date as items are
// saved, so a search or a save costs the same however many items the folder holds; made again
// when the folder was changed some other way.
class StoreIndex
{
public:
    using Items = QList<std::shared_ptr<StoredContactItem>>;

    // Whether it still describes items: nothing but place() changed them since it was made.
    bool describes(const Items& items) const;
    void rebuild(const Items& items);

    // The position of the item with that entry ID (letter case ignored); -1 when none.
    qsizetype positionOf(const QString& entryId) const;
    // The positions, in folder order, of the items whose property reads as value (case
    // ignored); a property's table is made when first asked for.
    QList<qsizetype> positionsWith(
        const Items& items, const QString& property, const QString& value);

    // items[position] is new: appended, or in place of previous.
    void place(const Items& items, qsizetype position, const StoredContactItem* previous);
    // items, the same as described, moved to make room: room for total items in each table.
    void reserve(const Items& items, qsizetype total);

    static QString key(const QString& text) { return text.toCaseFolded(); }

private:
    using Positions = QHash<QString, QList<qsizetype>>;

    QHash<QString, qsizetype> mById;
    QHash<QString, Positions> mByProperty; // by canonical property name
    const void* mData = nullptr;
    qsizetype mCount = -1;
};

} // namespace ole
