#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Contact;

// Reading whole vCard files: byte-order mark, cards, contacts.
namespace vCardReader
{

struct Result {
    QList<std::shared_ptr<Contact>> contacts; // in card order
    // What went wrong; empty when every card was read. The contacts read are kept in contacts
    // (a truncated last card too).
    QString failure;
    // The failure is that the last card ends before its END:VCARD line; it is kept as far as it
    // goes.
    bool lastCardReadInPart = false;
    // The failure is that the text holds no card at all.
    bool holdsNoCard = false;
    // Cards in another encoding than the cards around them that could not be read (their
    // END:VCARD line missing, and their bytes not text of that encoding); the other cards are
    // read.
    qsizetype cardsLeftOut = 0;
    // Cards that end before their END:VCARD line where the next card begins (the END lines of
    // the file do not balance), each kept as far as it goes, in file order: its place among
    // the file's cards (from 1) and its name ("" for none).
    struct CardWithoutEnd {
        qsizetype number = 0;
        QString name;
        bool operator==(const CardWithoutEnd&) const = default;
    };
    QList<CardWithoutEnd> cardsWithoutEnd;
};

// Reads the cards of one file's bytes. A UTF-8 mark is skipped, UTF-16 and UTF-32 (by their
// mark, or by the NUL bytes of text without one) are converted, and so is each card written in
// another encoding than the file's own; bytes with a mark of another encoding hold no cards. Every
// non-empty line starts a card, which ends at a line beginning with END:VCARD (any case). A
// BEGIN:VCARD inside a begun card (a 2.1 AGENT's or any other) starts a card of its own that
// comes after the card that holds it; the holding card keeps its lines after it. Only where
// the file ends with a card still open does that card lack its end: where its first inner card
// began when no line of its own came after the cards it holds (Result::cardsWithoutEnd), else
// cut by the end of the file, kept with a failure that says so (past eight levels, a card that
// begins ends the innermost one without its end). Never throws; yields to the event loop
// between cards.
Result readBytes(QByteArrayView fileBytes);

// Reads the listed files in order. Nothing (no list, no message) when a path is empty or
// names no file. Any other failure shows "Can't read the vCard file." and the reason through
// UiServices and returns the contacts read before it; a last card read in part is told so in
// the first words instead. Cards left out of a file (see
// Result::cardsLeftOut), and cards that lack their end before the next one (see
// Result::cardsWithoutEnd), are told once per file each: added to notices when given, for the
// caller to show, else shown through UiServices once the reading ends. A caller that takes the
// notices also tells of a file without a card itself (an empty list), as of an empty file.
std::optional<QList<std::shared_ptr<Contact>>> readFiles(
    const QStringList& filePaths, QStringList* notices = nullptr);

// While one lives, the reading asks keepGoing between cards (instead of only yielding), with
// the cards read so far; at a false answer it ends there, as at the end of the file. Within a
// card of many properties it asks keepGoingInCard (when given; else keepGoing) every
// kPropertiesPerAsk properties, with the properties of that card read so far. For the
// user-interface thread only; the innermost one counts.
class ProgressScope
{
public:
    explicit ProgressScope(std::function<bool(qint64 cards)> keepGoing,
        std::function<bool(qint64 properties)> keepGoingInCard = {});
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    bool ask(qint64 cards) const { return mKeepGoing(cards); }
    bool askInCard(qint64 cards, qint64 properties) const
    {
        return mKeepGoingInCard ? mKeepGoingInCard(properties) : mKeepGoing(cards);
    }

    static constexpr qint64 kPropertiesPerAsk = 1024;

private:
    std::function<bool(qint64)> mKeepGoing;
    std::function<bool(qint64)> mKeepGoingInCard;
    ProgressScope* mOuter;
};

} // namespace vCardReader
