#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The custom fields of a contact: heading to cell text. Keys compare ignoring letter case
// (a later write in another case updates the entry and keeps the first spelling), and the
// entries keep their insertion order, which is the grid's column order, so every output of
// the custom fields lists them the way the user laid them out.
class CustomFieldDictionary
{
public:
    struct Entry {
        QString key;
        QString value;
    };

    qsizetype count() const { return mEntries.size(); }
    bool isEmpty() const { return mEntries.isEmpty(); }

    bool hasKey(const QString& key) const;
    // The value under key, or defaultValue when there is none.
    QString value(const QString& key, const QString& defaultValue = QString()) const;
    // Adds the entry at the end, or replaces the value of an entry whose key matches.
    void setValue(const QString& key, const QString& value);
    bool remove(const QString& key);
    void clear();

    // Position access in insertion order; throws OutOfBoundsException outside 0..count-1.
    const QString& keyAt(qsizetype index) const;
    const QString& valueAt(qsizetype index) const;
    QStringList keys() const;

    const QList<Entry>& entries() const { return mEntries; }
    QList<Entry>::const_iterator begin() const { return mEntries.cbegin(); }
    QList<Entry>::const_iterator end() const { return mEntries.cend(); }

private:
    // Most contacts hold a handful of custom fields: a scan beats hashing there, and every
    // grid row holds its own dictionary. The index is built only for long ones.
    static constexpr qsizetype kIndexFrom = 24;
    static QString fold(const QString& key) { return key.toCaseFolded(); }
    qsizetype indexOf(const QString& key) const;
    void rebuildIndex();

    QList<Entry> mEntries;
    QHash<QString, qsizetype> mIndexByFoldedKey; // empty below kIndexFrom entries
};
