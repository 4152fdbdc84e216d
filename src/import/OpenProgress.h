#pragma once

#include "app/WorkProgress.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class ImportWindow;

// Thrown out of an open that the user stopped (Escape) or that the closing window ended; the
// road that catches it puts the window back in order. No RuntimeException: it is no failure.
struct OpenStopped {
};

// The open under way, at most one at a time: keeps the window live while files are read and
// grids filled, shows the progress in the status text once the work has taken a second, and
// stops at an Escape pressed during the open. The loops of the roads report through the static
// members, which do nothing while no open runs (tests calling a road directly).
class OpenProgress
{
public:
    explicit OpenProgress(ImportWindow& window);
    ~OpenProgress();
    OpenProgress(const OpenProgress&) = delete;
    OpenProgress& operator=(const OpenProgress&) = delete;

    // Whether an open runs: every way into opening refuses to start a second one meanwhile.
    static bool isRunning() { return sCurrent != nullptr; }

    // The next file (or the next part after a dialog): counting starts again, and Escape
    // presses made so far do not count.
    void restart();
    bool stopped() const { return mWork.stopped(); }
    // "Opening stopped." in the status text.
    static void reportStopped(ImportWindow& window);

    // done of total rows read or filled; throws OpenStopped once the open is stopped.
    static void rows(qint64 done, qint64 total);
    // done rows read so far, while their number is not known.
    static void rowsRead(qint64 done);
    // Within one long step of a reader (a large file read, a long record): the window stays
    // live, the count shown stays; throws OpenStopped once the open is stopped.
    static void working();
    // Answers false once the open is stopped: for readers that end themselves (workbooks,
    // vCard files) instead of being unwound.
    static bool sheet(int sheet, int sheets);
    static bool cardsRead(qint64 cards);
    // Within one card of many properties: those of it read so far. Answers false once the open
    // is stopped.
    static bool propertiesRead(qint64 properties);
    // done of total properties of one contact put into its row; throws OpenStopped once the
    // open is stopped.
    static void properties(qint64 done, qint64 total);
    // Throws OpenStopped when the open was stopped, by a reader's answer or by stopAll.
    static void throwIfStopped();
    // Stops the open under way, if any (its window closes).
    static void stopAll();

    // While one lives, a file already read goes on show: the steps keep the window live but do
    // not ask for Escape, so a file is either on show whole or not at all.
    class Finishing
    {
    public:
        Finishing() { ++sFinishing; }
        ~Finishing() { --sFinishing; }
        Finishing(const Finishing&) = delete;
        Finishing& operator=(const Finishing&) = delete;
    };

    static QString rowsText(qint64 done, qint64 total);
    static QString rowsReadText(qint64 done);
    static QString propertiesText(qint64 done, qint64 total);
    static QString propertiesReadText(qint64 done);
    static QString sheetText(int sheet, int sheets);
    static QString stoppedText();
    // Whether the status text is still one an open put there (its progress, or that it was
    // stopped): a road that sets no text of its own then replaces it.
    static bool statusIsOpenProgress(const ImportWindow& window);

private:
    bool step(int kind, const WorkProgress::Text& text, qint64 done, qint64 total);

    static inline OpenProgress* sCurrent = nullptr;
    static inline int sFinishing = 0;
    static inline QString sLastText;
    WorkProgress mWork;
    // Switched off while the open runs (a closed tab would take a grid being filled with it),
    // and back on after.
    std::vector<QPointer<QWidget>> mDisabled;
    // What the last step counted; a step of another kind or total switches the text.
    int mKind = -1;
    qint64 mTotal = -1;
    qint64 mDone = 0;
};
