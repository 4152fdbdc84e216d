#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>

// Keeps a long loop on the user-interface thread live and stoppable: it yields to the event
// loop (throttled), shows a progress text once the work has taken a second, and answers whether
// the user pressed Escape since the work began. Presses made before (closing a menu or a dialog
// with Escape) are dropped when it is made. Once a press is seen the work stays stopped.
class WorkProgress
{
public:
    using Show = std::function<void(const QString&)>;
    // The text for done of total units.
    using Text = std::function<QString(qint64 done, qint64 total)>;

    WorkProgress(Show show, Text text, qint64 total);

    // Called after each unit with the units done so far; false when the user pressed Escape.
    bool step(qint64 done);
    // Starts counting again from zero for the next part of the same work (after a dialog, whose
    // Escape does not count either).
    void restart(qint64 total);
    // Another text for the next part; counting goes on.
    void setText(Text text, qint64 total);
    // Stops the work as an Escape would (the window is closing).
    void stop() { mStopped = true; }
    bool stopped() const { return mStopped; }

    // While one lives, progress shows from the first step on, as on a machine slow enough to
    // take a second over the work: what the window shows after long work must not depend on
    // the machine's speed.
    class ShowAtOnce
    {
    public:
        ShowAtOnce() { ++sShowAtOnce; }
        ~ShowAtOnce() { --sShowAtOnce; }
        ShowAtOnce(const ShowAtOnce&) = delete;
        ShowAtOnce& operator=(const ShowAtOnce&) = delete;
    };

private:
    static inline int sShowAtOnce = 0;
    Show mShow;
    Text mText;
    qint64 mTotal = 0;
    QElapsedTimer mClock;
    qint64 mLastShown = -1;
    bool mStopped = false;
};
