#include "tools/offline_engine/engine_server.h"
#include "tools/offline_engine/era_page.h"
#include "tools/offline_engine/gbk_encode.h"
#include "tools/offline_engine/http_request.h"
#include "tools/offline_engine/result_page.h"
#include "tools/offline_engine/verification.h"
#include "tools/offline_engine/visitor_cookie.h"

#include <cstdlib>

namespace kw::engine {

namespace {

constexpr std::string_view OwnContentType = "text/html;charset=gb2312";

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
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

std::string headFor(int status, std::string_view contentType, std::optional<std::string> contentLength,
                    std::string_view extraHeaders = {})
{
    std::string head = "HTTP/1.0 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    head += "Server: BWS/1.0\r\nContent-Type: " + std::string(contentType) + "\r\n";
    if (contentLength)
        head += "Content-Length: " + *contentLength + "\r\n";
    head += extraHeaders;
    head += "Connection: close\r\n\r\n";
    return head;
}

bool verificationDue(const EngineOptions& options, const ResponseContext& context, bool carriedCookie)
{
    if (!options.verifyAfter)
        return false;
    return context.searchNumber > *options.verifyAfter || (context.searchNumber > 1 && !carriedCookie);
}

// The URL the client asked for, as a browser would put it in its address bar.
std::string requestUrl(std::string_view requestHead, std::string_view target, std::uint16_t port)
{
    if (target.starts_with("http://"))
        return std::string(target);
    const std::vector<std::string_view> hosts = headerValues(requestHead, "Host");
    const std::string host = hosts.empty() ? "127.0.0.1:" + std::to_string(port) : std::string(hosts.front());
    return "http://" + host + std::string(target);
}

EngineResponse verificationAnswer(const EngineOptions& options, std::string_view requestHead, std::string_view target,
                                  const ResponseContext& context, std::string_view cookieHeader)
{
    EngineResponse response;
    if (options.verifyAs == EngineOptions::Verification::Redirect) {
        const std::string location = verificationLocation(context.port, requestUrl(requestHead, target, context.port));
        response.body = "<html><body><a href=\"" + location + "\">Found</a></body></html>\r\n";
        response.head = headFor(302, VerificationContentType, std::to_string(response.body.size()),
                                "Location: " + location + "\r\n" + std::string(cookieHeader));
    } else {
        response.body = verificationPage();
        response.head = headFor(200, VerificationContentType, std::to_string(response.body.size()), cookieHeader);
    }
    return response;
}

// The keyword a search asks the graph about: wd as sent for the engine's
// own pages and in 2008, read as UTF-8 in the later eras.
std::optional<std::string> searchedKeyword(const std::string& word, const EngineOptions& options)
{
    if (options.era && speaksUtf8(*options.era))
        return gbkFromUtf8(word);
    return word;
}

// The result page for a search of word (percent-decoded, as sent) that
// the graph knows as query.
std::string searchPage(const KeywordGraph& graph, const std::string& word, const std::optional<std::string>& query,
                       const EngineOptions& options)
{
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

EngineResponse respond(const KeywordGraph& graph, std::string_view requestHead, const EngineOptions& options,
                       const ResponseContext& context, EngineRequest* record)
{
    const RequestTarget request = requestTarget(requestHead);
    const bool carriedCookie = carriesVisitorCookie(requestHead, context.cookieToken);
    const std::string cookieHeader =
        context.cookieToken.empty() || carriedCookie ? std::string() : setVisitorCookieHeader(context.cookieToken);
    EngineRequest unrecorded;
    EngineRequest& recorded = record ? *record : unrecorded;
    recorded = {std::string(requestHead), std::nullopt, std::nullopt, carriedCookie, false};

    const std::string_view contentType = options.era ? eraContentType(*options.era) : OwnContentType;
    EngineResponse response;
    int status = options.statusCode;
    if (request.path == "/s") {
        const std::string_view rawWord = queryParameter(request.queryString, "wd").value_or(std::string_view{});
        const std::string word = percentDecoded(rawWord);
        recorded.sentWord = word;
        recorded.query = searchedKeyword(word, options);
        if (verificationDue(options, context, carriedCookie)) {
            recorded.verification = true;
            return verificationAnswer(options, requestHead, request.target, context, cookieHeader);
        }
        const int hop = std::atoi(std::string(queryParameter(request.queryString, "hop").value_or("0")).c_str());
        if (hop < options.redirects) {
            const std::string location = "/s?wd=" + std::string(rawWord) + "&hop=" + std::to_string(hop + 1);
            response.body = "<html><body><a href=\"" + location + "\">moved</a></body></html>\r\n";
            response.head = headFor(302, contentType, std::to_string(response.body.size()),
                                    "Location: " + location + "\r\n" + cookieHeader);
            return response;
        }
        response.body = searchPage(graph, word, recorded.query, options);
    } else if (request.path == VerificationPath) {
        response.body = verificationPage();
        response.head = headFor(200, VerificationContentType, std::to_string(response.body.size()), cookieHeader);
        return response;
    } else if (request.path == "/" || request.path.empty()) {
        response.body = options.era ? eraHomePage(*options.era) : homePage();
    } else {
        status = 404;
        response.body = "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>\r\n";
    }

    if (response.body.size() < options.padTo)
        response.body += "<!--" + std::string(options.padTo - response.body.size(), 'x') + "-->";
    if (options.nulAt)
        response.body.insert(std::min(*options.nulAt, response.body.size()), 1, '\0');

    std::optional<std::string> contentLength;
    if (options.contentLengthValue)
        contentLength = options.contentLengthValue;
    else if (options.sendContentLength && !options.endlessBody)
        contentLength = std::to_string(response.body.size());
    response.head = headFor(status, contentType, contentLength, cookieHeader);
    response.endless = options.endlessBody;
    response.breakAfter = options.breakAfter;
    return response;
}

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
