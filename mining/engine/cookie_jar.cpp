#include "mining/engine/cookie_jar.h"

#include "mining/engine/client_context.h"
#include "mining/engine/client_handles.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace kw {

// The client's share handle and a lock for each kind of data the client
// may guard with it (the share itself and the cookies, here).
struct CookieJar::Share {

    // Before the handle: closing the handle still takes its locks.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    ShareHandle handle;
    // A handle that makes no transfer and tends the jar; it leaves the
    // share before the share goes.
    EasyHandle keeper;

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
    share_->keeper.reset(curl_easy_init());
    if (!share_->keeper || !shareWith(share_->keeper.get()))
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

namespace {

// One cookie as the client lists it: a line of the cookie file format, its
// fields separated by tabs (host, subdomains, path, secure, expiry, name,
// value).
struct ListedCookie {
    std::string line;
    std::size_t expiryAt = 0; // where the expiry field begins in the line
    std::size_t expiryLength = 0;
    std::string host;
    std::string key; // host, path and name
    std::size_t nameAndValueBytes = 0;
};

std::optional<ListedCookie> listedCookie(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
        if (tab == std::string_view::npos || fields.size() == 7)
            break;
        from = tab + 1;
    }
    if (fields.size() < 7)
        return std::nullopt;
    std::string_view host = fields[0];
    if (host.starts_with("#HttpOnly_"))
        host.remove_prefix(10);
    const std::string hostName(host.starts_with('.') ? host.substr(1) : host);
    return ListedCookie{std::string(line),
                        static_cast<std::size_t>(fields[4].data() - line.data()),
                        fields[4].size(),
                        hostName,
                        hostName + '\t' + std::string(fields[2]) + '\t' + std::string(fields[5]),
                        fields[5].size() + fields[6].size()};
}

} // namespace

void CookieJar::keepWithinBounds()
{
    curl_slist* raw = nullptr;
    if (!share_->keeper || curl_easy_getinfo(share_->keeper.get(), CURLINFO_COOKIELIST, &raw) != CURLE_OK)
        return;
    const StringList list(raw);

    std::lock_guard lock(agesMutex_);
    struct Aged {
        ListedCookie cookie;
        std::uint64_t firstSeen;
    };
    std::vector<Aged> held;
    std::map<std::string, std::uint64_t> stillHeld;
    for (const curl_slist* item = list.get(); item; item = item->next) {
        std::optional<ListedCookie> cookie = listedCookie(item->data);
        if (!cookie)
            continue;
        const auto [known, added] = firstSeen_.try_emplace(cookie->key, cookiesSeen_);
        if (added)
            ++cookiesSeen_;
        stillHeld.insert(*known);
        held.push_back({std::move(*cookie), known->second});
    }
    firstSeen_ = std::move(stillHeld);

    // Newest first: each is kept while its host and the jar have room.
    std::sort(held.begin(), held.end(), [](const Aged& a, const Aged& b) { return a.firstSeen > b.firstSeen; });
    std::map<std::string, std::size_t> perHost;
    std::vector<const ListedCookie*> kept;
    for (const Aged& aged : held) {
        std::size_t& ofHost = perHost[aged.cookie.host];
        if (aged.cookie.nameAndValueBytes <= MaxCookieBytes && ofHost < MaxCookiesPerHost && kept.size() < MaxCookies) {
            ++ofHost;
            kept.push_back(&aged.cookie);
        } else {
            firstSeen_.erase(aged.cookie.key);
        }
    }
    if (kept.size() == held.size())
        return;
    // The jar forgets them all and takes back those kept, oldest first,
    // through a handle of its own: the client takes no more cookies
    // through a transfer's handle than the transfer's answer could set.
    CURL* keeper = share_->keeper.get();
    curl_easy_setopt(keeper, CURLOPT_COOKIELIST, "ALL");
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        curl_easy_setopt(keeper, CURLOPT_COOKIELIST, (*it)->line.c_str());
}

} // namespace kw
