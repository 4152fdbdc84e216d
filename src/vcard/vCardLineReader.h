#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <string>

// Cuts vCard bytes into content lines in one pass, without copying unless a line has to be
// joined:
//  - physical lines end at CR LF, a lone LF or a lone CR (files mix them);
//  - a quoted-printable value whose line ends in "=" (a soft line break) takes the next line
//    as it stands, repeatedly; a line that is BEGIN:VCARD or END:VCARD and nothing more ends
//    it (one that only begins so is text of the value), and so does an empty line unless the
//    next line that is not empty cannot be a property line (then the empty lines are passed
//    over);
//  - empty lines are dropped;
//  - a line that begins with a blank or a tab continues the previous one, minus that
//    character (folding; it also joins the data lines of a photo);
//  - a line that ends in an unescaped backslash takes the next line, unless that one reads as a
//    content line of its own; the backslash and the line break become the escape "\n".
class vCardLineReader
{
public:
    explicit vCardLineReader(QByteArrayView bytes)
        : mBytes(bytes)
    {
    }

    // The next content line (never empty); false at the end. The view stays valid until the
    // next call or until the reader is destroyed.
    bool next(QByteArrayView& line);

    // Asked while a line of many megabytes is joined from its pieces, so the window stays
    // live; a false answer ends the line where it got to. Must outlive the reader.
    void setKeepGoing(const std::function<bool()>* keepGoing) { mKeepGoing = keepGoing; }
    // How much is joined between two questions.
    static constexpr size_t kJoinedBytesPerQuestion = size_t(1) << 20;

    // Whether a content line opens or closes a card: BEGIN:VCARD, a line that begins with
    // END:VCARD, or an AGENT property whose value is BEGIN:VCARD (a 2.1 card nested in the
    // line). Letter case is ignored.
    enum class Boundary { None, Begin, End, AgentBegin };
    static Boundary boundaryOf(QByteArrayView line);
    // Whether a content line is an AGENT property with nothing after its colon: 2.1 writes the
    // agent's card on the lines after it.
    static bool isEmptyAgent(QByteArrayView line);

private:
    // The next physical line without its line end; false at the end of the bytes.
    bool nextPhysical(QByteArrayView& line);
    // The same line without taking it; asking again costs nothing.
    bool peekPhysical(QByteArrayView& line);
    bool scan(qsizetype& pos, QByteArrayView& line) const;
    // At an empty line after a quoted-printable soft break: whether the value goes on after
    // the empty lines. If so they are taken and peeked holds the line that follows them.
    bool valueGoesOnAfterEmptyLines(QByteArrayView& peeked);

    QByteArrayView mBytes;
    qsizetype mPos = 0;
    // Whether the line being joined may go on: asks keepGoing after each
    // kJoinedBytesPerQuestion joined.
    bool mayJoinMore();

    std::string mJoined; // plain appends: a folded photo joins dozens of lines
    const std::function<bool()>* mKeepGoing = nullptr;
    size_t mAskAt = 0; // the joined size at which keepGoing is asked next
    bool mHavePeek = false;
    bool mPeekFound = false;
    QByteArrayView mPeekLine;
    qsizetype mPeekNext = 0;
};
