#pragma once

// Marks one kind of long work as running for its lifetime. The work yields to the event loop,
// so a second command could otherwise start inside the first one. Each Tag is a flag of its own.
template <typename Tag> class RunGuard
{
public:
    RunGuard() { sRunning = true; }
    ~RunGuard() { sRunning = false; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    static bool isRunning() { return sRunning; }

private:
    static inline bool sRunning = false;
};

// An export, from its start to its end.
using ExportRunGuard = RunGuard<struct ExportRunTag>;
