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

// The cards of one file, in the order they begin: a card nested in another (2.1 AGENT) comes
// right after the card that holds it.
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
        else if (!mBegun.empty())
            finishTruncated();
        return std::move(mResult);
    }

    // The reading stopped between two pieces.
    void stop() { mStopped = true; }
    qint64 cardsRead() const { return mResult.contacts.size() - qsizetype(mOpen.size()); }

private:
    void readLines(QByteArrayView text)
    {
        vCardLineReader lines(text);
        lines.setKeepGoing(&mInsideCard);
        QByteArrayView line;
        while (!mStopped && lines.next(line) && !mStopped) {
            const vCardLineReader::Boundary boundary = vCardLineReader::boundaryOf(line);
            if (mBegun.empty())
                open(); // any text starts a card; lines before BEGIN:VCARD are read with it
            const bool afterAgent = std::exchange(mAfterAgent, false);
            switch (boundary) {
            case vCardLineReader::Boundary::End:
                close();
                break;
            case vCardLineReader::Boundary::Begin:
                if (mBegun.back()) {
                    // A 2.1 AGENT's card on the lines after it is a card inside the open one;
                    // any other card that begins there says the open one lacks its end.
                    if (!afterAgent && !closeWithoutEnd())
                        break;
                    open();
                }
                mBegun.back() = true;
                break;
            case vCardLineReader::Boundary::AgentBegin:
                open();
                mBegun.back() = true;
                break;
            case vCardLineReader::Boundary::None:
                mAfterAgent = vCardLineReader::isEmptyAgent(line);
                mParser.handleLine(line);
                // A card of hundreds of thousands of properties keeps the window live too.
                if (++mCardProperties % ProgressScope::kPropertiesPerAsk == 0 && !mStopped)
                    mStopped = !keepGoingInCard(cardsRead(), mCardProperties);
                break;
            }
        }
    }

    // The innermost open card ends where the next card begins, as far as it goes; it is named
    // in the result. False when the reading was stopped meanwhile.
    bool closeWithoutEnd()
    {
        const std::shared_ptr<Contact> card = mOpen.back();
        const qsizetype number = mOpenAt.back() + 1;
        close();
        mResult.cardsWithoutEnd.append({ number, nameOf(*card) });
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

    // A card the reading stopped inside is left out, with the cards nested in it: the contacts
    // read are whole cards, as after a stop between cards.
    void dropOpenCards()
    {
        if (mOpen.empty())
            return;
        const qsizetype first = mResult.contacts.lastIndexOf(mOpen.front());
        if (first >= 0)
            mResult.contacts.resize(first);
        mOpen.clear();
        mOpenAt.clear();
        mBegun.clear();
    }

    void open()
    {
        mCardProperties = 0;
        mOpenAt.push_back(mResult.contacts.size());
        mResult.contacts.append(std::make_shared<Contact>());
        mParser.startCard(*mResult.contacts.back());
        mBegun.push_back(false);
        mOpen.push_back(mResult.contacts.back());
    }

    // A truncated file: what its last card holds is kept. Text after the last card that no
    // BEGIN:VCARD opened (a stray character at the end) is no card.
    void finishTruncated()
    {
        bool truncated = false;
        while (!mBegun.empty()) {
            const bool begun = mBegun.back();
            const std::shared_ptr<Contact> card = mOpen.back();
            close();
            if (begun)
                truncated = true;
            else
                mResult.contacts.removeOne(card);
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
        mBegun.pop_back();
        mOpen.pop_back();
        mOpenAt.pop_back();
        mHeap.follow();
        if (mBegun.empty())
            mStopped = !keepGoing(mResult.contacts.size());
    }

    BulkHeap mHeap;
    vCardCardParser mParser;
    // Asked within one long line or value.
    std::function<bool()> mInsideCard;
    // Per open card, innermost last: the card, and whether its BEGIN:VCARD line was read.
    std::vector<std::shared_ptr<Contact>> mOpen;
    std::vector<qsizetype> mOpenAt; // where each stands in the result's contacts
    std::vector<bool> mBegun;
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
