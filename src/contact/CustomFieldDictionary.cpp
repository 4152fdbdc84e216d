#include "CustomFieldDictionary.h"

#include "platform/base/Exceptions.h"

bool CustomFieldDictionary::hasKey(const QString& key) const
{
    return mIndexByFoldedKey.contains(fold(key));
}

QString CustomFieldDictionary::value(const QString& key, const QString& defaultValue) const
{
    const auto found = mIndexByFoldedKey.constFind(fold(key));
    if (found == mIndexByFoldedKey.constEnd())
        return defaultValue;
    return mEntries.at(*found).value;
}

void CustomFieldDictionary::setValue(const QString& key, const QString& value)
{
    const QString folded = fold(key);
    const auto found = mIndexByFoldedKey.constFind(folded);
    if (found != mIndexByFoldedKey.constEnd()) {
        mEntries[*found].value = value;
        return;
    }
    mIndexByFoldedKey.insert(folded, mEntries.size());
    mEntries.append(Entry { key, value });
}

bool CustomFieldDictionary::remove(const QString& key)
{
    const auto found = mIndexByFoldedKey.constFind(fold(key));
    if (found == mIndexByFoldedKey.constEnd())
        return false;
    mEntries.removeAt(*found);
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
    for (qsizetype i = 0; i < mEntries.size(); ++i)
        mIndexByFoldedKey.insert(fold(mEntries.at(i).key), i);
}
