/*
 * Computes a property-by-property difference between two versions of a contact item, tests it for
 * conflicts against a third version, and replays it onto an item. The constructor fills three
 * maps: properties, user properties keyed by case-folded name, and attachments grouped by
 * case-folded file name. clashWith() and appliedTo() read only those maps, so anything not
 * recorded in them is left as the target item has it.
 */
#include "ItemChanges.h"

#include <algorithm>

namespace ole
{

namespace
{

QString folded(const QString& name)
{
    return name.toCaseFolded();
}

std::optional<Value> propertyOf(const StoredContactItem& item, const QString& name)
{
    const auto it = item.properties.constFind(name);
    return it == item.properties.constEnd() ? std::nullopt : std::optional<Value>(*it);
}

QMap<QString, StoredUserProperty> userPropertiesOf(const StoredContactItem& item)
{
    // When two user properties fold to the same name, the later one replaces the earlier one in
    // the map.
    QMap<QString, StoredUserProperty> byName;
    for (const auto& property : item.userProperties)
        byName.insert(folded(property->name), *property);
    return byName;
}

bool same(const std::optional<StoredUserProperty>& a, const std::optional<StoredUserProperty>& b)
{
    // Two absent properties count as the same; one absent and one present never do.
    if (!a || !b)
        return !a && !b;
    return a->name == b->name && a->type == b->type && a->value == b->value;
}

std::optional<StoredUserProperty> userPropertyOf(const StoredContactItem& item, const QString& key)
{
    for (const auto& property : item.userProperties) {
        if (folded(property->name) == key)
            return *property;
    }
    return std::nullopt;
}

// The attachments of one file name (letter case aside), in the item's order.
QList<StoredAttachment> attachmentsOf(const StoredContactItem& item, const QString& key)
{
    QList<StoredAttachment> named;
    for (const auto& attachment : item.attachments) {
        if (folded(attachment->fileName) == key)
            named.append(*attachment);
    }
    return named;
}

bool same(const QList<StoredAttachment>& a, const QList<StoredAttachment>& b)
{
    // The four-iterator form also compares lengths, and order matters: [a, b] and [b, a] differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const StoredAttachment& x, const StoredAttachment& y) {
            return x.fileName == y.fileName && x.data == y.data;
        });
}

} // namespace

ItemChanges::ItemChanges(const StoredContactItem& before, const StoredContactItem& after)
{
    for (auto it = after.properties.constBegin(); it != after.properties.constEnd(); ++it) {
        // An added property compares against nullopt, so it always counts as changed.
        if (propertyOf(before, it.key()) != *it)
            mProperties.insert(it.key(), *it);
    }
    for (auto it = before.properties.constBegin(); it != before.properties.constEnd(); ++it) {
        // A removed property is recorded as nullopt, which appliedTo() turns into a removal.
        if (!after.properties.contains(it.key()))
            mProperties.insert(it.key(), std::nullopt);
    }

    const QMap<QString, StoredUserProperty> was = userPropertiesOf(before);
    const QMap<QString, StoredUserProperty> is = userPropertiesOf(after);
    for (auto it = is.constBegin(); it != is.constEnd(); ++it) {
        const auto old = was.constFind(it.key());
        if (old == was.constEnd() || !same(*old, *it))
            mUserProperties.insert(it.key(), *it);
    }
    for (auto it = was.constBegin(); it != was.constEnd(); ++it) {
        if (!is.contains(it.key()))
            mUserProperties.insert(it.key(), std::nullopt);
    }

    // The union of folded file names from both versions, so names that only disappeared are
    // compared too; their entry then holds an empty list.
    QMap<QString, bool> names;
    for (const auto& attachment : before.attachments)
        names.insert(folded(attachment->fileName), true);
    for (const auto& attachment : after.attachments)
        names.insert(folded(attachment->fileName), true);
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        QList<StoredAttachment> now = attachmentsOf(after, it.key());
        if (!same(attachmentsOf(before, it.key()), now))
            mAttachments.insert(it.key(), std::move(now));
    }
}

bool ItemChanges::clashWith(const StoredContactItem& before, const StoredContactItem& other) const
{
    for (auto it = mProperties.constBegin(); it != mProperties.constEnd(); ++it) {
        const std::optional<Value> theirs = propertyOf(other, it.key());
        // A clash needs both: other moved away from before, and to something other than ours.
        // Example with FirstName "Pat" before and "Patricia" ours: theirs "Pat" or "Patricia" is
        // no clash, but theirs "Patty" is.
        if (theirs != propertyOf(before, it.key()) && theirs != *it)
            return true;
    }
    for (auto it = mUserProperties.constBegin(); it != mUserProperties.constEnd(); ++it) {
        const std::optional<StoredUserProperty> theirs = userPropertyOf(other, it.key());
        if (!same(theirs, userPropertyOf(before, it.key())) && !same(theirs, *it))
            return true;
    }
    for (auto it = mAttachments.constBegin(); it != mAttachments.constEnd(); ++it) {
        const QList<StoredAttachment> theirs = attachmentsOf(other, it.key());
        if (!same(theirs, attachmentsOf(before, it.key())) && !same(theirs, *it))
            return true;
    }
    return false;
}

std::shared_ptr<StoredContactItem> ItemChanges::appliedTo(const StoredContactItem& item) const
{
    std::shared_ptr<StoredContactItem> result = item.clone();
    for (auto it = mProperties.constBegin(); it != mProperties.constEnd(); ++it) {
        if (*it)
            result->properties.insert(it.key(), **it);
        else
            result->properties.remove(it.key());
    }

    auto& properties = result->userProperties;
    for (auto it = mUserProperties.constBegin(); it != mUserProperties.constEnd(); ++it) {
        // Only the first user property of that folded name is removed or replaced.
        const auto at = std::find_if(properties.begin(), properties.end(),
            [&](const auto& property) { return folded(property->name) == it.key(); });
        if (!*it) {
            if (at != properties.end())
                properties.erase(at);
        } else if (at != properties.end()) {
            *at = std::make_shared<StoredUserProperty>(**it);
        } else {
            // A user property that item lacks is appended after item's own.
            properties.append(std::make_shared<StoredUserProperty>(**it));
        }
    }

    // The attachments of a changed name take the place of the first one of that name there.
    auto& attachments = result->attachments;
    for (auto it = mAttachments.constBegin(); it != mAttachments.constEnd(); ++it) {
        qsizetype place = attachments.size();
        // Scanning backwards removes every attachment of the name and leaves place at the lowest
        // removed index, or at the end when none matched. Example: with [a.txt, B.png, A.TXT] and
        // a change of two files for "a.txt", indexes 2 and then 0 are removed, and both new files
        // go in at 0 and 1, before B.png.
        for (qsizetype i = attachments.size() - 1; i >= 0; --i) {
            if (folded(attachments.at(i)->fileName) == it.key()) {
                attachments.removeAt(i);
                place = i;
            }
        }
        for (const StoredAttachment& attachment : *it)
            attachments.insert(place++, std::make_shared<StoredAttachment>(attachment));
    }
    return result;
}

} // namespace ole
