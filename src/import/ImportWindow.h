#pragma once

#include "import/UndoableAction.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class cEditableListbox;
class cPopup;
class CustomTabPanelTabs;
class ListBox;
class PagePanel;
namespace xl
{
class Book;
}

// What opening files needs of the main window. The window lies above this library, so it
// implements this interface (one line per member) and hands itself to the functions of
// ImportRoad. Page i holds grid i and field list i; tab i of the tab bar selects it.
//
// The object handed over must live as long as the window's controls and undo list: the
// encoding popup's change handler and the undo entries made on the way keep it.
class ImportWindow
{
public:
    virtual ~ImportWindow() = default;

    virtual PagePanel* importPagePanel() const = 0;
    // The controls of page index; the window's own exceptions for a missing page or control.
    virtual cEditableListbox* importGrid(qint64 index) const = 0;
    virtual ListBox* importFieldList(qint64 index) const = 0;
    // Grid and field list of the selected page.
    virtual cEditableListbox* importShownGrid() const = 0;
    virtual ListBox* importShownFieldList() const = 0;
    virtual CustomTabPanelTabs* importTabBar() const = 0;
    virtual cPopup* importEncodingPopup() const = 0;
    // Makes the grid and field list of page index (which exists and holds neither yet) like
    // those of page 0.
    virtual std::pair<cEditableListbox*, ListBox*> importMakePage(qint64 index) = 0;
    // Back to one empty page: no tab, grid 0 without rows and with letter headings, page 0.
    virtual void importResetPages() = 0;

    virtual void importSetStatusText(const QString& text) = 0;
    virtual QString importStatusText() const { return {}; }
    virtual void importSetTitle(const QString& title) = 0;
    virtual QString importTitle() const { return {}; }
    // The workbook that checkFile loads and showData shows; its path() names the file.
    virtual std::shared_ptr<xl::Book>& importBook() = 0;
    // The CSV file on show, read again when another encoding is chosen.
    virtual QString& importCSVFile() = 0;
    virtual std::vector<std::unique_ptr<UndoableAction>>& importUndoList() = 0;

    // The window's undoable column assignment on the grid of the selected page.
    virtual void importAssignColumn(qint64 column, const QString& fieldName) = 0;
    virtual void importEnableExportButtons() = 0;
    // The status text counts the assigned columns of the grid on show.
    virtual void importCountAssignedColumns() = 0;
    // Puts a workbook on top of the recent-files list.
    virtual void importAddRecentFile(const QString& path) = 0;
};
