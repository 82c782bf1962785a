#pragma once
// One accepted connection of a loopback server, as the server's user sees
// it. Every wait on it also ends when the server stops, so that a stop never
// waits for a client. The socket is closed when the connection goes.

#include "tools/loopback/stop_signal.h"
#include "tools/loopback/unique_fd.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace kw::loopback {

enum class HeadReading {
    complete, // the head ends with its blank line (and may be followed by more)
    tooLarge, // limit bytes or more came without a blank line
    ended,    // the client went, the server stopped or the timeout passed first
};

class LoopbackConnection {
public:
    LoopbackConnection(UniqueFd socket, const StopSignal& stop) : socket_(std::move(socket)), stop_(stop) {}
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    // Appends to head what the client sends until the blank line that ends
    // a request head, with whatever came in the same reads after it.
    HeadReading readRequestHead(std::string& head, std::size_t limit, std::chrono::milliseconds timeout = NoTimeout);

    // Sends all of bytes, as fast as the client takes them. False once the
    // client has gone, the server stops or the connection was reset.
    bool send(std::string_view bytes);
    // Tells the client that nothing more comes (a half close).
    void endSending();
    // Ends the connection with a reset instead of an orderly close, so that
    // the client sees it broken.
    void reset();

    // Waits until the client closes its end (or the server stops), and
    // gives what the client sent meanwhile.
    std::string waitForClientClose();
    // Waits up to timeout for the client to go; false when it is still
    // there. Whatever it sends meanwhile is read and dropped.
    bool clientGoneWithin(std::chrono::milliseconds timeout);
    // Until the client sends something or closes its end, the server stops,
    // or the timeout passes; nothing is read.
    Wait waitUntilReadable(std::chrono::milliseconds timeout);
    // Holds the connection for duration; false when the server stops first.
    bool pause(std::chrono::milliseconds duration);

private:
    UniqueFd socket_; // invalid once reset
    const StopSignal& stop_;
};

} // namespace kw::loopback
