/*
 * Mirrors the run in memory under mutex_ and puts it on the disk from the writer thread or on
 * demand. Each change through change() raises generation_ and wakes keepWriting, which waits until
 * SaveDelay has passed since the last write and then calls write(). write() takes the bytes under
 * mutex_ but writes them outside it, holding writing_ so that writes, forget and ended never
 * overlap. Nothing is written before begin or after ended, since running_ gates both the writer
 * and write().
 */
#include "mining/run/run_keeper.h"

#include "runtime/file_write.h"

#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <system_error>

namespace kw {

RunKeeper::RunKeeper(std::filesystem::path file, WaitClock& clock)
    : file_(std::move(file)), clock_(clock), writer_([this](std::stop_token stop) { keepWriting(stop); })
{
}

RunKeeper::~RunKeeper()
{
    // The thread is stopped and joined first so it no longer touches the members; the last write
    // then takes whatever generation it left unwritten.
    writer_.request_stop();
    writer_.join();
    write();
}

std::filesystem::path RunKeeper::damagedName(const std::filesystem::path& file)
{
    std::filesystem::path damaged = file;
    damaged += ".damaged";
    return damaged;
}

std::optional<SavedRun> RunKeeper::savedRun()
{
    const std::optional<Bytes> bytes = readWholeFile(file_.string());
    if (!bytes)
        return std::nullopt;
    if (auto run = readSavedRun(bytes->view()))
        return run;
    // Kept for whoever wants to look into it, never offered again; an older
    // damaged file makes room.
    std::error_code ignored;
    std::filesystem::rename(file_, damagedName(file_), ignored);
    return std::nullopt;
}

void RunKeeper::forget()
{
    std::lock_guard writing(writing_);
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
}

void RunKeeper::begin(SavedRun whole)
{
    change([&] {
        run_ = std::move(whole);
        running_ = true;
        return true;
    });
}

void RunKeeper::accepted(std::string_view keyword)
{
    change([&] {
        run_.keywords.emplace_back(keyword);
        run_.resultBox.append(keyword);
        return true;
    });
}

void RunKeeper::moved(const RunState& state)
{
    change([&] {
        if (run_.state == state)
            return false;
        run_.state = state;
        return true;
    });
}

void RunKeeper::change(const std::function<bool()>& apply)
{
    {
        std::lock_guard lock(mutex_);
        // A change that changes nothing, such as moved with the same state, leaves generation_ and
        // the writer alone.
        if (!apply())
            return;
        ++generation_;
    }
    wake_.notify_all();
}

void RunKeeper::saveNow()
{
    write();
}

void RunKeeper::ended()
{
    std::lock_guard writing(writing_);
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        // Under writing_, a write in flight finishes before the file is removed, and no later
        // write can bring it back.
        writtenGeneration_ = generation_;
    }
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
}

void RunKeeper::write()
{
    std::lock_guard writing(writing_);
    Bytes bytes;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (generation_ == writtenGeneration_ || !running_)
            return;
        generation = generation_;
        bytes = savedRunBytes(run_);
        lastWrite_ = clock_.now();
    }
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    // A write that fails (a full disk) is tried again after the delay.
    if (!writeFileAs(file_.string(), bytes, ExistingFile::replace))
        return;
    std::lock_guard lock(mutex_);
    // writtenGeneration_ never moves back.
    writtenGeneration_ = std::max(writtenGeneration_, generation);
}

void RunKeeper::keepWriting(std::stop_token stop)
{
    for (;;) {
        WaitClock::TimePoint due;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return running_ && generation_ != writtenGeneration_; }))
                return;
            // With no write yet, min() puts due in the past and the change is written at once; a
            // change two seconds after a write waits three more.
            due = lastWrite_ ? *lastWrite_ + SaveDelay : WaitClock::TimePoint::min();
        }
        // A stop during the wait leaves the last write to the destructor.
        if (due > clock_.now() && !clock_.waitUntil(due, stop))
            return;
        write();
    }
}

} // namespace kw
