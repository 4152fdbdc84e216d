#pragma once

#include "import/UndoableAction.h"

#include <QString>
#include <memory>
#include <vector>

class cEditableListbox;
class ListBox;

// What column assignment needs of the main window. The window lies above this library, so it
// implements this interface (one line per member) and hands itself to ColumnAssignment and
// ColumnConfig. Page i holds grid i and field list i.
//
// The object handed over must live as long as the undo list it answers: the entries made
// through it keep it to refresh the count when they are undone.
class AssignmentWindow
{
public:
    virtual ~AssignmentWindow() = default;

    // The selected page's index.
    virtual qint64 assignCurrentPage() const = 0;
    // The controls of a page; the window's own exceptions for a missing page or control.
    virtual cEditableListbox* assignGrid(qint64 page) const = 0;
    virtual ListBox* assignFieldList(qint64 page) const = 0;
    // The page a grid lies on, -1 for none.
    virtual qint64 assignPageOf(const cEditableListbox* grid) const = 0;
    // Brings the page on show, its sheet's tab selected.
    virtual void assignShowPage(qint64 page) = 0;
    virtual std::vector<std::unique_ptr<UndoableAction>>& assignUndoList() = 0;
    // The status text, shown exactly as given.
    virtual void assignSetStatusText(const QString& text) = 0;
    // The status text put back when the pointer leaves a field list.
    virtual QString& assignPreviousHint() = 0;
    // Refills the page's field list with the importable fields.
    virtual void assignResetFieldList(qint64 page) = 0;
    virtual void assignEnableExportButtons() = 0;
};
