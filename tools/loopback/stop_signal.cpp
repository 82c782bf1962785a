#include "tools/loopback/stop_signal.h"

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

namespace kw::loopback {

namespace {

int pollTimeout(std::chrono::milliseconds timeout)
{
    if (timeout.count() < 0)
        return -1;
    return static_cast<int>(std::min<std::chrono::milliseconds::rep>(timeout.count(), std::numeric_limits<int>::max()));
}

} // namespace

StopSignal::StopSignal()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    read_ = UniqueFd(ends[0]);
    write_ = UniqueFd(ends[1]);
}

void StopSignal::raise()
{
    // Never read, so the pipe stays readable from now on.
    const char byte = 1;
    [[maybe_unused]] const auto written = write(write_.get(), &byte, 1);
}

Wait StopSignal::waitFor(int fd, short events, std::chrono::milliseconds timeout) const
{
    // poll skips an entry whose fd is negative: pause waits on the pipe alone.
    pollfd watched[2] = {{read_.get(), POLLIN, 0}, {fd, events, 0}};
    int ready = 0;
    while ((ready = poll(watched, 2, pollTimeout(timeout))) < 0) {
        if (errno != EINTR)
            return Wait::stopping;
    }
    if (watched[0].revents != 0)
        return Wait::stopping;
    return ready == 0 ? Wait::timedOut : Wait::ready;
}

Wait StopSignal::pause(std::chrono::milliseconds duration) const
{
    // A duration already over must not read as NoTimeout.
    return waitFor(-1, 0, std::max(duration, std::chrono::milliseconds(0)));
}

} // namespace kw::loopback
