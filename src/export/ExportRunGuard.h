#pragma once

// Marks an export as running for its lifetime. Exports yield to the event loop, so a second
// export command could otherwise start inside the first one.
class ExportRunGuard
{
public:
    ExportRunGuard() { sRunning = true; }
    ~ExportRunGuard() { sRunning = false; }
    ExportRunGuard(const ExportRunGuard&) = delete;
    ExportRunGuard& operator=(const ExportRunGuard&) = delete;

    static bool isRunning() { return sRunning; }

private:
    static inline bool sRunning = false;
};
