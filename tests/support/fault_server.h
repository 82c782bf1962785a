#pragma once
// A raw-socket HTTP server for the fetch tests: it reads each request head
// as the client sent it, byte for byte, and then does whatever the test's
// script says, however badly behaved. Binds 127.0.0.1 on a free port.

#include "tools/loopback/loopback_server.h"
#include "tools/loopback/loopback_socket.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kw::test {

// One accepted connection, as the script sees it.
using FaultConnection = loopback::LoopbackConnection;

class FaultServer {
public:
    using Script = std::function<void(FaultConnection&, const std::string& requestHead)>;

    enum RequestReading { ReadRequestHead, AnswerAtOnce };
    // With AnswerAtOnce the script starts as soon as a connection is
    // accepted, before anything is read.
    explicit FaultServer(Script script, RequestReading reading = ReadRequestHead);
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    std::uint16_t port() const { return server_.port(); }
    // "http://127.0.0.1:PORT" followed by pathAndQuery.
    std::string url(std::string_view pathAndQuery) const;

    std::size_t connectionCount() const { return server_.connectionCount(); }
    // The request heads received and not yet taken, each up to and
    // including its blank line (and whatever came with it).
    std::vector<std::string> requests() const;
    // The same, and forgets them, so that a server that lives for many
    // requests keeps no more than one in memory.
    std::vector<std::string> takeRequests();
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Waits until every connection accepted so far has ended, and joins
    // their threads, so that the server does nothing more until the next
    // connection comes. False after the timeout.
    bool waitUntilIdle(std::chrono::milliseconds timeout) { return server_.waitUntilIdle(timeout); }

    // Scripts that come up again and again.
    static Script answer(std::string response);
    static Script closeWithoutAnswer();
    // Accepts, reads the request and never answers.
    static Script stayQuiet();
    // Sends head, then one byte of body every interval until the client goes.
    static Script trickle(std::string head, std::chrono::milliseconds interval);
    // Sends head, then repeated over and over as fast as the client takes
    // it, for ever.
    static Script endless(std::string head, std::string repeated);
    // Sends the bytes, then resets the connection.
    static Script resetAfter(std::string sent);
    // Sends the response listed for the request's target (path and query,
    // as on the request line), or otherwise for any target not listed.
    static Script answerByTarget(std::map<std::string, std::string> responses, std::string otherwise);
    // Connections whose request head isHostile picks get hostile, all
    // others good.
    static Script hostileWhen(std::function<bool(const std::string& requestHead)> isHostile, Script hostile,
                              Script good);

private:
    void serve(FaultConnection& connection);

    Script script_;
    RequestReading reading_;

    mutable std::mutex mutex_;
    mutable std::condition_variable requestArrived_;
    std::vector<std::string> requests_;
    loopback::LoopbackServer server_; // last: its threads end before the rest goes
};

// The target of a request head's request line ("/s?wd=a" of
// "GET /s?wd=a HTTP/1.0"); empty when the head has no such line.
std::string requestTarget(std::string_view head);

// A listening port whose backlog is full and which never accepts: a connect
// to it neither succeeds nor fails, as with a host that does not answer.
class UnansweringPort {
public:
    UnansweringPort();
    std::uint16_t port() const { return listener_.port(); }

private:
    loopback::LoopbackSocket listener_;
    std::vector<loopback::UniqueFd> fillers_;
};

// A port on 127.0.0.1 that is bound but not listening, so that nobody else
// takes it: a connect to it is refused.
class RefusingPort {
public:
    std::uint16_t port() const { return socket_.port(); }

private:
    loopback::LoopbackSocket socket_;
};

} // namespace kw::test
