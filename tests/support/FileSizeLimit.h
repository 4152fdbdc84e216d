#pragma once

#include <csignal>
#include <sys/resource.h>

// A full disk as the process meets it, without needing one: no file may grow past the limit
// while this lives. A write that crosses it is cut short (the part below the limit goes in,
// with no error) and the next one fails with the system's reason, "File too large", instead
// of the signal that would end the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mPrevious);
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { bytes, mPrevious.rlim_max };
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mPrevious);
        std::signal(SIGXFSZ, mHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mPrevious {};
    void (*mHandler)(int) = nullptr;
};
