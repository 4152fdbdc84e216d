#include "export/CardFileBatch.h"

#include "platform/base/PendingFile.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <iterator>
#include <utility>

CardFileBatch::CardFileBatch(QString folder)
    : mFolder(std::make_shared<const PendingFile::Folder>(std::move(folder)))
{
}

CardFileBatch::~CardFileBatch() = default;

ExportFiles::WriteResult CardFileBatch::add(
    const QString& base, qint64 cardIndex, const QByteArray& bytes, const QByteArray& lineEnd)
{
    ExportFiles::WriteResult result;
    result.path = QDir(mFolder->path()).filePath(ExportFiles::candidateName(base, cardIndex, 0));
    auto file = std::make_unique<PendingFile>();
    // A new file of the user's like any other, not one only its owner may read.
    const bool made = file->createInFolder(mFolder);
    if (!made || !file->write(bytes) || !file->write(lineEnd)) {
        result.error = file->errorString();
        result.errorNumber = file->errorNumber();
        // A nameless temporary that cannot be made, or a disk that is full or fails, is no
        // card's fault. Out of handles is the run's: a flush frees them.
        const int error = result.errorNumber;
        result.noLaterCard = (!made && error != EMFILE && error != ENFILE) || error == ENOSPC
            || error == EDQUOT || error == EROFS || error == EIO;
        return result;
    }
    mCards.push_back({ std::move(file), base, cardIndex });
    result.ok = true;
    return result;
}

ExportFiles::WriteResult CardFileBatch::lastCard(
    const Card& card, int error, const QString& why) const
{
    ExportFiles::WriteResult last;
    last.path
        = QDir(mFolder->path()).filePath(ExportFiles::candidateName(card.base, card.index, 0));
    last.error = why.isEmpty() ? qt_error_string(error) : why;
    last.errorNumber = error;
    last.noLaterCard = true;
    last.card = card.index;
    return last;
}

ExportFiles::WriteResult CardFileBatch::folderGone(const Card& card, int error) const
{
    return lastCard(
        card, error, PendingFile::folderFailureText(mFolder->path(), qt_error_string(error)));
}

ExportFiles::WriteResult CardFileBatch::moveToFreeName(Card& card)
{
    const QDir dir(mFolder->path());
    ExportFiles::WriteResult result;
    result.card = card.index;
    // A taken name moves on to the next candidate; the move never replaces an existing file,
    // so a name taken between the test and the move only costs one more try.
    for (qint64 n = 0;; ++n) {
        result.path = dir.filePath(ExportFiles::candidateName(card.base, card.index, n));
        // A link counts as taken even when its target is missing: a move would replace it.
        const QFileInfo taken(result.path);
        if (taken.exists() || taken.isSymLink())
            continue;
        switch (card.file->moveToFree(result.path)) {
        case PendingFile::Move::Done:
            result.ok = true;
            return result;
        case PendingFile::Move::Taken:
            continue;
        case PendingFile::Move::Failed:
            result.error = card.file->errorString();
            result.errorNumber = card.file->errorNumber();
            card.file->discard();
            // Not the card's fault: its folder went away (or another took its place) meanwhile.
            if (!mFolder->stillAtItsPath())
                return folderGone(card, result.errorNumber);
            return result;
        }
    }
}

std::vector<ExportFiles::WriteResult> CardFileBatch::flush()
{
    std::vector<Card> cards = std::exchange(mCards, {});
    std::vector<ExportFiles::WriteResult> results;
    results.reserve(cards.size());
    // Moved away or replaced: no card goes in, and their temporaries go, wherever it went.
    if (!mFolder->stillAtItsPath()) {
        for (Card& card : cards) {
            card.file->discard();
            results.push_back(folderGone(card, ENOENT));
        }
        return results;
    }
    std::vector<PendingFile*> files;
    for (Card& card : cards)
        files.push_back(card.file.get());
    // Not one card goes under its name unless all their bytes are on the disk.
    if (const int error = PendingFile::syncTogether(files); error != 0) {
        for (const Card& card : cards)
            results.push_back(lastCard(card, error));
        return results;
    }
    bool moved = false;
    auto card = cards.begin();
    while (card != cards.end()) {
        results.push_back(moveToFreeName(*card++));
        moved = moved || results.back().ok;
        // The user decides about a card that failed before a later one takes its name.
        if (!results.back().ok)
            break;
    }
    // Those after it wait, on the disk already, for the next flush.
    std::move(card, cards.end(), std::back_inserter(mCards));
    // The cards are in place, but their names may not be on the disk yet: told once at the end.
    if (const int error = moved ? PendingFile::syncFolder(mFolder->path()) : 0;
        error != 0 && mFolderSyncError == 0)
        mFolderSyncError = error;
    return results;
}
