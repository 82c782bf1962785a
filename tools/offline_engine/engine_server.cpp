#include "tools/offline_engine/engine_server.h"

#include "tools/offline_engine/http_request.h"
#include "tools/offline_engine/visitor_cookie.h"

#include <algorithm>

namespace kw::engine {

namespace {

constexpr std::size_t LargestRequestHead = 64 * 1024;
// How long a kept connection waits for its next request.
constexpr auto RequestTimeout = std::chrono::seconds(15);
// How long a client is given to read the whole answer before the socket goes.
constexpr auto ClientReadTime = std::chrono::seconds(2);

} // namespace

OfflineEngine::OfflineEngine(std::shared_ptr<const KeywordGraph> graph, EngineOptions options)
    : graph_(std::move(graph)), cookieToken_(newVisitorToken()), options_(std::move(options))
{
}

OfflineEngine::~OfflineEngine()
{
    stop();
}

void OfflineEngine::start(std::uint16_t port)
{
    loopback::LoopbackSocket socket(port);
    // Known before the first connection comes: each response names the port.
    port_ = socket.port();
    server_.emplace(std::move(socket), [this](loopback::LoopbackConnection& connection) { serve(connection); });
}

void OfflineEngine::stop()
{
    server_.reset();
}

std::string OfflineEngine::searchUrlPrefix() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/s?wd=";
}

std::string OfflineEngine::visitorCookie() const
{
    return engine::visitorCookie(cookieToken_);
}

void OfflineEngine::setOptions(const EngineOptions& options)
{
    std::lock_guard lock(mutex_);
    options_ = options;
}

std::vector<EngineRequest> OfflineEngine::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t OfflineEngine::requestCount() const
{
    std::lock_guard lock(mutex_);
    return requests_.size();
}

std::size_t OfflineEngine::connectionCount() const
{
    return server_ ? server_->connectionCount() : 0;
}

bool OfflineEngine::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

bool OfflineEngine::wallStands(const EngineOptions& options, bool carriedCookie)
{
    if (!options.wallAfter)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (wallSince_ && options.wallFor && now - *wallSince_ >= *options.wallFor) {
        wallSince_.reset();
        searchesBeforeWall_ = 0;
    }
    if (!wallSince_ && searchesBeforeWall_ >= *options.wallAfter)
        wallSince_ = now;
    if (!wallSince_)
        ++searchesBeforeWall_;
    // A later search without the engine's cookie meets the wall on its own.
    return wallSince_.has_value() || (searches_ > 1 && !carriedCookie);
}

void OfflineEngine::serve(loopback::LoopbackConnection& connection)
{
    // Requests one after another on the same connection, for as long as
    // the client keeps it and every answer allows it.
    std::string received;
    for (;;) {
        if (received.find("\r\n\r\n") == std::string::npos &&
            connection.readRequestHead(received, LargestRequestHead, RequestTimeout) != loopback::HeadReading::complete)
            return;
        const std::size_t headEnd = received.find("\r\n\r\n") + 4;
        const std::string head = received.substr(0, headEnd);
        received.erase(0, headEnd);
        if (!answer(connection, head))
            return;
    }
}

bool OfflineEngine::answer(loopback::LoopbackConnection& connection, const std::string& head)
{
    EngineOptions options;
    ResponseContext context{cookieToken_, port_, 0, false};
    {
        std::lock_guard lock(mutex_);
        options = options_;
        // The search box's requests count towards the wall as searches do.
        if (const auto path = requestTarget(head).path; path == "/s" || path == SuggestionPath) {
            context.searchNumber = ++searches_;
            context.walled = wallStands(options, carriesVisitorCookie(head, cookieToken_));
        }
    }
    EngineRequest request;
    const EngineResponse response = respond(*graph_, head, options, context, &request);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    changed_.notify_all();

    if (options.latency.count() > 0 && !connection.pause(options.latency))
        return false;
    if (response.breakAfter) {
        connection.send(response.head + std::string(std::string_view(response.body).substr(0, *response.breakAfter)));
        connection.reset();
        return false;
    }
    // Head and body in one send: a small write after another on a kept
    // connection would wait for the client's delayed acknowledgement.
    bool open = connection.send(response.head + response.body);
    if (response.endless) {
        const std::string filler = "<!--" + std::string(16 * 1024 - 7, '-') + "-->";
        while (open)
            open = connection.send(filler);
        connection.reset();
        return false;
    }
    if (!response.closes)
        return open;
    connection.endSending();
    // Lets the client read the whole answer before the socket goes: wait
    // for its end of the connection (or a stop, or a time-out).
    connection.waitUntilReadable(ClientReadTime);
    return false;
}

} // namespace kw::engine
