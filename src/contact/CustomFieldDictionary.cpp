/*
 * Looks up custom fields by key with letter case ignored, over a list that keeps insertion order.
 * Once the list holds kIndexFrom entries, a hash from the case-folded key to its position answers
 * instead of a scan. indexOf chooses between the two by size, and every other lookup goes through
 * it. setValue keeps the hash in step as entries are appended, while remove rebuilds it.
 */
#include "CustomFieldDictionary.h"

#include "platform/base/Exceptions.h"

qsizetype CustomFieldDictionary::indexOf(const QString& key) const
{
    // At kIndexFrom entries or more only the hash answers, and a miss gives -1; below that, each
    // key is compared in turn, ignoring case.
    if (mEntries.size() >= kIndexFrom)
        return mIndexByFoldedKey.value(fold(key), -1);
    for (qsizetype i = 0; i < mEntries.size(); ++i) {
        if (mEntries.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool CustomFieldDictionary::hasKey(const QString& key) const
{
    return indexOf(key) >= 0;
}

QString CustomFieldDictionary::value(const QString& key, const QString& defaultValue) const
{
    const qsizetype index = indexOf(key);
    return index < 0 ? defaultValue : mEntries.at(index).value;
}

void CustomFieldDictionary::setValue(const QString& key, const QString& value)
{
    const qsizetype index = indexOf(key);
    if (index >= 0) {
        mEntries[index].value = value;
        return;
    }
    mEntries.append(Entry { key, value });
    // The entry that brings the count to exactly kIndexFrom (the 24th) builds the whole index at
    // once. Each later entry only adds its own folded key at its position, which is the last one.
    if (mEntries.size() == kIndexFrom)
        rebuildIndex();
    else if (mEntries.size() > kIndexFrom)
        mIndexByFoldedKey.insert(fold(key), mEntries.size() - 1);
}

bool CustomFieldDictionary::remove(const QString& key)
{
    const qsizetype index = indexOf(key);
    if (index < 0)
        return false;
    mEntries.removeAt(index);
    // Removing an entry moves every later entry down one position, so the stored positions are
    // stale and the index is rebuilt. rebuildIndex leaves the hash empty when the count falls
    // below kIndexFrom, e.g. from 24 to 23.
    rebuildIndex();
    return true;
}

void CustomFieldDictionary::clear()
{
    mEntries.clear();
    mIndexByFoldedKey.clear();
}

const QString& CustomFieldDictionary::keyAt(qsizetype index) const
{
    if (index < 0 || index >= mEntries.size())
        throw OutOfBoundsException(
            QStringLiteral("Custom field index %1 out of bounds").arg(index));
    return mEntries.at(index).key;
}

const QString& CustomFieldDictionary::valueAt(qsizetype index) const
{
    if (index < 0 || index >= mEntries.size())
        throw OutOfBoundsException(
            QStringLiteral("Custom field index %1 out of bounds").arg(index));
    return mEntries.at(index).value;
}

QStringList CustomFieldDictionary::keys() const
{
    QStringList keys;
    keys.reserve(mEntries.size());
    for (const Entry& entry : mEntries)
        keys.append(entry.key);
    return keys;
}

void CustomFieldDictionary::rebuildIndex()
{
    mIndexByFoldedKey.clear();
    if (mEntries.size() < kIndexFrom)
        return;
    for (qsizetype i = 0; i < mEntries.size(); ++i)
        mIndexByFoldedKey.insert(fold(mEntries.at(i).key), i);
}
