#pragma once
// The cookies that servers set, kept in memory for as long as the jar lives
// and never read from or written to a file. A fetch given the jar sends the
// cookies that match its request, as a browser does, and keeps those that
// its responses set. Any number of fetches may use one jar at the same time.
// Like a browser's, the jar keeps at most MaxCookiesPerHost cookies of a
// host and MaxCookies in all, each of at most MaxCookieBytes; the oldest go
// first.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kw {

class CookieJar {
public:
    // Throws std::runtime_error when the HTTP client cannot make the jar.
    CookieJar();
    // Every fetch that uses the jar must have returned.
    ~CookieJar();
    // The client's transfers hold the jar's address.
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;
    CookieJar(CookieJar&&) = delete;
    CookieJar& operator=(CookieJar&&) = delete;

    // Makes a transfer of the client (its easy handle, a CURL*) send and
    // keep its cookies in this jar. False when the client refuses.
    bool shareWith(void* clientTransfer) const;

    // After a transfer that shares the jar has ended: drops what goes past
    // the bounds, oldest first.
    void keepWithinBounds();

    static constexpr std::size_t MaxCookiesPerHost = 50;
    static constexpr std::size_t MaxCookies = 1000;
    // Of a cookie's name and value together.
    static constexpr std::size_t MaxCookieBytes = 4096;

private:
    struct Share;
    std::unique_ptr<Share> share_;

    std::mutex agesMutex_;
    // When each cookie (host, path and name) was first seen, counted in
    // cookies; forgotten with the cookie.
    std::map<std::string, std::uint64_t> firstSeen_;
    std::uint64_t cookiesSeen_ = 0;
};

} // namespace kw
