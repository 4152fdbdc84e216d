#pragma once

// The real main window for benchmarks that go the user's road: files opened by the Open
// command, exports through the window's own bridge.

#include "import/FileTypes1.h"
#include "import/ImportRoad.h"
#include "mainwindow/winMain.h"
#include "mainwindow/winMainBridge.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QApplication>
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

} // namespace benchwindow
