#include "vcard/vCardReader.h"

#include "app/Language.h"
#include "contact/Contact.h"
#include "platform/base/BulkHeap.h"
#include "platform/base/Exceptions.h"
#include "platform/base/InputFile.h"
#include "platform/base/UiServices.h"
#include "platform/base/Yield.h"
#include "vcard/vCardCardParser.h"
#include "vcard/vCardDecoding.h"
#include "vcard/vCardEncodingRuns.h"
#include "vcard/vCardFileCharset.h"
#include "vcard/vCardFilePieces.h"
#include "vcard/vCardLineReader.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <utility>
#include <vector>

namespace vCardReader
{

namespace
{

ProgressScope*& currentScope()
{
    static ProgressScope* scope = nullptr;
    return scope;
}

bool keepGoing(qint64 cards)
{
    if (ProgressScope* scope = currentScope())
        return scope->ask(cards);
    yield();
    return true;
}

bool keepGoingInCard(qint64 cards, qint64 properties)
{
    if (ProgressScope* scope = currentScope())
        return scope->askInCard(cards, properties);
    yield();
    return true;
}

// The cards of one file, in the order they begin: a card nested in another comes right after
// the card that holds it.
//
// A card that begins inside a begun card, other than a 2.1 AGENT's, is a card of its own either
// way; whether the open card holds it or was cut off there, the END lines that follow tell: the
// open card stays open and keeps the lines that come after the inner cards, and only when the
// file ends with it still open (its END line never came) was it cut where its first inner card
// began.
class CardWalk
{
public:
    explicit CardWalk(vCardFileCharset& undeclared)
        : mParser(&undeclared)
        , mInsideCard([this] { return keepGoingInsideCard(); })
    {
        mParser.setKeepGoing(mInsideCard);
    }

    // Reads the lines of one piece of the file's text as UTF-8 (the whole text, or pieces cut
    // where a line beginning with BEGIN:VCARD starts); the cards may go on from piece to piece.
    // False once the reading was stopped.
    bool read(QByteArrayView piece)
    {
        readLines(piece);
        return !mStopped;
    }

    void leaveOut(qsizetype cards) { mResult.cardsLeftOut += cards; }

    // After the last piece, or a stop: the contacts read.
    Result finish()
    {
        if (mStopped)
            dropOpenCards();
        else if (!mOpen.empty())
            finishTruncated();
        std::sort(mResult.cardsWithoutEnd.begin(), mResult.cardsWithoutEnd.end(),
            [](const auto& a, const auto& b) { return a.number < b.number; });
        return std::move(mResult);
    }

    // The reading stopped between two pieces.
    void stop() { mStopped = true; }
    qint64 cardsRead() const { return mResult.contacts.size() - qsizetype(mOpen.size()); }

private:
    // Cards hold cards a level or two deep. Cards that lack their END lines one after another
    // are not all kept open: past this depth a card that begins ends the innermost one.
    static constexpr size_t kDeepest = 8;

    struct OpenCard {
        std::shared_ptr<Contact> card;
        qsizetype at = 0; // where it stands in the result's contacts
        bool begun = false; // its BEGIN:VCARD line was read
        // A card began inside it (no AGENT's): it holds that card, or lacks its end there.
        bool holds = false;
        // Lines of its own came after the last card it holds: it holds them.
        bool linesAfterHeld = false;
    };

    void readLines(QByteArrayView text)
    {
        vCardLineReader lines(text);
        lines.setKeepGoing(&mInsideCard);
        QByteArrayView line;
        while (!mStopped && lines.next(line) && !mStopped) {
            const vCardLineReader::Boundary boundary = vCardLineReader::boundaryOf(line);
            if (mOpen.empty())
                open(); // any text starts a card; lines before BEGIN:VCARD are read with it
            const bool afterAgent = std::exchange(mAfterAgent, false);
            switch (boundary) {
            case vCardLineReader::Boundary::End:
                close();
                break;
            case vCardLineReader::Boundary::Begin:
                if (mOpen.back().begun) {
                    // A 2.1 AGENT's card on the lines after it is a card inside the open one;
                    // so is any other, unless the END lines to come show the open one cut.
                    if (!afterAgent) {
                        if (mOpen.size() >= kDeepest) {
                            if (!closeWithoutEnd())
                                break;
                        } else {
                            mOpen.back().holds = true;
                            mOpen.back().linesAfterHeld = false;
                        }
                    }
                    open();
                }
                mOpen.back().begun = true;
                break;
            case vCardLineReader::Boundary::AgentBegin:
                open();
                mOpen.back().begun = true;
                break;
            case vCardLineReader::Boundary::None:
                mAfterAgent = vCardLineReader::isEmptyAgent(line);
                mOpen.back().linesAfterHeld = true;
                mParser.handleLine(line);
                // A card of hundreds of thousands of properties keeps the window live too.
                if (++mCardProperties % ProgressScope::kPropertiesPerAsk == 0 && !mStopped)
                    mStopped = !keepGoingInCard(cardsRead(), mCardProperties);
                break;
            }
        }
    }

    // The innermost open card ends here, as far as it goes, without its END:VCARD line; it is
    // named in the result. False when the reading was stopped meanwhile.
    bool closeWithoutEnd()
    {
        const OpenCard cut = mOpen.back();
        close();
        mResult.cardsWithoutEnd.append({ cut.at + 1, nameOf(*cut.card) });
        return !mStopped;
    }

    static QString nameOf(const Contact& card)
    {
        const QString name = QStringList { card.firstName, card.lastName }.join(u' ').trimmed();
        return name.isEmpty() ? card.businessName.trimmed() : name;
    }

    // Within one long value: the window stays live there too, and a stop ends the reading as
    // one between cards does.
    bool keepGoingInsideCard()
    {
        if (!mStopped)
            mStopped = !keepGoing(cardsRead());
        return !mStopped;
    }

    // A card the reading stopped inside is left out, with the AGENT cards nested in it: the
    // contacts read are whole cards, as after a stop between cards. The cards that open cards
    // hold were read whole and stay.
    void dropOpenCards()
    {
        auto inside = std::find_if(
            mOpen.cbegin(), mOpen.cend(), [](const OpenCard& open) { return !open.holds; });
        if (inside != mOpen.cend())
            mResult.contacts.resize(inside->at);
        while (inside != mOpen.cbegin())
            mResult.contacts.remove((--inside)->at);
        mOpen.clear();
    }

    void open()
    {
        mCardProperties = 0;
        mOpen.push_back({ nullptr, mResult.contacts.size() });
        mResult.contacts.append(std::make_shared<Contact>());
        mOpen.back().card = mResult.contacts.back();
        mParser.startCard(*mOpen.back().card);
    }

    // The file ends inside cards: what each holds is kept. A card that holds cards and has no
    // line of its own after them lacked its end where the first of them began; another was cut
    // by the end of the file. Text after the last card that no BEGIN:VCARD opened (a stray
    // character at the end) is no card.
    void finishTruncated()
    {
        bool truncated = false;
        while (!mOpen.empty()) {
            const OpenCard last = mOpen.back();
            close();
            if (last.holds && !last.linesAfterHeld)
                mResult.cardsWithoutEnd.append({ last.at + 1, nameOf(*last.card) });
            else if (last.begun)
                truncated = true;
            else
                mResult.contacts.removeOne(last.card);
        }
        mResult.lastCardReadInPart = truncated;
        if (truncated)
            mResult.failure = QStringLiteral(
                "The file ends inside a card (its END:VCARD line is missing); the card is kept "
                "as far as it goes.");
        else if (mResult.contacts.isEmpty()) {
            mResult.failure = QStringLiteral("The file holds no card: it has no BEGIN:VCARD line.");
            mResult.holdsNoCard = true;
        }
    }

    void close()
    {
        mParser.finishCard();
        mOpen.pop_back();
        mHeap.follow();
        // Between cards, also where every open card may have been cut before the cards it
        // holds: those may be all the rest of the file.
        if (std::all_of(
                mOpen.cbegin(), mOpen.cend(), [](const OpenCard& open) { return open.holds; }))
            mStopped = !keepGoing(mResult.contacts.size());
    }

    BulkHeap mHeap;
    vCardCardParser mParser;
    // Asked within one long line or value.
    std::function<bool()> mInsideCard;
    std::vector<OpenCard> mOpen; // innermost last
    // The line before was an AGENT line with nothing after its colon.
    bool mAfterAgent = false;
    qint64 mCardProperties = 0; // of the card begun last
    Result mResult;
    bool mStopped = false;
};

} // namespace

ProgressScope::ProgressScope(std::function<bool(qint64 cards)> keepGoing,
    std::function<bool(qint64 properties)> keepGoingInCard)
    : mKeepGoing(std::move(keepGoing))
    , mKeepGoingInCard(std::move(keepGoingInCard))
    , mOuter(currentScope())
{
    currentScope() = this;
}

ProgressScope::~ProgressScope()
{
    currentScope() = mOuter;
}

namespace
{

Result readUtf8(QByteArrayView bytes, qsizetype cardsLeftOut = 0)
{
    vCardFileCharset undeclared(bytes);
    CardWalk walk(undeclared);
    walk.read(bytes);
    walk.leaveOut(cardsLeftOut);
    return walk.finish();
}

// The first few cards by their place and name, and how many more.
QString placesOf(const QList<Result::CardWithoutEnd>& cards)
{
    constexpr qsizetype kNamed = 5;
    QStringList places;
    for (const Result::CardWithoutEnd& card : cards.first(std::min(cards.size(), kNamed))) {
        const QString number = QString::number(card.number);
        places << (card.name.isEmpty()
                ? Language::LoadString(Language::kvCardCardNumber(), { number })
                : Language::LoadString(Language::kvCardCardNumberNamed(), { number, card.name }));
    }
    return Language::listWithMore(places, cards.size() - kNamed);
}

// The file's text walked again from its start, for the code page of its undeclared 8-bit text.
void rereadFile(const QString& path, const std::function<bool(QByteArrayView)>& take)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    vCardFilePieces pieces(file);
    QByteArrayView piece;
    while (pieces.next(piece) && take(piece))
        yield();
}

// The cards of one file, read a piece at a time. failure: why the file could not be read to
// its end; stopped: the user stopped the reading.
Result readFile(QFile& file, const QString& path, QString& failure, bool& stopped)
{
    vCardFileCharset undeclared(
        [path](const std::function<bool(QByteArrayView)>& take) { rereadFile(path, take); });
    CardWalk walk(undeclared);
    vCardFilePieces pieces(file, [&walk] { return keepGoing(walk.cardsRead()); });
    QByteArrayView piece;
    while (pieces.next(piece))
        if (!walk.read(piece))
            break;
    if (pieces.stopped())
        walk.stop();
    stopped = pieces.stopped();
    failure = pieces.failure();
    walk.leaveOut(pieces.cardsLeftOut());
    return walk.finish();
}

} // namespace

Result readBytes(QByteArrayView fileBytes)
{
    const vCardFilePieces::Head head = vCardFilePieces::headOf(fileBytes);
    // A mark of an encoding we do not read: no cards, and nothing to explain.
    if (head.foreignMark)
        return {};
    const QByteArrayView text = fileBytes.sliced(head.skip);
    if (head.whole.isNull() && !vCardEncodingRuns::holdsNul(text))
        return readUtf8(text);
    const vCardEncodingRuns::Text converted = vCardEncodingRuns::toUtf8(text, head.whole);
    return readUtf8(converted.utf8, converted.cardsLeftOut);
}

std::optional<QList<std::shared_ptr<Contact>>> readFiles(
    const QStringList& filePaths, QStringList* notices)
{
    QStringList own;
    QStringList& told = notices ? *notices : own;
    // Shown after the reading, whatever ends it, unless the caller shows them.
    const auto show = qScopeGuard([&own] {
        for (const QString& notice : std::as_const(own))
            UiServices::instance().showMessage(notice);
    });
    QList<std::shared_ptr<Contact>> contacts;
    for (const QString& path : filePaths) {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return std::nullopt;
        QString failure;
        bool readInPart = false;
        try {
            QFile opened;
            InputFile::open(opened, path, InputFile::kMaxTextFileBytes);
            bool stopped = false;
            Result read = readFile(opened, path, failure, stopped);
            contacts.append(read.contacts);
            if (read.cardsLeftOut > 0)
                told.append(Language::LoadString(Language::kvCardCardsLeftOut(),
                    { QDir::toNativeSeparators(path), QString::number(read.cardsLeftOut) }));
            if (!read.cardsWithoutEnd.isEmpty())
                told.append(Language::LoadString(Language::kvCardCardsWithoutEnd(),
                    { QDir::toNativeSeparators(path), placesOf(read.cardsWithoutEnd) }));
            if (stopped)
                return contacts;
            if (failure.isEmpty()) {
                // One message for a file without a card: the caller's.
                if (!(notices && read.holdsNoCard))
                    failure = read.failure;
                readInPart = read.lastCardReadInPart;
            }
        } catch (const IOException& e) {
            failure = e.message();
        }
        if (!failure.isNull()) {
            UiServices::instance().showMessage(
                InputFile::failureText(readInPart ? Language::kvCardLastCardReadInPart()
                                                  : Language::kCouldntReadvCardFile(),
                    path, failure),
                QString(), UiServices::MessageIcon::Warning);
            return contacts;
        }
        yield();
    }
    return contacts;
}

} // namespace vCardReader
