#include "OutlookStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

#include "platform/base/Exceptions.h"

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
    if (item->entryId.isEmpty())
        return fail(where, QStringLiteral("\"entryID\" must not be empty"));
    if (mEntryIds.contains(item->entryId))
        return fail(where, QStringLiteral("entry ID \"%1\" stands twice").arg(item->entryId));
    mEntryIds.insert(item->entryId);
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

} // namespace

const QList<ContactProperty>& ContactProperty::all()
{
    static const QList<ContactProperty> properties = buildProperties();
    return properties;
}

const ContactProperty* ContactProperty::find(const QString& name)
{
    for (const ContactProperty& property : all()) {
        if (sameName(property.name, name))
            return &property;
    }
    return nullptr;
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

void OutlookStore::save(const std::shared_ptr<StoredContactItem>& item)
{
    if (!item->entryId.isEmpty())
        return;
    QString id = entryIdFor(nextEntryNumber++);
    while (findByEntryId(id))
        id = entryIdFor(nextEntryNumber++);
    item->entryId = id;
    contacts.append(item);
}

std::shared_ptr<StoredContactItem> OutlookStore::findByEntryId(const QString& entryId) const
{
    for (const auto& item : contacts) {
        if (item->entryId == entryId)
            return item;
    }
    return nullptr;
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

std::optional<OutlookStore> OutlookStore::fromJson(const QByteArray& json, QString* error)
{
    return StoreReader(error).read(json);
}

QByteArray OutlookStore::toJson() const
{
    QJsonArray contactArray;
    for (const auto& item : contacts) {
        QJsonObject properties;
        for (auto it = item->properties.constBegin(); it != item->properties.constEnd(); ++it) {
            if (it->type() == Value::Type::Int64)
                properties.insert(it.key(), double(it->toInt64()));
            else
                properties.insert(it.key(), it->toText());
        }
        QJsonArray userProperties;
        for (const auto& property : item->userProperties) {
            userProperties.append(QJsonObject { { QStringLiteral("name"), property->name },
                { QStringLiteral("type"), property->type },
                { QStringLiteral("value"), property->value } });
        }
        QJsonArray attachments;
        for (const auto& attachment : item->attachments) {
            attachments.append(QJsonObject { { QStringLiteral("fileName"), attachment->fileName },
                { QStringLiteral("data"), QString::fromLatin1(attachment->data.toBase64()) } });
        }
        contactArray.append(QJsonObject { { QStringLiteral("entryID"), item->entryId },
            { QStringLiteral("properties"), properties },
            { QStringLiteral("userProperties"), userProperties },
            { QStringLiteral("attachments"), attachments } });
    }
    QJsonArray categoryArray;
    for (const auto& category : categories) {
        categoryArray.append(QJsonObject { { QStringLiteral("name"), category->name },
            { QStringLiteral("categoryID"), category->categoryId } });
    }
    QJsonArray accountArray;
    for (const auto& account : accounts)
        accountArray.append(QJsonObject { { QStringLiteral("name"), account->name } });
    const QJsonObject root { { QStringLiteral("contacts"), contactArray },
        { QStringLiteral("categories"), categoryArray },
        { QStringLiteral("accounts"), accountArray },
        { QStringLiteral("nextEntryNumber"), double(nextEntryNumber) } };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace ole
