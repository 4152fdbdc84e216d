/*
 * Implements AssignmentWindow for the import tests. Each page is a grid and a three-column field
 * list, kept at the same index in two vectors and parented to one host widget. The overrides
 * answer the assignment code from these vectors and record what it writes back. The tests can then
 * read the undo steps, the status text and how often it was set, the previous hint and the export
 * enables. Helpers read headings and field rows back for comparison.
 */
#pragma once
// A stand-in for the main window's pages, built in the test: grids and field lists in one
// widget, the undo list, the status text and the saved hint.

#include "app/Language.h"
#include "import/AssignmentWindow.h"
#include "import/cEditableListbox.h"
#include "platform/ui/ListBox.h"

#include <QWidget>

class AssignTestWindow : public AssignmentWindow
{
public:
    explicit AssignTestWindow(int pages = 1)
    {
        for (int p = 0; p < pages; ++p)
            addPage();
    }

    void addPage()
    {
        auto* grid = new cEditableListbox(&host);
        grid->resetHeaders();
        auto* fields = new ListBox(&host);
        fields->setColumnCount(3);
        grids.push_back(grid);
        lists.push_back(fields);
        // The index is taken after both push_backs, so it names the new page: the first page gets
        // 0.
        assignResetFieldList(qint64(lists.size()) - 1);
    }

    static QStringList standardFields()
    {
        return { Language::kFirstName(), Language::kLastName(), Language::kbusiness(),
            QStringLiteral("business phone"), QStringLiteral("home phone") };
    }

    QStringList headings(qint64 page = 0) const
    {
        QStringList out;
        for (int c = 0; c < grids[page]->ColumnCount(); ++c)
            out << grids[page]->Heading(c);
        return out;
    }
    void setHeadings(const QStringList& texts, qint64 page = 0)
    {
        grids[page]->setColumnCount(int(texts.size()));
        for (int c = 0; c < texts.size(); ++c)
            grids[page]->setHeading(c, texts[c]);
    }
    // Finds the first row whose column 0 is the field and returns its column 1; the marker text
    // makes a missing field fail a comparison visibly.
    QString numberOf(const QString& field, qint64 page = 0) const
    {
        for (int r = 0; r < lists[page]->ListCount(); ++r)
            if (lists[page]->Cell(r, 0) == field)
                return lists[page]->Cell(r, 1);
        return QStringLiteral("<no row>");
    }
    QStringList fieldNames(qint64 page = 0) const
    {
        QStringList out;
        for (int r = 0; r < lists[page]->ListCount(); ++r)
            out << lists[page]->Cell(r, 0);
        return out;
    }

    qint64 assignCurrentPage() const override { return current; }
    cEditableListbox* assignGrid(qint64 page) const override { return grids.at(page); }
    ListBox* assignFieldList(qint64 page) const override { return lists.at(page); }
    void assignShowPage(qint64 page) override { current = page; }
    // Matches by pointer; a grid that belongs to no page gives -1.
    qint64 assignPageOf(const cEditableListbox* grid) const override
    {
        for (size_t p = 0; p < grids.size(); ++p)
            if (grids[p] == grid)
                return qint64(p);
        return -1;
    }
    std::vector<std::unique_ptr<UndoableAction>>& assignUndoList() override { return undo; }
    void assignSetStatusText(const QString& text) override
    {
        status = text;
        ++statusWrites;
    }
    QString& assignPreviousHint() override { return previousHint; }
    void assignResetFieldList(qint64 page) override
    {
        ListBox* list = lists.at(page);
        list->DeleteAllRows();
        for (const QString& name : standardFields())
            list->AddRow(QStringList { name, QStringLiteral("0"), QString() });
    }
    void assignEnableExportButtons() override { ++exportEnabled; }

    // Declared first, so it is destroyed last: the undo list and the pointer vectors go before the
    // host deletes the child grids and lists.
    QWidget host;
    std::vector<cEditableListbox*> grids;
    std::vector<ListBox*> lists;
    qint64 current = 0;
    std::vector<std::unique_ptr<UndoableAction>> undo;
    QString status;
    int statusWrites = 0;
    QString previousHint;
    int exportEnabled = 0;
};
