#pragma once

#include "export/OutlookRowExport.h"

#include <QString>

class ExportWindow;

// The Outlook export of the main window: the request with its checks and settings dialog, the
// export of the grid on show and its report. The main window keeps one-line members of the
// same names that call these with itself.
namespace OutlookExport
{

// Refuses with a message when Outlook is not installed (before anything else), nothing is
// loaded, no column of the grid on show is assigned, or Outlook's store cannot be read or
// written (naming the file and the reason, the file left as it is); else shows the settings
// over the window and, when they are confirmed, exports. Refused quietly while an export or
// another request runs.
void handleExportToOutlookRequest(ExportWindow& window);

// Exports the rows of the grid on show, with the progress in the status text, and reports in
// the status bar and as a notification, in whole sentences with thousands separators: the
// contacts Outlook keeps (created and updated, or that none was written), the updates of
// contacts another program deleted meanwhile, the contacts another program changed as well,
// the rows left alone because Outlook has them, a stop by the user, and the assigned columns
// that are not exported. Nothing for a grid without rows; the assignment message when no
// column is assigned. A failure ends the run with a message naming its reason (the file and
// the system's reason for the store), and the report counts only what the store kept.
void exportToOutlook(ExportWindow& window, bool allowDuplicates, bool updateMatches,
    bool selectedRecordsOnly, const QString& categoryName);

// The row loop over the grid on show, each contact written into Outlook.
OutlookRowExport::Outcome exportToOutlook_WIN(ExportWindow& window, bool allowDuplicates,
    bool updateMatches, const QString& categoryName, bool selectedRecordsOnly);
// The same loop with the macOS writer, which writes nothing; nothing calls it here.
OutlookRowExport::Outcome exportToOutlook_Mac(ExportWindow& window, bool allowDuplicates,
    bool updateMatches, qint64 categoryId, bool selectedRecordsOnly);

} // namespace OutlookExport
