/*
 * Shows the progress of opening a file in the import window's status line and lets the user stop
 * it. Constructing an OpenProgress makes it the current instance in sCurrent and disables the tab
 * bar and encoding popup; its destructor re-enables them and clears sCurrent. Static hooks called
 * by the readers forward to the current instance's step at throttled intervals, and they either
 * throw OpenStopped or return false once the work is stopped. While sFinishing is positive, steps
 * only yield. The last text shown is remembered so that statusIsOpenProgress can tell whether the
 * status line still shows it.
 */
#include "import/OpenProgress.h"

#include "app/Language.h"
#include "import/ImportWindow.h"
#include "platform/base/Yield.h"
#include "tabs/CustomTabPanelTabs.h"
#include "tabs/cPopup.h"

#include <algorithm>

namespace
{

// Which message a step shows; a change of kind or total replaces the text.
enum Kind { Rows, RowsRead, Sheets, Properties, PropertiesRead };

// Steps this far apart ask the clock and the Escape watcher at all; a row costs far less.
constexpr qint64 kRowsPerStep = 256;
constexpr qint64 kCardsPerStep = 64;

} // namespace

OpenProgress::OpenProgress(ImportWindow& window)
    : mWork(
        [&window](const QString& text) {
            // Kept so that statusIsOpenProgress can compare it with the status line later.
            sLastText = text;
            window.importSetStatusText(text);
        },
        nullptr, 0)
{
    sCurrent = this;
    for (QWidget* control : { static_cast<QWidget*>(window.importTabBar()),
             static_cast<QWidget*>(window.importEncodingPopup()) })
        if (control && control->isEnabled()) {
            control->setEnabled(false);
            // Only controls that were enabled are recorded, so the destructor re-enables only
            // those; QPointer lets it skip controls destroyed meanwhile.
            mDisabled.emplace_back(control);
        }
}

OpenProgress::~OpenProgress()
{
    for (const QPointer<QWidget>& control : mDisabled)
        if (control)
            control->setEnabled(true);
    // Clears the slot only if no later instance has taken it.
    if (sCurrent == this)
        sCurrent = nullptr;
}

void OpenProgress::restart()
{
    // -1 makes the next step set its text and total again.
    mKind = -1;
    mTotal = -1;
    mDone = 0;
    // Stopped work is not restarted, so a stop outlasts restart.
    if (!mWork.stopped())
        mWork.restart(0);
}

void OpenProgress::reportStopped(ImportWindow& window)
{
    sLastText = stoppedText();
    window.importSetStatusText(sLastText);
}

bool OpenProgress::statusIsOpenProgress(const ImportWindow& window)
{
    const QString shown = window.importStatusText();
    // An empty status line never counts as progress text.
    return !shown.isEmpty() && shown == sLastText;
}

bool OpenProgress::step(int kind, const WorkProgress::Text& text, qint64 done, qint64 total)
{
    // A file already read goes on show whole; the window stays live meanwhile.
    if (sFinishing > 0) {
        yield();
        return true;
    }
    // The text is set again only on a new kind or total: 256 of 1000 and then 512 of 1000 set it
    // once.
    if (kind != mKind || total != mTotal) {
        mKind = kind;
        mTotal = total;
        mWork.setText(text, total);
    }
    mDone = done;
    return mWork.step(done);
}

void OpenProgress::rows(qint64 done, qint64 total)
{
    // With a total of 1000 this reports at 0, 256, 512, 768 and 1000.
    if (!sCurrent || (done % kRowsPerStep != 0 && done != total))
        return;
    if (!sCurrent->step(Rows, &rowsText, done, total))
        throw OpenStopped();
}

void OpenProgress::rowsRead(qint64 done)
{
    if (!sCurrent || done % kRowsPerStep != 0)
        return;
    // The total is 0 because the row count is not yet known.
    if (!sCurrent->step(
            RowsRead, [](qint64 n, qint64) { return rowsReadText(n); }, done, 0))
        throw OpenStopped();
}

void OpenProgress::working()
{
    if (!sCurrent)
        return;
    if (sFinishing > 0) {
        yield();
        return;
    }
    // Steps again with the last count, which keeps the clock and the stop check running without
    // progress.
    if (!sCurrent->mWork.step(sCurrent->mDone))
        throw OpenStopped();
}

bool OpenProgress::sheet(int sheet, int sheets)
{
    if (!sCurrent)
        return true;
    // Before the workbook names its sheets, the first one is as good as read.
    const int k = std::max(1, sheet);
    // Sheet 0 is shown as 1, and the total never falls below it: sheet 3 with sheets 0 shows "3 of
    // 3".
    return sCurrent->step(
        Sheets, [](qint64 done, qint64 all) { return sheetText(int(done), int(all)); }, k,
        std::max(k, sheets));
}

bool OpenProgress::cardsRead(qint64 cards)
{
    // Unlike rows, this returns false rather than throwing, leaving the reader to react to a stop.
    if (!sCurrent || cards % kCardsPerStep != 0)
        return true;
    return sCurrent->step(
        RowsRead, [](qint64 n, qint64) { return rowsReadText(n); }, cards, 0);
}

bool OpenProgress::propertiesRead(qint64 properties)
{
    if (!sCurrent)
        return true;
    // Not throttled: every call steps.
    return sCurrent->step(
        PropertiesRead, [](qint64 n, qint64) { return propertiesReadText(n); }, properties, 0);
}

void OpenProgress::properties(qint64 done, qint64 total)
{
    if (!sCurrent || (done % kRowsPerStep != 0 && done != total))
        return;
    if (!sCurrent->step(Properties, &propertiesText, done, total))
        throw OpenStopped();
}

void OpenProgress::throwIfStopped()
{
    // Checks for a stop without advancing the progress.
    if (sCurrent && sCurrent->mWork.stopped())
        throw OpenStopped();
}

void OpenProgress::stopAll()
{
    if (sCurrent)
        sCurrent->mWork.stop();
}

QString OpenProgress::rowsText(qint64 done, qint64 total)
{
    // ^1 and ^2 are filled from the list in order.
    return Language::LoadString(QStringLiteral("Opening: ^1 of ^2 rows"),
        { QString::number(done), QString::number(total) });
}

QString OpenProgress::rowsReadText(qint64 done)
{
    return Language::LoadString(QStringLiteral("Opening: ^1 rows read"), { QString::number(done) });
}

QString OpenProgress::propertiesText(qint64 done, qint64 total)
{
    return Language::LoadString(QStringLiteral("Opening: ^1 of ^2 properties"),
        { QString::number(done), QString::number(total) });
}

QString OpenProgress::propertiesReadText(qint64 done)
{
    return Language::LoadString(
        QStringLiteral("Opening: ^1 properties read"), { QString::number(done) });
}

QString OpenProgress::sheetText(int sheet, int sheets)
{
    return Language::LoadString(QStringLiteral("Opening: sheet ^1 of ^2"),
        { QString::number(sheet), QString::number(sheets) });
}

QString OpenProgress::stoppedText()
{
    return Language::LoadString(QStringLiteral("Opening stopped. The file was not opened."));
}
