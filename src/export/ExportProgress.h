#pragma once

#include "app/WorkProgress.h"
#include "platform/net/DownloadScope.h"

#include <QString>

class Contact;
class ExportWindow;

// The progress of an export: rows done of all rows in the status text after a second, stopped
// by an Escape pressed during the export (see WorkProgress). Pictures downloaded meanwhile wait
// the same way: live, stopped by Escape, and a host that did not answer is not asked again
// while the export lasts.
class ExportProgress
{
public:
    ExportProgress(ExportWindow& window, qint64 total);
    // The same with a text of its own for done of total rows.
    ExportProgress(ExportWindow& window, qint64 total, WorkProgress::Text text);
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    // Called after each row with the rows done so far; false when the user pressed Escape.
    bool step(qint64 done)
    {
        mDone = done;
        return mWork.step(done);
    }
    // Starts counting again from zero for the next part of the same work (after a dialog, whose
    // Escape does not count either).
    void restart(qint64 total)
    {
        mDone = 0;
        mWork.restart(total);
    }
    bool stopped() const { return mWork.stopped(); }

    // "Export stopped after N rows." in the status text, saying so when no file was written.
    void reportStopped(qint64 done, bool nothingWritten);
    // In place of the progress: which file could not be written and why, and how many files
    // were written before it (filesBefore < 0: one file was to be written).
    void reportFailed(const QString& path, const QString& reason, qint64 filesBefore = -1);

    static QString progressText(qint64 done, qint64 total);
    // The progress text with the hint that Escape stops the export.
    static QString progressTextWithStopHint(qint64 done, qint64 total);
    static QString stoppedText(qint64 done, bool nothingWritten);
    // The end of a run that wrote written rows; never "successfully" when it wrote none.
    static QString exportedText(qint64 written);
    static QString failedText(const QString& path, const QString& reason, qint64 filesBefore = -1);
    // How a report names a contact: by its names, else its company; empty when it has neither.
    static QString contactName(const Contact& contact);
    // "row N" for the grid's row (from 0).
    static QString rowText(qint64 row);

private:
    ExportWindow& mWindow;
    qint64 mDone = 0;
    WorkProgress mWork;
    net::DownloadScope mDownloads; // after mWork: its waits step the work
};
