#pragma once

// The real main window for benchmarks that go the user's road: files opened by the Open
// command, exports through the window's own bridge.

#include "app/App.h"
#include "app/cPrefs.h"
#include "export/ExcelExport.h"
#include "export/vCardExport.h"
#include "import/FileTypes1.h"
#include "import/ImportRoad.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMain.h"
#include "mainwindow/winMainBridge.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"
#include "tabs/CustomTabPanelTabs.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace benchwindow
{

// Once per process, before the window is first made.
inline void prepareApplication()
{
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_BENCH_RESOURCES));
    FileTypes1::_Initialize();
}

// The Open command with path chosen in its dialog, until the opened file is painted. Answers
// the messages the user was shown.
inline QStringList open(const QString& path)
{
    ScopedScriptedUi ui;
    ui->openAnswers.push_back({ path });
    ImportRoad::openFileCheckAndshow(winMainBridge::instance());
    QApplication::processEvents();
    return ui->messages();
}

// Closes the window; the next winMainBridge::instance() makes a new one, shown and painted here.
inline void renewWindow()
{
    if (winMain* window = winMain::existing()) {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    winMainBridge::instance();
    QApplication::processEvents();
}

// The rows of the grid on show; 0 without one.
inline int shownRows()
{
    winMain* window = winMain::existing();
    cEditableListbox* grid = window ? window->getLBData() : nullptr;
    return grid ? grid->ListCount() : 0;
}

// The sheet tabs of the workbook on show.
inline int sheetTabs()
{
    winMain* window = winMain::existing();
    return window && window->CTP() ? int(window->CTP()->tabCount()) : 0;
}

inline QString statusText()
{
    winMain* window = winMain::existing();
    return window && window->LBL_Bottom() ? window->LBL_Bottom()->text() : QString();
}

// What the vCard settings dialog stores: one file or one per contact, and the format ("3.0",
// "4.0"). Apart from the export, since writing the preferences is the dialog's work.
inline void choosevCardExport(bool singleFile, const char* format)
{
    cPrefs& prefs = App::instance().Prefs();
    prefs.setBooleanValue(QStringLiteral("exportToSingleFile"), singleFile);
    prefs.setStringValue(QStringLiteral("exportFormat"), QLatin1String(format));
}

// Export > vCard of the grid on show, as chosen, into target (a file, or a folder for one
// file per contact); answers the messages the user was shown.
inline QStringList exportvCards(const QString& target, bool singleFile)
{
    ScopedScriptedUi ui;
    if (singleFile)
        ui->saveAnswers.push_back(target);
    else
        ui->folderAnswers.push_back(target);
    vCardExport::exportTovCard(winMainBridge::instance());
    return ui->messages();
}

// Export > Excel of the grid on show into target; answers the messages the user was shown.
inline QStringList exportWorkbook(const QString& target)
{
    ScopedScriptedUi ui;
    ui->saveAnswers.push_back(target);
    ExcelExport::exportToExcel(winMainBridge::instance());
    return ui->messages();
}

} // namespace benchwindow
