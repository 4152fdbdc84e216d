#pragma once

#include <QByteArray>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "menus/RecentItemsMenuItem.h"

#include <optional>

// The recently opened files, newest first, at most Limit() of them. The list is its files'
// reference texts, kept here; the File > Open recent submenu only shows them, one entry per
// file at its top, followed by the submenu's own items (separator, "clear"). A submenu that
// goes (its window closed) takes its entries along and leaves the list as it was; another
// submenu can show it then.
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

    // The submenu entry of file i, newest first; null while no submenu shows the list.
    RecentItemsMenuItem* item(qsizetype index) const;
    // The reference text of file i, newest first.
    QString file(qsizetype index) const { return mFiles.value(index); }
    QMenu* menu() const { return mParent; }
    // Shows the list in another submenu (null: in none); entries in the old one go.
    void setMenu(QMenu* parent);

    // Brings each entry's caption and enabled state up to date.
    void EnableMenus();

    // Runs after every Add and Clear (not while setData reads a list in): the list changed.
    // Nothing it calls may outlive the program's statics; a plain function is best.
    void (*Changed)() = nullptr;

    qint64 mNumberOfRecentItemsLimit = 0;

protected:
    // The same file when both absolute path texts are equal byte for byte.
    virtual bool Equals(const std::optional<QString>& a, const std::optional<QString>& b) const;

    QPointer<QMenu> mParent;
    // Entry i of the submenu shows mFiles[i]; empty while no submenu shows the list.
    QList<QPointer<RecentItemsMenuItem>> mRecentItemsQueue;

private:
    void removeEntry(qsizetype index);
    void insertEntry(qsizetype index);
    void rebuildEntries();
    void changed();

    QStringList mFiles;
    bool mReading = false;
};
