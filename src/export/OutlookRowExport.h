#pragma once

#include <QPointer>
#include <QtGlobal>

#include <functional>

class Contact;
class ExportProgress;
class cEditableListbox;

// The loop that carries the rows of one grid into Outlook: each row in scope has its own
// contact filled from its cells by the column headings, then handed to the export call.
// It holds the grid by a guard and everything else by value, so the user may go on working
// (even close the page) while it yields.
namespace OutlookRowExport
{

// What became of one row's contact in Outlook.
enum class RowResult { Created, Updated, LeftAlone, NotWritten };

// What one filled contact is handed to: the Windows writer, or the macOS one that writes
// nothing.
using ExportRow = std::function<RowResult(Contact& contact)>;

struct Outcome {
    // Rows in scope whose contact went to the export call, and what became of them.
    qint64 handed = 0;
    qint64 created = 0;
    qint64 updated = 0;
    qint64 leftAlone = 0;
    // Escape, or the grid went away, before the last row.
    bool stopped = false;
    // After a finished run: the grid's selected rows (selected only) or all its rows.
    qint64 inScope = 0;
    // The grid row whose contact is being handed to the export call.
    int row = -1;

    void count(RowResult result);
};

// Row by row, top to bottom, the counts read anew each time: the progress is stepped before
// every row (Escape ends the run there, as does a picture download Escape stopped); rows not
// selected (selected only) and rows without a contact are passed over. Each row goes out as a
// contact filled afresh from its cells, given what no column shows from the row's own contact,
// which the run leaves as it is. Yields after every column. Counts into outcome as it goes, so
// what it counted stays when the export call raises, which ends the run and reaches the caller;
// items written before stay. afterRow, when given, runs once a row is counted (a write of what
// the rows saved): what it raises ends the run the same way, with that row counted.
void exportRows(const QPointer<cEditableListbox>& grid, bool selectedOnly,
    const ExportRow& exportRow, ExportProgress& progress, Outcome& outcome,
    const std::function<void()>& afterRow = {});

// The rows in scope: the selected ones (selected only) or all.
qint64 rowsInScope(const cEditableListbox& grid, bool selectedOnly);

// Fills the contact from the row: phone and e-mail lists emptied first, then per column a
// field name sets that field, the column's own letter heading (case ignored) is passed over
// and any other heading makes a custom field. Everything else the contact holds stays.
// False when the grid or the row went away while it yielded.
bool fillContactFromRow(Contact& contact, const QPointer<cEditableListbox>& grid, int row);

} // namespace OutlookRowExport
