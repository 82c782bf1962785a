/*
 * Implements LoopbackServer: the constructor starts listening and then the acceptor thread.
 * acceptLoop waits on the listener through stop_, accepts, and starts a thread per client. Each
 * thread holds an iterator to its own entry in threads_. accepted_ and finished_ are counted under
 * mutex_, and connectionEnded_ wakes waitUntilIdle when they meet. The destructor raises the stop,
 * then joins the acceptor and every connection thread.
 */
#include "tools/loopback/loopback_server.h"

#include <poll.h>
#include <sys/socket.h>

#include <system_error>

namespace kw::loopback {

namespace {

constexpr int Backlog = 128;

} // namespace

LoopbackServer::LoopbackServer(LoopbackSocket socket, Handler handler)
    : listener_(std::move(socket)), handler_(std::move(handler))
{
    listener_.listen(Backlog);
    // Started last, since acceptLoop uses the listener, the handler and the stop.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer()
{
    stop_.raise();
    acceptor_.join();
    // No thread is added now that the acceptor has ended.
    for (ConnectionThread& connection : threads_)
        connection.thread.join();
}

std::size_t LoopbackServer::connectionCount() const
{
    std::lock_guard lock(mutex_);
    return accepted_;
}

bool LoopbackServer::waitUntilIdle(std::chrono::milliseconds timeout)
{
    {
        std::unique_lock lock(mutex_);
        // A connection accepted during the wait raises accepted_, so idle means every connection
        // ended, new ones included.
        if (!connectionEnded_.wait_for(lock, timeout, [&] { return finished_ == accepted_; }))
            return false;
    }
    joinFinishedConnections();
    return true;
}

void LoopbackServer::joinFinishedConnections()
{
    // Finished entries are spliced out under the lock and joined after it, so that no join holds
    // mutex_.
    std::list<ConnectionThread> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (it->done)
                finished.splice(finished.end(), threads_, it++);
            else
                ++it;
        }
    }
    for (ConnectionThread& connection : finished)
        connection.thread.join();
}

void LoopbackServer::acceptLoop()
{
    while (stop_.waitFor(listener_.fd(), POLLIN) == Wait::ready) {
        UniqueFd client(accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client.valid())
            continue;
        // Threads of ended connections are joined before a new one is added, keeping threads_ to
        // open connections.
        joinFinishedConnections();
        std::lock_guard lock(mutex_);
        // Counted on accepting, so that a connection whose thread has not
        // begun yet counts already.
        ++accepted_;
        const auto entry = threads_.emplace(threads_.end());
        try {
            // mutex_ stays held while the thread starts, so the thread cannot mark its entry done
            // before entry->thread is set.
            entry->thread = std::thread([this, entry, client = std::move(client)]() mutable {
                {
                    // The connection's scope ends first, so its socket closes before it counts as
                    // finished.
                    LoopbackConnection connection(std::move(client), stop_);
                    handler_(connection);
                }
                {
                    std::lock_guard finished(mutex_);
                    entry->done = true;
                    ++finished_;
                }
                connectionEnded_.notify_all();
            });
        } catch (const std::system_error&) {
            // No thread to be had: the client sees its connection closed, and
            // the server serves on.
            threads_.erase(entry);
            // The count is undone with the entry, so waitUntilIdle does not wait for it.
            --accepted_;
        }
    }
}

} // namespace kw::loopback
