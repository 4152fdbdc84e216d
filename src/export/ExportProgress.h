#pragma once

#include <QElapsedTimer>
#include <QString>

#include "platform/net/DownloadScope.h"

class ExportWindow;

// Keeps a long export loop live and stoppable: it yields to the event loop (throttled), shows
// the rows done of all rows in the status text once the work has taken a second, and answers
// whether the user pressed Escape since the work began. Presses made before (closing a menu or
// a dialog with Escape) are dropped when it is made. Pictures downloaded meanwhile wait the
// same way: live, stopped by Escape, and a host that did not answer is not asked again while
// the export lasts.
class ExportProgress
{
public:
    ExportProgress(ExportWindow& window, qint64 total);
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    // Called after each row with the rows done so far; false when the user pressed Escape.
    bool step(qint64 done);
    // Starts counting again from zero for the next part of the same work (after a dialog, whose
    // Escape does not count either).
    void restart(qint64 total);

    // "Export stopped after N rows." in the status text, saying so when no file was written.
    void reportStopped(qint64 done, bool nothingWritten);

    static QString progressText(qint64 done, qint64 total);
    static QString stoppedText(qint64 done, bool nothingWritten);

private:
    bool keepWaiting();
    void showProgress(qint64 done);

    ExportWindow& mWindow;
    qint64 mTotal = 0;
    qint64 mDone = 0;
    QElapsedTimer mClock;
    qint64 mLastShown = -1;
    bool mStopped = false; // by an Escape taken while a download waited
    net::DownloadScope mDownloads;
};
