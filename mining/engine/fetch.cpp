#include "mining/engine/fetch.h"

#include "text/ascii.h"

#include "mining/engine/client_context.h"
#include "mining/engine/content_length.h"
#include "mining/engine/cookie_jar.h"
#include "mining/engine/redirect_target.h"
#include "mining/engine/verification_address.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

namespace kw {

namespace {

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct HeaderListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListCleanup>;
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;

// The request runs in a multi handle of its own, so that the waiting loop
// is ours and a stop request can wake it. Leaving the scope takes the
// request out of the multi handle before either is closed.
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
    // Of the latest response:
    bool headersComplete = false;
    int statusCode = 0;
    bool contentLengthSeen = false;
    std::optional<std::string> location;
    std::optional<std::string> contentType;
    std::optional<std::size_t> announcedLength;
    bool announcedLengthReached = false;
    bool verificationDemanded = false;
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

// The client follows a 3xx response whose Location is not empty.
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

size_t onHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    transfer.lastByte = std::chrono::steady_clock::now();
    try {
        // Each response of a redirect chain starts with its status line;
        // only the last response's headers count.
        if (line.starts_with("HTTP/")) {
            transfer.headersComplete = false;
            transfer.statusCode = statusCodeOf(line);
            transfer.contentLengthSeen = false;
            transfer.announcedLength.reset();
            transfer.location.reset();
            transfer.contentType.reset();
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
        } else if (startsWithIgnoringAsciiCase(line, "Content-Length:") && !transfer.contentLengthSeen) {
            // The first one counts, even when it announces nothing.
            transfer.contentLengthSeen = true;
            transfer.announcedLength = announcedBodyLength(trimmed(line.substr(15)));
        } else if (startsWithIgnoringAsciiCase(line, "Location:") && !transfer.location) {
            // The client, too, goes where the first Location points.
            transfer.location = std::string(trimmed(line.substr(9)));
        } else if (startsWithIgnoringAsciiCase(line, "Content-Type:")) {
            // The client, too, takes the last one.
            transfer.contentType = std::string(trimmed(line.substr(13)));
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
        // A body ends at its announced length, even when the server sends
        // more or keeps the connection open.
        if (transfer.announcedLength && *transfer.announcedLength <= transfer.largestBody) {
            const std::size_t due = *transfer.announcedLength - transfer.body.size();
            if (length >= due) {
                transfer.body.append(data, due);
                transfer.announcedLengthReached = true;
                return 0; // complete: the transfer ends here
            }
        }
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
// own options (see configure).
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

HeaderList requestHeaders()
{
    HeaderList headers;
    // One Accept header replaces the client's own. A header named with
    // nothing after its colon is one the client leaves out: through a proxy
    // it would otherwise ask for a persistent connection, which a fetch of
    // one page never uses.
    for (const char* header : {"Accept: */*", "Proxy-Connection:"}) {
        curl_slist* extended = curl_slist_append(headers.get(), header);
        if (!extended)
            return nullptr;
        (void)headers.release();
        headers.reset(extended);
    }
    return headers;
}

bool configure(CURL* easy, CURLU* url, const RequestTarget& target, curl_slist* headers, Transfer& transfer,
               const FetchLimits& limits)
{
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    set(CURLOPT_CURLU, url);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    set(CURLOPT_HTTPGET, 1L);
    // The client parses a redirect's Location itself: its dot segments
    // stay as well, like the first request's.
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_USERAGENT, FetchUserAgent.data());
    set(CURLOPT_HTTPHEADER, headers);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, limits.largestRedirectCount);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    set(CURLOPT_NOSIGNAL, 1L);
    // The client would refuse a response whose Content-Length is negative or
    // not a number; such a body is read to the end of the connection like
    // one without a length. The announced length is kept by onBodyBytes.
    set(CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    // The client fixes its receive buffer before the transfer starts, when
    // the length is not known yet (it refuses a new size during a transfer),
    // so it gets the largest read size that any response can ask for.
    set(CURLOPT_BUFFERSIZE, static_cast<long>(LargestReadSize));
    set(CURLOPT_HEADERFUNCTION, &onHeaderLine);
    set(CURLOPT_HEADERDATA, &transfer);
    set(CURLOPT_WRITEFUNCTION, &onBodyBytes);
    set(CURLOPT_WRITEDATA, &transfer);
    // Taken from a URL, the client would percent-decode them first.
    if (!target.userName.empty())
        set(CURLOPT_USERNAME, target.userName.c_str());
    if (!target.password.empty())
        set(CURLOPT_PASSWORD, target.password.c_str());
    // Proxy: left to the client's default, which takes the proxy settings
    // of the environment (http_proxy, https_proxy, no_proxy).
    return ok;
}

} // namespace

FetchResult fetchPage(const RequestTarget& target, std::stop_token stop, const FetchLimits& limits, CookieJar* cookies)
{
    FetchResult result;
    if (!openClientContext())
        return result;

    Transfer transfer;
    transfer.largestBody = limits.largestBody;
    UrlHandle url;
    HeaderList headers;
    try {
        url = clientUrlFor(target);
        headers = requestHeaders();
    } catch (const std::bad_alloc&) {
        return result;
    }
    MultiHandle multi(curl_multi_init());
    EasyHandle easy(curl_easy_init());
    if (!url || !multi || !easy || !headers ||
        !configure(easy.get(), url.get(), target, headers.get(), transfer, limits))
        return result;
    transfer.easy = easy.get();
    if (cookies && !cookies->shareWith(easy.get()))
        return result;
    Attachment attachment(multi.get(), easy.get());
    if (!attachment.attached())
        return result;
    std::stop_callback wakeOnStop(stop, [&multi] { curl_multi_wakeup(multi.get()); });

    const auto deadline = std::chrono::steady_clock::now() + limits.longestFetch;
    bool gaveUp = false;
    for (int running = 1;;) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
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
        if (curl_multi_poll(multi.get(), nullptr, 0, pollTimeout, nullptr) != CURLM_OK) {
            gaveUp = true;
            break;
        }
    }

    CURLcode outcome = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE)
            outcome = message->data.result;
    }

    if (transfer.verificationDemanded) {
        // The redirect was read whole; that it leads nowhere useful is the
        // answer, and no page comes with it.
        result.verificationDemanded = true;
        result.failed = false;
    } else {
        const bool complete =
            transfer.announcedLengthReached || (outcome == CURLE_OK && !transfer.announcedLength && !transfer.bodyCut);
        result.failed = gaveUp || !complete || !transfer.headersComplete;
        result.body = std::move(transfer.body);
        result.contentType = std::move(transfer.contentType);
    }
    return result;
}

} // namespace kw
