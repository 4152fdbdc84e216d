#pragma once

#include <QByteArray>
#include <QString>

// File handling shared by the exports: safe per-contact names, what a write may replace, and the
// message for a file that could not be written. New per-contact files go by CardFileBatch.
namespace ExportFiles
{

// stem without control characters, shortened at a character boundary so that stem + tail
// takes at most 255 bytes in UTF-8 (the limit of a file name on common file systems).
QString fitFileName(const QString& stem, const QString& tail);

// The name of the n-th candidate for a per-contact card with base name base at position
// cardIndex of the run: n = 0 base.vcf, n = 1 base<k>.vcf, n >= 2 base<k>_<n-1>.vcf.
QString candidateName(const QString& base, qint64 cardIndex, qint64 n);

struct WriteResult {
    bool ok = false;
    QString path; // the file written, or the one that could not be
    QString error; // the system's error text on failure
    int errorNumber = 0; // and its number (errno)
    // The failure is not the card's but the folder's (no file can be made there, it is full,
    // or it fails) or the run's: no card after it can be written either.
    bool noLaterCard = false;
    qint64 card = -1; // the card's index in its run, where a batch of cards wrote it
};

// "The file couldn't be written." + CR LF + native path + CR LF + error.
QString couldntWriteFileText(const QString& path, const QString& error);

// The file a write to path replaces: a symbolic link is followed to its target (also one that
// does not exist yet), so that the link stays and its target gets the new contents.
QString writeTarget(const QString& path);

// Why the file at path must not be replaced or made, in words a user understands (a read-only
// file; a folder, a pipe, a device: no regular file; a folder that takes no new file, named),
// with the system's reason; empty when it may be.
QString refusalReason(const QString& path);

// Why no card can be written into folder (missing, no folder, read-only by its permission bits,
// or full): the system's reason; empty when cards can.
QString folderRefusal(const QString& folder);

// "No file could be written into the folder." + CR LF + native folder + CR LF + reason.
QString couldntWriteIntoFolderText(const QString& folder, const QString& reason);

// The sentence of a report whose files were written but whose folder could not be synced
// after they took their names (error: the system's).
QString folderNotSyncedText(const QString& folder, int error);

} // namespace ExportFiles
