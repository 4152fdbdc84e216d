#pragma once

#include "app/DocumentWindow.h"
#include "export/ExportWindow.h"
#include "import/AssignmentWindow.h"
#include "import/ImportWindow.h"

class winMain;

// The window as the file-opening, column-assignment and export code see it. Those subsystems
// live below the window and declare only the few things they need of it; this one object
// answers all of them from the real window, so none of them includes the window.
//
// Lifetimes: each window has exactly one bridge, made with the window and destroyed with it
// (winMain::bridge()); nobody else can make one. The subsystems keep what they are handed:
// undo entries refresh the count through it, the encoding popup re-reads through it. So:
// - nothing that outlives a command (undo entries, handlers bound to controls, menu entries,
//   timers, another window) holds a reference or raw pointer to an object made for that
//   command; it holds this bridge, a QPointer to a widget that can close, or a value;
// - a lambda capturing [&...] is only for a call that finishes before the function returns.
class winMainBridge final : public ImportWindow,
                            public AssignmentWindow,
                            public ExportWindow,
                            public DocumentWindow
{
public:
    // The bridge of the one main window (opening it when none is open).
    static winMainBridge& instance();

    // ImportWindow
    PagePanel* importPagePanel() const override;
    cEditableListbox* importGrid(qint64 index) const override;
    ListBox* importFieldList(qint64 index) const override;
    cEditableListbox* importShownGrid() const override;
    ListBox* importShownFieldList() const override;
    CustomTabPanelTabs* importTabBar() const override;
    cPopup* importEncodingPopup() const override;
    std::pair<cEditableListbox*, ListBox*> importMakePage(qint64 index) override;
    void importResetPages() override;
    void importSetStatusText(const QString& text) override;
    QString importStatusText() const override;
    void importSetTitle(const QString& title) override;
    QString importTitle() const override;
    std::shared_ptr<xl::Book>& importBook() override;
    QString& importCSVFile() override;
    std::vector<std::unique_ptr<UndoableAction>>& importUndoList() override;
    void importAssignColumn(qint64 column, const QString& fieldName) override;
    void importEnableExportButtons() override;
    void importCountAssignedColumns() override;
    void importAddRecentFile(const QString& path) override;

    // AssignmentWindow
    qint64 assignCurrentPage() const override;
    cEditableListbox* assignGrid(qint64 page) const override;
    ListBox* assignFieldList(qint64 page) const override;
    qint64 assignPageOf(const cEditableListbox* grid) const override;
    void assignShowPage(qint64 page) override;
    std::vector<std::unique_ptr<UndoableAction>>& assignUndoList() override;
    void assignSetStatusText(const QString& text) override;
    QString& assignPreviousHint() override;
    void assignResetFieldList(qint64 page) override;
    void assignEnableExportButtons() override;

    // ExportWindow
    cEditableListbox* exportGrid() const override;
    ListBox* exportFieldList() const override;
    bool exportIsDataLoaded() const override;
    bool exportIsNoColumnAssigned() override;
    std::optional<TextEncoding>& exportSelected21Encoding() override;
    void exportSetStatusText(const QString& text) override;
    void exportNotifyUser(const QString& text) override;
    QWidget* exportDialogParent() override;

    // DocumentWindow: files handed over by the desktop or the command line.
    bool checkFile(const QString& path) override;
    void openCSVFile(const QString& path) override;
    void openvCardFile(const QString& path) override;
    void showData() override;

private:
    friend class winMain;
    explicit winMainBridge(winMain& window)
        : w(window)
    {
    }

    winMain& w;
};
