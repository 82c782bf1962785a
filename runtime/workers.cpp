/*
 * Starts the mining run and the filter passes on jthreads held in WorkerThread slots, with one
 * mutex guarding all the slots. Each thread raises a shared finished flag once its routine
 * returns, so running() can tell a live thread from one that is only waiting to be joined. A new
 * filter pass moves the current one into olderFilterPasses_ instead of joining it, and kept passes
 * found finished are joined both before and after that move. shutdown empties every slot under the
 * lock, then stops and joins the threads outside it.
 */
#include "runtime/workers.h"

#include <system_error>
#include <utility>

namespace kw {

bool startWorker(WorkerRoutine routine, WorkerThread& handleSlot)
{
    auto finished = std::make_shared<std::atomic<bool>>(false);
    try {
        handleSlot.thread_ = std::jthread([routine = std::move(routine), finished](std::stop_token stop) {
            routine(stop);
            // Set only after routine returns; running() reads it with acquire, so a joinable
            // thread whose flag is set counts as finished.
            finished->store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        handleSlot.thread_ = std::jthread();
        return false;
    }
    handleSlot.finished_ = std::move(finished);
    return true;
}

bool Workers::startMining(WorkerRoutine routine)
{
    std::lock_guard lock(mutex_);
    if (shutDown_ || MiningThreadHandle.running())
        return false;
    MiningThreadHandle.join(); // a finished run: its thread is only waiting to be joined
    return startWorker(std::move(routine), MiningThreadHandle);
}

bool Workers::startFilterPass(WorkerRoutine routine)
{
    std::lock_guard lock(mutex_);
    if (shutDown_)
        return false;
    reapLocked();
    if (FilterThreadHandle.holdsThread())
        olderFilterPasses_.push_back(std::exchange(FilterThreadHandle, WorkerThread()));
    reapLocked();
    return startWorker(std::move(routine), FilterThreadHandle);
}

void Workers::stopFilterPasses()
{
    std::lock_guard lock(mutex_);
    FilterThreadHandle.requestStop();
    for (WorkerThread& pass : olderFilterPasses_)
        pass.requestStop();
}

void Workers::reapLocked()
{
    std::erase_if(olderFilterPasses_, [](WorkerThread& pass) {
        if (pass.running())
            return false;
        pass.join();
        return true;
    });
}

void Workers::shutdown()
{
    std::vector<WorkerThread> all;
    {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
        all = std::move(olderFilterPasses_);
        olderFilterPasses_.clear();
        all.push_back(std::exchange(MiningThreadHandle, WorkerThread()));
        all.push_back(std::exchange(FilterThreadHandle, WorkerThread()));
    }
    // Stop is asked of every worker before any is waited for, so that the
    // waits overlap.
    for (WorkerThread& worker : all)
        worker.requestStop();
    for (WorkerThread& worker : all)
        worker.join();
}

} // namespace kw
