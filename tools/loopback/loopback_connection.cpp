/*
 * Implements the connection's reads, sends and waits on a socket that is only touched with
 * MSG_DONTWAIT once poll has called it ready. Each wait goes through stop_.waitFor, so raising the
 * server's stop ends it with Wait::stopping. EAGAIN, EWOULDBLOCK and EINTR send a loop back to
 * poll again, and any other failure ends the call. Deadline shares one timeout among the several
 * polls that one call may make.
 */
#include "tools/loopback/loopback_connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace kw::loopback {

namespace {

// A timeout that runs over several waits: each gets what is left of it.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds timeout) : timeout_(timeout) {}
    // Zero once the timeout has passed; NoTimeout stays so.
    std::chrono::milliseconds left() const
    {
        // A negative timeout is NoTimeout, which is handed on unchanged so that poll waits without
        // end.
        if (timeout_.count() < 0)
            return NoTimeout;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start_ + timeout_ - Clock::now());
        // A 500 ms timeout with 650 ms gone gives -150 ms, which becomes 0, and callers take 0 as
        // passed.
        return std::max(left, std::chrono::milliseconds(0));
    }

private:
    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds timeout_;
    Clock::time_point start_ = Clock::now();
};

bool momentary(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

HeadReading LoopbackConnection::readRequestHead(std::string& head, std::size_t limit, std::chrono::milliseconds timeout)
{
    const Deadline deadline(timeout);
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        // The limit is checked before each read, so head can grow up to 4095 bytes past limit
        // before tooLarge is seen.
        if (head.size() >= limit)
            return HeadReading::tooLarge;
        const auto left = deadline.left();
        // A deadline at zero ends the call here, because poll with 0 would return at once instead
        // of waiting.
        if (!socket_.valid() || left.count() == 0 || stop_.waitFor(socket_.get(), POLLIN, left) != Wait::ready)
            return HeadReading::ended;
        const ssize_t received = recv(socket_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (received < 0 && momentary(errno))
            continue;
        // Zero bytes means the client closed its end in order.
        if (received <= 0)
            return HeadReading::ended;
        head.append(buffer, static_cast<std::size_t>(received));
    }
    return HeadReading::complete;
}

bool LoopbackConnection::send(std::string_view bytes)
{
    while (!bytes.empty() && socket_.valid()) {
        // Only the stop or the socket's state ends this wait, because it has no timeout.
        if (stop_.waitFor(socket_.get(), POLLOUT) != Wait::ready)
            return false;
        // MSG_NOSIGNAL makes a client that has gone show up as an error here instead of a SIGPIPE.
        const ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (momentary(errno))
                continue;
            return false;
        }
        // A partial send leaves the rest in the view for the next round.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return socket_.valid();
}

void LoopbackConnection::endSending()
{
    if (socket_.valid())
        shutdown(socket_.get(), SHUT_WR);
}

void LoopbackConnection::reset()
{
    if (!socket_.valid())
        return;
    // Lingering for no time makes close send a reset and drop what is unsent.
    const linger abort{1, 0};
    setsockopt(socket_.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    socket_.reset();
}

std::string LoopbackConnection::waitForClientClose()
{
    std::string received;
    char buffer[4096];
    while (socket_.valid() && stop_.waitFor(socket_.get(), POLLIN) == Wait::ready) {
        const ssize_t count = recv(socket_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        // The loop ends on the client's close, on a hard error or on the stop, and keeps what came
        // before.
        if (count == 0 || (count < 0 && !momentary(errno)))
            break;
        if (count > 0)
            received.append(buffer, static_cast<std::size_t>(count));
    }
    return received;
}

bool LoopbackConnection::clientGoneWithin(std::chrono::milliseconds timeout)
{
    const Deadline deadline(timeout);
    char buffer[4096];
    while (socket_.valid()) {
        const auto left = deadline.left();
        if (left.count() == 0)
            return false;
        switch (stop_.waitFor(socket_.get(), POLLIN, left)) {
        case Wait::timedOut:
            return false;
        case Wait::stopping:
            // The stop counts as the client gone, so a stopping server never reports a client as
            // still there.
            return true;
        case Wait::ready:
            break;
        }
        const ssize_t count = recv(socket_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (count == 0 || (count < 0 && !momentary(errno)))
            return true;
    }
    return true;
}

Wait LoopbackConnection::waitUntilReadable(std::chrono::milliseconds timeout)
{
    // With no socket left, ready lets the caller's next call find that out at once.
    if (!socket_.valid())
        return Wait::ready;
    return stop_.waitFor(socket_.get(), POLLIN, timeout);
}

bool LoopbackConnection::pause(std::chrono::milliseconds duration)
{
    return stop_.pause(duration) != Wait::stopping;
}

} // namespace kw::loopback
