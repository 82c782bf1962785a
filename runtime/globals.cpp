/*
 * Holds the one Globals behind a pointer. releaseGlobals empties its lists at most once, guarded
 * by an atomic flag, and initGlobals makes a fresh instance and clears that flag.
 */
#include "runtime/globals.h"

#include <atomic>
#include <memory>

namespace kw {

namespace {
std::unique_ptr<Globals> instance;
std::atomic<bool> released{false};
} // namespace

Globals& globals()
{
    return *instance;
}

void initGlobals()
{
    instance = std::make_unique<Globals>();
    released = false;
}

void releaseGlobals()
{
    if (released.exchange(true) || !instance)
        return;
    listRelease(instance->KeywordList);
    std::vector<Text>().swap(instance->CandidateSlot);
    listRelease(instance->FilterLineList);
}

bool globalsReleased()
{
    return released;
}

} // namespace kw
