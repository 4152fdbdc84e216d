#pragma once

#include "platform/base/WriteCalls.h"

#include <atomic>
#include <functional>
#include <memory>

// Forces something into the next write of a file the user keeps, while this lives: it runs once,
// on the writing thread, when the new file's bytes are first brought to the disk, before the new
// file takes the old one's place. That is where a hand's save or another program's step falls
// between a writer's last look at the file and its replace. Every call then goes on to the
// system's.
class AtFirstSync
{
public:
    explicit AtFirstSync(std::function<void()> what)
        : mState(std::make_shared<State>(std::move(what)))
        , mOverride(calls(mState))
    {
    }

    bool happened() const { return mState->done; }

private:
    struct State {
        explicit State(std::function<void()> w)
            : what(std::move(w))
        {
        }
        std::function<void()> what;
        std::atomic<bool> done = false;
    };

    static WriteCalls calls(const std::shared_ptr<State>& state)
    {
        WriteCalls calls = WriteCalls::system();
        const auto sync = calls.syncFile;
        calls.syncFile = [state, sync](int handle) {
            if (!state->done.exchange(true))
                state->what();
            return sync(handle);
        };
        return calls;
    }

    std::shared_ptr<State> mState;
    WriteCalls::Override mOverride;
};
