#pragma once
// A pause that keeps the window working: events are processed while it lasts, so any handler,
// including one that pauses again, may run before it returns.

namespace platform {

// All pauses share one program-wide timer. A pause started inside another re-arms it; when that
// timer fires every pause then running ends, so an outer pause ends with the inner one. A pause of
// 0 (or less) returns after one pass of event processing. Always bounded by the latest arming.
void Wait(int milliseconds);

}  // namespace platform
