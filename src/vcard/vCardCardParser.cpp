#include "vcard/vCardCardParser.h"

#include "contact/Contact.h"
#include "vcard/vCardBirthdateText.h"
#include "vcard/vCardCardReading.h"
#include "vcard/vCardFileCharset.h"
#include "vcard/vCardLineReader.h"
#include "vcard/vCardSharedTexts.h"
#include "vcard/vCardTextArena.h"

#include <array>
#include <vector>

using namespace vCardDecoding;
using namespace vCardCardReading;

namespace
{

struct Row {
    QByteArrayView name; // without group prefix; any group is accepted
    Handler handle; // nullptr: the line holds nothing of the contact
    KindOpen kindOpen; // set where a group label may state the kind
};

// Properties with a handler of their own; a property of any other name becomes a custom field.
// Those without a handler describe the file rather than the contact.
const Row kRows[] = {
    { "BEGIN", nullptr, nullptr },
    { "END", nullptr, nullptr },
    { "VERSION", nullptr, nullptr },
    { "PRODID", nullptr, nullptr },
    { "REV", nullptr, nullptr },
    { "PROFILE", nullptr, nullptr },
    { "NAME", nullptr, nullptr },
    { "SOURCE", nullptr, nullptr },
    { "MAILER", nullptr, nullptr },
    { "X-MS-OL-DESIGN", nullptr, nullptr }, // Outlook's layout of its business card
    { "PHOTO", readPhoto, nullptr },
    { "N", readName, nullptr },
    { "FN", readFullName, nullptr },
    { "BDAY", readBirthday, nullptr },
    { "ORG", readOrganisation, nullptr },
    { "TITLE", readTitle, nullptr },
    { "ROLE", readRole, nullptr },
    { "NOTE", readNote, nullptr },
    { "UID", readUid, nullptr },
    { "URL", readUrl, placeKindOpen },
    { "ADR", readAddress, placeKindOpen },
    { "LABEL", readAddressLabel, placeKindOpen },
    { "TEL", readPhone, phoneKindOpen },
    { "EMAIL", readEmail, eMailKindOpen },
    { "CATEGORIES", readCategories, nullptr },
    { "GEO", readGeo, nullptr },
    { "GENDER", readGender, nullptr },
    { "IMPP", readMessaging, nullptr },
    { "X-SKYPE", readSkype, nullptr },
    { "X-SKYPE-USERNAME", readSkype, nullptr },
    { "X-SOCIALPROFILE", readSocialProfile, nullptr },
    { "X-ABLABEL", readGroupLabel, nullptr },
};

const Row kOther = { "", readOther, nullptr };

// The rows by their names, in a small open table: a line's property is found at the first or
// second place its length and first and last letters point to.
class RowIndex
{
public:
    RowIndex()
    {
        for (const Row& row : kRows) {
            size_t slot = slotOf(row.name);
            while (mSlots[slot])
                slot = (slot + 1) % kSlots;
            mSlots[slot] = &row;
        }
    }
    const Row& find(QByteArrayView name) const
    {
        if (name.isEmpty())
            return kOther;
        for (size_t slot = slotOf(name); mSlots[slot]; slot = (slot + 1) % kSlots) {
            const Row& row = *mSlots[slot];
            if (row.name.size() == name.size() && equalsIgnoringCase(name, row.name))
                return row;
        }
        return kOther;
    }

private:
    static constexpr size_t kSlots = 128;
    static size_t slotOf(QByteArrayView name)
    {
        return (size_t(name.size()) * 29 + size_t(uchar(lowerAscii(name.front()))) * 7
                   + size_t(uchar(lowerAscii(name.back()))))
            % kSlots;
    }

    std::array<const Row*, kSlots> mSlots {};
};

const Row& rowFor(QByteArrayView name)
{
    static const RowIndex index;
    return index.find(name);
}

// The line's property name, group prefix included, found without building the content line.
QByteArrayView identifierOf(QByteArrayView line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':')
        ++end;
    return trimmed(line.first(end));
}

} // namespace

vCardCardParser::vCardCardParser(vCardFileCharset* undeclared)
    : mUndeclared(undeclared)
{
}

vCardCardParser::~vCardCardParser() = default;

void vCardCardParser::startCard(Contact& contact)
{
    if (mDepth == mCards.size())
        mCards.push_back(std::make_unique<vCardCardState>());
    mCards[mDepth++]->start(contact);
}

void vCardCardParser::handleLine(QByteArrayView rawLine)
{
    if (mDepth == 0)
        return;
    const QByteArrayView line = trimmed(rawLine);
    const QByteArrayView identifier = identifierOf(line);
    const qsizetype dot = lastIndexOfByte(identifier, '.');
    // Look the property up before building the content line, so ignored lines cost little.
    const Row& row = rowFor(dot < 0 ? identifier : identifier.sliced(dot + 1));
    if (!row.handle)
        return;
    // The line's bytes outlive the content line, so it may share them.
    const cvCardLine contentLine(QByteArray::fromRawData(line.data(), line.size()));
    if (!mBirthdates) {
        mBirthdates = std::make_unique<vCardBirthdateText>();
        mSharedTexts = std::make_unique<vCardSharedTexts>();
        mTexts = std::make_unique<vCardTextArena>();
    }
    vCardCardState& card = current();
    Target target { card, *card.contact, *mBirthdates, *mSharedTexts, *mTexts, mUndeclared };
    if (mKeepGoing)
        target.keepGoing = &mKeepGoing;
    if (row.kindOpen && dot > 0 && row.kindOpen(contentLine, line)) {
        target.groupKinds = card.kindsOfGroup(identifier.first(dot));
        if (!target.groupKinds) {
            // The group's label usually follows the line; the line waits for the card's end.
            card.waiting.append({ line.toByteArray(), card.phones.size(), card.eMails.size() });
            return;
        }
    }
    row.handle(target, contentLine, line);
}

namespace
{

// A card's phones and e-mails are counted by now, so the contact's list is allocated once, to
// size.
template <typename T> void moveItems(QList<T>& from, QList<T>& to)
{
    if (from.isEmpty())
        return;
    to.reserve(to.size() + from.size());
    to.append(from);
    from.clear(); // keeps its storage for the next card
}

} // namespace

namespace
{

// Where the items a waiting line added go: before the item at `at` of those read in place.
struct Slot {
    qsizetype at;
    qsizetype count;
};

// The items read in place (the first `inPlace` of items), with those of the waiting lines after
// them each put in its slot: one pass, where inserting them one by one would move the list
// for each of thousands.
template <typename T>
void mergeSlots(QList<T>& items, qsizetype inPlace, const std::vector<Slot>& waitedFor)
{
    if (items.size() == inPlace)
        return;
    QList<T> merged;
    merged.reserve(items.size());
    qsizetype next = 0;
    qsizetype waited = inPlace;
    for (const Slot& slot : waitedFor) {
        while (next < slot.at)
            merged.append(std::move(items[next++]));
        for (qsizetype k = 0; k < slot.count; ++k)
            merged.append(std::move(items[waited++]));
    }
    while (next < inPlace)
        merged.append(std::move(items[next++]));
    items = std::move(merged);
}

} // namespace

void vCardCardParser::finishCard()
{
    if (mDepth == 0)
        return;
    vCardCardState& card = current();
    // Lines that waited for their group's label, each read as if in its place: their phones
    // and e-mails are read after the others, then merged into their places.
    const qsizetype phonesInPlace = card.phones.size();
    const qsizetype eMailsInPlace = card.eMails.size();
    std::vector<Slot> phoneSlots;
    std::vector<Slot> eMailSlots;
    for (const vCardCardState::Waiting& waiting : std::as_const(card.waiting)) {
        const cvCardLine line(waiting.line);
        const QByteArrayView identifier = trimmed(line.label().identifierBytes());
        const qsizetype dot = lastIndexOfByte(identifier, '.');
        Target target { card, *card.contact, *mBirthdates, *mSharedTexts, *mTexts, mUndeclared };
        target.groupKinds = card.kindsOfGroup(identifier.first(dot));
        const qsizetype phones = card.phones.size();
        const qsizetype eMails = card.eMails.size();
        rowFor(identifier.sliced(dot + 1)).handle(target, line, QByteArrayView(waiting.line));
        if (card.phones.size() > phones)
            phoneSlots.push_back({ waiting.phoneAt, card.phones.size() - phones });
        if (card.eMails.size() > eMails)
            eMailSlots.push_back({ waiting.eMailAt, card.eMails.size() - eMails });
    }
    mergeSlots(card.phones, phonesInPlace, phoneSlots);
    mergeSlots(card.eMails, eMailsInPlace, eMailSlots);
    finishAddresses(card);
    finishName(card, mUndeclared);
    moveItems(card.phones, card.contact->phoneNumbers);
    moveItems(card.eMails, card.contact->eMailAddresses);
    card.contact = nullptr;
    --mDepth;
}

void vCardCardParser::parseCard(Contact& contact, QByteArrayView cardBytes)
{
    vCardFileCharset undeclared(cardBytes);
    vCardCardParser parser(&undeclared);
    parser.startCard(contact);
    vCardLineReader lines(cardBytes);
    QByteArrayView line;
    bool begun = false;
    int nested = 0;
    while (lines.next(line)) {
        switch (vCardLineReader::boundaryOf(line)) {
        case vCardLineReader::Boundary::End:
            if (nested == 0) {
                parser.finishCard();
                return;
            }
            --nested;
            continue;
        case vCardLineReader::Boundary::Begin:
            if (begun)
                ++nested;
            begun = true;
            continue;
        case vCardLineReader::Boundary::AgentBegin:
            ++nested;
            continue;
        case vCardLineReader::Boundary::None:
            if (nested == 0)
                parser.handleLine(line);
            continue;
        }
    }
    parser.finishCard();
}
