#pragma once

#include <QString>

// The temporaries our writes keep beside their targets until they are moved into place: a
// per-contact card's ".tolvane-export-<16 hex digits>" and every other file's
// ".<name>.tolvane-save-<16 hex digits>". A write that is killed on the way (a crash, kill -9,
// a power cut) leaves its temporary behind; the next write into the same folder removes it.
//
// A write under way holds a lock on its temporary from the moment it made it until the file
// has its own name, so a temporary that can be locked belongs to no running write, of this
// instance or another. The lock, not the file's age, decides: a save of a large workbook may
// leave its temporary untouched for minutes. Only regular files of exactly those names owned by
// the user who runs the removal go; a link, a folder, a FIFO, another user's file (also for the
// administrator), or any file on a file system without locks stays.
namespace InterruptedWrites
{

// Whether name is that of one of our temporaries.
bool isTemporaryName(const QString& name);

// A new name for the temporary of a write to a file named targetName, and for that of a
// per-contact card, whose name is chosen only when it is moved.
QString temporaryNameFor(const QString& targetName);
QString cardTemporaryName();

// Whether lockError, an answer of flock, says that the file system has no locks at all (some
// network and FUSE file systems) rather than that another holds the lock.
bool meansNoLocks(int lockError);

// Locks the temporary just made at path, open as handle, for the write under way: 0 when the
// write may keep it. Where the file system has no locks the write goes on without one (and no
// removal of leftovers can take it). EAGAIN: a removal of leftovers locked and removed it, or
// holds it, between its making and this lock, so that name is to be left alone and another
// made. Any other answer is the system's reason why it cannot be locked.
int claim(int handle, const QString& path);

// Whether the file open as handle is the one path names now (not another made under the name
// after it was removed).
bool isFileAt(int handle, const QString& path);

// Removes what interrupted writes left in folder.
void removeLeftovers(const QString& folder);

} // namespace InterruptedWrites
