#pragma once

#include <QByteArrayView>
#include <functional>
#include <memory>
#include <vector>

class Contact;
class vCardBirthdateText;
class vCardFileCharset;
class vCardSharedTexts;
class vCardTextArena;
struct vCardCardState;

// Fills contacts from the content lines of cards. Each property name has its own small
// handler; a property no handler takes becomes a custom field of the contact. Folded lines
// arrive already joined (see vCardLineReader).
//
// Cards may nest (a 2.1 AGENT holds a card of its own): startCard while a card is open starts
// the inner one, whose lines then fill the inner contact until its finishCard.
//
// What the parser keeps from card to card (the birth-date format, texts that recur, the code
// page of undeclared 8-bit text) belongs to the file.
class vCardCardParser
{
public:
    // undeclared: the file's code page for 8-bit values without a CHARSET; it must outlive the
    // parser. Without one such values are read as windows-1252.
    explicit vCardCardParser(vCardFileCharset* undeclared = nullptr);
    ~vCardCardParser();
    vCardCardParser(const vCardCardParser&) = delete;
    vCardCardParser& operator=(const vCardCardParser&) = delete;

    // The contact the following lines fill; call before the first line of every card.
    void startCard(Contact& contact);
    // Handles one content line (trimmed here) of the innermost open card. BEGIN, VERSION and
    // the like change nothing.
    void handleLine(QByteArrayView line);
    // Completes the innermost open card after its last line: its phones and e-mails (gathered
    // while the card is read) are appended in card order, lines that waited for their group's
    // label are read, and a name given only in FN is taken apart.
    void finishCard();
    bool hasOpenCard() const { return mDepth > 0; }
    // Asked between the pieces of a value long enough to be read in pieces; a false answer
    // leaves that value empty (the caller then ends the reading).
    void setKeepGoing(std::function<bool()> keepGoing) { mKeepGoing = std::move(keepGoing); }

    // Parses every line of one card's bytes (UTF-8) into contact, up to its END:VCARD line.
    // A card nested inside is skipped.
    static void parseCard(Contact& contact, QByteArrayView cardBytes);

private:
    vCardCardState& current() { return *mCards[mDepth - 1]; }

    vCardFileCharset* mUndeclared;
    // The open cards, innermost last; states past mDepth are kept for reuse.
    std::vector<std::unique_ptr<vCardCardState>> mCards;
    size_t mDepth = 0;
    // Made at the first line that is read.
    std::unique_ptr<vCardBirthdateText> mBirthdates;
    std::unique_ptr<vCardSharedTexts> mSharedTexts;
    std::unique_ptr<vCardTextArena> mTexts;
    std::function<bool()> mKeepGoing;
};
