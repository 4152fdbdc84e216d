#pragma once

#include <csignal>
#include <sys/resource.h>

// A full disk for this process while it lasts: a limit on the size of any file it writes, with
// the signal for passing it ignored, so that the write fails with "File too large" instead.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mPrevious);
        mHandler = signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { bytes, mPrevious.rlim_max };
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mPrevious);
        signal(SIGXFSZ, mHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mPrevious {};
    void (*mHandler)(int) = nullptr;
};
