#pragma once

#include "platform/text/TextEncoding.h"

#include <QString>
#include <optional>

class cEditableListbox;
class ListBox;
class QWidget;

// What the exports need of the main window. The window lies above this library, so it
// implements this interface (one line per member) and hands itself to the export functions.
class ExportWindow
{
public:
    virtual ~ExportWindow() = default;

    // The grid and field list of the page on show; nullptr when that page has none.
    virtual cEditableListbox* exportGrid() const = 0;
    virtual ListBox* exportFieldList() const = 0;
    // True when the grid of any page has a row.
    virtual bool exportIsDataLoaded() const = 0;
    // True when no column of the grid on show is assigned to a field.
    virtual bool exportIsNoColumnAssigned() = 0;
    // The encoding chosen for vCard 2.1 output; none until the settings dialog chose one.
    virtual std::optional<TextEncoding>& exportSelected21Encoding() = 0;
    // The status text, exactly as given.
    virtual void exportSetStatusText(const QString& text) = 0;
    // The text in the status bar and as a desktop notification where one can be shown.
    virtual void exportNotifyUser(const QString& text) = 0;
    // The window that dialogs are modal within.
    virtual QWidget* exportDialogParent() = 0;
};

// The checks every export request makes before its dialog: a file loaded and a column of the
// grid on show assigned. False, after telling the user which is missing, when one fails.
bool exportRequestCanStart(ExportWindow& window);
