#pragma once

#include <QString>

// The temporaries our writes keep beside their targets until they are moved into place: a
// per-contact card's ".tolvane-export-<16 hex digits>" and a workbook's
// ".<name>.tolvane-save-<6 letters or digits>". A write that is killed on the way (a crash,
// kill -9, a power cut) leaves its temporary behind; the next write into the same folder
// removes it.
//
// A write under way holds a lock on its temporary from the moment it made it until the file
// has its own name, so a temporary that can be locked belongs to no running write, of this
// instance or another. The lock, not the file's age, decides: a save of a large workbook may
// leave its temporary untouched for minutes. Only regular files of exactly those names go; a
// link, a folder, a FIFO, a file of another user that cannot be opened, or any file on a file
// system without locks stays.
namespace InterruptedWrites
{

// Whether name is that of one of our temporaries.
bool isTemporaryName(const QString& name);

// Locks the temporary just made at path, open as handle, for the write under way, and tells
// whether it is still the file of that name: a removal of leftovers may have locked and removed
// it between its making and this lock. False: leave that name alone and make another one.
bool claim(int handle, const QString& path);

// Removes what interrupted writes left in folder.
void removeLeftovers(const QString& folder);

} // namespace InterruptedWrites
