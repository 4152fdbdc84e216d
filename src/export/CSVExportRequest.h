#pragma once

#include <functional>

class QWidget;

// The main window's CSV export request. The CSV export itself is not written yet: after the
// usual checks the settings dialog asks for the options, and a confirmation only says so.
// The main window keeps a one-line winMain::handleExportToCSVRequest that calls this with
// itself and its two checks.
namespace CSVExportRequest
{

// isDataLoaded: some page's grid holds a row; isNoColumnAssigned: no column of the grid on
// show is assigned to a field (asked only when data is loaded). The dialog is window-modal
// over mainWindow. Writes nothing.
void handleExportToCSVRequest(QWidget* mainWindow, const std::function<bool()>& isDataLoaded,
    const std::function<bool()>& isNoColumnAssigned);

} // namespace CSVExportRequest
