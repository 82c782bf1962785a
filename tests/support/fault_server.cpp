/*
 * Runs the test server's side of each connection. The LoopbackServer calls serve once per accepted
 * connection; serve records the request head under mutex_, wakes any waitForRequests, then hands
 * the connection to the script. The static factories build scripts from the connection's send,
 * reset and close-waiting calls, and requestTarget lets a script choose by request line.
 * UnansweringPort fills a listener's backlog so later connects hang.
 */
#include "support/fault_server.h"

#include <sys/socket.h>

#include <limits>

namespace kw::test {

FaultServer::FaultServer(Script script, RequestReading reading)
    : script_(std::move(script)), reading_(reading),
      server_(loopback::LoopbackSocket(), [this](FaultConnection& connection) { serve(connection); })
{
}

std::string FaultServer::url(std::string_view pathAndQuery) const
{
    return "http://127.0.0.1:" + std::to_string(port()) + std::string(pathAndQuery);
}

std::vector<std::string> FaultServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> FaultServer::takeRequests()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> taken;
    // The swap leaves requests_ empty, so heads arriving later are gathered afresh.
    taken.swap(requests_);
    return taken;
}

bool FaultServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    // Counts only heads not yet taken, so after takeRequests the count starts again from zero.
    return requestArrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void FaultServer::serve(FaultConnection& connection)
{
    // Whatever came, also a head cut short by the client or the stop, is
    // recorded: the tests look at what the client sent.
    std::string head;
    if (reading_ == ReadRequestHead)
        connection.readRequestHead(head, std::numeric_limits<std::size_t>::max());
    {
        std::lock_guard lock(mutex_);
        // With AnswerAtOnce nothing is read, and an empty head is still pushed, so each connection
        // is counted.
        requests_.push_back(head);
    }
    // Notified after the lock is released, so a woken waiter does not block on the mutex at once.
    requestArrived_.notify_all();
    script_(connection, head);
}

FaultServer::Script FaultServer::answer(std::string response)
{
    return [response = std::move(response)](FaultConnection& connection, const std::string&) {
        // Only when the whole response went out does the server end sending and wait for the
        // client to close; a failed send ends the script at once.
        if (connection.send(response)) {
            connection.endSending();
            connection.waitForClientClose();
        }
    };
}

FaultServer::Script FaultServer::closeWithoutAnswer()
{
    // serve returns straight after recording the head, and nothing is sent.
    return [](FaultConnection&, const std::string&) {};
}

FaultServer::Script FaultServer::stayQuiet()
{
    return [](FaultConnection& connection, const std::string&) { connection.waitForClientClose(); };
}

FaultServer::Script FaultServer::trickle(std::string head, std::chrono::milliseconds interval)
{
    return [head = std::move(head), interval](FaultConnection& connection, const std::string&) {
        if (!connection.send(head))
            return;
        // The pace of the server, not a wait for an event: between two bytes
        // it only looks out for the client going.
        for (std::size_t sent = 0; connection.send(std::string(1, static_cast<char>('a' + sent % 26))); ++sent) {
            if (connection.clientGoneWithin(interval))
                return;
        }
    };
}

FaultServer::Script FaultServer::endless(std::string head, std::string repeated)
{
    return [head = std::move(head), repeated = std::move(repeated)](FaultConnection& connection, const std::string&) {
        // Sent in pieces of about 64 KiB, whatever the size of repeated.
        std::string piece = repeated;
        // A 10-byte repeated grows to 6554 copies, 65540 bytes, the first size not under 65536. An
        // empty repeated skips the loop, which would otherwise never end.
        while (!repeated.empty() && piece.size() < 64 * 1024)
            piece += repeated;
        if (!connection.send(head))
            return;
        // Stops only when a send fails.
        while (connection.send(piece)) {
        }
    };
}

FaultServer::Script FaultServer::resetAfter(std::string sent)
{
    return [sent = std::move(sent)](FaultConnection& connection, const std::string&) {
        // The send's result is ignored: the reset comes whether or not the bytes went out.
        connection.send(sent);
        connection.reset();
    };
}

FaultServer::Script FaultServer::answerByTarget(std::map<std::string, std::string> responses, std::string otherwise)
{
    return [responses = std::move(responses), otherwise = std::move(otherwise)](FaultConnection& connection,
                                                                                const std::string& head) {
        const auto listed = responses.find(requestTarget(head));
        // A head whose target is empty or not listed gets otherwise; the chosen response goes
        // through the same answer script.
        answer(listed == responses.end() ? otherwise : listed->second)(connection, head);
    };
}

FaultServer::Script FaultServer::hostileWhen(std::function<bool(const std::string&)> isHostile, Script hostile,
                                             Script good)
{
    // Copies the predicate and both scripts into the returned script, so it outlives the
    // arguments.
    return [=](FaultConnection& connection, const std::string& head) {
        if (isHostile(head))
            hostile(connection, head);
        else
            good(connection, head);
    };
}

std::string requestTarget(std::string_view head)
{
    // Without a CRLF the whole head is taken as the request line.
    const std::string_view requestLine = head.substr(0, head.find("\r\n"));
    const std::size_t targetStart = requestLine.find(' ');
    if (targetStart == std::string_view::npos)
        return {};
    const std::size_t targetEnd = requestLine.find(' ', targetStart + 1);
    if (targetEnd == std::string_view::npos)
        return {};
    // For "GET /s?wd=a HTTP/1.0" the spaces are at 3 and 11, so the target is the 7 bytes from 4:
    // "/s?wd=a".
    return std::string(requestLine.substr(targetStart + 1, targetEnd - targetStart - 1));
}

UnansweringPort::UnansweringPort()
{
    listener_.listen(0);
    // Fill the backlog with connections nobody accepts; further connection
    // attempts then get no answer at all.
    for (int i = 0; i < 3; ++i) {
        loopback::UniqueFd filler(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        const sockaddr_in address = loopback::loopbackAddress(listener_.port());
        // A non-blocking connect returns without waiting and its result is ignored; each filler is
        // kept open in fillers_ so its connection keeps taking up the backlog.
        connect(filler.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        fillers_.push_back(std::move(filler));
    }
}

} // namespace kw::test
