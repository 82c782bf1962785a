#pragma once
// Result pages over HTTP, asked for as a desktop browser of today asks: its
// user agent, Accept and Accept-Language headers, compressed answers
// decoded, HTTP/1.1 (HTTP/2 over TLS where the server offers it), the
// certificates checked against the system's store, and the connection kept
// open from one request to the next. Whatever goes wrong, a fetch returns
// the body bytes received so far (empty when none came) and says that it
// failed; what the status of a whole answer means is for the caller.

#include "mining/engine/request_target.h"
#include "text/text.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace kw {

class CookieJar;

// A current stable desktop browser's user agent. To bring it up to date,
// take the one a current Chrome on Windows sends (its reduced form: only the
// major version changes, "Chrome/NNN.0.0.0").
inline constexpr std::string_view FetchUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/143.0.0.0 "
    "Safari/537.36";
// What that browser accepts for a page it navigates to, and the languages
// of a browser set up for simplified Chinese.
inline constexpr std::string_view FetchAccept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,image/apng,*/*;q=0.8";
inline constexpr std::string_view FetchAcceptLanguage = "zh-CN,zh;q=0.9,en;q=0.8";
// What that browser accepts for data that a page's script asks for.
inline constexpr std::string_view FetchAcceptData = "application/json, text/javascript, */*; q=0.01";

// What a request asks for, which its headers tell the server as the
// browser's would: a page to show, or data that the engine's own page asks
// for from its script (with that page as the Referer).
struct RequestManner {
    enum class Kind { page, data };
    Kind kind = Kind::page;
    // Sent as the Referer when not empty.
    std::string referer;

    friend bool operator==(const RequestManner&, const RequestManner&) = default;
};

// The bounds that keep one fetch from waiting or growing without end. The
// defaults are the program's; tests shorten them.
struct FetchLimits {
    std::chrono::milliseconds connectTimeout{15000};
    // Gives up when no byte (of headers or body) has arrived for this long.
    std::chrono::milliseconds stallTimeout{30000};
    // Gives up when the whole fetch has taken this long, however steadily
    // bytes come: a server that sends one byte now and then, just within
    // the stall time, would otherwise hold the fetch (and the run, which
    // sees a pause only between fetches) for ever.
    std::chrono::milliseconds longestFetch{60000};
    // Of the body as decoded.
    std::size_t largestBody = std::size_t{16} * 1024 * 1024;
    long largestRedirectCount = 5;

    friend bool operator==(const FetchLimits&, const FetchLimits&) = default;
};

struct FetchResult {
    Bytes body;
    // True unless a whole answer came (or a redirect to a verification page
    // ended the fetch): no answer, a body broken off or cut at the size
    // limit, a wait or a whole fetch that went on too long, too many
    // redirects, a Location that holds a bare CR or LF, a target that the
    // client refuses, or a stop.
    bool failed = true;
    // The status code of the last answer; 0 when none came. A redirect that
    // the client did not follow (one without a Location) is the last.
    int status = 0;
    // The last answer's Content-Type, its white space trimmed; nullopt when
    // it had none. A redirect's own does not count.
    std::optional<std::string> contentType;
    // How long the last answer asks the client to wait before it asks
    // again (Retry-After, in seconds or as a date); nullopt without one.
    std::optional<std::chrono::seconds> retryAfter;
    // A redirect led to a page where the engine asks for a person instead
    // of a robot (see isVerificationAddress). It is not followed: the fetch
    // ends there, not failed, with an empty body and no Content-Type. The
    // redirects before it are followed as usual.
    bool verificationDemanded = false;
};

// The Content-Type of the answer, as the page readers take it.
inline std::optional<std::string_view> contentTypeOf(const FetchResult& answer)
{
    return answer.contentType ? std::optional<std::string_view>(*answer.contentType) : std::nullopt;
}

// One browser-like client: one connection kept open from one request to the
// next while the server allows it, and the cookies of a jar. One request at
// a time; a second caller waits for the first. A stop request aborts the
// request in flight at once, also while a name is being looked up or a
// connection made.
class HttpClient {
public:
    // Without a jar the client sends and keeps no cookies.
    explicit HttpClient(CookieJar* cookies = nullptr);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Blocks until the body has been read or the fetch has given up.
    FetchResult fetch(const RequestTarget& target, std::stop_token stop = {}, const FetchLimits& limits = {},
                      const RequestManner& manner = {});

private:
    struct Handles;
    CookieJar* cookies_;
    std::mutex mutex_; // one request at a time
    std::unique_ptr<Handles> handles_;
};

// One request on a client of its own, which closes its connection after it.
// Safe to call from any number of threads at the same time, with the same
// jar or not.
FetchResult fetchPage(const RequestTarget& target, std::stop_token stop = {}, const FetchLimits& limits = {},
                      CookieJar* cookies = nullptr);

} // namespace kw
