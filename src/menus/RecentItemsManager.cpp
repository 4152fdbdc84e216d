#include "menus/RecentItemsManager.h"

#include "menus/RecentItemsMenuItem.h"
#include "platform/base/Exceptions.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <deque>

namespace
{
// No menu shows more entries than this, whatever limit it was given.
constexpr qint64 kMaxShownLimit = 1000;
} // namespace

RecentItemsManager::RecentItemsManager(QMenu* parent)
    : mParent(parent)
{
}

RecentItemsManager::~RecentItemsManager()
{
    // The entries belong to the submenu, which may outlive the list.
    setMenu(nullptr);
}

qint64 RecentItemsManager::Count() const
{
    return mFiles.size();
}

RecentItemsMenuItem* RecentItemsManager::item(qsizetype index) const
{
    return mParent ? mRecentItemsQueue.value(index).data() : nullptr;
}

void RecentItemsManager::setMenu(QMenu* parent)
{
    if (mParent == parent)
        return;
    while (!mRecentItemsQueue.isEmpty())
        removeEntry(mRecentItemsQueue.size() - 1);
    mParent = parent;
    rebuildEntries();
}

void RecentItemsManager::rebuildEntries()
{
    while (!mRecentItemsQueue.isEmpty())
        removeEntry(mRecentItemsQueue.size() - 1);
    if (!mParent)
        return;
    for (qsizetype i = 0; i < mFiles.size(); ++i)
        insertEntry(i);
}

void RecentItemsManager::insertEntry(qsizetype index)
{
    auto* entry = new RecentItemsMenuItem(mFiles.at(index), mParent);
    // Entry i sits before whatever entry i, or the submenu's own first item, is now.
    const QList<QAction*> children = mParent->actions();
    QAction* before = index < children.size() ? children.at(index) : nullptr;
    mParent->insertAction(before, entry);
    mRecentItemsQueue.insert(index, entry);
}

void RecentItemsManager::removeEntry(qsizetype index)
{
    RecentItemsMenuItem* entry = mRecentItemsQueue.takeAt(index).data();
    if (mParent && entry)
        mParent->removeAction(entry);
    delete entry;
}

void RecentItemsManager::Add(const QString& file)
{
    if (file.isEmpty())
        throw NilObjectException(QStringLiteral("Nil file for a recent item"));
    const QString added = RecentItemsMenuItem::referenceText(file);
    // A submenu that went with its window left no entries to keep in step.
    if (!mParent)
        mRecentItemsQueue.clear();
    mFiles.insert(0, added);
    if (mParent)
        insertEntry(0);

    for (qsizetype i = 1; i < mFiles.size();) {
        if (Equals(added, mFiles.at(i))) {
            mFiles.removeAt(i);
            if (i < mRecentItemsQueue.size())
                removeEntry(i);
        } else {
            ++i;
        }
    }
    while (Count() > Limit()) {
        mFiles.removeLast();
        if (mRecentItemsQueue.size() > mFiles.size())
            removeEntry(mRecentItemsQueue.size() - 1);
    }
    changed();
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
    for (qsizetype i = mFiles.size() - 1; i >= 0; --i) {
        const std::optional<QString> file = RecentItemsMenuItem::resolve(mFiles.at(i));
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
    mReading = true;
    struct Done {
        bool& reading;
        ~Done() { reading = false; }
    } done { mReading };

    // Only the newest records can reach the menu; looking each one up on disk is what costs,
    // so a list of millions of records reads as fast as one of a few. A few more than the menu
    // shows stand in for entries whose files went.
    const qsizetype lookedAt = qsizetype(std::min<qint64>(Limit(), kMaxShownLimit)) * 4;
    std::deque<std::pair<qsizetype, qsizetype>> newest; // offset and length of each record
    const qsizetype size = data.size();
    qsizetype p = 0;
    while (size - p >= 2) {
        qint32 length = 0;
        if (size - p >= 4)
            length = qFromLittleEndian<qint32>(data.constData() + p);
        const qsizetype available = std::max<qsizetype>(size - p - 4, 0);
        // A negative length takes no bytes; a length past the end takes what is there.
        const qsizetype taken = std::clamp<qsizetype>(length, 0, available);
        newest.emplace_back(std::min(p + 4, size), taken);
        if (qsizetype(newest.size()) > lookedAt)
            newest.pop_front();
        p += 4 + taken;
    }

    QStringList files; // newest first
    for (auto record = newest.crbegin(); record != newest.crend() && files.size() < Limit();
         ++record) {
        const QString text = QString::fromUtf8(data.constData() + record->first, record->second);
        const std::optional<QString> file = RecentItemsMenuItem::resolve(text);
        if (!file || !QFileInfo(*file).isFile())
            continue;
        if (std::none_of(files.cbegin(), files.cend(),
                [&](const QString& listed) { return Equals(listed, *file); }))
            files.append(*file);
    }
    for (auto file = files.crbegin(); file != files.crend(); ++file)
        Add(*file);
}

void RecentItemsManager::Clear()
{
    mFiles.clear();
    while (!mRecentItemsQueue.isEmpty())
        removeEntry(mRecentItemsQueue.size() - 1);
    changed();
}

void RecentItemsManager::EnableMenus()
{
    for (const QPointer<RecentItemsMenuItem>& entry : std::as_const(mRecentItemsQueue))
        if (entry)
            entry->EnableMenu();
}

void RecentItemsManager::changed()
{
    if (!mReading && Changed)
        Changed();
}
