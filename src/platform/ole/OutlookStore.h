#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ole/ItemProperties.h"
#include "platform/ole/Value.h"

class QIODevice;

// What the simulated Outlook holds: the default contacts folder with its saved items, the
// categories and the accounts. It lives in memory, optionally backed by a JSON file.
namespace ole
{

// A property a contact item knows, by its canonical spelling. Names match ignoring case.
struct ContactProperty {
    enum class Kind {
        Text, // any value, kept as its text; unset reads ""
        Date, // a date value; unset reads ""
        Gender, // an integer 0 (unspecified), 1 (female) or 2 (male); unset reads 0
        EntryId, // read-only, given by the first save
    };
    QString name;
    Kind kind;

    // The property of that name, ignoring case; nullptr for a name no contact item has.
    static const ContactProperty* find(const QString& name);
    static const QList<ContactProperty>& all();
};

struct StoredUserProperty {
    QString name;
    qint32 type = 1; // 1: text
    QString value;
};

struct StoredAttachment {
    QString fileName;
    QByteArray data;
};

struct StoredContactItem {
    QString entryId; // empty until the item is first saved; 16 hexadecimal digits
    // Which of the items this program saved as new it is (0 for one it read): every copy keeps
    // it, so all of them follow the item when its entry ID must be given again.
    quint64 localId = 0;
    ItemProperties properties; // by canonical name
    QList<std::shared_ptr<StoredUserProperty>> userProperties;
    QList<std::shared_ptr<StoredAttachment>> attachments;

    // Raise OLEException for a name no contact item has; set also for a value of the
    // wrong kind and for the read-only entry ID.
    Value get(const QString& name) const;
    // The same for a property already looked up (searches over many items).
    Value get(const ContactProperty& property) const;
    void set(const QString& name, const Value& value);
    // The user property of that name (case ignored), or nullptr.
    std::shared_ptr<StoredUserProperty> userProperty(const QString& name) const;
    // A copy that shares nothing changeable with this one (its user properties and
    // attachments are copies too).
    std::shared_ptr<StoredContactItem> clone() const;
    // How a report names the item: its full name, else its names, else its entry ID.
    QString reportName() const;
};

struct StoredCategory {
    QString name;
    QString categoryId;
};

struct StoredAccount {
    QString name;
};

class FindFilter;
class StoreIndex;

class OutlookStore
{
public:
    OutlookStore();
    ~OutlookStore();
    OutlookStore(const OutlookStore& other);
    OutlookStore& operator=(const OutlookStore& other);
    OutlookStore(OutlookStore&& other) noexcept;
    OutlookStore& operator=(OutlookStore&& other) noexcept;

    // The contacts folder, in saved order. An item in it is not changed in place: a save
    // puts the saved item in its position instead. Changed otherwise, the list is looked up
    // afresh at the next search.
    QList<std::shared_ptr<StoredContactItem>> contacts;
    QList<std::shared_ptr<StoredCategory>> categories;
    QList<std::shared_ptr<StoredAccount>> accounts;
    qint64 nextEntryNumber = 1;
    // The highest nextEntryNumber a store file may hold: the largest whole number a JSON
    // number keeps exactly for every reader. Entry numbers stay below it.
    static constexpr qint64 kEntryNumberLimit = qint64(1) << 53;

    // An item without an entry ID gets the next free one and goes to the end of the folder;
    // an item with one takes the place of the item of that ID (the end of the folder when
    // there is none). The store keeps the item itself.
    void save(const std::shared_ptr<StoredContactItem>& item);
    std::shared_ptr<StoredContactItem> findByEntryId(const QString& entryId) const;
    // The first item in folder order the filter matches (and accept takes, when given), or
    // nullptr.
    std::shared_ptr<StoredContactItem> find(const FindFilter& filter,
        const std::function<bool(const StoredContactItem&)>& accept = {}) const;
    // Makes the lookups by entry ID and by these properties now rather than at the first
    // search (a large store: on the thread that read it, not while the window waits).
    void prepareLookups(const QStringList& properties) const;
    // Room for that many more items in the folder and its lookups, made now rather than a
    // step at a time as items are saved.
    void makeRoom(qint64 more);
    // The next entry ID no item has, counted on from nextEntryNumber; once the counter reached
    // kEntryNumberLimit, the lowest number no item has. StoreException (Full) when every number
    // below the limit is given.
    QString takeFreeEntryId();
    // Adds a category with a new identifier; OLEException when the name is taken (case
    // ignored).
    std::shared_ptr<StoredCategory> addCategory(const QString& name);
    // The category of that name (case ignored), or nullptr.
    std::shared_ptr<StoredCategory> category(const QString& name) const;

    // The JSON form described in the README. A text that is not such a document gives
    // nothing and a message saying where it went wrong.
    static std::optional<OutlookStore> fromJson(const QByteArray& json, QString* error);
    // The same, read from the device a piece at a time.
    static std::optional<OutlookStore> fromJson(QIODevice& device, QString* error);
    QByteArray toJson() const;

    // Whether text is an entry ID: 16 hexadecimal digits.
    static bool isEntryId(const QString& text);

private:
    // Made when first asked, kept up to date by save(); a copy of the store makes its own.
    StoreIndex& index() const;

    mutable std::unique_ptr<StoreIndex> mIndex;
    // Below it every number is given, once the counter reached the limit.
    qint64 mLowestFree = 1;
};

} // namespace ole
