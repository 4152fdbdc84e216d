#pragma once

#include <QString>
#include <functional>
#include <utility>

// Exceptions must never cross Qt's event loop. Every slot and overridden event handler runs its
// body through guarded(): an exception ends that action, is written to the debug log as one
// line and is otherwise treated as handled, as the application object always did.
namespace guardedDetail {
void logAbsorbed(const char* where, const char* type, const QString& message);
}

// Runs body; answers true when it ran to its end, false when an exception was absorbed.
template <typename Body>
bool guarded(const char* where, Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception& e) {
        guardedDetail::logAbsorbed(where, "exception", QString::fromUtf8(e.what()));
    } catch (...) {
        guardedDetail::logAbsorbed(where, "unknown exception", QString());
    }
    return false;
}

template <typename Body>
bool guarded(Body&& body) noexcept
{
    return guarded("event handler", std::forward<Body>(body));
}

// Number of exceptions absorbed so far in this process (tests read it).
int guardedAbsorbedCount();
