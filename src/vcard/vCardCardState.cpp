#include "vcard/vCardCardState.h"

#include "vcard/vCardDecoding.h"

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
    waiting.clear();
}

const vCardKinds* vCardCardState::kindsOfGroup(QByteArrayView group) const
{
    for (const GroupLabel& label : groupLabels)
        if (vCardDecoding::equalsIgnoringCase(label.group, group))
            return &label.kinds;
    return nullptr;
}
