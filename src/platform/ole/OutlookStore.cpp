/*
 * Holds the contacts store in memory: the fixed table of contact properties and the checks each
 * kind applies on set, the contact list kept in folder order, the lazily built index that saves
 * and lookups go through, and the JSON the store is written as. save() gives an item without one a
 * 16-digit hexadecimal entry ID from a counter, and once the counter reaches its limit it scans
 * upward for the lowest unused number. find() searches only the index positions of the filter
 * clause with the fewest candidates before testing the whole filter. Reading JSON is left to
 * StoreJsonReader; writing goes through StoreWriter, which places commas by tracking a single
 * flag.
 */
#include "OutlookStore.h"

#include <QHash>
#include <algorithm>

#include "platform/base/Exceptions.h"
#include "platform/ole/FindFilter.h"
#include "platform/ole/StoreException.h"
#include "platform/ole/StoreIndex.h"
#include "platform/ole/StoreJsonReader.h"

namespace ole
{

namespace
{

using Kind = ContactProperty::Kind;

// The order here is the order all() answers: the text properties, then Birthday, Gender and
// EntryID.
QList<ContactProperty> buildProperties()
{
    QList<ContactProperty> all;
    for (const char* name :
        { "FullName", "FirstName", "LastName", "Title", "JobTitle", "CompanyName", "Department",
            "BusinessAddressStreet", "BusinessAddressCity", "BusinessAddressPostalCode",
            "BusinessAddressState", "BusinessAddressCountry", "HomeAddressStreet",
            "HomeAddressCity", "HomeAddressPostalCode", "HomeAddressState", "HomeAddressCountry",
            "Email1Address", "Email2Address", "Email3Address", "BusinessTelephoneNumber",
            "BusinessFaxNumber", "HomeTelephoneNumber", "HomeFaxNumber", "MobileTelephoneNumber",
            "OtherTelephoneNumber", "PrimaryTelephoneNumber", "CompanyMainTelephoneNumber",
            "BusinessHomePage", "WebPage", "PersonalHomePage", "Body", "Categories", "User4" })
        all.append({ QLatin1String(name), Kind::Text });
    all.append({ QStringLiteral("Birthday"), Kind::Date });
    all.append({ QStringLiteral("Gender"), Kind::Gender });
    all.append({ QStringLiteral("EntryID"), Kind::EntryId });
    return all;
}

// The only Gender numbers set() takes are 0, 1 and 2; anything else is refused as out of range.
bool isGenderNumber(qint64 number)
{
    return number >= 0 && number <= 2;
}

// Categories and user properties are matched ignoring letter case, so "Work" and "work" name the
// same one.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Sixteen upper-case hexadecimal digits, zero-padded: 255 gives "00000000000000FF", which passes
// isEntryId().
QString entryIdFor(qint64 number)
{
    return QStringLiteral("%1").arg(quint64(number), 16, 16, QChar(u'0')).toUpper();
}

// Writes a store as the JSON of the README, keys in its order, without the README's indentation:
// the file is read again at every write of another program, and blanks would make up a third
// of it. Written by hand: a document object of a large store would take several times the
// memory of the text.
class StoreWriter
{
public:
    QByteArray write(const OutlookStore& store);

private:
    // After an opening bracket the first element takes no comma.
    void open(char bracket)
    {
        mOut += bracket;
        mFirst = true;
    }
    // A closed container is an element of the enclosing one, so whatever follows it takes a comma.
    void close(char bracket)
    {
        mOut += bracket;
        mFirst = false;
    }
    // Starts the next element of the open object or list; with a key inside objects.
    void next(const char* key = nullptr)
    {
        if (!mFirst)
            mOut += ',';
        mFirst = false;
        if (key) {
            // The document's own keys need no escaping.
            mOut += '"';
            mOut += key;
            mOut += "\":";
        }
    }
    // Property names come from the data, so unlike next()'s own keys they go through string() for
    // escaping.
    void key(const QString& name)
    {
        next();
        string(name);
        mOut += ':';
    }
    void string(QStringView text);
    void number(qint64 n) { mOut += QByteArray::number(n); }
    void item(const StoredContactItem& item);

    QByteArray mOut;
    bool mFirst = true;
};

void StoreWriter::string(QStringView text)
{
    mOut += '"';
    const auto plain = [](char16_t c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; };
    qsizetype i = 0;
    while (i < text.size()) {
        // A run of characters written as they are, copied in one go.
        qsizetype end = i;
        while (end < text.size() && plain(text[end].unicode()))
            ++end;
        if (end > i) {
            // The buffer grows once for the whole run, and its bytes are then written in place.
            const qsizetype at = mOut.size();
            mOut.resize(at + end - i);
            char* out = mOut.data() + at;
            for (qsizetype k = i; k < end; ++k)
                *out++ = char(text[k].unicode());
            i = end;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            // A run of other characters in one conversion, pairs of surrogates kept together.
            qsizetype end = i + 1;
            while (end < text.size() && text[end].unicode() >= 0x80)
                ++end;
            mOut += text.sliced(i, end - i).toUtf8();
            i = end;
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            mOut += "\\\"";
            break;
        case '\\':
            mOut += "\\\\";
            break;
        case '\n':
            mOut += "\\n";
            break;
        case '\r':
            mOut += "\\r";
            break;
        case '\t':
            mOut += "\\t";
            break;
        default:
            mOut += "\\u00";
            mOut += "0123456789abcdef"[c >> 4];
            mOut += "0123456789abcdef"[c & 15];
        }
    }
    mOut += '"';
}

// Int32 and Int64 values, such as Gender, are written as JSON numbers. Every other value,
// including a date, is written as its text.
void StoreWriter::item(const StoredContactItem& item)
{
    open('{');
    next("entryID");
    string(item.entryId);
    next("properties");
    open('{');
    for (auto it = item.properties.constBegin(); it != item.properties.constEnd(); ++it) {
        key(it.key());
        if (it->type() == Value::Type::Int64 || it->type() == Value::Type::Int32)
            number(it->toInt64());
        else
            string(it->toText());
    }
    close('}');
    next("userProperties");
    open('[');
    for (const auto& property : item.userProperties) {
        next();
        open('{');
        next("name");
        string(property->name);
        next("type");
        number(property->type);
        next("value");
        string(property->value);
        close('}');
    }
    close(']');
    next("attachments");
    open('[');
    for (const auto& attachment : item.attachments) {
        next();
        open('{');
        next("fileName");
        string(attachment->fileName);
        next("data");
        // Base64 output contains no characters JSON needs escaped, so it is appended directly.
        mOut += '"';
        mOut += attachment->data.toBase64();
        mOut += '"';
        close('}');
    }
    close(']');
    close('}');
}

// Keys come in this order: contacts, categories, accounts, nextEntryNumber. The text ends with a
// newline. toJson() creates a fresh writer for every call.
QByteArray StoreWriter::write(const OutlookStore& store)
{
    // Most of a store is its items' texts: a guess at the size spares most regrowing.
    mOut.reserve(qsizetype(store.contacts.size()) * 600 + 4096);
    open('{');
    next("contacts");
    open('[');
    for (const auto& contact : store.contacts) {
        next();
        item(*contact);
    }
    close(']');
    next("categories");
    open('[');
    for (const auto& category : store.categories) {
        next();
        open('{');
        next("name");
        string(category->name);
        next("categoryID");
        string(category->categoryId);
        close('}');
    }
    close(']');
    next("accounts");
    open('[');
    for (const auto& account : store.accounts) {
        next();
        open('{');
        next("name");
        string(account->name);
        close('}');
    }
    close(']');
    next("nextEntryNumber");
    number(store.nextEntryNumber);
    close('}');
    mOut += '\n';
    return std::move(mOut);
}

} // namespace

// Built on the first call and never changed afterwards, so the pointers in find()'s table stay
// valid.
const QList<ContactProperty>& ContactProperty::all()
{
    static const QList<ContactProperty> properties = buildProperties();
    return properties;
}

// The name is case-folded on both sides, so "fullname" finds FullName. An unknown name answers
// nullptr.
const ContactProperty* ContactProperty::find(const QString& name)
{
    // Every property set and search asks: a table, not a walk of the list.
    static const QHash<QString, const ContactProperty*> byName = [] {
        QHash<QString, const ContactProperty*> table;
        for (const ContactProperty& property : all())
            table.insert(property.name.toCaseFolded(), &property);
        return table;
    }();
    return byName.value(name.toCaseFolded(), nullptr);
}

Value StoredContactItem::get(const QString& name) const
{
    const ContactProperty* property = ContactProperty::find(name);
    if (!property)
        throw OLEException(QStringLiteral("The contact item has no property \"%1\"").arg(name));
    return get(*property);
}

// EntryID is always read from the item's own field, never from properties. A property that was
// never set reads as 0 for Gender and as empty text for every other kind, Birthday included.
Value StoredContactItem::get(const ContactProperty& property) const
{
    if (property.kind == Kind::EntryId)
        return Value(entryId);
    const auto it = properties.constFind(property.name);
    if (it != properties.constEnd())
        return *it;
    if (property.kind == Kind::Gender)
        return Value::fromInt64(0);
    return Value(QString());
}

// A Text property takes any value that is not an object and stores its text. A Date needs a valid
// date value. A Gender needs an Int32 or Int64 from 0 to 2 and is stored as Int64. EntryID is
// always refused.
void StoredContactItem::set(const QString& name, const Value& value)
{
    const ContactProperty* property = ContactProperty::find(name);
    if (!property)
        throw OLEException(QStringLiteral("The contact item has no property \"%1\"").arg(name));
    auto refuse = [&](const char* why) {
        throw OLEException(QStringLiteral("\"%1\" refuses %2: %3")
                               .arg(property->name, value.debugText(), QLatin1String(why)));
    };
    switch (property->kind) {
    case Kind::Text:
        if (value.isObject())
            refuse("type mismatch");
        properties.insert(property->name, Value(value.toText()));
        return;
    case Kind::Date:
        if (value.type() != Value::Type::Date || !value.toDate().isValid())
            refuse("type mismatch");
        properties.insert(property->name, value);
        return;
    case Kind::Gender:
        if (value.type() != Value::Type::Int32 && value.type() != Value::Type::Int64)
            refuse("type mismatch");
        if (!isGenderNumber(value.toInt64()))
            refuse("out of range");
        properties.insert(property->name, Value::fromInt64(value.toInt64()));
        return;
    case Kind::EntryId:
        refuse("the property is read-only");
    }
}

// Answers the first user property whose name matches ignoring case, or nullptr when none does.
std::shared_ptr<StoredUserProperty> StoredContactItem::userProperty(const QString& name) const
{
    for (const auto& property : userProperties) {
        if (sameName(property->name, name))
            return property;
    }
    return nullptr;
}

// User properties and attachments get new objects, so changing the copy's ones leaves this item's
// unchanged. The entry ID and local ID are kept.
std::shared_ptr<StoredContactItem> StoredContactItem::clone() const
{
    auto copy = std::make_shared<StoredContactItem>();
    copy->entryId = entryId;
    copy->localId = localId;
    copy->properties = properties;
    for (const auto& property : userProperties)
        copy->userProperties.append(std::make_shared<StoredUserProperty>(*property));
    for (const auto& attachment : attachments)
        copy->attachments.append(std::make_shared<StoredAttachment>(*attachment));
    return copy;
}

// FullName is used first, trimmed. Failing that, first and last name are joined and trimmed, so an
// empty FirstName with LastName "Berg" gives "Berg". Failing both, the entry ID is used.
QString StoredContactItem::reportName() const
{
    const QString full = get(QStringLiteral("FullName")).toText().trimmed();
    if (!full.isEmpty())
        return full;
    const QString names = (get(QStringLiteral("FirstName")).toText() + u' '
        + get(QStringLiteral("LastName")).toText())
                              .trimmed();
    return names.isEmpty() ? entryId : names;
}

OutlookStore::OutlookStore() = default;
OutlookStore::~OutlookStore() = default;

// Only the pointers are copied, so both stores share the same item objects. The index and
// mLowestFree are not copied; the copy builds its own index at first use.
OutlookStore::OutlookStore(const OutlookStore& other)
    : contacts(other.contacts)
    , categories(other.categories)
    , accounts(other.accounts)
    , nextEntryNumber(other.nextEntryNumber)
{
}

// The old index described the previous contacts, so it is dropped and rebuilt at the next use.
OutlookStore& OutlookStore::operator=(const OutlookStore& other)
{
    if (this != &other) {
        contacts = other.contacts;
        categories = other.categories;
        accounts = other.accounts;
        nextEntryNumber = other.nextEntryNumber;
        mIndex.reset();
    }
    return *this;
}

OutlookStore::OutlookStore(OutlookStore&& other) noexcept = default;
OutlookStore& OutlookStore::operator=(OutlookStore&& other) noexcept = default;

// The index is created on demand. It is rebuilt whenever describes() says it no longer matches
// contacts.
StoreIndex& OutlookStore::index() const
{
    if (!mIndex)
        mIndex = std::make_unique<StoreIndex>();
    if (!mIndex->describes(contacts))
        mIndex->rebuild(contacts);
    return *mIndex;
}

// Exactly sixteen hexadecimal digits in either case, so "00000000000000ff" passes and a 15-digit
// text does not.
bool OutlookStore::isEntryId(const QString& text)
{
    if (text.size() != 16)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    });
}

// The item pointer is stored as it is. An entry ID the index does not know is appended at the end.
// A known one replaces the item in place, and the index is told the previous item too.
void OutlookStore::save(const std::shared_ptr<StoredContactItem>& item)
{
    StoreIndex& where = index();
    if (item->entryId.isEmpty())
        item->entryId = takeFreeEntryId();
    const qsizetype position = where.positionOf(item->entryId);
    if (position < 0) {
        contacts.append(item);
        where.place(contacts, contacts.size() - 1, nullptr);
        return;
    }
    const std::shared_ptr<StoredContactItem> previous = contacts.at(position);
    contacts[position] = item;
    where.place(contacts, position, previous.get());
}

// The counter skips numbers already in use: if an item loaded from the file has number 5 and the
// counter stands at 5, it answers 6. Once the counter reaches kEntryNumberLimit, a scan from
// mLowestFree hands out the gaps instead.
QString OutlookStore::takeFreeEntryId()
{
    const StoreIndex& where = index();
    while (nextEntryNumber < kEntryNumberLimit) {
        QString id = entryIdFor(nextEntryNumber++);
        if (where.positionOf(id) < 0)
            return id;
    }
    // The counter stops where every reader of the file still keeps it exactly; the numbers
    // below it that no item has (almost all, in any store that fits in memory) are given then.
    for (; mLowestFree < kEntryNumberLimit; ++mLowestFree) {
        QString id = entryIdFor(mLowestFree);
        if (where.positionOf(id) < 0) {
            // The return skips the loop's increment, so the next call starts past the number just
            // given.
            ++mLowestFree;
            return id;
        }
    }
    throw StoreException(StoreException::Kind::Full, QString(),
        QStringLiteral("every entry number below %1 is given").arg(kEntryNumberLimit));
}

// The lookup goes through the index; nullptr when no item has that entry ID.
std::shared_ptr<StoredContactItem> OutlookStore::findByEntryId(const QString& entryId) const
{
    const qsizetype position = index().positionOf(entryId);
    return position < 0 ? nullptr : contacts.at(position);
}

std::shared_ptr<StoredContactItem> OutlookStore::find(
    const FindFilter& filter, const std::function<bool(const StoredContactItem&)>& accept) const
{
    // The clause with the fewest candidates narrows the search; each candidate is then
    // tested against the whole filter, in folder order.
    StoreIndex& where = index();
    // fewest stays empty only when the filter has no clauses.
    std::optional<QList<qsizetype>> fewest;
    for (const FindFilter::Clause& clause : filter.clauses()) {
        QList<qsizetype> positions = where.positionsWith(contacts, clause.property, clause.value);
        if (!fewest || positions.size() < fewest->size())
            fewest = std::move(positions);
        // A clause that no item satisfies means nothing can match, so the search stops there.
        if (fewest->isEmpty())
            return nullptr;
    }
    const auto wanted = [&](qsizetype position) {
        const StoredContactItem& item = *contacts.at(position);
        return filter.matches(item) && (!accept || accept(item));
    };
    // With no clauses, the first item that accept lets through wins, in folder order.
    if (!fewest) {
        for (qsizetype position = 0; position < contacts.size(); ++position) {
            if (!accept || accept(*contacts.at(position)))
                return contacts.at(position);
        }
        return nullptr;
    }
    for (const qsizetype position : std::as_const(*fewest)) {
        if (wanted(position))
            return contacts.at(position);
    }
    return nullptr;
}

// The answers are thrown away; the calls are made for what the index keeps from them, ahead of the
// lookups.
void OutlookStore::prepareLookups(const QStringList& properties) const
{
    StoreIndex& where = index();
    for (const QString& property : properties)
        where.positionsWith(contacts, property, QString());
}

// A count of zero or less does nothing. With 1000 contacts and 500 more expected, the list and the
// index both reserve room for 1500.
void OutlookStore::makeRoom(qint64 more)
{
    if (more <= 0)
        return;
    StoreIndex& where = index();
    const qsizetype total = contacts.size() + qsizetype(more);
    contacts.reserve(total);
    where.reserve(contacts, total);
}

// A name matching an existing category, ignoring case, is refused. The new ID is one above the
// highest numeric ID, and non-numeric IDs are ignored: IDs "3", "x", "7" give "8"; with no
// categories the new ID is "1".
std::shared_ptr<StoredCategory> OutlookStore::addCategory(const QString& name)
{
    qint64 highest = 0;
    for (const auto& category : std::as_const(categories)) {
        if (sameName(category->name, name))
            throw OLEException(QStringLiteral("A category \"%1\" exists already").arg(name));
        bool numeric = false;
        const qint64 id = category->categoryId.toLongLong(&numeric);
        if (numeric && id > highest)
            highest = id;
    }
    auto category = std::make_shared<StoredCategory>();
    category->name = name;
    category->categoryId = QString::number(highest + 1);
    categories.append(category);
    return category;
}

std::shared_ptr<StoredCategory> OutlookStore::category(const QString& name) const
{
    for (const auto& category : categories) {
        if (sameName(category->name, name))
            return category;
    }
    return nullptr;
}

// Answers whatever StoreJsonReader answers, with error passed through to it.
std::optional<OutlookStore> OutlookStore::fromJson(const QByteArray& json, QString* error)
{
    return StoreJsonReader(QByteArrayView(json)).read(error);
}

std::optional<OutlookStore> OutlookStore::fromJson(QIODevice& device, QString* error)
{
    return StoreJsonReader(device).read(error);
}

QByteArray OutlookStore::toJson() const
{
    return StoreWriter().write(*this);
}

} // namespace ole
