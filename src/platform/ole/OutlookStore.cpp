#include "OutlookStore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "platform/base/Exceptions.h"
#include "platform/ole/FindFilter.h"
#include "platform/ole/StoreIndex.h"

namespace ole
{

namespace
{

using Kind = ContactProperty::Kind;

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

bool isGenderNumber(qint64 number)
{
    return number >= 0 && number <= 2;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString entryIdFor(qint64 number)
{
    return QStringLiteral("%1").arg(quint64(number), 16, 16, QChar(u'0')).toUpper();
}

// Reads one JSON document into a store, keeping the path of what it reads for its messages.
class StoreReader
{
public:
    explicit StoreReader(QString* error)
        : mError(error)
    {
    }

    std::optional<OutlookStore> read(const QByteArray& json);

private:
    bool fail(const QString& where, const QString& what)
    {
        if (mError)
            *mError = where.isEmpty() ? what : where + QStringLiteral(": ") + what;
        return false;
    }
    bool onlyKeys(const QJsonObject& object, const QString& where, const QStringList& allowed);
    bool text(const QJsonObject& object, const QString& key, const QString& where, QString& out,
        bool required = true);
    bool array(
        const QJsonObject& object, const QString& key, const QString& where, QJsonArray& out);
    bool contact(const QJsonValue& value, const QString& where, OutlookStore& store);
    bool properties(const QJsonValue& value, const QString& where, StoredContactItem& item);
    bool userProperty(const QJsonValue& value, const QString& where, StoredContactItem& item);
    bool attachment(const QJsonValue& value, const QString& where, StoredContactItem& item);
    bool category(const QJsonValue& value, const QString& where, OutlookStore& store);
    bool account(const QJsonValue& value, const QString& where, OutlookStore& store);

    QString* mError;
    QSet<QString> mEntryIds;
};

bool StoreReader::onlyKeys(
    const QJsonObject& object, const QString& where, const QStringList& allowed)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!allowed.contains(it.key()))
            return fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }
    return true;
}

bool StoreReader::text(const QJsonObject& object, const QString& key, const QString& where,
    QString& out, bool required)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() && !required)
        return true;
    if (!value.isString())
        return fail(where, QStringLiteral("\"%1\" must be a text").arg(key));
    out = value.toString();
    return true;
}

bool StoreReader::array(
    const QJsonObject& object, const QString& key, const QString& where, QJsonArray& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return fail(where, QStringLiteral("\"%1\" must be a list").arg(key));
    out = value.toArray();
    return true;
}

std::optional<OutlookStore> StoreReader::read(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fail(QString(),
            QStringLiteral("not JSON at offset %1: %2")
                .arg(parseError.offset)
                .arg(parseError.errorString()));
        return std::nullopt;
    }
    if (!document.isObject()) {
        fail(QString(), QStringLiteral("the document must be an object"));
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    OutlookStore store;
    QJsonArray contacts, categories, accounts;
    if (!onlyKeys(root, QString(),
            { QStringLiteral("contacts"), QStringLiteral("categories"), QStringLiteral("accounts"),
                QStringLiteral("nextEntryNumber") })
        || !array(root, QStringLiteral("contacts"), QString(), contacts)
        || !array(root, QStringLiteral("categories"), QString(), categories)
        || !array(root, QStringLiteral("accounts"), QString(), accounts))
        return std::nullopt;
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (!contact(contacts.at(i), QStringLiteral("contacts[%1]").arg(i), store))
            return std::nullopt;
    }
    for (qsizetype i = 0; i < categories.size(); ++i) {
        if (!category(categories.at(i), QStringLiteral("categories[%1]").arg(i), store))
            return std::nullopt;
    }
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        if (!account(accounts.at(i), QStringLiteral("accounts[%1]").arg(i), store))
            return std::nullopt;
    }
    const QJsonValue next = root.value(QStringLiteral("nextEntryNumber"));
    if (!next.isUndefined()) {
        const double number = next.toDouble(-1);
        // Whole numbers a double holds exactly; the counter only names new items.
        if (!next.isDouble() || number < 1 || number > 9007199254740992.0
            || std::floor(number) != number) {
            fail(
                QStringLiteral("nextEntryNumber"), QStringLiteral("must be a whole number from 1"));
            return std::nullopt;
        }
        store.nextEntryNumber = qint64(number);
    }
    return store;
}

bool StoreReader::contact(const QJsonValue& value, const QString& where, OutlookStore& store)
{
    if (!value.isObject())
        return fail(where, QStringLiteral("must be an object"));
    const QJsonObject object = value.toObject();
    auto item = std::make_shared<StoredContactItem>();
    QJsonArray userProperties, attachments;
    if (!onlyKeys(object, where,
            { QStringLiteral("entryID"), QStringLiteral("properties"),
                QStringLiteral("userProperties"), QStringLiteral("attachments") })
        || !text(object, QStringLiteral("entryID"), where, item->entryId)
        || !array(object, QStringLiteral("userProperties"), where, userProperties)
        || !array(object, QStringLiteral("attachments"), where, attachments))
        return false;
    if (!OutlookStore::isEntryId(item->entryId))
        return fail(where, QStringLiteral("\"entryID\" must be 16 hexadecimal digits"));
    // Letter case aside, as Outlook reads an entry ID as a number.
    if (mEntryIds.contains(item->entryId.toUpper()))
        return fail(where, QStringLiteral("entry ID \"%1\" stands twice").arg(item->entryId));
    mEntryIds.insert(item->entryId.toUpper());
    const QJsonValue props = object.value(QStringLiteral("properties"));
    if (!props.isUndefined() && !properties(props, where + QStringLiteral(".properties"), *item))
        return false;
    for (qsizetype i = 0; i < userProperties.size(); ++i) {
        if (!userProperty(
                userProperties.at(i), where + QStringLiteral(".userProperties[%1]").arg(i), *item))
            return false;
    }
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        if (!attachment(
                attachments.at(i), where + QStringLiteral(".attachments[%1]").arg(i), *item))
            return false;
    }
    store.contacts.append(item);
    return true;
}

bool StoreReader::properties(const QJsonValue& value, const QString& where, StoredContactItem& item)
{
    if (!value.isObject())
        return fail(where, QStringLiteral("must be an object"));
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const ContactProperty* property = ContactProperty::find(it.key());
        const QString at = where + u'.' + it.key();
        if (!property)
            return fail(at, QStringLiteral("no contact item has this property"));
        if (item.properties.contains(property->name))
            return fail(at, QStringLiteral("stands twice"));
        const QJsonValue v = it.value();
        switch (property->kind) {
        case Kind::Text:
            if (!v.isString())
                return fail(at, QStringLiteral("must be a text"));
            item.properties.insert(property->name, Value(v.toString()));
            break;
        case Kind::Date: {
            QDateTime moment = QDateTime::fromString(v.toString(), Qt::ISODate);
            if (!moment.isValid()) {
                const QDate day = QDate::fromString(v.toString(), Qt::ISODate);
                if (day.isValid())
                    moment = QDateTime(day, QTime(0, 0));
            }
            if (!v.isString() || !moment.isValid())
                return fail(at, QStringLiteral("must be a date as yyyy-MM-dd"));
            item.properties.insert(property->name, Value::fromDate(moment));
            break;
        }
        case Kind::Gender: {
            const double number = v.toDouble(-1);
            if (!v.isDouble() || std::floor(number) != number || number < 0 || number > 2)
                return fail(at, QStringLiteral("must be 0, 1 or 2"));
            item.properties.insert(property->name, Value::fromInt64(qint64(number)));
            break;
        }
        case Kind::EntryId:
            return fail(at, QStringLiteral("the entry ID is given as \"entryID\""));
        }
    }
    return true;
}

bool StoreReader::userProperty(
    const QJsonValue& value, const QString& where, StoredContactItem& item)
{
    if (!value.isObject())
        return fail(where, QStringLiteral("must be an object"));
    const QJsonObject object = value.toObject();
    auto property = std::make_shared<StoredUserProperty>();
    if (!onlyKeys(object, where,
            { QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("value") })
        || !text(object, QStringLiteral("name"), where, property->name)
        || !text(object, QStringLiteral("value"), where, property->value, false))
        return false;
    if (property->name.isEmpty())
        return fail(where, QStringLiteral("\"name\" must not be empty"));
    if (item.userProperty(property->name))
        return fail(where, QStringLiteral("user property \"%1\" stands twice").arg(property->name));
    const QJsonValue type = object.value(QStringLiteral("type"));
    if (!type.isUndefined()) {
        const double number = type.toDouble(-1);
        if (!type.isDouble() || std::floor(number) != number || number < 0 || number > 100)
            return fail(where, QStringLiteral("\"type\" must be a whole number"));
        property->type = qint32(number);
    }
    item.userProperties.append(property);
    return true;
}

bool StoreReader::attachment(const QJsonValue& value, const QString& where, StoredContactItem& item)
{
    if (!value.isObject())
        return fail(where, QStringLiteral("must be an object"));
    const QJsonObject object = value.toObject();
    auto attachment = std::make_shared<StoredAttachment>();
    QString data;
    if (!onlyKeys(object, where, { QStringLiteral("fileName"), QStringLiteral("data") })
        || !text(object, QStringLiteral("fileName"), where, attachment->fileName)
        || !text(object, QStringLiteral("data"), where, data))
        return false;
    auto decoded = QByteArray::fromBase64Encoding(
        data.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return fail(where, QStringLiteral("\"data\" is not Base64"));
    attachment->data = *decoded;
    item.attachments.append(attachment);
    return true;
}

bool StoreReader::category(const QJsonValue& value, const QString& where, OutlookStore& store)
{
    if (!value.isObject())
        return fail(where, QStringLiteral("must be an object"));
    const QJsonObject object = value.toObject();
    auto category = std::make_shared<StoredCategory>();
    if (!onlyKeys(object, where, { QStringLiteral("name"), QStringLiteral("categoryID") })
        || !text(object, QStringLiteral("name"), where, category->name)
        || !text(object, QStringLiteral("categoryID"), where, category->categoryId))
        return false;
    for (const auto& other : std::as_const(store.categories)) {
        if (sameName(other->name, category->name))
            return fail(where, QStringLiteral("category \"%1\" stands twice").arg(category->name));
    }
    store.categories.append(category);
    return true;
}

bool StoreReader::account(const QJsonValue& value, const QString& where, OutlookStore& store)
{
    if (!value.isObject())
        return fail(where, QStringLiteral("must be an object"));
    const QJsonObject object = value.toObject();
    auto account = std::make_shared<StoredAccount>();
    if (!onlyKeys(object, where, { QStringLiteral("name") })
        || !text(object, QStringLiteral("name"), where, account->name))
        return false;
    store.accounts.append(account);
    return true;
}

// Writes a store as the indented JSON of the README, keys in its order. Written by hand: a
// document object of a large store would take several times the memory of the text.
class StoreWriter
{
public:
    QByteArray write(const OutlookStore& store);

private:
    void indent() { mOut.append(mDepth * 4, ' '); }
    void open(char bracket)
    {
        mOut += bracket;
        ++mDepth;
        mFirst = true;
    }
    void close(char bracket)
    {
        --mDepth;
        if (!mFirst) {
            mOut += '\n';
            indent();
        }
        mOut += bracket;
        mFirst = false;
    }
    // Starts the next element of the open object or list; with a key inside objects.
    void next(const char* key = nullptr)
    {
        if (!mFirst)
            mOut += ',';
        mOut += '\n';
        indent();
        mFirst = false;
        if (key) {
            // The document's own keys need no escaping.
            mOut += '"';
            mOut += key;
            mOut += "\": ";
        }
    }
    void key(const QString& name)
    {
        next();
        string(name);
        mOut += ": ";
    }
    void string(QStringView text);
    void number(qint64 n) { mOut += QByteArray::number(n); }
    void item(const StoredContactItem& item);

    QByteArray mOut;
    int mDepth = 0;
    bool mFirst = true;
};

void StoreWriter::string(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    mOut += '"';
    qsizetype start = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = uchar(utf8.at(i));
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        mOut.append(utf8.constData() + start, i - start);
        start = i + 1;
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
    mOut.append(utf8.constData() + start, utf8.size() - start);
    mOut += '"';
}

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
        mOut += '"';
        mOut += attachment->data.toBase64();
        mOut += '"';
        close('}');
    }
    close(']');
    close('}');
}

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

const QList<ContactProperty>& ContactProperty::all()
{
    static const QList<ContactProperty> properties = buildProperties();
    return properties;
}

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
    if (property->kind == Kind::EntryId)
        return Value(entryId);
    const auto it = properties.constFind(property->name);
    if (it != properties.constEnd())
        return *it;
    if (property->kind == Kind::Gender)
        return Value::fromInt64(0);
    return Value(QString());
}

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

std::shared_ptr<StoredUserProperty> StoredContactItem::userProperty(const QString& name) const
{
    for (const auto& property : userProperties) {
        if (sameName(property->name, name))
            return property;
    }
    return nullptr;
}

std::shared_ptr<StoredContactItem> StoredContactItem::clone() const
{
    auto copy = std::make_shared<StoredContactItem>();
    copy->entryId = entryId;
    copy->properties = properties;
    for (const auto& property : userProperties)
        copy->userProperties.append(std::make_shared<StoredUserProperty>(*property));
    for (const auto& attachment : attachments)
        copy->attachments.append(std::make_shared<StoredAttachment>(*attachment));
    return copy;
}

OutlookStore::OutlookStore() = default;
OutlookStore::~OutlookStore() = default;

OutlookStore::OutlookStore(const OutlookStore& other)
    : contacts(other.contacts)
    , categories(other.categories)
    , accounts(other.accounts)
    , nextEntryNumber(other.nextEntryNumber)
{
}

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

StoreIndex& OutlookStore::index() const
{
    if (!mIndex)
        mIndex = std::make_unique<StoreIndex>();
    if (!mIndex->describes(contacts))
        mIndex->rebuild(contacts);
    return *mIndex;
}

bool OutlookStore::isEntryId(const QString& text)
{
    if (text.size() != 16)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    });
}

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

QString OutlookStore::takeFreeEntryId()
{
    const StoreIndex& where = index();
    QString id = entryIdFor(nextEntryNumber++);
    while (where.positionOf(id) >= 0)
        id = entryIdFor(nextEntryNumber++);
    return id;
}

std::shared_ptr<StoredContactItem> OutlookStore::findByEntryId(const QString& entryId) const
{
    const qsizetype position = index().positionOf(entryId);
    return position < 0 ? nullptr : contacts.at(position);
}

std::shared_ptr<StoredContactItem> OutlookStore::find(const FindFilter& filter) const
{
    // The clause with the fewest candidates narrows the search; each candidate is then
    // tested against the whole filter, in folder order.
    StoreIndex& where = index();
    std::optional<QList<qsizetype>> fewest;
    for (const FindFilter::Clause& clause : filter.clauses()) {
        QList<qsizetype> positions = where.positionsWith(contacts, clause.property, clause.value);
        if (!fewest || positions.size() < fewest->size())
            fewest = std::move(positions);
        if (fewest->isEmpty())
            return nullptr;
    }
    if (!fewest) {
        return contacts.isEmpty() ? nullptr : contacts.first();
    }
    for (const qsizetype position : std::as_const(*fewest)) {
        if (filter.matches(*contacts.at(position)))
            return contacts.at(position);
    }
    return nullptr;
}

void OutlookStore::prepareLookups(const QStringList& properties) const
{
    StoreIndex& where = index();
    for (const QString& property : properties)
        where.positionsWith(contacts, property, QString());
}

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

std::optional<OutlookStore> OutlookStore::fromJson(const QByteArray& json, QString* error)
{
    return StoreReader(error).read(json);
}

QByteArray OutlookStore::toJson() const
{
    return StoreWriter().write(*this);
}

} // namespace ole
