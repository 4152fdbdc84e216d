#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

#include "platform/ole/OutlookStore.h"

namespace ole
{

// What one version of a contact item changed against an earlier one, property by property: the
// properties, the user properties (by name) and the attachments (by file name). Laid over
// another version of the same item, it changes only those, so what another program changed
// meanwhile in the rest of the item stays.
class ItemChanges
{
public:
    ItemChanges(const StoredContactItem& before, const StoredContactItem& after);

    // Whether other, a version made from before elsewhere, changed one of these properties as
    // well, to another value than these.
    bool clashWith(const StoredContactItem& before, const StoredContactItem& other) const;
    // A copy of item with these changes made on it; its entry ID stays item's.
    std::shared_ptr<StoredContactItem> appliedTo(const StoredContactItem& item) const;

private:
    using Attachments = QList<StoredAttachment>;

    QMap<QString, std::optional<Value>> mProperties; // by canonical name; nothing: removed
    QMap<QString, std::optional<StoredUserProperty>> mUserProperties; // by folded name
    QMap<QString, Attachments> mAttachments; // by folded file name; empty: removed
};

} // namespace ole
