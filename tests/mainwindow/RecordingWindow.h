/*
 * Makes a main window whose command handlers only append their names to calls, so tests can
 * trigger menu and toolbar items and read which commands ran, in order. The undo, redo, Outlook
 * export and search handlers also run winMain's own body when forward is true; the others only
 * record. open() builds the window on the heap, shows it and opens it. closeRecordingWindow closes
 * it and flushes deferred deletions, taking a QPointer so it copes with a window that is already
 * gone.
 */
#pragma once

#include "MainWindowTestSupport.h"
#include "menus/Toolbar1.h"

#include <QAction>
#include <QStringList>
#include <QTest>

namespace MainWindowTest
{

// A main window whose commands of other subsystems only record that they were asked for;
// with forward set they also run the window's own body.
class RecordingWindow final : public winMain
{
public:
    RecordingWindow() = default;

    // Shows and opens the window the way winMain::instance() does.
    static RecordingWindow* open()
    {
        auto* window = new RecordingWindow;
        window->show();
        // Event_Open runs after show(), in the order the comment above gives for
        // winMain::instance().
        window->Event_Open();
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("recording window not exposed");
        return window;
    }

    // Names of the handlers called, oldest first; mailToSupport adds its arguments to its entry.
    QStringList calls;
    // Off by default, so a triggered command does nothing beyond being recorded.
    bool forward = false;

    void openFileCheckAndshow() override { record("openFileCheckAndshow"); }
    void saveConfig() override { record("saveConfig"); }
    void loadConfig() override { record("loadConfig"); }
    void addCustomFieldToListbox() override { record("addCustomFieldToListbox"); }
    void undoLastAssignment() override
    {
        record("undoLastAssignment");
        if (forward)
            winMain::undoLastAssignment();
    }
    void redoLastAction() override
    {
        record("redoLastAction");
        if (forward)
            winMain::redoLastAction();
    }
    void deleteSelectedRows() override { record("deleteSelectedRows"); }
    void handleExportTovCardRequest() override { record("handleExportTovCardRequest"); }
    void exportToExcel() override { record("exportToExcel"); }
    void handleExportToOutlookRequest() override
    {
        record("handleExportToOutlookRequest");
        if (forward)
            winMain::handleExportToOutlookRequest();
    }
    void openSearchWindow() override
    {
        record("openSearchWindow");
        if (forward)
            winMain::openSearchWindow();
    }
    void mailToSupport(const QString& body, const QString& subject) override
    {
        // Body and subject go into the entry joined by |, so a test can check both with one string
        // comparison.
        record(QStringLiteral("mailToSupport(%1|%2)").arg(body, subject));
    }
    void visitWebsite() override { record("visitWebsite"); }

    // Searches the first toolbar's actions by object name and gives nullptr when none has it.
    QAction* toolItem(const QString& name) const
    {
        const QList<QAction*> items = TB1()->actions();
        for (QAction* item : items)
            if (item->objectName() == name)
                return item;
        return nullptr;
    }

private:
    void record(const QString& call) { calls << call; }
};

// Closes a window made by RecordingWindow::open and lets it be deleted.
inline void closeRecordingWindow(QPointer<RecordingWindow>& window)
{
    if (window)
        window->close();
    // Posted deferred deletions are sent even when the window is already null, so a close queued
    // earlier still finishes before the test goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace MainWindowTest
