#pragma once
// A server on 127.0.0.1 that gives each accepted connection a thread of its
// own, which runs the user's handler. Threads of connections that have ended
// are joined as new ones come, so that a server that lives for many
// connections keeps threads only for those still open; the stop ends every
// wait of every connection and joins all threads.

#include "tools/loopback/loopback_connection.h"
#include "tools/loopback/loopback_socket.h"
#include "tools/loopback/stop_signal.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace kw::loopback {

class LoopbackServer {
public:
    // Runs on the connection's own thread; the connection is closed when it
    // returns.
    using Handler = std::function<void(LoopbackConnection&)>;

    // Listens on socket and serves each connection with handler until the
    // server goes. Throws std::system_error.
    LoopbackServer(LoopbackSocket socket, Handler handler);
    // Stops: every connection's waits end at once, and all threads are
    // joined before the handler goes.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return listener_.port(); }
    // Connections accepted so far.
    std::size_t connectionCount() const;
    // Waits until every connection accepted so far has ended, and joins
    // their threads, so that the server does nothing more until the next
    // connection comes. False after the timeout.
    bool waitUntilIdle(std::chrono::milliseconds timeout);

private:
    struct ConnectionThread {
        std::thread thread;
        bool done = false; // guarded by mutex_
    };

    void acceptLoop();
    void joinFinishedConnections();

    LoopbackSocket listener_;
    Handler handler_;
    StopSignal stop_;

    mutable std::mutex mutex_;
    std::condition_variable connectionEnded_;
    std::size_t accepted_ = 0;
    std::size_t finished_ = 0;
    std::list<ConnectionThread> threads_;
    std::thread acceptor_; // last: started when everything it uses is there
};

} // namespace kw::loopback
