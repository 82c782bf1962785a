#include "tools/offline_engine/engine_server.h"

#include "tools/offline_engine/http_request.h"
#include "tools/offline_engine/visitor_cookie.h"

#include <algorithm>

namespace kw::engine {

namespace {

constexpr std::size_t LargestRequestHead = 64 * 1024;
constexpr auto RequestTimeout = std::chrono::seconds(10);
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

bool OfflineEngine::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void OfflineEngine::serve(loopback::LoopbackConnection& connection)
{
    std::string head;
    if (connection.readRequestHead(head, LargestRequestHead, RequestTimeout) == loopback::HeadReading::ended)
        return;
    head.resize(std::min(head.size(), head.find("\r\n\r\n") + 4));

    EngineOptions options;
    ResponseContext context{cookieToken_, port_, 0};
    {
        std::lock_guard lock(mutex_);
        options = options_;
        if (requestTarget(head).path == "/s")
            context.searchNumber = ++searches_;
    }
    EngineRequest request;
    const EngineResponse response = respond(*graph_, head, options, context, &request);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    changed_.notify_all();

    if (options.latency.count() > 0 && !connection.pause(options.latency))
        return;
    if (!connection.send(response.head))
        return;
    if (response.breakAfter) {
        connection.send(std::string_view(response.body).substr(0, *response.breakAfter));
        connection.reset();
        return;
    }
    bool open = connection.send(response.body);
    if (response.endless) {
        const std::string filler = "<!--" + std::string(16 * 1024 - 7, '-') + "-->";
        while (open)
            open = connection.send(filler);
        connection.reset();
        return;
    }
    connection.endSending();
    // Lets the client read the whole answer before the socket goes: wait
    // for its end of the connection (or a stop, or a time-out).
    connection.waitUntilReadable(ClientReadTime);
}

} // namespace kw::engine
