/*
 * Builds a root widget with a page panel, a tab bar attached to it and a hidden encoding popup,
 * and keeps the title, status, book, CSV path, undo list and recent files as plain members that
 * the ImportWindow overrides read and write. Each page carries a field list named LB_Headers,
 * filled from the importable field names, and an editable grid named LB_Data. A page whose
 * controls are still pending is completed through ImportRoad::showPendingPage, either when it
 * becomes current or when a lookup reaches it. Tests read back the counters and members, and can
 * make the making of one page throw through failingPage.
 */
#pragma once

// A stand-in for the main window: real pages, grids, field lists, tab bar and encoding
// popup, and an assignment that records one undo entry per call.

#include "contact/Contact.h"
#include "contact/eNums.h"
#include "import/ImportRoad.h"
#include "import/ImportWindow.h"
#include "import/PendingPage.h"
#include "import/cEditableListbox.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PagePanel.h"
#include "platform/ui/Picture.h"
#include "platform/xl/Book.h"
#include "tabs/CustomTabPanelTabs.h"
#include "tabs/cPopup.h"

#include <QDir>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ImportTestWindow : public ImportWindow
{
public:
    // Undo entry recorded by importAssignColumn; undo and redo only flip the flag and never touch
    // the grid's heading.
    struct Assignment : UndoableAction {
        // QPointer turns null once the grid is destroyed, so an entry can outlive its grid without
        // dangling.
        QPointer<cEditableListbox> grid;
        int column;
        QString field;
        bool undone = false;
        void undo() override { undone = true; }
        void redo() override { undone = false; }
        bool isUndone() const override { return undone; }
    };

    // Parent of the panel, tab bar and popup, so destroying the window deletes them with it
    // through Qt's parent ownership.
    QWidget root;
    PagePanel* panel;
    CustomTabPanelTabs* tabs;
    cPopup* popup;
    QString title;
    QString status;
    std::shared_ptr<xl::Book> book;
    QString csvFile;
    // Returned by reference from importUndoList; importAssignColumn appends to it directly.
    std::vector<std::unique_ptr<UndoableAction>> undo;
    QStringList recent;
    // Counts calls to importEnableExportButtons; nothing ever resets it.
    int exportButtonsEnabled = 0;
    int assignedColumnsCounted = 0;
    // Page index whose making fails, -1 for none.
    qint64 failingPage = -1;

    // The panel may start without pages, so one is appended before page 0 gets its controls.
    ImportTestWindow()
    {
        // Tabs with close boxes need the artwork beside the program; tests take the sources'.
        Picture::setResourcesFolder(
            QDir(QStringLiteral(TOLVANE_TEST_DATA_DIR "/../../resources")).absolutePath());
        // The panel takes the top 500 pixels and the tabs the next 30, leaving 50 free at the
        // bottom of 580.
        root.resize(1096, 580);
        panel = new PagePanel(&root);
        panel->setGeometry(0, 0, 1096, 500);
        tabs = new CustomTabPanelTabs(&root);
        tabs->setGeometry(0, 500, 1096, 30);
        tabs->attachPanel(panel);
        popup = new cPopup(&root);
        popup->setVisible(false);
        // makeControls needs an existing page; it never creates one itself.
        if (panel->PageCount() == 0)
            panel->Append();
        makeControls(0);
        // As the main window: a sheet's page gets its controls when it is first shown.
        QObject::connect(panel, &QStackedWidget::currentChanged, &root, [this](int index) {
            // The connection's context is root, so Qt drops it when root goes and the lambda never
            // outlives this window.
            guarded("ImportTestWindow page shown",
                [this, index] { ImportRoad::showPendingPage(*this, index); });
        });
    }

    // Adds controls to a page that already exists. The field list has three columns: the friendly
    // name, the number "0", and an empty third cell.
    void makeControls(qint64 index)
    {
        QWidget* page = panel->Page(int(index));
        auto* fields = new ListBox(page);
        fields->setObjectName(QStringLiteral("LB_Headers"));
        fields->setColumnCount(3);
        for (eNums::eFieldName field : Contact::getImportableFieldNames())
            fields->AddRow(QStringList {
                eNums::getUserFriendlyFieldName(field), QStringLiteral("0"), QString() });
        auto* grid = new cEditableListbox(page);
        grid->setObjectName(QStringLiteral("LB_Data"));
        // Placed right of the field list area, 700 wide, inside the 1096-wide panel.
        grid->setGeometry(290, 0, 700, 480);
    }

    PagePanel* importPagePanel() const override { return panel; }
    // As the main window: the controls of a page not shown yet are made when asked for.
    QWidget* page(qint64 index) const
    {
        // Accepts only 0 to PageCount()-1; any other index throws instead of returning null.
        if (index < 0 || index >= panel->PageCount())
            throw OutOfBoundsException(QStringLiteral("page"));
        // const_cast is needed because completing a pending page changes the window, while lookups
        // are const.
        if (PendingPage::of(panel->Page(int(index))))
            ImportRoad::showPendingPage(const_cast<ImportTestWindow&>(*this), index);
        return panel->Page(int(index));
    }
    cEditableListbox* importGrid(qint64 index) const override
    {
        // Takes the first cEditableListbox under the page, without matching a name.
        return page(index)->findChild<cEditableListbox*>();
    }
    ListBox* importFieldList(qint64 index) const override
    {
        return page(index)->findChild<ListBox*>(QStringLiteral("LB_Headers"));
    }
    cEditableListbox* importShownGrid() const override
    {
        // Always follows the panel's selected page, so it can make that page's pending controls.
        return importGrid(panel->SelectedPanelIndex());
    }
    ListBox* importShownFieldList() const override
    {
        return importFieldList(panel->SelectedPanelIndex());
    }
    CustomTabPanelTabs* importTabBar() const override { return tabs; }
    cPopup* importEncodingPopup() const override { return popup; }
    std::pair<cEditableListbox*, ListBox*> importMakePage(qint64 index) override
    {
        // Throws before any controls are made, so the failing page stays empty.
        if (index == failingPage)
            throw RuntimeException(QStringLiteral("no room for page %1").arg(index));
        makeControls(index);
        // Looks the new controls up through page(index), the same path later lookups take.
        return { importGrid(index), importFieldList(index) };
    }
    // Page 0's grid is reset before the page count drops to one, so only the first page's controls
    // survive.
    void importResetPages() override
    {
        tabs->clear();
        importGrid(0)->reset();
        panel->setPageCount(1);
        panel->setSelectedPanelIndex(0);
    }
    void importSetStatusText(const QString& text) override { status = text; }
    QString importStatusText() const override { return status; }
    void importSetTitle(const QString& text) override { title = text; }
    QString importTitle() const override { return title; }
    std::shared_ptr<xl::Book>& importBook() override { return book; }
    QString& importCSVFile() override { return csvFile; }
    std::vector<std::unique_ptr<UndoableAction>>& importUndoList() override { return undo; }
    // Always acts on the shown grid, whatever page the caller has in mind. Each call adds exactly
    // one entry, even when the heading is unchanged.
    void importAssignColumn(qint64 column, const QString& fieldName) override
    {
        cEditableListbox* grid = importShownGrid();
        grid->setHeading(int(column), fieldName);
        auto entry = std::make_unique<Assignment>();
        entry->grid = grid;
        entry->column = int(column);
        entry->field = fieldName;
        undo.push_back(std::move(entry));
    }
    void importEnableExportButtons() override { ++exportButtonsEnabled; }
    // The window's count replaces the status text; which count is the window's own business.
    void importCountAssignedColumns() override
    {
        // Counts calls and overwrites the status text, so tests can tell that a recount ran.
        ++assignedColumnsCounted;
        status = QStringLiteral("columns counted");
    }
    // Newest first; a path already listed is added again.
    void importAddRecentFile(const QString& path) override { recent.prepend(path); }

    // Reads the headings through importGrid, so asking for a pending page makes its controls
    // first.
    QStringList headings(qint64 page) const
    {
        QStringList list;
        cEditableListbox* grid = importGrid(page);
        for (int c = 0; c < grid->ColumnCount(); ++c)
            list << grid->Heading(c);
        return list;
    }
    // Reads every column of row r; r is not checked against the row count.
    QStringList row(qint64 page, int r) const
    {
        QStringList list;
        cEditableListbox* grid = importGrid(page);
        for (int c = 0; c < grid->ColumnCount(); ++c)
            list << grid->Cell(r, c);
        return list;
    }
};
