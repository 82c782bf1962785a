// The loopback server core under the offline engine and the fault server:
// how it reads a request head, that its stop ends every wait of a
// connection, how a connection ends, what it counts, and which ports it can
// have.
#include "tools/loopback/loopback_server.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace kw {
namespace {

using namespace std::chrono_literals;
using loopback::HeadReading;
using loopback::LoopbackConnection;
using loopback::LoopbackServer;
using loopback::LoopbackSocket;
using loopback::Wait;

// A client of the server under test, on a blocking socket.
class Client {
public:
    explicit Client(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const sockaddr_in address = loopback::loopbackAddress(port);
        if (::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::system_error(errno, std::generic_category(), "connect");
    }

    void send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                throw std::system_error(errno, std::generic_category(), "send");
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }
    void endSending() { ::shutdown(socket_.get(), SHUT_WR); }
    void close() { socket_.reset(); }

    // How the server's end went, once it has: 0 for an orderly close, else
    // the error the client saw. Whatever the server sent is dropped.
    std::optional<int> serverEnd(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{socket_.get(), POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char buffer[4096];
            const ssize_t received = ::recv(socket_.get(), buffer, sizeof buffer, 0);
            if (received <= 0)
                return received == 0 ? 0 : errno;
        }
    }

private:
    loopback::UniqueFd socket_;
};

// What a connection's handler reports to the test, on the handler's thread.
template <typename T> class Reported {
public:
    void set(T value)
    {
        {
            std::lock_guard lock(mutex_);
            value_ = std::move(value);
        }
        changed_.notify_all();
    }
    std::optional<T> waitFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return value_.has_value(); });
        return value_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<T> value_;
};

class Arrivals {
public:
    void arrive()
    {
        {
            std::lock_guard lock(mutex_);
            ++count_;
        }
        changed_.notify_all();
    }
    bool waitFor(int count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return count_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

TEST(LoopbackServer, ReadsARequestHeadUpToItsBlankLine)
{
    const std::string requestLine = "GET /s?wd=a HTTP/1.0\r\n";
    const std::string head = requestLine + "Host: 127.0.0.1\r\n\r\n";
    struct Case {
        const char* name;
        std::string sent;
        bool clientEndsSending;
        std::size_t limit;
        std::chrono::milliseconds timeout;
        HeadReading expected;
    };
    const Case cases[] = {
        {"a whole head", head, false, 1024, loopback::NoTimeout, HeadReading::complete},
        // What came with the head in the same read stays: the fault server
        // records it.
        {"a head and a body", head + "body", false, 1024, 10s, HeadReading::complete},
        {"a head past the limit, read at once", head, false, 8, loopback::NoTimeout, HeadReading::complete},
        {"no blank line within the limit", std::string(100, 'x'), false, 10, loopback::NoTimeout,
         HeadReading::tooLarge},
        {"the client ends before the blank line", requestLine, true, 1024, loopback::NoTimeout, HeadReading::ended},
        {"the blank line never comes", requestLine, false, 1024, 50ms, HeadReading::ended},
        {"nothing comes", "", false, 1024, 50ms, HeadReading::ended},
    };
    for (const Case& c : cases) {
        Reported<std::pair<HeadReading, std::string>> read;
        LoopbackServer server(LoopbackSocket(), [&](LoopbackConnection& connection) {
            std::string received;
            const HeadReading reading = connection.readRequestHead(received, c.limit, c.timeout);
            read.set({reading, received});
        });
        Client client(server.port());
        client.send(c.sent);
        if (c.clientEndsSending)
            client.endSending();
        const auto outcome = read.waitFor(10s);
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(outcome->first, c.expected) << c.name;
        // Sent in one piece, it arrives in one read.
        EXPECT_EQ(outcome->second, c.sent) << c.name;
    }
}

// The stop of a server must not wait for a client that never goes, whatever
// the connection waits for, and the wait must tell of the stop.
TEST(LoopbackServer, ItsStopEndsEveryWaitOfAConnection)
{
    struct Case {
        const char* name;
        std::function<bool(LoopbackConnection&)> waitToldOfTheStop;
    };
    const Case cases[] = {
        {"reading a head",
         [](LoopbackConnection& connection) {
             std::string head;
             return connection.readRequestHead(head, 1024) == HeadReading::ended;
         }},
        {"waiting for the client to close",
         [](LoopbackConnection& connection) { return connection.waitForClientClose().empty(); }},
        {"waiting for the client to go",
         [](LoopbackConnection& connection) { return connection.clientGoneWithin(30s); }},
        {"waiting to read",
         [](LoopbackConnection& connection) { return connection.waitUntilReadable(30s) == Wait::stopping; }},
        {"pausing", [](LoopbackConnection& connection) { return !connection.pause(30s); }},
        {"sending to a client that reads nothing",
         [](LoopbackConnection& connection) {
             const std::string piece(64 * 1024, 'x');
             while (connection.send(piece)) {
             }
             return true;
         }},
    };
    for (const Case& c : cases) {
        Arrivals arrivals;
        Reported<bool> told;
        auto server = std::make_unique<LoopbackServer>(LoopbackSocket(), [&](LoopbackConnection& connection) {
            arrivals.arrive();
            told.set(c.waitToldOfTheStop(connection));
        });
        Client client(server->port());
        ASSERT_TRUE(arrivals.waitFor(1, 10s)) << c.name;
        auto stopped = std::async(std::launch::async, [&] { server.reset(); });
        const bool stoppedInTime = stopped.wait_for(10s) == std::future_status::ready;
        // Frees a wait that the stop did not end, so that a fault shows as a
        // failure rather than a hang.
        client.close();
        stopped.wait();
        EXPECT_TRUE(stoppedInTime) << c.name;
        EXPECT_EQ(told.waitFor(0ms), true) << c.name;
    }
}

TEST(LoopbackServer, EndsAConnectionInAnOrderlyWayOrWithAReset)
{
    struct Case {
        const char* name;
        std::function<void(LoopbackConnection&)> end;
        int seenByTheClient; // 0: an orderly close
    };
    const Case cases[] = {
        {"the handler returns", [](LoopbackConnection&) {}, 0},
        {"the handler sends, ends sending and returns",
         [](LoopbackConnection& connection) {
             connection.send("answer");
             connection.endSending();
         },
         0},
        {"a reset", [](LoopbackConnection& connection) { connection.reset(); }, ECONNRESET},
        {"a reset after the answer",
         [](LoopbackConnection& connection) {
             connection.send("answer");
             connection.reset();
         },
         ECONNRESET},
        {"a reset, then a send that must not go out",
         [](LoopbackConnection& connection) {
             connection.reset();
             EXPECT_FALSE(connection.send("late"));
         },
         ECONNRESET},
    };
    for (const Case& c : cases) {
        LoopbackServer server(LoopbackSocket(), c.end);
        Client client(server.port());
        EXPECT_EQ(client.serverEnd(10s), c.seenByTheClient) << c.name;
    }
}

TEST(LoopbackServer, CountsConnectionsAsAcceptedAndIsIdleOnceEachHasEnded)
{
    Arrivals arrivals;
    LoopbackServer server(LoopbackSocket(), [&](LoopbackConnection& connection) {
        arrivals.arrive();
        connection.waitForClientClose();
    });
    EXPECT_EQ(server.connectionCount(), 0u);
    EXPECT_TRUE(server.waitUntilIdle(0ms));

    Client first(server.port());
    Client second(server.port());
    ASSERT_TRUE(arrivals.waitFor(2, 10s));
    EXPECT_EQ(server.connectionCount(), 2u);
    EXPECT_FALSE(server.waitUntilIdle(20ms));
    first.close();
    EXPECT_FALSE(server.waitUntilIdle(20ms)) << "the second connection is still open";
    second.close();
    EXPECT_TRUE(server.waitUntilIdle(10s));

    // Idle, it still serves the next connection.
    Client third(server.port());
    ASSERT_TRUE(arrivals.waitFor(3, 10s));
    EXPECT_EQ(server.connectionCount(), 3u);
}

TEST(LoopbackSocket, APortInUseCannotBeHad)
{
    const LoopbackServer server(LoopbackSocket(), [](LoopbackConnection&) {});
    EXPECT_THROW(LoopbackSocket{server.port()}, std::system_error);
}

// The engine program starts on a fixed port again and again (make demo):
// the connections of its last run, which it closed first, must not keep it
// from the port.
TEST(LoopbackSocket, AFixedPortCanBeHadAgainWhileItsLastConnectionsLinger)
{
    const std::uint16_t port = LoopbackSocket().port();
    {
        LoopbackServer server(LoopbackSocket(port), [](LoopbackConnection&) {});
        Client client(port);
        ASSERT_EQ(client.serverEnd(10s), 0);
    }
    EXPECT_NO_THROW(LoopbackSocket{port});
}

} // namespace
} // namespace kw
