#include "mining/engine/cookie_jar.h"

#include "mining/engine/client_context.h"

#include <curl/curl.h>

#include <array>
#include <mutex>
#include <stdexcept>

namespace kw {

// The client's share handle and a lock for each kind of data the client
// may guard with it (the share itself and the cookies, here).
struct CookieJar::Share {
    struct ShareCleanup {
        void operator()(CURLSH* share) const { curl_share_cleanup(share); }
    };

    // Before the handle: closing the handle still takes its locks.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    std::unique_ptr<CURLSH, ShareCleanup> handle;

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Share*>(user)->locks[static_cast<std::size_t>(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user)
    {
        static_cast<Share*>(user)->locks[static_cast<std::size_t>(data)].unlock();
    }
};

CookieJar::CookieJar() : share_(std::make_unique<Share>())
{
    if (!openClientContext())
        throw std::runtime_error("the HTTP client could not be opened for a cookie jar");
    share_->handle.reset(curl_share_init());
    CURLSH* share = share_->handle.get();
    if (!share || curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Share::lock) != CURLSHE_OK ||
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Share::unlock) != CURLSHE_OK ||
        curl_share_setopt(share, CURLSHOPT_USERDATA, share_.get()) != CURLSHE_OK ||
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK)
        throw std::runtime_error("the HTTP client could not make a cookie jar");
}

CookieJar::~CookieJar() = default;

bool CookieJar::shareWith(void* clientTransfer) const
{
    CURL* easy = static_cast<CURL*>(clientTransfer);
    // A cookie file named "" switches the transfer's cookie engine on
    // without reading any file; no cookie jar file is ever named, so none is
    // written.
    return curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "") == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_SHARE, share_->handle.get()) == CURLE_OK;
}

} // namespace kw
