#pragma once

#include "import/cEditableListbox.h"
#include "search/SearchWindowHost.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>

// The main window as a search window sees it, over grids the test builds: the grid on show is
// whatever `grid` points to (nothing once that grid is deleted), notices are recorded.
class SearchTestHost final : public SearchWindowHost
{
public:
    QPointer<cEditableListbox> grid;
    std::vector<std::unique_ptr<UndoableAction>> undo;
    QStringList notices;
    QPointer<QWidget> owner;
    // "undo" and "redo", in the order the window asked for them.
    QStringList commands;

    cEditableListbox* getLBData() override { return grid.data(); }
    void watchPageOnShow(QObject* context, std::function<void()> changed) override
    {
        pageWatchers.push_back({ context, std::move(changed) });
    }
    // Another grid on show, as the main window's page change brings it.
    void showGrid(cEditableListbox* shown)
    {
        grid = shown;
        for (const auto& [context, changed] : pageWatchers)
            if (context)
                changed();
    }
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> pageWatchers;
    std::vector<std::unique_ptr<UndoableAction>>& UndoableActions() override { return undo; }
    void notifyUser(const QString& message) override { notices << message; }
    QWidget* searchWindowOwner() override { return owner.data(); }
    void runEditUndo() override { commands << QStringLiteral("undo"); }
    void runEditRedo() override { commands << QStringLiteral("redo"); }
};

// A grid with one list of texts per column (all of equal length) and the given headings
// (letter headings where none is given).
inline std::unique_ptr<cEditableListbox> makeGrid(
    const QList<QStringList>& columns, const QStringList& headings = {})
{
    auto grid = std::make_unique<cEditableListbox>();
    grid->setRowSelectionType(ListBox::SelectionTypes::Multiple);
    grid->setColumnCount(int(columns.size()));
    grid->resetHeaders();
    for (int c = 0; c < headings.size(); ++c)
        grid->setHeading(c, headings.at(c));
    const qsizetype rows = columns.isEmpty() ? 0 : columns.first().size();
    for (qsizetype r = 0; r < rows; ++r) {
        QStringList cells;
        for (const QStringList& column : columns)
            cells << column.at(r);
        grid->AddRow(cells);
    }
    return grid;
}

inline QList<QStringList> gridTexts(const cEditableListbox& grid)
{
    QList<QStringList> out;
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        QStringList column;
        for (int r = 0; r < grid.ListCount(); ++r)
            column << grid.Cell(r, c);
        out << column;
    }
    return out;
}
