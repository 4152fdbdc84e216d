#include "app/WorkProgress.h"

#include "platform/base/UiServices.h"
#include "platform/base/Yield.h"

#include <utility>

namespace
{
// Work shorter than this shows no progress; after it the text changes at most this often.
constexpr qint64 kQuietMs = 1000;
constexpr qint64 kRefreshMs = 250;
} // namespace

WorkProgress::WorkProgress(Show show, Text text, qint64 total)
    : mShow(std::move(show))
    , mText(std::move(text))
{
    restart(total);
}

void WorkProgress::restart(qint64 total)
{
    mTotal = total;
    mClock.start();
    mLastShown = -1;
    UiServices::instance().forgetEscape();
}

void WorkProgress::setText(Text text, qint64 total)
{
    mText = std::move(text);
    mTotal = total;
    // The new part's text shows at the next step, not a refresh period later.
    if (mLastShown >= 0)
        mLastShown = mClock.elapsed() - kRefreshMs;
}

bool WorkProgress::step(qint64 done)
{
    yield();
    const qint64 elapsed = mClock.elapsed();
    const bool due = sShowAtOnce > 0
        || (elapsed >= kQuietMs && (mLastShown < 0 || elapsed - mLastShown >= kRefreshMs));
    if (due) {
        mLastShown = elapsed;
        if (mShow && mText)
            mShow(mText(done, mTotal));
    }
    if (!mStopped && UiServices::instance().escapePressed())
        mStopped = true;
    return !mStopped;
}
