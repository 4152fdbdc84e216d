#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <span>

#include "platform/ole/OutlookStore.h"

class ContentHash;
class QIODevice;

namespace ole
{

// Reads the JSON form of a store (the README's, indented or not) as the text comes, a piece at
// a time, straight into the store's items: no document object of the whole text is made, so a
// store of a hundred megabytes is read in little more memory than its items take. A text that
// is not such a document gives nothing and a message saying where it went wrong: the offset of
// what is not JSON, or the path of a value that does not belong ("contacts[3].properties.Gender:
// must be 0, 1 or 2").
class StoreJsonReader
{
public:
    // Reads from the device as far as it goes, piece bytes at a time (a megabyte: the reading
    // costs nothing beside the parsing, and the piece nothing beside the store). Every byte
    // read goes into seen, when given.
    explicit StoreJsonReader(
        QIODevice& device, qint64 piece = qint64(1) << 20, ContentHash* seen = nullptr);
    // Reads the bytes, which must outlive the reader.
    explicit StoreJsonReader(QByteArrayView bytes);

    std::optional<OutlookStore> read(QString* error);

private:
    enum class Kind { Object, Array, String, Number, Literal, End, Other };
    struct Where;

    // ---- Bytes
    bool fill();
    int peek()
    {
        if (mPos == mEnd && !fill())
            return -1;
        return uchar(*mPos);
    }
    qint64 offset() const { return mConsumed + (mPos - mStart); }
    void skipBlanks();
    Kind kindHere();

    // ---- JSON; false once fail() or syntax() told why
    bool syntax(const QString& what);
    bool fail(const Where& where, const QString& what);
    bool readString(QString& out);
    // Reads a text into out, or (without out) leaves it in mBytes as UTF-8.
    bool scanString(QString* out);
    bool readNumber(double& out);
    bool flushBytes(QString& out);
    // Whether a value starts here.
    bool valueFollows();
    // After a member or an element: a comma (more follows) or the closing bracket.
    bool afterValue(char closing, bool& more);
    template <typename Member> bool object(Member member);
    template <typename Element> bool array(Element element);

    // ---- The store
    bool root(OutlookStore& store);
    bool text(const Where& where, const char* key, QString& out);
    bool list(const Where& where, const char* key, Kind kind);
    bool contact(const Where& where, OutlookStore& store);
    // How each property of an item was spelt (a hash of its key, never 0), by its place among
    // ContactProperty::all().
    using Spellings = std::array<size_t, 64>;
    bool property(
        const Where& where, QByteArrayView name, Spellings& spellings, StoredContactItem& item);
    // A member of an object that holds a text.
    struct TextMember {
        const char* key;
        QString* out;
        bool required = true;
        bool seen = false;
    };
    // Reads an object of the texts named, each into its place; any other member goes to other
    // when given and is refused otherwise, and a required text missing is refused.
    bool texts(const Where& where, std::span<TextMember> members,
        const std::function<bool(QByteArrayView)>& other = {});
    bool userProperty(const Where& where, StoredContactItem& item, QSet<QString>& names);
    bool attachment(const Where& where, StoredContactItem& item);
    bool category(const Where& where, OutlookStore& store);
    bool account(const Where& where, OutlookStore& store);
    bool nextEntryNumber(OutlookStore& store);

    QIODevice* mDevice = nullptr;
    qint64 mPiece = 0;
    ContentHash* mSeen = nullptr;
    QByteArray mBuffer;
    const char* mStart = nullptr;
    const char* mPos = nullptr;
    const char* mEnd = nullptr;
    qint64 mConsumed = 0; // bytes before mStart
    bool mFailed = false;
    QString mError;

    QByteArray mBytes; // the UTF-8 of the text being read
    QSet<quint64> mEntryIds; // the numbers of the entry IDs read, so each stands once
    QSet<QString> mCategoryNames; // case-folded, so each stands once
};

} // namespace ole
