/*
 * Resets and keeps the parser's state for each card, and records which kinds each group's
 * X-ABLabel names. addGroupLabel stores a group's kinds and kindsOfGroup returns them, either by
 * scanning the list or, once a card has many labels, through a hash keyed by lower-cased group
 * name.
 */
#include "vcard/vCardCardState.h"

#include "vcard/vCardDecoding.h"

// Strips Apple's wrapper, then searches the text for words in any case, so one label can set
// several kinds: "_$!<HomeFAX>!$_" becomes "HomeFAX", which sets home and fax, and "iPhone" sets
// cell.
vCardKinds kindsOfGroupLabel(const QString& label)
{
    QString text = label.trimmed();
    // Apple's own labels are wrapped: "_$!<WorkFAX>!$_".
    if (text.startsWith(QLatin1String("_$!<")) && text.endsWith(QLatin1String(">!$_")))
        text = text.mid(4, text.size() - 8);
    auto has = [&text](const char* word) {
        return text.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    vCardKinds kinds;
    kinds.fax = has("fax");
    kinds.cell = has("mobile") || has("cell") || has("iphone");
    kinds.work = has("work") || has("business") || has("office");
    kinds.home = has("home");
    kinds.other = has("other");
    return kinds;
}

void vCardCardState::start(Contact& c)
{
    // The group index is cleared along with groupLabels, which keeps both in step with the
    // threshold in kindsOfGroup.
    contact = &c;
    phones.clear();
    eMails.clear();
    nameGiven = false;
    fullNameLine.clear();
    jobTitleFromRole = false;
    addressesUsed = 0;
    for (QString& label : addressLabels)
        label.clear();
    groupLabels.clear();
    mGroupIndex.clear();
    waiting.clear();
    customFieldNumbers.clear();
}

namespace
{

// A card of thousands of grouped lines looks their labels up by name; a few are scanned.
constexpr qsizetype kIndexedFrom = 16;

// Lower-cases ASCII only, so the index keys match what equalsIgnoringCase treats as equal in the
// scan.
QByteArray lowerCase(QByteArrayView group)
{
    QByteArray lower(group.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < group.size(); ++i)
        lower[i] = vCardDecoding::lowerAscii(group[i]);
    return lower;
}

} // namespace

const vCardKinds* vCardCardState::kindsOfGroup(QByteArrayView group) const
{
    // From kIndexedFrom labels on, the index holds every group, so a hash lookup replaces the
    // case-insensitive scan. Below that count, no index exists.
    if (groupLabels.size() >= kIndexedFrom) {
        const auto found = mGroupIndex.constFind(lowerCase(group));
        return found == mGroupIndex.cend() ? nullptr : &groupLabels[*found].kinds;
    }
    for (const GroupLabel& label : groupLabels)
        if (vCardDecoding::equalsIgnoringCase(label.group, group))
            return &label.kinds;
    return nullptr;
}

void vCardCardState::addGroupLabel(QByteArrayView group, const vCardKinds& kinds)
{
    // The first label of a group wins, and a later label for the same group, in any case, is
    // dropped.
    if (kindsOfGroup(group))
        return;
    groupLabels.append({ group.toByteArray(), kinds });
    // The sixteenth label builds the index from all labels at once, and each later label adds only
    // itself. The index is therefore complete exactly when kindsOfGroup relies on it.
    if (groupLabels.size() == kIndexedFrom) {
        for (qsizetype i = 0; i < groupLabels.size(); ++i)
            mGroupIndex.insert(lowerCase(groupLabels[i].group), i);
    } else if (groupLabels.size() > kIndexedFrom) {
        mGroupIndex.insert(lowerCase(group), groupLabels.size() - 1);
    }
}
