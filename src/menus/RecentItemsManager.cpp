#include "menus/RecentItemsManager.h"

#include "menus/RecentItemsMenuItem.h"
#include "platform/base/Exceptions.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

RecentItemsManager::RecentItemsManager(QMenu* parent)
    : mParent(parent)
{
}

RecentItemsManager::~RecentItemsManager() = default;

QMenu& RecentItemsManager::requireMenu() const
{
    return requireObject(mParent.data(), "recent items menu");
}

void RecentItemsManager::prune() const
{
    mRecentItemsQueue.removeIf(
        [](const QPointer<RecentItemsMenuItem>& entry) { return entry.isNull(); });
}

qint64 RecentItemsManager::Count() const
{
    prune();
    return mRecentItemsQueue.size();
}

RecentItemsMenuItem* RecentItemsManager::item(qsizetype index) const
{
    prune();
    return mRecentItemsQueue.value(index);
}

void RecentItemsManager::removeEntry(qsizetype index)
{
    RecentItemsMenuItem* entry = mRecentItemsQueue.takeAt(index).data();
    if (mParent)
        mParent->removeAction(entry);
    delete entry;
}

void RecentItemsManager::Add(const QString& file)
{
    QMenu& menu = requireMenu();
    prune();
    auto* entry = new RecentItemsMenuItem(file, &menu);
    mRecentItemsQueue.insert(0, entry);
    const QList<QAction*> children = menu.actions();
    menu.insertAction(children.isEmpty() ? nullptr : children.first(), entry);

    const std::optional<QString> added = entry->File();
    for (qsizetype i = 1; i < mRecentItemsQueue.size();) {
        if (Equals(added, mRecentItemsQueue.at(i)->File()))
            removeEntry(i);
        else
            ++i;
    }
    while (Count() > Limit())
        removeEntry(mRecentItemsQueue.size() - 1);
}

bool RecentItemsManager::Equals(
    const std::optional<QString>& a, const std::optional<QString>& b) const
{
    if (!a || !b)
        return false;
    return RecentItemsMenuItem::referenceText(*a).toUtf8()
        == RecentItemsMenuItem::referenceText(*b).toUtf8();
}

void RecentItemsManager::setLimit(qint64 value)
{
    mNumberOfRecentItemsLimit = std::max<qint64>(value, 0);
}

QByteArray RecentItemsManager::Data() const
{
    QByteArray bytes;
    prune();
    for (qsizetype i = mRecentItemsQueue.size() - 1; i >= 0; --i) {
        const std::optional<QString> file = mRecentItemsQueue.at(i)->File();
        if (!file)
            continue;
        const QByteArray text = RecentItemsMenuItem::referenceText(*file).toUtf8();
        char length[4];
        qToLittleEndian<qint32>(qint32(text.size()), length);
        bytes.append(length, 4);
        bytes.append(text);
    }
    return bytes;
}

void RecentItemsManager::setData(const QByteArray& data)
{
    const qsizetype size = data.size();
    qsizetype p = 0;
    while (size - p >= 2) {
        qint32 length = 0;
        if (size - p >= 4)
            length = qFromLittleEndian<qint32>(data.constData() + p);
        const qsizetype available = std::max<qsizetype>(size - p - 4, 0);
        // A negative length takes no bytes; a length past the end takes what is there.
        const qsizetype taken = std::clamp<qsizetype>(length, 0, available);
        const QString text = QString::fromUtf8(data.constData() + std::min(p + 4, size), taken);
        p += 4 + taken;
        const std::optional<QString> file = RecentItemsMenuItem::resolve(text);
        if (file && QFileInfo(*file).isFile())
            Add(*file);
    }
}

void RecentItemsManager::Clear()
{
    prune();
    while (!mRecentItemsQueue.isEmpty())
        removeEntry(mRecentItemsQueue.size() - 1);
}

void RecentItemsManager::EnableMenus()
{
    prune();
    for (const QPointer<RecentItemsMenuItem>& entry : std::as_const(mRecentItemsQueue))
        entry->EnableMenu();
}
