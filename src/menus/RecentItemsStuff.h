#pragma once

class RecentItemsManager;

class QMenu;

// Carries the recent-files list from one run to the next in "RecentItems2" in the
// application-data folder. The application object runs these through its recent-items
// hooks: Init at start-up, Save at quit. The list is also written whenever it changes, so
// a program that is killed, or ends by its window's close box, keeps it.
namespace RecentItemsStuff
{

// The one list of the run, or null until InitRecentItemsStuff built it.
RecentItemsManager* RecentItems();

// Builds the list on File > Open recent once per run (limit 5) and loads the file.
void InitRecentItemsStuff();
// Writes the list back, atomically: on any failure the old file stays. A failure is told
// once until a write succeeds again.
void SaveRecentItemsStuff();

// A File > Open recent submenu was built: the list (once it exists) shows there, and its
// entries are brought up to date whenever it opens.
void showIn(QMenu* submenu);

// Hands both routines to the application object.
void installHooks();

// Forgets the run's list (its entries leave the submenu); for tests that simulate a
// restart.
void resetForTesting();

} // namespace RecentItemsStuff
