#pragma once

#include <QByteArrayView>
#include <QString>

// Writing a file the user keeps: all of its bytes reach the disk before the new file replaces
// the old one, or the old one stays exactly as it was and the caller gets the system's reason.
// Every such file goes by PendingFile; this holds the checks around it and the write of a file
// whose bytes are at hand at once.
namespace FileCommit
{

// The file a write to path replaces: a symbolic link is followed to its target (also one that
// does not exist yet), so that the link stays and its target gets the new contents.
QString writeTarget(const QString& path);

// Why the file at path must not be replaced: the system's reason for a read-only file or one
// that cannot be looked at (an I/O error, a loop of links), and in words what something that
// is not a regular file is (then notRegularFile, when given, is set); empty when it may be.
// Permission bits decide, not the process's rights: the administrator may write anything, yet
// a file made read-only is left alone.
QString refusalReason(const QString& path, bool* notRegularFile = nullptr);

// Why no file can be made in folder: the error of a look at it that failed (ENOENT, an I/O
// error, a loop of links), ENOTDIR, or EACCES for one read-only by its permission bits (as for
// files); 0 when one can.
int folderRefusal(const QString& folder);

// Why no file can be made at path (its folder is missing, is no folder or is read-only, by
// its permission bits as for files), naming the folder; empty when one can.
QString folderRefusalReason(const QString& path);

struct Result {
    bool ok = false;
    QString error; // the system's reason when not ok
    // When ok: why the file's folder could not be synced after the file took its name (the
    // error number), so that the name may be lost by a power cut; 0 when it was synced.
    int folderSyncError = 0;
};

// Replaces the file at path (a link's target) with bytes: written beside it under a temporary
// name, brought to the disk and moved into place only when every byte is there (PendingFile). A
// read-only file, or one that is no regular file, is refused. On failure the old file is
// byte-identical and no temporary file is left.
Result replaceFile(const QString& path, QByteArrayView bytes);

} // namespace FileCommit
