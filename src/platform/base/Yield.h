#pragma once

// Cooperative yield for long loops on the user-interface thread: lets the event loop run at most
// about every 30 ms, so the window stays live without the loop paying for it per item. A no-op
// when there is no application object, and off the user-interface thread. Callers guard
// against re-entry themselves.
void yield();

// Same, but processes events now regardless of the throttle (after a long single step).
void yieldNow();
