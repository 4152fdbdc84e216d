#pragma once

class RecentItemsManager;

// Carries the recent-files list from one run to the next in "RecentItems2" in the
// application-data folder. The application object runs these through its recent-items
// hooks: Init at start-up, Save at quit.
namespace RecentItemsStuff
{

// The one list of the run, or null until InitRecentItemsStuff built it.
RecentItemsManager* RecentItems();

// Builds the list on File > Open recent once per run (limit 5) and loads the file.
void InitRecentItemsStuff();
// Writes the list back, atomically: on any failure the old file stays.
void SaveRecentItemsStuff();

// Hands both routines to the application object.
void installHooks();

// Forgets the run's list (its entries stay in the submenu); for tests that simulate a
// restart.
void resetForTesting();

} // namespace RecentItemsStuff
