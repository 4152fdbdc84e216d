#pragma once

#include "export/ExportFiles.h"
#include "platform/base/PendingFile.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// Per-contact cards on their way to their names. A card is written to a temporary of its own
// at once; the cards written since the last flush are brought to the disk together (one sync of
// the file system, not one per card, which would make an export of many cards take minutes),
// then each is moved to its first free name, then the folder is synced once. So no card ever
// shows under its name before its bytes are on the disk, and none replaces a file. A folder
// moved away (or replaced) under the run takes no more cards, and the temporaries in it go
// wherever it went.
class CardFileBatch
{
public:
    explicit CardFileBatch(QString folder);
    // Cards not flushed are discarded.
    ~CardFileBatch();
    CardFileBatch(const CardFileBatch&) = delete;
    CardFileBatch& operator=(const CardFileBatch&) = delete;

    // Cards held open at most before they are flushed: each holds a file handle.
    static constexpr size_t kMaxCards = 256;

    // Writes bytes and lineEnd as the card with base name base at position cardIndex of the
    // run. A failure is answered at once, its temporary already gone; a success only says the
    // card waits for flush().
    ExportFiles::WriteResult add(
        const QString& base, qint64 cardIndex, const QByteArray& bytes, const QByteArray& lineEnd);
    bool full() const { return mCards.size() >= kMaxCards; }
    bool isEmpty() const { return mCards.empty(); }

    // The cards added since the last flush, synced and moved to their names in the order they
    // were added, up to one that cannot be moved: the result of each. The cards after that one
    // stay for the next flush, or are discarded with the batch. A folder that is no longer at
    // its path fails every card at once (noLaterCard). A folder that cannot be synced after the
    // moves fails no card: they have their names (folderSyncError).
    std::vector<ExportFiles::WriteResult> flush();

    // The first error of a sync of the folder after cards took their names; 0 while every
    // sync succeeded.
    int folderSyncError() const { return mFolderSyncError; }

private:
    struct Card {
        std::unique_ptr<PendingFile> file;
        QString base;
        qint64 index = 0;
    };
    ExportFiles::WriteResult moveToFreeName(Card& card);
    // The result of a card after which no card can be written, for why (error's text where
    // empty).
    ExportFiles::WriteResult lastCard(const Card& card, int error, const QString& why = {}) const;
    // The result of a card the folder can no longer take: it was moved away or replaced.
    ExportFiles::WriteResult folderGone(const Card& card, int error) const;

    std::shared_ptr<const PendingFile::Folder> mFolder;
    std::vector<Card> mCards;
    int mFolderSyncError = 0;
};
