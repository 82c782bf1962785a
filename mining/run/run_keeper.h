#pragma once
// Keeps the program's mining run in a file, so that a run the program did
// not finish (paused, stopped at the wall, or cut off by a crash, a kill or
// a power cut) can go on at the next start. The run tells the keeper of
// every change; the keeper's own thread writes the change at once when
// nothing was written in the last five seconds, and else when they are
// over, so that no change is more than five seconds from the disk. A pause,
// a wall and the program's end write at once (saveNow). Every write makes a
// whole new file that then takes the name in one step, so the file under
// the name is always one whole state. A run that ended leaves no file.
//
// One keeper for the program; the run's thread tells it of changes while
// the GUI thread may save or forget. One lock guards the state; another
// keeps the writes in order.

#include "mining/run/saved_run.h"
#include "runtime/wait_clock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace kw {

class RunKeeper {
public:
    static constexpr std::chrono::seconds SaveDelay{5};

    // file: where the run is kept; its folder is made when first written.
    // clock: what the five seconds are measured by.
    RunKeeper(std::filesystem::path file, WaitClock& clock);
    // Writes what is not written yet.
    ~RunKeeper();
    RunKeeper(const RunKeeper&) = delete;
    RunKeeper& operator=(const RunKeeper&) = delete;

    // --- at the program's start -----------------------------------------
    // The run kept from before; a file that holds no whole run is set aside
    // under another name (damagedName) and nothing is offered.
    std::optional<SavedRun> savedRun();
    // The user gave up the kept run.
    void forget();
    static std::filesystem::path damagedName(const std::filesystem::path& file);

    // --- what the run tells it ------------------------------------------
    // A run starts or goes on: everything it stands on.
    void begin(SavedRun whole);
    // A candidate (a keyword and its line break) joined both the keyword
    // list and the result box.
    void accepted(std::string_view keyword);
    // The run moved on in its list (the same state again is no change).
    void moved(const RunState& state);
    // Writes now what is not written yet, before returning.
    void saveNow();
    // The run ended: nothing to go on from, and the file goes.
    void ended();

private:
    void keepWriting(std::stop_token stop);
    // Writes the latest state unless it was written already.
    void write();
    // Applies a change to the state under the lock and, when apply says
    // it changed anything, wakes the writer.
    void change(const std::function<bool()>& apply);

    const std::filesystem::path file_;
    WaitClock& clock_;

    std::mutex mutex_; // guards what follows
    std::condition_variable_any wake_;
    SavedRun run_;
    bool running_ = false; // between begin and ended
    std::uint64_t generation_ = 0;
    std::uint64_t writtenGeneration_ = 0;
    std::optional<WaitClock::TimePoint> lastWrite_;

    std::mutex writing_; // one write at a time, in the order of the states

    std::jthread writer_; // last: it starts when everything else is there
};

} // namespace kw
