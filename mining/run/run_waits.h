#pragma once
// The waits of a mining run: the pause before a request and the wait at the
// engine's wall, whose status line counts down every second. Each ends at
// once when interrupted (a pause or the program's end) and says so.

#include "form/main_window_view.h"
#include "runtime/wait_clock.h"
#include "text/text.h"

#include <chrono>
#include <stop_token>

namespace kw {

// "等待中：搜索引擎要求安全验证，MM:SS 后重试（第 N 次）".
Text wallWaitStatus(std::chrono::seconds left, int wallInRow);

// False when interrupted.
bool waitBeforeRequest(WaitClock& clock, std::chrono::milliseconds pause, std::stop_token interrupt);

// Shows the countdown in the status line, whole seconds left rounded up,
// once a second; false when interrupted.
bool waitAtWall(WaitClock& clock, std::chrono::milliseconds wait, int wallInRow, MainWindowView& window,
                std::stop_token interrupt);

} // namespace kw
