#include "export/ExportProgress.h"

#include "app/Language.h"
#include "export/ExportWindow.h"
#include "platform/base/UiServices.h"
#include "platform/base/Yield.h"

namespace
{
// Work shorter than this shows no progress; after it the text changes at most this often.
constexpr qint64 kQuietMs = 1000;
constexpr qint64 kRefreshMs = 250;
} // namespace

ExportProgress::ExportProgress(ExportWindow& window, qint64 total)
    : mWindow(window)
    , mDownloads([this] { return keepWaiting(); })
{
    restart(total);
}

void ExportProgress::restart(qint64 total)
{
    mTotal = total;
    mDone = 0;
    mClock.start();
    mLastShown = -1;
    mStopped = false;
    UiServices::instance().forgetEscape();
}

bool ExportProgress::step(qint64 done)
{
    mDone = done;
    yield();
    showProgress(done);
    if (mStopped)
        return false;
    return !UiServices::instance().escapePressed();
}

bool ExportProgress::keepWaiting()
{
    yield();
    showProgress(mDone);
    if (UiServices::instance().escapePressed())
        mStopped = true;
    return !mStopped;
}

void ExportProgress::showProgress(qint64 done)
{
    const qint64 elapsed = mClock.elapsed();
    if (elapsed >= kQuietMs && (mLastShown < 0 || elapsed - mLastShown >= kRefreshMs)) {
        mLastShown = elapsed;
        mWindow.exportSetStatusText(progressText(done, mTotal));
    }
}

void ExportProgress::reportStopped(qint64 done, bool nothingWritten)
{
    mWindow.exportSetStatusText(stoppedText(done, nothingWritten));
}

QString ExportProgress::progressText(qint64 done, qint64 total)
{
    return Language::LoadString(QStringLiteral("Exporting: ^1 of ^2 rows"),
        { QString::number(done), QString::number(total) });
}

QString ExportProgress::stoppedText(qint64 done, bool nothingWritten)
{
    return Language::LoadString(nothingWritten
            ? QStringLiteral("Export stopped after ^1 rows. No file was written.")
            : QStringLiteral("Export stopped after ^1 rows."),
        { QString::number(done) });
}
