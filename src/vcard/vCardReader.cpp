#include "vcard/vCardReader.h"

#include "app/Language.h"
#include "contact/Contact.h"
#include "platform/base/BulkHeap.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileBytes.h"
#include "platform/base/InputFile.h"
#include "platform/base/UiServices.h"
#include "platform/base/Yield.h"
#include "platform/text/ByteOrderMark.h"
#include "platform/text/TextDetection.h"
#include "vcard/vCardCardParser.h"
#include "vcard/vCardDecoding.h"
#include "vcard/vCardFileCharset.h"
#include "vcard/vCardLineReader.h"

#include <QFileInfo>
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

// The cards of one file, in the order they begin: a card nested in another (2.1 AGENT) comes
// right after the card that holds it.
class CardWalk
{
public:
    explicit CardWalk(QByteArrayView bytes)
        : mUndeclared(bytes)
        , mParser(&mUndeclared)
    {
        mParser.setKeepGoing([this] { return keepGoingInsideCard(); });
    }

    Result read(QByteArrayView bytes)
    {
        vCardLineReader lines(bytes);
        QByteArrayView line;
        while (!mStopped && lines.next(line)) {
            const vCardLineReader::Boundary boundary = vCardLineReader::boundaryOf(line);
            if (mBegun.empty())
                open(); // any text starts a card; lines before BEGIN:VCARD are read with it
            switch (boundary) {
            case vCardLineReader::Boundary::End:
                close();
                break;
            case vCardLineReader::Boundary::Begin:
                if (mBegun.back())
                    open(); // a card begins inside the open one
                mBegun.back() = true;
                break;
            case vCardLineReader::Boundary::AgentBegin:
                open();
                mBegun.back() = true;
                break;
            case vCardLineReader::Boundary::None:
                mParser.handleLine(line);
                break;
            }
        }
        if (mStopped)
            dropOpenCards();
        else if (!mBegun.empty())
            finishTruncated();
        return std::move(mResult);
    }

private:
    // Within one long value: the window stays live there too, and a stop ends the reading as
    // one between cards does.
    bool keepGoingInsideCard()
    {
        if (!mStopped)
            mStopped = !keepGoing(mResult.contacts.size() - qsizetype(mOpen.size()));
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
        mBegun.clear();
    }

    void open()
    {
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
        if (truncated)
            mResult.failure = QStringLiteral(
                "The file ends inside a card (its END:VCARD line is missing); the card is kept "
                "as far as it goes.");
        else if (mResult.contacts.isEmpty())
            mResult.failure = QStringLiteral("The file holds no card: it has no BEGIN:VCARD line.");
    }

    void close()
    {
        mParser.finishCard();
        mBegun.pop_back();
        mOpen.pop_back();
        mHeap.follow();
        if (mBegun.empty())
            mStopped = !keepGoing(mResult.contacts.size());
    }

    BulkHeap mHeap;
    vCardFileCharset mUndeclared;
    vCardCardParser mParser;
    // Per open card, innermost last: the card, and whether its BEGIN:VCARD line was read.
    std::vector<std::shared_ptr<Contact>> mOpen;
    std::vector<bool> mBegun;
    Result mResult;
    bool mStopped = false;
};

} // namespace

ProgressScope::ProgressScope(std::function<bool(qint64 cards)> keepGoing)
    : mKeepGoing(std::move(keepGoing))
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

Result readUtf8(QByteArrayView bytes)
{
    CardWalk walk(bytes);
    return walk.read(bytes);
}

} // namespace

Result readBytes(QByteArrayView fileBytes)
{
    const ByteOrderMark mark = ByteOrderMarks::detect(fileBytes);
    switch (mark) {
    case ByteOrderMark::None: {
        // UTF-16 or UTF-32 without a mark: "BEGIN:VCARD" with NUL bytes between its letters.
        const TextEncoding unmarked = TextDetection::unicodeWithoutMark(fileBytes);
        if (unmarked.isNull())
            return readUtf8(fileBytes);
        return readUtf8(unmarked.decode(fileBytes).toUtf8());
    }
    case ByteOrderMark::UTF8:
        return readUtf8(ByteOrderMarks::withoutMark(fileBytes));
    case ByteOrderMark::UTF16BE:
    case ByteOrderMark::UTF16LE:
    case ByteOrderMark::UTF32BE:
    case ByteOrderMark::UTF32LE: {
        const QByteArray utf8 = ByteOrderMarks::encodingOf(mark).decode(fileBytes).toUtf8();
        return readUtf8(utf8);
    }
    case ByteOrderMark::Other:
        break;
    }
    // A mark of an encoding we do not read: no cards, and nothing to explain.
    return {};
}

std::optional<QList<std::shared_ptr<Contact>>> readFiles(const QStringList& filePaths)
{
    QList<std::shared_ptr<Contact>> contacts;
    for (const QString& path : filePaths) {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return std::nullopt;
        QString failure;
        try {
            QFile opened;
            InputFile::open(opened, path, InputFile::kMaxTextFileBytes);
            FileBytes file;
            file.setKeepGoing([](qint64, qint64) { return keepGoing(0); });
            if (!file.load(opened)) {
                if (file.stopped())
                    return contacts;
                failure = file.errorString();
            } else {
                Result read = readBytes(file.bytes());
                contacts.append(read.contacts);
                failure = read.failure;
            }
        } catch (const IOException& e) {
            failure = e.message();
        }
        if (!failure.isNull()) {
            UiServices::instance().showMessage(
                InputFile::failureText(Language::kCouldntReadvCardFile(), path, failure), QString(),
                UiServices::MessageIcon::Warning);
            return contacts;
        }
        yield();
    }
    return contacts;
}

} // namespace vCardReader
