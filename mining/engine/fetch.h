#pragma once
// One result page over HTTP: a GET for a request target, the body read to
// its end. Whatever goes wrong, the fetch returns the body bytes received so far
// (empty when none came) and says that it failed; the status code is never
// looked at, so the body of a 404 or 500 page is returned like any other.

#include "mining/engine/request_target.h"
#include "text/text.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace kw {

class CookieJar;

inline constexpr std::string_view FetchUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
// The most bytes one read of a body may bring: the receive buffer's size.
inline constexpr std::int32_t LargestReadSize = 102400;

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
    std::size_t largestBody = std::size_t{16} * 1024 * 1024;
    long largestRedirectCount = 5;

    friend bool operator==(const FetchLimits&, const FetchLimits&) = default;
};

struct FetchResult {
    Bytes body;
    // True unless a response came and its body was read to its end (or a
    // redirect to a verification page ended the fetch): no response, a body
    // broken off or cut at the size limit, a wait or a whole fetch that went
    // on too long, too many redirects, a target that the client refuses, or
    // a stop.
    bool failed = true;
    // The final response's Content-Type, its white space trimmed; nullopt
    // when it had none. A redirect's own does not count.
    std::optional<std::string> contentType;
    // A redirect led to a page where the engine asks for a person instead
    // of a robot (see isVerificationAddress). It is not followed: the fetch
    // ends there, not failed, with an empty body and no Content-Type. The
    // redirects before it are followed as usual.
    bool verificationDemanded = false;
};

// Blocks until the body has been read or the fetch has given up. A stop
// request aborts a fetch in flight at once. Safe to call from any number of
// threads at the same time, with the same jar or not. With a jar, the fetch
// sends the jar's cookies that match each request and keeps those that each
// response sets, along a redirect chain too; without one, it sends and keeps
// none.
FetchResult fetchPage(const RequestTarget& target, std::stop_token stop = {}, const FetchLimits& limits = {},
                      CookieJar* cookies = nullptr);

} // namespace kw
