#pragma once

#include <csignal>
#include <sys/resource.h>

// A full disk as the process meets it, without needing one: no file may grow past the limit
// while this lives. A write that crosses it is cut short (the part below the limit goes in,
// with no error) and the next one fails with the system's reason, "File too large", instead
// of the signal that would end the process: this ignores the signal for its life, unless the
// program's own start-up is what is to ignore it (Signal::AsItIs).
class FileSizeLimit
{
public:
    enum class Signal { Ignored, AsItIs };

    explicit FileSizeLimit(rlim_t bytes, Signal signal = Signal::Ignored)
        : mSignal(signal)
    {
        getrlimit(RLIMIT_FSIZE, &mPrevious);
        if (mSignal == Signal::Ignored)
            mHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { bytes, mPrevious.rlim_max };
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mPrevious);
        if (mSignal == Signal::Ignored)
            std::signal(SIGXFSZ, mHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    Signal mSignal;
    rlimit mPrevious {};
    void (*mHandler)(int) = nullptr;
};
