#include "mining/engine/fetch.h"

#include "mining/engine/client_context.h"
#include "mining/engine/client_handles.h"
#include "mining/engine/cookie_jar.h"
#include "mining/engine/redirect_target.h"
#include "mining/engine/retry_after.h"
#include "mining/engine/verification_address.h"
#include "text/ascii.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <new>

namespace kw {

namespace {

// The request runs in the client's multi handle, so that the waiting loop
// is ours and a stop request can wake it. Leaving the scope takes the
// request out of the multi handle, whose connection cache keeps the
// connection for the next request.
class Attachment {
public:
    Attachment(CURLM* multi, CURL* easy)
        : multi_(multi), easy_(easy), attached_(curl_multi_add_handle(multi, easy) == CURLM_OK)
    {
    }
    ~Attachment()
    {
        if (attached_)
            curl_multi_remove_handle(multi_, easy_);
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    bool attached() const { return attached_; }

private:
    CURLM* multi_;
    CURL* easy_;
    bool attached_;
};

struct Transfer {
    CURL* easy = nullptr;
    std::size_t largestBody = 0;
    Bytes body;
    bool bodyCut = false;
    // Of the latest answer:
    bool headersComplete = false;
    int statusCode = 0;
    std::optional<std::string> location;
    std::optional<std::string> contentType;
    std::optional<std::chrono::seconds> retryAfter;
    bool verificationDemanded = false;
    bool unsafeLocation = false;
    std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();
};

// The three digits after the version of a status line; 0 when there are
// none.
int statusCodeOf(std::string_view statusLine)
{
    const std::size_t space = statusLine.find(' ');
    if (space == std::string_view::npos || statusLine.size() < space + 4)
        return 0;
    int code = 0;
    for (char c : statusLine.substr(space + 1, 3)) {
        if (c < '0' || c > '9')
            return 0;
        code = code * 10 + (c - '0');
    }
    return code;
}

// The client follows a 3xx answer whose Location is not empty.
bool isRedirect(const Transfer& transfer)
{
    return transfer.statusCode >= 300 && transfer.statusCode <= 399 && transfer.location && !transfer.location->empty();
}

bool leadsToVerification(const Transfer& transfer)
{
    char* responseUrl = nullptr;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &responseUrl) != CURLE_OK || !responseUrl)
        return false;
    const std::optional<std::string> target = redirectTarget(responseUrl, *transfer.location);
    return target && isVerificationAddress(*target);
}

// The value of a header line that starts with name (which ends with its
// colon), without the line's end and the white space around it; nullopt for
// a line of another header.
std::optional<std::string_view> headerValue(std::string_view line, std::string_view name)
{
    if (!startsWithIgnoringAsciiCase(line, name))
        return std::nullopt;
    std::string_view value = line.substr(name.size());
    if (value.ends_with("\r\n"))
        value.remove_suffix(2);
    else if (value.ends_with("\n"))
        value.remove_suffix(1);
    return trimmed(value);
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    transfer.lastByte = std::chrono::steady_clock::now();
    try {
        // Each answer of a redirect chain starts with its status line; only
        // the last answer's headers count.
        if (line.starts_with("HTTP/")) {
            transfer.headersComplete = false;
            transfer.statusCode = statusCodeOf(line);
            transfer.location.reset();
            transfer.contentType.reset();
            transfer.retryAfter.reset();
        } else if (line == "\r\n" || line == "\n") {
            transfer.headersComplete = true;
            if (isRedirect(transfer)) {
                // The page it leads to has the type that counts.
                transfer.contentType.reset();
                // A page that asks for a person would only be asked again
                // and again: the fetch ends before requesting it.
                if (leadsToVerification(transfer)) {
                    transfer.verificationDemanded = true;
                    return 0;
                }
            }
        } else if (const auto location = headerValue(line, "Location:"); location && !transfer.location) {
            // A bare CR or LF inside makes the address mean one thing here
            // and another to the client: such a redirect goes nowhere.
            if (location->find_first_of("\r\n") != std::string_view::npos) {
                transfer.unsafeLocation = true;
                return 0;
            }
            // The client, too, goes where the first Location points.
            transfer.location = std::string(*location);
        } else if (const auto type = headerValue(line, "Content-Type:")) {
            // The client, too, takes the last one.
            transfer.contentType = std::string(*type);
        } else if (const auto retry = headerValue(line, "Retry-After:")) {
            transfer.retryAfter = retryAfterOf(*retry);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return line.size();
}

size_t onBodyBytes(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    transfer.lastByte = std::chrono::steady_clock::now();
    try {
        const std::size_t room = transfer.largestBody - transfer.body.size();
        if (length > room) {
            transfer.body.append(data, room);
            transfer.bodyCut = true;
            return 0; // ends the transfer with a write error
        }
        transfer.body.append(data, length);
    } catch (const std::bad_alloc&) {
        return 0; // what came so far is the result
    }
    return length;
}

// The target as the client's URL handle, for the client to connect, to
// write the request line and to resolve redirects against. The client's
// setters of the path and the query rewrite every %XX in them to lower
// case, and only its parser takes them as they are: so the handle is made
// by parsing the one URL that the target's parts spell out. The object name
// is already encoded, and dot segments stay (CURLU_PATH_AS_IS), so it goes
// on the request line byte for byte. The user name and password go by their
// own options (see fetch).
UrlHandle clientUrlFor(const RequestTarget& target)
{
    UrlHandle url(curl_url());
    if (!url)
        return nullptr;
    const std::string spelledOut =
        target.scheme + "://" + target.host + ":" + std::to_string(target.port) + target.objectName;
    if (curl_url_set(url.get(), CURLUPART_URL, spelledOut.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK)
        return nullptr;
    return url;
}

StringList requestHeaders(std::string_view acceptWhat)
{
    StringList headers;
    const std::string accept = "Accept: " + std::string(acceptWhat);
    const std::string language = "Accept-Language: " + std::string(FetchAcceptLanguage);
    for (const std::string& header : {accept, language}) {
        curl_slist* extended = curl_slist_append(headers.get(), header.c_str());
        if (!extended)
            return nullptr;
        (void)headers.release();
        headers.reset(extended);
    }
    return headers;
}

} // namespace

// The client's handles, made once and kept, so that the connection cache
// of the multi handle keeps the connection between requests.
struct HttpClient::Handles {
    MultiHandle multi;
    EasyHandle easy;
    StringList pageHeaders;
    StringList dataHeaders;
    UrlHandle url; // of the request in flight, which the easy handle points at
    bool ready = false;
};

HttpClient::HttpClient(CookieJar* cookies) : cookies_(cookies), handles_(std::make_unique<Handles>())
{
    if (!openClientContext())
        return;
    Handles& h = *handles_;
    h.multi.reset(curl_multi_init());
    h.easy.reset(curl_easy_init());
    try {
        h.pageHeaders = requestHeaders(FetchAccept);
        h.dataHeaders = requestHeaders(FetchAcceptData);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!h.multi || !h.easy || !h.pageHeaders || !h.dataHeaders)
        return;
    CURL* easy = h.easy.get();
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // HTTP/2 over TLS where the server offers it, HTTP/1.1 otherwise.
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    set(CURLOPT_HTTPGET, 1L);
    // The client parses a redirect's Location itself: its dot segments
    // stay as well, like the first request's.
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_USERAGENT, FetchUserAgent.data());
    // Every encoding the client can decode; the body comes decoded.
    set(CURLOPT_ACCEPT_ENCODING, "");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // A stop while a name is being looked up leaves the look-up to finish
    // on its own thread instead of waiting for it.
    set(CURLOPT_QUICK_EXIT, 1L);
    set(CURLOPT_HEADERFUNCTION, &onHeaderLine);
    set(CURLOPT_WRITEFUNCTION, &onBodyBytes);
    if (cookies_ && !cookies_->shareWith(easy))
        ok = false;
    // Proxy: left to the client's default, which takes the proxy settings
    // of the environment (http_proxy, https_proxy, no_proxy).
    h.ready = ok;
}

HttpClient::~HttpClient() = default;

FetchResult HttpClient::fetch(const RequestTarget& target, std::stop_token stop, const FetchLimits& limits,
                              const RequestManner& manner)
{
    const std::lock_guard lock(mutex_);
    FetchResult result;
    Handles& h = *handles_;
    if (!h.ready || stop.stop_requested())
        return result;

    Transfer transfer;
    transfer.largestBody = limits.largestBody;
    try {
        h.url = clientUrlFor(target);
    } catch (const std::bad_alloc&) {
        return result;
    }
    CURL* easy = h.easy.get();
    transfer.easy = easy;
    bool ok = h.url != nullptr;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    set(CURLOPT_CURLU, h.url.get());
    set(CURLOPT_HTTPHEADER, (manner.kind == RequestManner::Kind::data ? h.dataHeaders : h.pageHeaders).get());
    set(CURLOPT_REFERER, manner.referer.empty() ? nullptr : manner.referer.c_str());
    set(CURLOPT_HEADERDATA, &transfer);
    set(CURLOPT_WRITEDATA, &transfer);
    set(CURLOPT_MAXREDIRS, limits.largestRedirectCount);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    // Taken from a URL, the client would percent-decode them first.
    set(CURLOPT_USERNAME, target.userName.empty() ? nullptr : target.userName.c_str());
    set(CURLOPT_PASSWORD, target.password.empty() ? nullptr : target.password.c_str());
    if (!ok)
        return result;

    Attachment attachment(h.multi.get(), easy);
    if (!attachment.attached())
        return result;
    CURLM* multi = h.multi.get();
    std::stop_callback wakeOnStop(stop, [multi] { curl_multi_wakeup(multi); });

    const auto deadline = std::chrono::steady_clock::now() + limits.longestFetch;
    bool gaveUp = false;
    for (int running = 1;;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            gaveUp = true;
            break;
        }
        if (!running)
            break;
        const auto now = std::chrono::steady_clock::now();
        const auto stalledFor = now - transfer.lastByte;
        if (stop.stop_requested() || stalledFor >= limits.stallTimeout || now >= deadline) {
            gaveUp = true;
            break;
        }
        // Wake when the nearer bound runs out, and at least once a second
        // for the client's own timers.
        const auto untilGivingUp =
            std::chrono::ceil<std::chrono::milliseconds>(std::min(limits.stallTimeout - stalledFor, deadline - now));
        const int pollTimeout = static_cast<int>(std::clamp<long long>(untilGivingUp.count(), 1, 1000));
        if (curl_multi_poll(multi, nullptr, 0, pollTimeout, nullptr) != CURLM_OK) {
            gaveUp = true;
            break;
        }
    }

    CURLcode outcome = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE)
            outcome = message->data.result;
    }
    if (cookies_)
        cookies_->keepWithinBounds();

    result.status = transfer.statusCode;
    if (transfer.verificationDemanded) {
        // The redirect was read whole; that it leads nowhere useful is the
        // answer, and no page comes with it.
        result.verificationDemanded = true;
        result.failed = false;
        return result;
    }
    result.failed =
        gaveUp || outcome != CURLE_OK || transfer.bodyCut || transfer.unsafeLocation || !transfer.headersComplete;
    result.body = std::move(transfer.body);
    result.contentType = std::move(transfer.contentType);
    result.retryAfter = transfer.retryAfter;
    return result;
}

FetchResult fetchPage(const RequestTarget& target, std::stop_token stop, const FetchLimits& limits, CookieJar* cookies)
{
    HttpClient client(cookies);
    return client.fetch(target, stop, limits);
}

} // namespace kw
