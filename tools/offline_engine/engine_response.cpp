/*
 * Turns one HTTP request head into the engine's answer. respond parses the target, works out
 * whether to set the visitor cookie and fills in the request record. It then picks a search page,
 * suggestion JSON, the verification page, a home page, a 404 or the wall. Well-behaved bodies go
 * through wholeAnswer, which decides keep-alive from the request and gzips when the client accepts
 * it. The misbehaviour options instead build an answer that closes the connection and may carry a
 * wrong or missing length. The wall's redirect shapes use requestUrl to carry the requested URL
 * into links on this engine's port.
 */
#include "tools/offline_engine/engine_server.h"
#include "tools/offline_engine/era_page.h"
#include "tools/offline_engine/gbk_encode.h"
#include "tools/offline_engine/gzip.h"
#include "tools/offline_engine/http_request.h"
#include "tools/offline_engine/result_page.h"
#include "tools/offline_engine/verification.h"
#include "tools/offline_engine/visitor_cookie.h"

#include <cstdio>
#include <cstdlib>

namespace kw::engine {

namespace {

constexpr std::string_view OwnContentType = "text/html;charset=gb2312";

// Any code not listed, for example a statusCode option of 418, gets the generic phrase "Status",
// so the status line is still well formed.
std::string reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Whether the client wants the connection kept for its next request: an
// HTTP/1.1 request unless it says "close", an HTTP/1.0 one only when it
// says "keep-alive".
bool clientKeepsConnection(std::string_view requestHead)
{
    // The request line runs to the first CRLF; a head without one counts as a single request line.
    const std::string_view requestLine = requestHead.substr(0, requestHead.find("\r\n"));
    // The protocol version sets the default, and each Connection value below can override it, so
    // the last matching value wins.
    bool keep = requestLine.ends_with("HTTP/1.1");
    for (const std::string_view value : headerValues(requestHead, "Connection")) {
        // Matching is by substring, so a value holding both tokens counts as close; "eep-alive"
        // matches both Keep-alive and keep-alive.
        if (value.find("close") != std::string_view::npos || value.find("Close") != std::string_view::npos)
            keep = false;
        else if (value.find("eep-alive") != std::string_view::npos)
            keep = true;
    }
    return keep;
}

// The head of an answer; closes says whether the connection ends after it.
std::string headFor(int status, std::string_view contentType, std::optional<std::string> contentLength, bool closes,
                    std::string_view extraHeaders = {})
{
    // For example, status 404 gives "HTTP/1.1 404 Not Found\r\n".
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    head += "Server: BWS/1.1\r\nContent-Type: " + std::string(contentType) + "\r\n";
    // Without a length, the client can only find the end of the body when the connection ends, so
    // every caller here that passes nullopt also passes closes as true.
    if (contentLength)
        head += "Content-Length: " + *contentLength + "\r\n";
    // Each extra header must already end in CRLF, because it is appended verbatim ahead of the
    // Connection line and the blank line.
    head += extraHeaders;
    head += closes ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    return head;
}

// An answer whose body is whole and whose length is known, gzipped when the
// client accepts it.
EngineResponse wholeAnswer(int status, std::string_view contentType, std::string body, std::string_view requestHead,
                           std::string extraHeaders = {})
{
    EngineResponse response;
    // Decided before compression, so the same flag drives the Connection header and the caller's
    // choice to end the connection.
    response.closes = !clientKeepsConnection(requestHead);
    // An empty body stays uncompressed, so the empty wall shape goes out with Content-Length 0.
    if (!body.empty() && acceptsGzip(requestHead)) {
        body = gzipped(body);
        extraHeaders += "Content-Encoding: gzip\r\nVary: Accept-Encoding\r\n";
    }
    // The length is that of the body as sent, after any compression.
    response.head = headFor(status, contentType, std::to_string(body.size()), response.closes, extraHeaders);
    response.body = std::move(body);
    return response;
}

// The URL the client asked for, as a browser would put it in its address bar.
std::string requestUrl(std::string_view requestHead, std::string_view target, std::uint16_t port)
{
    // An absolute-form target already is the full URL.
    if (target.starts_with("http://"))
        return std::string(target);
    const std::vector<std::string_view> hosts = headerValues(requestHead, "Host");
    const std::string host = hosts.empty() ? "127.0.0.1:" + std::to_string(port) : std::string(hosts.front());
    return "http://" + host + std::string(target);
}

std::chrono::seconds retryAfterOf(const EngineOptions& options)
{
    // Without wallFor the 429 asks for 300 seconds; otherwise the wall's duration is rounded up,
    // so 1500 ms gives 2.
    if (!options.wallFor)
        return std::chrono::seconds(300);
    return std::chrono::ceil<std::chrono::seconds>(*options.wallFor);
}

// The wall in the shape the options ask for; its links point at the engine
// itself.
EngineResponse wallAnswer(const EngineOptions& options, std::string_view requestHead, std::string_view target,
                          const ResponseContext& context, const std::string& cookieHeader)
{
    // The requested URL is passed into the captcha location so that the redirect shapes can lead
    // back to it.
    const std::string requested = requestUrl(requestHead, target, context.port);
    switch (options.wallAs) {
    case WallShape::page:
        return wholeAnswer(200, VerificationContentType, verificationPage(), requestHead, cookieHeader);
    case WallShape::redirect:
    // Both redirect shapes share a body that links the location; they differ only in which captcha
    // URL is built.
    case WallShape::redirectV2: {
        const std::string location = options.wallAs == WallShape::redirect
                                         ? verificationLocation(context.port, requested)
                                         : verificationLocationV2(context.port, requested);
        return wholeAnswer(302, VerificationContentType,
                           "<html><body><a href=\"" + location + "\">Found</a></body></html>\r\n", requestHead,
                           "Location: " + location + "\r\n" + cookieHeader);
    }
    // There is no Location header here, so the captcha URL appears only in the body's link.
    case WallShape::bareRedirect:
        return wholeAnswer(302, VerificationContentType,
                           "<html><body><a href=\"" + verificationLocationV2(context.port, requested) +
                               "\">Found</a></body></html>\r\n",
                           requestHead, cookieHeader);
    case WallShape::link:
        return wholeAnswer(200, VerificationContentType, verificationLink(context.port), requestHead, cookieHeader);
    case WallShape::forbidden:
        return wholeAnswer(403, VerificationContentType, "<html><body>403 Forbidden</body></html>\r\n", requestHead,
                           cookieHeader);
    // The only extra header besides the cookie is Retry-After, whose value comes from
    // retryAfterOf.
    case WallShape::tooManyRequests:
        return wholeAnswer(429, VerificationContentType, "<html><body>429 Too Many Requests</body></html>\r\n",
                           requestHead,
                           "Retry-After: " + std::to_string(retryAfterOf(options).count()) + "\r\n" + cookieHeader);
    case WallShape::unavailable:
        return wholeAnswer(503, VerificationContentType, "<html><body>503 Service Unavailable</body></html>\r\n",
                           requestHead, cookieHeader);
    case WallShape::empty:
        // An empty body, which wholeAnswer sends uncompressed with Content-Length 0.
        return wholeAnswer(200, VerificationContentType, std::string(), requestHead, cookieHeader);
    }
    // Reached only for a WallShape value outside the enumerators; the response it returns has an
    // empty head.
    return {};
}

// A JSON string of UTF-8 text.
std::string jsonString(std::string_view utf8)
{
    std::string quoted = "\"";
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// The search box's suggestions for the word typed (UTF-8, as sent), as the
// real engine's box receives them; none for a word the graph cannot read.
std::string suggestionAnswer(const KeywordGraph& graph, const std::string& word,
                             const std::optional<std::string>& query)
{
    // q echoes the word as typed, and g collects the suggestions.
    std::string answer = "{\"q\":" + jsonString(word) + ",\"p\":false,\"g\":[";
    // A word the graph cannot read gives no GBK query, which leaves g empty rather than failing.
    const std::optional<std::vector<std::string>> suggested = query ? graph.suggestions(*query) : std::nullopt;
    for (std::size_t i = 0; suggested && i < suggested->size(); ++i) {
        if (i > 0)
            answer += ",";
        // sa numbers the suggestions from s_1, and each suggestion goes back from the graph's GBK
        // to UTF-8.
        answer += "{\"type\":\"sug\",\"sa\":\"s_" + std::to_string(i + 1) +
                  "\",\"q\":" + jsonString(utf8FromGbk((*suggested)[i])) + "}";
    }
    return answer + "]}";
}

// The keyword a search asks the graph about: wd as sent for the engine's
// own pages and in 2008, read as UTF-8 in the later eras.
std::optional<std::string> searchedKeyword(const std::string& word, const EngineOptions& options)
{
    // The conversion can yield nullopt, which searchPage then treats as an unreadable query.
    if (options.era && speaksUtf8(*options.era))
        return gbkFromUtf8(word);
    return word;
}

// The result page for a search of word (percent-decoded, as sent) that
// the graph knows as query.
std::string searchPage(const KeywordGraph& graph, const std::string& word, const std::optional<std::string>& query,
                       const EngineOptions& options)
{
    // Without an era, the engine's own pages ask the graph about the word as sent and ignore
    // query.
    if (!options.era)
        return word.empty() ? homePage() : resultPage(word, graph.relatedSearches(word));
    if (word.empty())
        return eraHomePage(*options.era);
    // A query the era cannot read finds nothing related, like a garbled
    // query on the real engine.
    if (!query)
        return eraPageForUnreadableQuery(*options.era, word);
    return eraPage(*options.era, *query, graph.relatedSearches(*query));
}

} // namespace

std::optional<WallShape> wallShapeNamed(std::string_view name)
{
    // The comparison is exact, so "Redirect" or "REDIRECT" finds nothing.
    static const std::pair<std::string_view, WallShape> names[] = {
        {"page", WallShape::page},
        {"redirect", WallShape::redirect},
        {"redirect-v2", WallShape::redirectV2},
        {"bare-redirect", WallShape::bareRedirect},
        {"link", WallShape::link},
        {"403", WallShape::forbidden},
        {"429", WallShape::tooManyRequests},
        {"503", WallShape::unavailable},
        {"empty", WallShape::empty},
    };
    for (const auto& [spelled, shape] : names) {
        if (spelled == name)
            return shape;
    }
    return std::nullopt;
}

EngineResponse respond(const KeywordGraph& graph, std::string_view requestHead, const EngineOptions& options,
                       const ResponseContext& context, EngineRequest* record)
{
    const RequestTarget request = requestTarget(requestHead);
    // The cookie is set only when the engine has a token and the request did not bring it back, so
    // a returning client gets no second Set-Cookie.
    const bool carriedCookie = carriesVisitorCookie(requestHead, context.cookieToken);
    const std::string cookieHeader =
        context.cookieToken.empty() || carriedCookie ? std::string() : setVisitorCookieHeader(context.cookieToken);
    EngineRequest unrecorded;
    // Without a record, the fields go into a local throwaway, so the code below never has to check
    // for null.
    EngineRequest& recorded = record ? *record : unrecorded;
    // Assigned whole, so a reused record keeps nothing from an earlier request. query and sentWord
    // stay nullopt outside /s and the suggestion path.
    recorded = {std::string(requestHead), std::nullopt, std::nullopt, carriedCookie, false, false};

    // Chosen up front, so the search page, the /s redirects and the 404 share one content type.
    const std::string_view contentType = options.era ? eraContentType(*options.era) : OwnContentType;
    // The configured status applies to pages, the home page and suggestions; the 404 branch
    // overwrites it, and redirects and verification use their own codes.
    int status = options.statusCode;
    std::string body;
    if (request.path == "/s") {
        // A missing wd counts as empty, which leads to the home page.
        const std::string_view rawWord = queryParameter(request.queryString, "wd").value_or(std::string_view{});
        const std::string word = percentDecoded(rawWord);
        recorded.sentWord = word;
        recorded.query = searchedKeyword(word, options);
        // The wall is checked after the query is recorded, so a walled search still shows what it
        // asked for.
        if (context.walled) {
            recorded.verification = true;
            return wallAnswer(options, requestHead, request.target, context, cookieHeader);
        }
        // hop counts the redirects already taken, and atoi gives 0 for a missing or non-numeric
        // one. With redirects set to 2, the client goes from hop 0 to 1 to 2 and only then gets
        // the page.
        const int hop = std::atoi(std::string(queryParameter(request.queryString, "hop").value_or("0")).c_str());
        if (hop < options.redirects) {
            // rawWord stays undecoded, so the next URL carries the same percent-encoding as the
            // first.
            const std::string location = "/s?wd=" + std::string(rawWord) + "&hop=" + std::to_string(hop + 1);
            return wholeAnswer(302, contentType, "<html><body><a href=\"" + location + "\">moved</a></body></html>\r\n",
                               requestHead, "Location: " + location + "\r\n" + cookieHeader);
        }
        body = searchPage(graph, word, recorded.query, options);
    } else if (request.path == SuggestionPath) {
        // The search box sends the keyword in UTF-8 whatever the era, and
        // gets JSON in UTF-8.
        const std::string word = percentDecoded(queryParameter(request.queryString, "wd").value_or(std::string_view{}));
        recorded.sentWord = word;
        // Unlike /s, the word is read as UTF-8 whatever the era.
        recorded.query = gbkFromUtf8(word);
        recorded.suggestion = true;
        if (context.walled) {
            recorded.verification = true;
            return wallAnswer(options, requestHead, request.target, context, cookieHeader);
        }
        // Suggestions skip the padding, the NUL byte and the misbehaviour options below.
        return wholeAnswer(status, SuggestionContentType, suggestionAnswer(graph, word, recorded.query), requestHead,
                           cookieHeader);
    } else if (isVerificationPath(request.path)) {
        // Served with 200 whatever statusCode is, and never walled.
        return wholeAnswer(200, VerificationContentType, verificationPage(), requestHead, cookieHeader);
    } else if (request.path == "/" || request.path.empty()) {
        body = options.era ? eraHomePage(*options.era) : homePage();
    } else {
        status = 404;
        body = "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>\r\n";
    }

    // The padding is an HTML comment that adds 7 bytes beyond its x's: a 100-byte body with padTo
    // 150 grows to 157.
    if (body.size() < options.padTo)
        body += "<!--" + std::string(options.padTo - body.size(), 'x') + "-->";
    // An offset beyond the body is clamped to its end, so the NUL is appended.
    if (options.nulAt)
        body.insert(std::min(*options.nulAt, body.size()), 1, '\0');

    // Any one of these forces the raw path below; latency alone does not.
    const bool misbehaving =
        options.contentLengthValue || !options.sendContentLength || options.endlessBody || options.breakAfter;
    if (!misbehaving)
        return wholeAnswer(status, contentType, std::move(body), requestHead, cookieHeader);

    // Misbehaving answers go as they are, and the connection ends with them.
    EngineResponse response;
    std::optional<std::string> contentLength;
    // An explicit contentLengthValue comes first, then the true length when lengths are sent and
    // the body is finite; otherwise no length is sent.
    if (options.contentLengthValue)
        contentLength = options.contentLengthValue;
    else if (options.sendContentLength && !options.endlessBody)
        contentLength = std::to_string(body.size());
    response.closes = true;
    response.head = headFor(status, contentType, contentLength, true, cookieHeader);
    response.body = std::move(body);
    response.endless = options.endlessBody;
    response.breakAfter = options.breakAfter;
    return response;
}

// A default ResponseContext has an empty token and walled false, so no cookie is set and no wall
// stands; its port is 0.
EngineResponse respond(const KeywordGraph& graph, std::string_view requestHead, const EngineOptions& options,
                       std::optional<std::string>* query)
{
    EngineRequest recorded;
    EngineResponse response = respond(graph, requestHead, options, ResponseContext{}, &recorded);
    if (query)
        *query = recorded.query;
    return response;
}

} // namespace kw::engine
