#pragma once
// The cookies that servers set, kept in memory for as long as the jar lives
// and never read from or written to a file. A fetch given the jar sends the
// cookies that match its request, as a browser does, and keeps those that
// its responses set. Any number of fetches may use one jar at the same time.

#include <memory>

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

private:
    struct Share;
    std::unique_ptr<Share> share_;
};

} // namespace kw
