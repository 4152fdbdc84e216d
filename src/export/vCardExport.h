#pragma once

#include "platform/text/TextEncoding.h"

class ExportWindow;

// The vCard export of the main window: the request with its checks, the settings hand-off and
// the run that writes one file or one file per contact from the grid on show. The main window
// keeps one-line members of the same names that call these with itself.
namespace vCardExport
{

// Refuses with a message when nothing is loaded or no column is assigned; else shows the
// settings and, when they are confirmed, runs the export.
void handleExportTovCardRequest(ExportWindow& window);

// The encoding chosen for 2.1 while the stored version is 2.1 and one was chosen; UTF-8
// otherwise.
TextEncoding getPreferredTextEncoding(ExportWindow& window);

// Shows winvCardSettings; true when confirmed (the choices are then stored), false after
// Cancel, Escape or the close box (nothing stored).
bool showvCardSettings(ExportWindow& window);

// Writes the rows of the grid on show as vCards, by the stored choices.
void exportTovCard(ExportWindow& window);

// True while a vCard or Excel export runs; the export commands are refused meanwhile.
bool isExportRunning();

} // namespace vCardExport
