/*
 * Parses the store's JSON document straight into an OutlookStore, either from a byte view or from
 * a device read in pieces, and adds every byte read to an optional content hash. A low layer
 * (fill, skipBlanks, kindHere, scanString, readNumber, object, array) walks mPos between mStart
 * and mEnd over the current buffer. object() and array() hand each member or element to a
 * callback, which must consume exactly that value. A high layer (root, contact, property and the
 * rest) checks each value against the store's form and builds the items. The first error, a syntax
 * error with an offset or a content error with a path from Where, is kept, and every step then
 * answers false up the chain.
 */
#include "StoreJsonReader.h"

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QUtf8StringView>
#include <QVarLengthArray>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/base/ContentHash.h"

namespace ole
{

namespace
{

using PropertyKind = ContactProperty::Kind;

bool isBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The properties by their canonical spelling, which is how the program writes them: most keys
// are found as they stand, without a text made of them.
const ContactProperty* propertyNamed(QByteArrayView name)
{
    // Built once, on first use; its keys are UTF-8 bytes, so a document key can be looked up
    // without being decoded.
    static const QHash<QByteArray, const ContactProperty*> canonical = [] {
        QHash<QByteArray, const ContactProperty*> table;
        for (const ContactProperty& property : ContactProperty::all())
            table.insert(property.name.toUtf8(), &property);
        return table;
    }();
    // fromRawData wraps the view's bytes without copying them, just for this lookup.
    const QByteArray key = QByteArray::fromRawData(name.data(), name.size());
    if (const ContactProperty* exact = canonical.value(key, nullptr))
        return exact;
    // A key not spelled canonically is decoded and left to ContactProperty::find; a null answer
    // makes property() refuse the key.
    return ContactProperty::find(QString::fromUtf8(name));
}

bool wholeNumber(double number)
{
    // True for 3.0, false for 2.5; readNumber has already refused infinities, and each caller
    // checks the range as well.
    return std::floor(number) == number;
}

// A date as a store holds one: yyyy-MM-dd, or an ISO date and time. Only the whole text: Qt's
// reader takes a text that merely begins with a date ("1980-12-24 approx."), and the rest would
// be gone at the next write.
QDateTime storedDate(const QString& value)
{
    // Accepts, for example, 1980-12-24, 1980-12-24T10:30, 1980-12-24 10:30:15.5 and
    // 1980-12-24T10:30:15Z or +01:00; the anchors refuse any text after the date.
    static const QRegularExpression form(QStringLiteral(
        "^[0-9]{4}-[0-9]{2}-[0-9]{2}([T ][0-9]{2}:[0-9]{2}(:[0-9]{2}([.,][0-9]+)?)?"
        "(Z|[+-][0-9]{2}(:?[0-9]{2})?)?)?$"));
    if (!form.match(value).hasMatch())
        return {};
    // Exactly ten characters is the date-only form, taken as midnight; an impossible day such as
    // 1980-02-30 matches the pattern, but its QDate is invalid and so is the result.
    if (value.size() == 10) {
        const QDate day = QDate::fromString(value, Qt::ISODate);
        return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
    }
    return QDateTime::fromString(value, Qt::ISODate);
}

// Adds the name, letter case aside, as the store compares names; false when it was there.
bool insertNew(QSet<QString>& names, const QString& name)
{
    // Comparing the sizes tells a new name from a repeated one without a second lookup.
    const qsizetype before = names.size();
    names.insert(name.toCaseFolded());
    return names.size() != before;
}

} // namespace

// Where a value stands in the document, put into words only when something is wrong there:
// "contacts[3].properties.Birthday".
struct StoreJsonReader::Where {
    const Where* parent = nullptr;
    const char* member = nullptr; // a member of the document's own
    QByteArrayView key {}; // or one named in the document
    qsizetype index = -1; // and the element of the list it holds

    // Builds the text from the root down. For the contact at index 3, the chain has no parent, the
    // member gives "contacts" and the index "[3]". A child with member "properties" adds
    // ".properties", and a property's key adds ".Birthday". An index follows its own name
    // directly, without a dot.
    QString text() const
    {
        QString out = parent ? parent->text() : QString();
        if (member || !key.isNull()) {
            if (!out.isEmpty())
                out += u'.';
            out += member ? QString::fromLatin1(member) : QString::fromUtf8(key);
        }
        if (index >= 0)
            out += u'[' + QString::number(index) + u']';
        return out;
    }
};

// A piece below 1 is raised to 1, so each fill() asks the device for at least one byte.
StoreJsonReader::StoreJsonReader(QIODevice& device, qint64 piece, ContentHash* seen)
    : mDevice(&device)
    , mPiece(std::max<qint64>(piece, 1))
    , mSeen(seen)
{
}

// Over a byte view, the view is the only buffer: mDevice stays unset, so fill() answers false once
// the view is used up.
StoreJsonReader::StoreJsonReader(QByteArrayView bytes)
    : mStart(bytes.data())
    , mPos(bytes.data())
    , mEnd(bytes.data() + bytes.size())
{
}

bool StoreJsonReader::fill()
{
    if (!mDevice)
        return false;
    // Before the buffer is reused, its whole length is added to mConsumed, so positions keep
    // counting from the document's start across pieces.
    mConsumed += mEnd - mStart;
    if (mBuffer.size() < mPiece)
        mBuffer.resize(mPiece);
    // A read error (-1) counts as the end, with an empty buffer. The hash gets only bytes actually
    // read; since a successful read() goes on to the end, the hash then covers the whole input.
    const qint64 got = mDevice->read(mBuffer.data(), mPiece);
    mStart = mPos = mBuffer.constData();
    mEnd = mStart + std::max<qint64>(got, 0);
    if (mSeen && got > 0)
        mSeen->add(QByteArrayView(mStart, got));
    return got > 0;
}

void StoreJsonReader::skipBlanks()
{
    // Refills whenever blanks use up the buffer, and stops at a non-blank byte or when no more
    // bytes come.
    for (;;) {
        while (mPos < mEnd && isBlank(uchar(*mPos)))
            ++mPos;
        if (mPos < mEnd || !fill())
            return;
    }
}

StoreJsonReader::Kind StoreJsonReader::kindHere()
{
    skipBlanks();
    // The kind comes from the first byte alone; -1 from peek means no bytes are left.
    switch (peek()) {
    case -1:
        return Kind::End;
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::String;
    case 't':
    case 'f':
    case 'n':
        return Kind::Literal;
    default:
        break;
    }
    const int c = peek();
    // A minus or a digit begins a number; anything else, such as '}' or '+', is Other, which
    // valueFollows reports as a missing value.
    return c == '-' || (c >= '0' && c <= '9') ? Kind::Number : Kind::Other;
}

bool StoreJsonReader::syntax(const QString& what)
{
    // Only the first error is kept, so the false answers that follow as the calls unwind do not
    // overwrite it.
    if (!mFailed)
        mError = QStringLiteral("not JSON at offset %1: %2").arg(offset()).arg(what);
    mFailed = true;
    return false;
}

bool StoreJsonReader::fail(const Where& where, const QString& what)
{
    if (!mFailed) {
        const QString path = where.text();
        // A failure at the root has no path and its message stands alone; elsewhere the message
        // reads like "contacts[0]: must be an object".
        mError = path.isEmpty() ? what : path + QStringLiteral(": ") + what;
    }
    mFailed = true;
    return false;
}

bool StoreJsonReader::flushBytes(QString& out)
{
    if (mBytes.isEmpty())
        return true;
    // The collected bytes are checked as a whole before decoding, so a multi-byte character split
    // across two pieces is judged only once it is complete; on success mBytes is emptied for what
    // follows.
    if (!QUtf8StringView(mBytes).isValidUtf8())
        return syntax(QStringLiteral("a text that is not UTF-8"));
    if (out.isEmpty())
        out = QString::fromUtf8(mBytes);
    else
        out += QString::fromUtf8(mBytes);
    mBytes.resize(0);
    return true;
}

bool StoreJsonReader::readString(QString& out)
{
    out.clear();
    return scanString(&out);
}

bool StoreJsonReader::scanString(QString* out)
{
    // Kept from string to string: most texts fit what the longest before them took.
    mBytes.resize(0);
    ++mPos; // the opening quote
    for (;;) {
        if (mPos == mEnd && !fill())
            return syntax(QStringLiteral("a text without its closing quote"));
        // A control character stands as it is, as the document reader before took it from a
        // file edited by hand (a tab, say).
        const char* run = mPos;
        // Copies the longest run up to a quote or a backslash in one step; at a buffer's end the
        // loop refills and keeps collecting into mBytes, so a text may span pieces.
        while (mPos < mEnd && *mPos != '"' && *mPos != '\\')
            ++mPos;
        mBytes.append(run, mPos - run);
        if (mPos == mEnd)
            continue;
        const auto c = uchar(*mPos);
        if (c == '"') {
            ++mPos;
            // For a key (out null), the bytes stay in mBytes for the caller and are only checked
            // as UTF-8.
            if (out)
                return flushBytes(*out);
            return QUtf8StringView(mBytes).isValidUtf8()
                || syntax(QStringLiteral("a text that is not UTF-8"));
        }
        // Past the backslash: -1 here means the input ended inside the escape.
        ++mPos;
        const int escaped = peek();
        if (escaped < 0)
            return syntax(QStringLiteral("a text without its closing quote"));
        ++mPos;
        switch (escaped) {
        case 'b':
            mBytes += '\b';
            break;
        case 'f':
            mBytes += '\f';
            break;
        case 'n':
            mBytes += '\n';
            break;
        case 'r':
            mBytes += '\r';
            break;
        case 't':
            mBytes += '\t';
            break;
        case 'u': {
            QByteArray digits;
            for (int i = 0; i < 4 && std::isxdigit(peek()); ++i, ++mPos)
                digits += char(peek());
            if (digits.size() < 4)
                return syntax(QStringLiteral("\\u without four hexadecimal digits"));
            const auto unit = char16_t(digits.toUShort(nullptr, 16));
            // Half of a pair goes in as it is: UTF-8 cannot hold it alone. A key holding one
            // names nothing here anyway.
            if (QChar::isSurrogate(unit) && out) {
                if (!flushBytes(*out))
                    return false;
                *out += QChar(unit);
            } else {
                // In a key, a lone surrogate becomes U+FFFD, because mBytes must stay valid UTF-8.
                const QChar character
                    = QChar::isSurrogate(unit) ? QChar(QChar::ReplacementCharacter) : QChar(unit);
                mBytes += QString(character).toUtf8();
            }
            break;
        }
        // This is also how the escapes for a quote, a backslash and a slash give their own
        // characters.
        default:
            // An escape JSON does not know stands for its character, as the reader before
            // took it.
            mBytes += char(escaped);
        }
    }
}

// The token is collected byte by byte as its form is checked, then converted by strtod. After a
// leading zero no more digits are taken, so in 012 only the 0 is read, and the caller then finds a
// 1 where a comma or a closing mark belongs.
bool StoreJsonReader::readNumber(double& out)
{
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    QByteArray token;
    const auto take = [&] {
        token += char(peek());
        ++mPos;
    };
    const auto digits = [&] {
        int count = 0;
        for (int c = peek(); c >= '0' && c <= '9'; c = peek(), ++count)
            take();
        return count;
    };
    if (peek() == '-')
        take();
    if (peek() == '0')
        take();
    else if (digits() == 0)
        return syntax(QStringLiteral("a number without digits"));
    if (peek() == '.') {
        take();
        if (digits() == 0)
            return syntax(QStringLiteral("a number without digits after its point"));
    }
    if (peek() == 'e' || peek() == 'E') {
        take();
        if (peek() == '+' || peek() == '-')
            take();
        if (digits() == 0)
            return syntax(QStringLiteral("a number without digits in its exponent"));
    }
    // The form alone passes 1e999, but it converts to infinity, which the check below refuses.
    out = std::strtod(token.constData(), nullptr);
    if (!std::isfinite(out))
        return syntax(QStringLiteral("a number too large"));
    return true;
}

// Each key is read first; the callback then gets the key with its value next in line, and must
// consume that value or answer false. After a trailing comma, as in {"a":1,}, the loop finds '}'
// where a key belongs and reports that a key is missing.
template <typename Member> bool StoreJsonReader::object(Member member)
{
    ++mPos; // {
    skipBlanks();
    if (peek() == '}') {
        ++mPos;
        return true;
    }
    for (;;) {
        skipBlanks();
        if (peek() != '"')
            return syntax(QStringLiteral("a key is missing"));
        // On the stack: the value read next takes the place of the key's text.
        if (!scanString(nullptr))
            return false;
        const QVarLengthArray<char, 64> key(mBytes.cbegin(), mBytes.cend());
        skipBlanks();
        if (peek() != ':')
            return syntax(QStringLiteral("a colon is missing after a key"));
        ++mPos;
        bool more = false;
        if (!valueFollows() || !member(QByteArrayView(key.data(), key.size()))
            || !afterValue('}', more))
            return false;
        if (!more)
            return true;
    }
}

// Elements are counted from 0 for the callback. After a trailing comma, valueFollows sees ']' as
// Other and reports a missing value.
template <typename Element> bool StoreJsonReader::array(Element element)
{
    ++mPos; // [
    skipBlanks();
    if (peek() == ']') {
        ++mPos;
        return true;
    }
    for (qsizetype index = 0;; ++index) {
        bool more = false;
        if (!valueFollows() || !element(index) || !afterValue(']', more))
            return false;
        if (!more)
            return true;
    }
}

bool StoreJsonReader::valueFollows()
{
    const Kind kind = kindHere();
    return (kind != Kind::End && kind != Kind::Other)
        || syntax(QStringLiteral("a value is missing"));
}

bool StoreJsonReader::afterValue(char closing, bool& more)
{
    skipBlanks();
    const int c = peek();
    // Consumes the comma or the closing mark; more tells the caller's loop whether another member
    // or element follows.
    if (c != ',' && c != closing)
        return syntax(closing == '}' ? QStringLiteral("a comma or a closing brace is missing")
                                     : QStringLiteral("a comma or a closing bracket is missing"));
    ++mPos;
    more = c == ',';
    return true;
}

std::optional<OutlookStore> StoreJsonReader::read(QString* error)
{
    OutlookStore store;
    // An editor may begin the file with the UTF-8 byte-order mark.
    bool ok = true;
    // Once the first byte is 0xEF, the next two must complete the mark; any other byte stops the
    // read with a syntax error.
    if (peek() == 0xEF) {
        for (const char mark : { '\xEF', '\xBB', '\xBF' }) {
            if (peek() != uchar(mark)) {
                ok = syntax(QStringLiteral("a value is not JSON"));
                break;
            }
            ++mPos;
        }
    }
    // A broken byte-order mark is mapped to Other; that case adds nothing, because syntax keeps
    // the first error.
    switch (ok ? kindHere() : Kind::Other) {
    case Kind::Object:
        ok = root(store);
        break;
    case Kind::Array:
    case Kind::String:
    case Kind::Number:
    case Kind::Literal:
        // A well-formed value of the wrong kind is a content error and carries no offset.
        ok = fail(Where(), QStringLiteral("the document must be an object"));
        break;
    case Kind::End:
        ok = syntax(QStringLiteral("the document is empty"));
        break;
    case Kind::Other:
        ok = syntax(QStringLiteral("a value is not JSON"));
        break;
    }
    // Blanks after the object are accepted; any other byte there fails the whole read.
    if (ok && kindHere() != Kind::End)
        ok = syntax(QStringLiteral("more follows the document"));
    // A failed read answers no partial store, only the kept message.
    if (!ok) {
        if (error)
            *error = mError;
        return std::nullopt;
    }
    return store;
}

bool StoreJsonReader::text(const Where& where, const char* key, QString& out)
{
    if (kindHere() != Kind::String)
        return fail(where, QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return readString(out);
}

bool StoreJsonReader::list(const Where& where, const char* key, Kind kind)
{
    // Uses the kind the caller has already looked at; on a false answer the value stays unread,
    // and the read stops there.
    return kind == Kind::Array
        || fail(where, QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
}

bool StoreJsonReader::root(OutlookStore& store)
{
    // A key that stands twice in an object counts with its last value, as JSON readers take it.
    return object([&](QByteArrayView key) {
        const Where here;
        const QString name = QString::fromUtf8(key);
        // A repeated top-level key empties what its earlier value put there, and for contacts and
        // categories also the sets that find duplicates, so only the last list is kept and
        // checked.
        if (key == "contacts") {
            store.contacts.clear();
            mEntryIds.clear();
        } else if (key == "categories") {
            store.categories.clear();
            mCategoryNames.clear();
        } else if (key == "accounts") {
            store.accounts.clear();
        }
        const Kind kind = kindHere();
        // elements checks that the value is a list, then gives each element a Where named after
        // the key, with its index, so errors read like "categories[2]: ...".
        const auto elements = [&](const char* name, auto read) {
            return list(here, name, kind) && array([&](qsizetype index) {
                return read(Where { nullptr, name, nullptr, index }, store);
            });
        };
        if (key == "contacts")
            return elements(
                "contacts", [this](const Where& w, OutlookStore& s) { return contact(w, s); });
        if (key == "categories")
            return elements(
                "categories", [this](const Where& w, OutlookStore& s) { return category(w, s); });
        if (key == "accounts")
            return elements(
                "accounts", [this](const Where& w, OutlookStore& s) { return account(w, s); });
        if (key == "nextEntryNumber")
            return nextEntryNumber(store);
        // Any other top-level key, such as "version", fails the read.
        return fail(here, QStringLiteral("unknown key \"%1\"").arg(name));
    });
}

bool StoreJsonReader::nextEntryNumber(OutlookStore& store)
{
    const Where here { nullptr, "nextEntryNumber" };
    // The -1 start never counts: a non-number fails before anything is read, and 0, 1.5 or a value
    // beyond kEntryNumberLimit fail the checks.
    double number = -1;
    // Whole numbers a double holds exactly; the counter only names new items.
    if (kindHere() != Kind::Number || !readNumber(number) || number < 1
        || number > double(OutlookStore::kEntryNumberLimit) || !wholeNumber(number))
        return fail(here, QStringLiteral("must be a whole number from 1"));
    store.nextEntryNumber = qint64(number);
    return true;
}

bool StoreJsonReader::contact(const Where& where, OutlookStore& store)
{
    if (kindHere() != Kind::Object)
        return fail(where, QStringLiteral("must be an object"));
    auto item = std::make_shared<StoredContactItem>();
    // The user property names read so far, case-folded: a contact may hold tens of thousands.
    QSet<QString> userNames;
    // Set before the value is checked: a non-text entryID fails inside text() anyway, so the flag
    // only catches a contact with no entryID key at all.
    bool hasId = false;
    const bool read = object([&](QByteArrayView key) {
        if (key == "entryID") {
            hasId = true;
            return text(where, "entryID", item->entryId);
        }
        if (key == "properties") {
            const Where properties { &where, "properties" };
            if (kindHere() != Kind::Object)
                return fail(properties, QStringLiteral("must be an object"));
            // A second "properties" key starts over, and so does its spelling record, so the later
            // object replaces the earlier one whole.
            item->properties = ItemProperties();
            Spellings spellings {};
            return object([&](QByteArrayView name) {
                return property(Where { &properties, nullptr, name }, name, spellings, *item);
            });
        }
        if (key == "userProperties" || key == "attachments") {
            const bool user = key == "userProperties";
            const char* name = user ? "userProperties" : "attachments";
            if (user) {
                // A second "userProperties" key starts over, with an empty name set, so names are
                // only compared within the last list.
                item->userProperties.clear();
                userNames.clear();
            } else {
                item->attachments.clear();
            }
            return list(where, name, kindHere()) && array([&](qsizetype index) {
                const Where element { &where, name, {}, index };
                return user ? userProperty(element, *item, userNames)
                            : attachment(element, *item);
            });
        }
        return fail(where, QStringLiteral("unknown key \"%1\"").arg(QString::fromUtf8(key)));
    });
    if (!read)
        return false;
    if (!hasId)
        return fail(where, QStringLiteral("\"entryID\" must be a text"));
    if (!OutlookStore::isEntryId(item->entryId))
        return fail(where, QStringLiteral("\"entryID\" must be 16 hexadecimal digits"));
    // Letter case aside, as Outlook reads an entry ID as a number.
    const quint64 number = item->entryId.toULongLong(nullptr, 16);
    // The ID is parsed as hex, letter case aside, so 00000000000000AB and 00000000000000ab give
    // the same number, and the second contact holding it fails.
    if (mEntryIds.contains(number))
        return fail(where, QStringLiteral("entry ID \"%1\" stands twice").arg(item->entryId));
    mEntryIds.insert(number);
    store.contacts.append(std::move(item));
    return true;
}

bool StoreJsonReader::property(
    const Where& where, QByteArrayView name, Spellings& spellings, StoredContactItem& item)
{
    const ContactProperty* property = propertyNamed(name);
    if (!property)
        return fail(where, QStringLiteral("no contact item has this property"));
    // The same key again replaces its value; the same property in another letter case is one
    // too many.
    const auto place = size_t(property - ContactProperty::all().constData());
    // The low bit is set, so thisSpelling is never 0, which marks a property not seen yet. The
    // same key twice hashes alike and replaces the value; a second, other spelling of the same
    // property hashes differently and fails.
    const size_t thisSpelling = qHash(name) | 1;
    if (place < spellings.size()) {
        if (spellings[place] != 0 && spellings[place] != thisSpelling)
            return fail(where, QStringLiteral("stands twice"));
        spellings[place] = thisSpelling;
    }
    const Kind kind = kindHere();
    switch (property->kind) {
    case PropertyKind::Text: {
        QString value;
        if (kind != Kind::String)
            return fail(where, QStringLiteral("must be a text"));
        if (!readString(value))
            return false;
        item.properties.insert(property->name, Value(value));
        return true;
    }
    case PropertyKind::Date: {
        QString value;
        // Only a string is read; for any other kind, value stays empty, storedDate refuses it, and
        // the same message is given.
        if (kind == Kind::String && !readString(value))
            return false;
        const QDateTime moment = storedDate(value);
        if (kind != Kind::String || !moment.isValid())
            return fail(where, QStringLiteral("must be a date as yyyy-MM-dd"));
        item.properties.insert(property->name, Value::fromDate(moment));
        return true;
    }
    case PropertyKind::Gender: {
        double number = -1;
        // A number is read first; a text, a fraction, -1 or 3 then all fail with the same message.
        if (kind == Kind::Number && !readNumber(number))
            return false;
        if (kind != Kind::Number || !wholeNumber(number) || number < 0 || number > 2)
            return fail(where, QStringLiteral("must be 0, 1 or 2"));
        item.properties.insert(property->name, Value::fromInt64(qint64(number)));
        return true;
    }
    // The entry ID property is refused here, because it belongs in the contact's own "entryID"
    // key.
    case PropertyKind::EntryId:
        break;
    }
    return fail(where, QStringLiteral("the entry ID is given as \"entryID\""));
}

bool StoreJsonReader::texts(const Where& where, std::span<TextMember> members,
    const std::function<bool(QByteArrayView)>& other)
{
    if (kindHere() != Kind::Object)
        return fail(where, QStringLiteral("must be an object"));
    const bool read = object([&](QByteArrayView key) {
        // A key that matches a member is read as a text and marked seen; the same key again
        // replaces that text.
        for (TextMember& member : members) {
            if (key == member.key) {
                member.seen = true;
                return text(where, member.key, *member.out);
            }
        }
        // Keys outside the members go to other when it is given; without it, they fail.
        if (other)
            return other(key);
        return fail(where, QStringLiteral("unknown key \"%1\"").arg(QString::fromUtf8(key)));
    });
    if (!read)
        return false;
    // Required members are checked only after the whole object, so the order of the keys does not
    // matter.
    for (const TextMember& member : members) {
        if (member.required && !member.seen)
            return fail(
                where, QStringLiteral("\"%1\" must be a text").arg(QLatin1String(member.key)));
    }
    return true;
}

bool StoreJsonReader::userProperty(
    const Where& where, StoredContactItem& item, QSet<QString>& names)
{
    auto property = std::make_shared<StoredUserProperty>();
    TextMember members[] { { "name", &property->name }, { "value", &property->value, false } };
    const auto type = [&](QByteArrayView key) {
        if (key != "type")
            return fail(where, QStringLiteral("unknown key \"%1\"").arg(QString::fromUtf8(key)));
        double number = -1;
        // A non-number is not read and leaves number at -1, so the range check below refuses it;
        // the accepted types are whole numbers from 0 to 100.
        if (kindHere() == Kind::Number && !readNumber(number))
            return false;
        if (number < 0 || number > 100 || !wholeNumber(number))
            return fail(where, QStringLiteral("\"type\" must be a whole number"));
        property->type = qint32(number);
        return true;
    };
    if (!texts(where, members, type))
        return false;
    if (property->name.isEmpty())
        return fail(where, QStringLiteral("\"name\" must not be empty"));
    // Names are unique within one contact, letter case aside: "Phone" after "phone" fails.
    if (!insertNew(names, property->name))
        return fail(where, QStringLiteral("user property \"%1\" stands twice").arg(property->name));
    item.userProperties.append(std::move(property));
    return true;
}

bool StoreJsonReader::attachment(const Where& where, StoredContactItem& item)
{
    auto attachment = std::make_shared<StoredAttachment>();
    QString data;
    TextMember members[] { { "fileName", &attachment->fileName }, { "data", &data } };
    if (!texts(where, members))
        return false;
    // With AbortOnBase64DecodingErrors, a character outside Base64 fails the decoding rather than
    // being skipped.
    auto decoded = QByteArray::fromBase64Encoding(
        data.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return fail(where, QStringLiteral("\"data\" is not Base64"));
    attachment->data = *decoded;
    item.attachments.append(std::move(attachment));
    return true;
}

bool StoreJsonReader::category(const Where& where, OutlookStore& store)
{
    auto category = std::make_shared<StoredCategory>();
    TextMember members[] { { "name", &category->name }, { "categoryID", &category->categoryId } };
    if (!texts(where, members))
        return false;
    // Category names are unique across the categories list, letter case aside; both name and
    // categoryID must be texts.
    if (!insertNew(mCategoryNames, category->name))
        return fail(where, QStringLiteral("category \"%1\" stands twice").arg(category->name));
    store.categories.append(std::move(category));
    return true;
}

bool StoreJsonReader::account(const Where& where, OutlookStore& store)
{
    auto account = std::make_shared<StoredAccount>();
    // An account holds only its name; any other key fails.
    TextMember members[] { { "name", &account->name } };
    if (!texts(where, members))
        return false;
    store.accounts.append(std::move(account));
    return true;
}

} // namespace ole
