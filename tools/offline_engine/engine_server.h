#pragma once
// The offline search engine: an HTTP/1.1 server on 127.0.0.1 that answers
// /s?wd= with result pages from a keyword graph, in its own GBK shape or in
// the shape of one of the real engine's eras, keeps connections open and
// compresses its pages when the client asks, hands out a visitor cookie,
// puts up its wall (in any of the shapes the real engine uses) after a
// number of searches and lifts it after a while, and can misbehave on
// request (latency, any status, no or a wrong Content-Length, NUL bytes, a
// body broken off, an endless body, redirects). One thread per connection.

#include "tools/loopback/loopback_server.h"
#include "tools/offline_engine/era.h"
#include "tools/offline_engine/keyword_graph.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw::engine {

// How the wall answers a search.
enum class WallShape {
    page,            // 200, the verification page
    redirect,        // 302 to the captcha (tuxing.html)
    redirectV2,      // 302 to the newer captcha (tuxing_v2.html)
    bareRedirect,    // 302 without a Location, its body linking the captcha
    link,            // 200 whose whole body is one link to the captcha
    forbidden,       // 403
    tooManyRequests, // 429 with a Retry-After
    unavailable,     // 503
    empty,           // 200 with an empty body (no wall for the program: a failed request)
};

// The shape a command-line name stands for: page, redirect, redirect-v2,
// bare-redirect, link, 403, 429, 503, empty.
std::optional<WallShape> wallShapeNamed(std::string_view name);

struct EngineOptions {
    std::chrono::milliseconds latency{0}; // before each response
    int statusCode = 200;                 // of every page (redirects excepted)
    bool sendContentLength = true;
    std::optional<std::string> contentLengthValue; // sent instead of the true length
    std::optional<std::size_t> nulAt;              // a NUL byte inserted at this body offset
    std::optional<std::size_t> breakAfter;         // the connection is reset after this many body bytes
    bool endlessBody = false;                      // the page, then filler until the client gives up
    int redirects = 0;                             // redirect hops before a page is served
    std::size_t padTo = 0;                         // pages padded with a comment to at least this size
    std::optional<Era> era;                        // nullopt: the engine's own GBK pages
    // With a value, the wall goes up after this many searches (/s requests)
    // and for every search after the first that does not bring the
    // engine's cookie.
    std::optional<std::size_t> wallAfter;
    WallShape wallAs = WallShape::page;
    // With a value, the wall lifts this long after it went up, and goes up
    // again after another wallAfter searches. The 429 answer asks for this
    // wait (rounded up to seconds; 300 without it).
    std::optional<std::chrono::milliseconds> wallFor;
};

// Where the search box asks for its suggestions, and what they come as.
inline constexpr std::string_view SuggestionPath = "/sugrec";
inline constexpr std::string_view SuggestionContentType = "application/json; charset=utf-8";

struct EngineRequest {
    std::string head; // the request as received, up to and including the blank line
    // The keyword a /s request searched for, in GBK as the graph holds it:
    // wd percent-decoded, and in a UTF-8 era converted from UTF-8. nullopt
    // for other requests, and for a wd that is not UTF-8 (or has a
    // character GBK lacks) in a UTF-8 era.
    std::optional<std::string> query;
    std::optional<std::string> sentWord; // the wd of a /s request percent-decoded, in the bytes sent
    bool carriedCookie = false;          // brought the cookie this engine hands out
    bool verification = false;           // answered with the wall instead of a page
    bool suggestion = false;             // a /sugrec request of the search box
};

class OfflineEngine {
public:
    explicit OfflineEngine(std::shared_ptr<const KeywordGraph> graph, EngineOptions options = {});
    ~OfflineEngine();
    OfflineEngine(const OfflineEngine&) = delete;
    OfflineEngine& operator=(const OfflineEngine&) = delete;

    // Binds 127.0.0.1:port (0 picks a free one) and starts serving; throws
    // std::system_error when the port cannot be had.
    void start(std::uint16_t port = 0);
    // Ends every connection, also one that waits or streams, and joins all
    // threads. Called by the destructor.
    void stop();

    std::uint16_t port() const { return port_; }
    std::string searchUrlPrefix() const;
    // The cookie a client sends back once this engine has set it.
    std::string visitorCookie() const;

    // Options can change while serving; each response uses those in force
    // when its request arrived.
    void setOptions(const EngineOptions& options);

    std::vector<EngineRequest> requests() const;
    // Connections accepted so far: a client that keeps its connection open
    // makes one for many requests.
    std::size_t connectionCount() const;
    std::size_t requestCount() const;
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void serve(loopback::LoopbackConnection& connection);
    // Answers one request; false when the connection ends with it.
    bool answer(loopback::LoopbackConnection& connection, const std::string& head);
    // Whether the wall stands for the search just counted; moves the wall's
    // state on. Under mutex_.
    bool wallStands(const EngineOptions& options, bool carriedCookie);

    std::shared_ptr<const KeywordGraph> graph_;
    const std::string cookieToken_;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    EngineOptions options_;
    std::size_t searches_ = 0; // /s requests received
    // Searches since the wall last lifted (or since the start), and when it
    // went up.
    std::size_t searchesBeforeWall_ = 0;
    std::optional<std::chrono::steady_clock::time_point> wallSince_;
    std::vector<EngineRequest> requests_;

    std::optional<loopback::LoopbackServer> server_; // last: its threads end before the rest goes
};

// The response to one request head: status line, headers, body, and what to
// do after it, under the given options. Exposed for the tests.
struct EngineResponse {
    std::string head;
    std::string body;
    bool endless = false;
    // The connection ends after this answer (no length to end its body, or
    // the client asked for it).
    bool closes = false;
    std::optional<std::size_t> breakAfter;
};

// What a response needs from the engine that sends it.
struct ResponseContext {
    std::string cookieToken;      // empty: no cookie is set or recognised
    std::uint16_t port = 0;       // the engine's own, where verification redirects to
    std::size_t searchNumber = 0; // this request's place among the /s requests, from 1
    bool walled = false;          // a search this engine answers with its wall
};

// record, when given, is filled in as the engine records the request.
EngineResponse respond(const KeywordGraph& graph, std::string_view requestHead, const EngineOptions& options,
                       const ResponseContext& context, EngineRequest* record = nullptr);

// The same without an engine around it: no cookie, no wall.
EngineResponse respond(const KeywordGraph& graph, std::string_view requestHead, const EngineOptions& options,
                       std::optional<std::string>* query = nullptr);

} // namespace kw::engine
