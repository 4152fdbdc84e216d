#pragma once

#include <QByteArray>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>

#include "menus/RecentItemsMenuItem.h"

#include <optional>

// The recently opened files, newest first, at most Limit() of them, shown at the top of the
// File > Open recent submenu. Each entry is at once the list's element and the submenu's
// action; the submenu's own items (separator, "clear") always follow the entries.
//
// Byte form (Data / setData): one record per entry, oldest first, each a 32-bit
// little-endian length and that many bytes of the file's absolute path in UTF-8.
class RecentItemsManager
{
public:
    explicit RecentItemsManager(QMenu* parent);
    virtual ~RecentItemsManager();

    RecentItemsManager(const RecentItemsManager&) = delete;
    RecentItemsManager& operator=(const RecentItemsManager&) = delete;

    // Puts file on top, drops older entries of the same file, trims to the limit. Does not
    // test whether the file exists. An empty text is the nil-object error.
    virtual void Add(const QString& file);

    virtual qint64 Limit() const { return mNumberOfRecentItemsLimit; }
    // Negative values store 0. A lower limit takes effect at the next Add.
    virtual void setLimit(qint64 value);

    // Entries that no longer resolve are left out rather than failing the whole list.
    virtual QByteArray Data() const;
    // Adds every recorded file that still exists, record by record; never reads outside data
    // and always ends. Entries already listed stay.
    virtual void setData(const QByteArray& data);

    // Removes every entry from the list and the submenu; the limit stays.
    virtual void Clear();
    virtual qint64 Count() const;

    // Entry i, newest first (tests and the menu's enable pass).
    RecentItemsMenuItem* item(qsizetype index) const;
    QMenu* menu() const { return mParent; }

    // Brings each entry's caption and enabled state up to date.
    void EnableMenus();

    qint64 mNumberOfRecentItemsLimit = 0;

protected:
    // The same file when both absolute path texts are equal byte for byte.
    virtual bool Equals(const std::optional<QString>& a, const std::optional<QString>& b) const;

    QPointer<QMenu> mParent;
    // Entries live in the submenu; a destroyed submenu takes them along, so the queue
    // forgets entries that are gone.
    mutable QList<QPointer<RecentItemsMenuItem>> mRecentItemsQueue;

private:
    QMenu& requireMenu() const;
    void prune() const;
    void removeEntry(qsizetype index);
};
