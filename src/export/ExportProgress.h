#pragma once

#include <QElapsedTimer>
#include <QString>

class ExportWindow;

// Keeps a long export loop live and stoppable: it yields to the event loop (throttled), shows
// the rows done of all rows in the status text once the work has taken a second, and answers
// whether the user pressed Escape since the work began. Presses made before (closing a menu or
// a dialog with Escape) are dropped when it is made.
class ExportProgress
{
public:
    ExportProgress(ExportWindow& window, qint64 total);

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
    ExportWindow& mWindow;
    qint64 mTotal = 0;
    QElapsedTimer mClock;
    qint64 mLastShown = -1;
};
