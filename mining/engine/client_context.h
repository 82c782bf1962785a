#pragma once
// The HTTP client's process-wide context, which every handle of the client
// needs before it is made.

namespace kw {

// Opens the context on first use, once even when two threads ask together;
// false when the client could not open it (the next call tries again). It
// stays open until the program ends.
bool openClientContext();

} // namespace kw
