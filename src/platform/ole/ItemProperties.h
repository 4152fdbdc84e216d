/*
 * Stores name-value pairs in one list kept sorted by name and answers lookups by binary search.
 * Every lookup, insert and remove goes through position(), the lower_bound of the name, so the
 * list stays sorted and holds each name at most once. The iterator offers key() and value(), so
 * code written for QMap-style iteration reads it unchanged.
 */
#pragma once

#include <QList>
#include <QString>
#include <algorithm>

#include "platform/ole/Value.h"

namespace ole
{

// The properties of one contact item, by canonical name in name order: a handful each, held in
// one block per item rather than one node per property, since a large store holds hundreds of
// thousands of items.
class ItemProperties
{
public:
    struct Entry {
        QString name;
        Value value;
        bool operator==(const Entry&) const = default;
    };

    class const_iterator
    {
    public:
        using Base = QList<Entry>::const_iterator;
        const_iterator() = default;
        explicit const_iterator(Base at)
            : mAt(at)
        {
        }
        const QString& key() const { return mAt->name; }
        const Value& value() const { return mAt->value; }
        // Dereferencing yields the value, not the entry, as a QMap iterator does.
        const Value& operator*() const { return mAt->value; }
        const Value* operator->() const { return &mAt->value; }
        const_iterator& operator++()
        {
            ++mAt;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        Base mAt {};
    };

    const_iterator constBegin() const { return const_iterator(mEntries.cbegin()); }
    const_iterator constEnd() const { return const_iterator(mEntries.cend()); }
    const_iterator cbegin() const { return constBegin(); }
    const_iterator cend() const { return constEnd(); }
    const_iterator begin() const { return constBegin(); }
    const_iterator end() const { return constEnd(); }

    const_iterator constFind(const QString& name) const
    {
        const auto at = position(name);
        // lower_bound only finds where the name would go; the equality check tells a hit apart
        // from the next greater name.
        return at != mEntries.cend() && at->name == name ? const_iterator(at) : constEnd();
    }
    bool contains(const QString& name) const { return constFind(name) != constEnd(); }
    Value value(const QString& name) const
    {
        const auto at = constFind(name);
        // A missing name reads as a default-constructed Value.
        return at == constEnd() ? Value() : *at;
    }
    qsizetype size() const { return mEntries.size(); }
    bool isEmpty() const { return mEntries.isEmpty(); }

    void insert(const QString& name, const Value& value)
    {
        const auto at = position(name);
        // Inserting at the lower_bound index keeps the order: "B" inserted into [A, C] lands at
        // index 1.
        const qsizetype index = at - mEntries.cbegin();
        if (at != mEntries.cend() && at->name == name)
            mEntries[index].value = value;
        else
            mEntries.insert(index, Entry { name, value });
    }
    bool remove(const QString& name)
    {
        const auto at = constFind(name);
        if (at == constEnd())
            return false;
        // The position is searched again to get a list index; constFind only told whether the name
        // is present.
        mEntries.removeAt(position(name) - mEntries.cbegin());
        return true;
    }

    // Because entries stay sorted and unique, the same pairs always compare equal whatever order
    // they were inserted in.
    bool operator==(const ItemProperties&) const = default;

private:
    QList<Entry>::const_iterator position(const QString& name) const
    {
        // Names are ordered by QString's case-sensitive operator<, so a lookup needs the exact
        // canonical spelling.
        return std::lower_bound(mEntries.cbegin(), mEntries.cend(), name,
            [](const Entry& entry, const QString& wanted) { return entry.name < wanted; });
    }

    QList<Entry> mEntries;
};

} // namespace ole
