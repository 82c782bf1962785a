// The page fetch against the offline engine and against a fault server that
// misbehaves on purpose: what comes back, whether it counts as failed, what
// goes out on the wire, and how long a fetch may wait.
#include "mining/engine/fetch.h"
#include "support/engine_fixture.h"
#include "support/fault_server.h"
#include "support/gbk.h"
#include "support/request_targets.h"
#include "tools/offline_engine/result_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <future>
#include <map>
#include <thread>

namespace kw {
namespace {

using namespace std::chrono_literals;
using engine::EngineOptions;
using test::FaultServer;
using test::gbk;
using test::searchTargetOf;
using test::targetOf;

// One keyword graph is built on first use and shared by every engine in this file, so a query's
// expected page is the same wherever it is computed.
std::shared_ptr<engine::SyntheticKeywordGraph> sharedGraph()
{
    static const auto graph = std::make_shared<engine::SyntheticKeywordGraph>();
    return graph;
}

// This is the byte-for-byte reference for a query: the offline engine's result page, built from
// the shared graph's related searches.
std::string expectedPage(std::string_view query)
{
    return engine::resultPage(query, sharedGraph()->relatedSearches(query));
}

// A fetch's result next to how long it took.
struct TimedFetch {
    FetchResult result;
    std::chrono::milliseconds took;
};

// Fetches with the given limits and stop token and measures the elapsed time on the steady clock,
// so tests can bound how long a fetch waited.
TimedFetch timedFetch(std::string_view url, const FetchLimits& limits = {}, std::stop_token stop = {})
{
    const auto started = std::chrono::steady_clock::now();
    FetchResult result = fetchPage(targetOf(url), stop, limits);
    return {std::move(result),
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)};
}

TEST(FetchFromEngine, ReturnsTheResultPageByteForByte)
{
    test::RunningEngine engine(sharedGraph());
    const std::string keyword = gbk(u8"手机价格");
    // The keyword ends in the CRLF a found keyword carries. The engine's recorded query equals the
    // keyword without it, so searchTargetOf leaves it out of the target.
    const FetchResult fetched = fetchPage(searchTargetOf(engine->searchUrlPrefix(), keyword + "\r\n"));
    EXPECT_FALSE(fetched.failed);
    EXPECT_EQ(fetched.body.view(), expectedPage(keyword));
    ASSERT_EQ(engine->requestCount(), 1u);
    EXPECT_EQ(engine->requests()[0].query, keyword);
}

TEST(FetchFromEngine, ErrorPagesAreReturnedLikeAnyOther)
{
    // An error status is no failure: for 404, 500 and 503 the fetch succeeds and returns the page
    // the engine sent with that status.
    for (int status : {404, 500, 503}) {
        EngineOptions options;
        options.statusCode = status;
        test::RunningEngine engine(sharedGraph(), options);
        const FetchResult fetched = fetchPage(targetOf(engine->searchUrlPrefix() + "abc"));
        EXPECT_FALSE(fetched.failed) << status;
        EXPECT_EQ(fetched.body.view(), expectedPage("abc")) << status;
    }
}

TEST(FetchFromEngine, TheWholeBodyComesBackWithOrWithoutALength)
{
    struct Case {
        const char* name;
        EngineOptions options;
        std::size_t bodySize; // 0: the plain page
    };
    EngineOptions noLength;
    noLength.sendContentLength = false;
    EngineOptions noLengthLarge = noLength;
    noLengthLarge.padTo = 300000;
    EngineOptions large;
    large.padTo = 500000;
    // For bodySize 0 the size is not checked. In every case the body must start with the first
    // 1000 bytes of the plain page, whether or not a length was sent.
    const std::vector<Case> cases = {
        {"no Content-Length", noLength, 0},
        {"no Content-Length, 300000 bytes", noLengthLarge, 300007},
        {"Content-Length 500000", large, 500007},
    };
    for (const Case& c : cases) {
        test::RunningEngine engine(sharedGraph(), c.options);
        const FetchResult fetched = fetchPage(targetOf(engine->searchUrlPrefix() + "abc"));
        EXPECT_FALSE(fetched.failed) << c.name;
        if (c.bodySize != 0) {
            EXPECT_EQ(fetched.body.size(), c.bodySize) << c.name;
        }
        EXPECT_TRUE(fetched.body.view().starts_with(expectedPage("abc").substr(0, 1000))) << c.name;
    }
}

TEST(FetchFromEngine, NulBytesStayInTheBodyAndEndThePageText)
{
    EngineOptions options;
    // The engine puts a NUL byte at offset 100, which is why the expected page gets one inserted
    // there.
    options.nulAt = 100;
    test::RunningEngine engine(sharedGraph(), options);
    const FetchResult fetched = fetchPage(targetOf(engine->searchUrlPrefix() + "abc"));
    std::string expected = expectedPage("abc");
    expected.insert(100, 1, '\0');
    EXPECT_FALSE(fetched.failed);
    EXPECT_EQ(fetched.body.view(), expected);
    // bytesToText ends at the first NUL, so the page text is the first 100 bytes, while body keeps
    // every byte including the NUL and what follows.
    EXPECT_EQ(bytesToText(fetched.body), expected.substr(0, 100));
}

TEST(FetchFromEngine, ABodyBrokenOffGivesWhatCameAndCountsAsFailed)
{
    EngineOptions options;
    // The engine breaks the connection after 3000 bytes of a page padded to 10000. The fetch keeps
    // exactly those 3000 bytes but reports failure.
    options.breakAfter = 3000;
    options.padTo = 10000;
    test::RunningEngine engine(sharedGraph(), options);
    const FetchResult fetched = fetchPage(targetOf(engine->searchUrlPrefix() + "abc"));
    EXPECT_TRUE(fetched.failed);
    EXPECT_EQ(fetched.body.size(), 3000u);
    EXPECT_TRUE(expectedPage("abc").starts_with(fetched.body.view()));
}

TEST(FetchFromEngine, RedirectsAreFollowedFiveTimesAtMost)
{
    for (int hops : {1, 5, 6}) {
        EngineOptions options;
        options.redirects = hops;
        test::RunningEngine engine(sharedGraph(), options);
        const FetchResult fetched = fetchPage(targetOf(engine->searchUrlPrefix() + "abc"));
        // One and five hops end on the page. Six stops after the fifth redirect without the page
        // and counts as failed.
        const bool followed = hops <= 5;
        EXPECT_EQ(fetched.failed, !followed) << hops;
        EXPECT_EQ(fetched.body.view() == expectedPage("abc"), followed) << hops;
        // The engine sees min(hops, 5) + 1 requests: 2 for one hop, 6 for five, and still 6 for
        // six, since the sixth Location is never asked for.
        EXPECT_EQ(engine->requestCount(), static_cast<std::size_t>(std::min(hops, 5) + 1)) << hops;
    }
}

TEST(FetchFromEngine, AnEndlessBodyIsCutAtTheSizeLimit)
{
    EngineOptions options;
    options.endlessBody = true;
    test::RunningEngine engine(sharedGraph(), options);
    FetchLimits limits;
    // The largest body is 1 MiB, 1048576 bytes. A body that never ends is cut to exactly that size
    // and the fetch counts as failed, though the bytes read are kept.
    limits.largestBody = 1024 * 1024;
    const FetchResult fetched = fetchPage(targetOf(engine->searchUrlPrefix() + "abc"), {}, limits);
    EXPECT_TRUE(fetched.failed);
    EXPECT_EQ(fetched.body.size(), limits.largestBody);
    EXPECT_TRUE(fetched.body.view().starts_with(expectedPage("abc")));
}

TEST(FetchFromEngine, AStopRequestAbortsAFetchThatWaits)
{
    EngineOptions options;
    // A 20 s latency keeps the fetch waiting for the answer, far longer than the 2 s the stopped
    // fetch may take.
    options.latency = 20s;
    test::RunningEngine engine(sharedGraph(), options);
    std::stop_source stop;
    auto fetching = std::async(std::launch::async,
                               [&] { return timedFetch(engine->searchUrlPrefix() + "abc", {}, stop.get_token()); });
    // Requesting the stop only after the engine has the request makes this test a stop during the
    // wait for the response, not during the connect.
    ASSERT_TRUE(engine->waitForRequests(1, 5s));
    stop.request_stop();
    const TimedFetch fetched = fetching.get();
    EXPECT_TRUE(fetched.result.failed);
    EXPECT_TRUE(fetched.result.body.empty());
    EXPECT_LT(fetched.took, 2s);
}

TEST(FetchFromEngine, FetchesStartedTogetherAllSucceed)
{
    test::RunningEngine engine(sharedGraph());
    // Six fetches run on their own threads at once, and each must get the page of its own keyword,
    // k0 to k5.
    std::vector<std::future<FetchResult>> fetches;
    for (int i = 0; i < 6; ++i)
        fetches.push_back(std::async(std::launch::async, [&, i] {
            return fetchPage(targetOf(engine->searchUrlPrefix() + "k" + std::to_string(i)));
        }));
    for (int i = 0; i < 6; ++i) {
        const FetchResult fetched = fetches[static_cast<std::size_t>(i)].get();
        EXPECT_FALSE(fetched.failed) << i;
        EXPECT_EQ(fetched.body.view(), expectedPage("k" + std::to_string(i))) << i;
    }
}

// --- the request as it goes out ------------------------------------------

// The header lines of a request head, by name, in the order sent.
std::vector<std::pair<std::string, std::string>> headerLinesOf(std::string_view head)
{
    std::vector<std::pair<std::string, std::string>> lines;
    // Skips the request line. Each following line is split at its first ": " into name and value.
    std::size_t at = head.find("\r\n") + 2;
    // The loop ends at the empty line that closes the head (end == at) or when no CRLF is left. A
    // line without ": " gives the whole line as its name and an empty value.
    for (std::size_t end = head.find("\r\n", at); end != std::string_view::npos && end > at;
         at = end + 2, end = head.find("\r\n", at)) {
        const std::string_view line = head.substr(at, end - at);
        const std::size_t colon = line.find(": ");
        lines.emplace_back(std::string(line.substr(0, colon)),
                           colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 2)));
    }
    return lines;
}

struct RequestCase {
    const char* name;
    std::string keyword;
    std::string expectedTarget;
};

// The request a browser of today sends when a person searches, and nothing
// that says it comes from anything else.
TEST(FetchRequest, IsTheGetOfABrowserOfTodayWithTheKeywordEncoded)
{
    // The answer has a length of 2, so every fetch ends on "ok" without waiting for the connection
    // to close.
    FaultServer server(FaultServer::answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    // Each keyword goes out percent-encoded with upper-case hex, so CR, LF, '#', '&', '=', '+',
    // '%' and spaces stay inside the value of wd. None of them can start a header, fragment or
    // parameter; for example "%41" becomes "%2541", not "A".
    const std::vector<RequestCase> cases = {
        {"GBK bytes with the line break of a found keyword", gbk(u8"手机价格") + "\r\n",
         "/s?wd=%CA%D6%BB%FA%BC%DB%B8%F1"},
        {"spaces", "a b  c", "/s?wd=a%20b%20%20c"},
        {"CR LF inside cannot add a header", "a\r\nX-Injected: 1\r\n\r\nb",
         "/s?wd=a%0D%0AX-Injected%3A%201%0D%0A%0D%0Ab"},
        {"a sharp stays in the keyword", "abc#def", "/s?wd=abc%23def"},
        {"an ampersand stays in the keyword", "a&b=c", "/s?wd=a%26b%3Dc"},
        {"no second wd", "x&wd=injected", "/s?wd=x%26wd%3Dinjected"},
        {"pluses are no spaces", "C++", "/s?wd=C%2B%2B"},
        {"a percent sign is sent as one", "%41", "/s?wd=%2541"},
        {"empty keyword", "", "/s?wd="},
    };
    std::size_t expectedRequests = 0;
    for (const RequestCase& c : cases) {
        const FetchResult fetched = fetchPage(searchTargetOf(server.url("/s?wd="), c.keyword));
        // Waiting for the running count makes sure the server has recorded this request before
        // requests().back() is read.
        ASSERT_TRUE(server.waitForRequests(++expectedRequests, 5s)) << c.name;
        EXPECT_FALSE(fetched.failed) << c.name;
        EXPECT_EQ(fetched.body.view(), "ok") << c.name;

        const std::string head = server.requests().back();
        EXPECT_TRUE(head.starts_with("GET " + c.expectedTarget + " HTTP/1.1\r\n")) << c.name << "\n" << head;
        // The head must end at its empty line, because a GET carries no body.
        EXPECT_EQ(head.find("\r\n\r\n") + 4, head.size()) << c.name << ": nothing after the head";
        const auto lines = headerLinesOf(head);
        std::vector<std::string> names;
        for (const auto& [name, value] : lines)
            names.push_back(name);
        // Sorting the names checks the exact set of five headers whatever their order, so a
        // duplicate or an extra header would show.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names,
                  (std::vector<std::string>{"Accept", "Accept-Encoding", "Accept-Language", "Host", "User-Agent"}))
            << c.name << "\n"
            << head;
        for (const auto& [name, value] : lines) {
            const std::map<std::string, std::string> expected = {
                {"Host", "127.0.0.1:" + std::to_string(server.port())},
                {"User-Agent", std::string(FetchUserAgent)},
                {"Accept", std::string(FetchAccept)},
                {"Accept-Language", std::string(FetchAcceptLanguage)},
            };
            // Accept-Encoding only has to offer gzip. The other four must equal the fetch module's
            // constants, and Host must carry the server's own port.
            if (name == "Accept-Encoding") {
                EXPECT_NE(value.find("gzip"), std::string::npos) << c.name;
            } else {
                EXPECT_EQ(value, expected.at(name)) << c.name;
            }
        }
    }
    // The user agent is that of a 64-bit Windows desktop browser.
    EXPECT_TRUE(FetchUserAgent.starts_with("Mozilla/5.0 (Windows NT 10.0; Win64; x64)"));
}

TEST(FetchRequest, URLsThatCannotBeSplitOrAreNotHttpMakeNoRequest)
{
    FaultServer server(FaultServer::answer("HTTP/1.0 200 OK\r\n\r\nok"));
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.port());
    struct Case {
        const char* name;
        std::string url;
        bool requested;
    };
    // A path and query of 2047 bytes is sent and 2048 is not ("/s?wd=" is 6 bytes, followed by
    // 2041 or 2042 k's). A user name of 127 bytes passes and 128 does not, and a password of 128
    // fails too.
    const std::vector<Case> cases = {
        {"empty URL", "", false},
        {"path of 2048", "http://" + hostAndPort + "/s?wd=" + std::string(2042, 'k'), false},
        {"path of 2047", "http://" + hostAndPort + "/s?wd=" + std::string(2041, 'k'), true},
        {"user name of 128", "http://" + std::string(128, 'u') + "@" + hostAndPort + "/", false},
        {"user name of 127", "http://" + std::string(127, 'u') + "@" + hostAndPort + "/", true},
        {"password of 128", "http://u:" + std::string(128, 'p') + "@" + hostAndPort + "/", false},
        {"other scheme", "ftp://" + hostAndPort + "/", false},
        {"malformed", "http//" + hostAndPort + "/", false},
    };
    std::size_t connections = 0;
    for (const Case& c : cases) {
        // No target, no request: the caller counts it as a failed fetch.
        const std::optional<RequestTarget> target = requestTargetForUrl(c.url);
        EXPECT_EQ(target.has_value(), c.requested) << c.name;
        // With no target the result is a default FetchResult, which the checks below require to
        // read as failed with an empty body.
        const FetchResult fetched = target ? fetchPage(*target) : FetchResult{};
        connections += c.requested ? 1 : 0;
        if (c.requested) {
            ASSERT_TRUE(server.waitForRequests(connections, 5s)) << c.name;
        }
        // A URL that gives no target opens no connection at all, so the count grows only for the
        // cases that are requested.
        EXPECT_EQ(server.connectionCount(), connections) << c.name;
        EXPECT_EQ(fetched.failed, !c.requested) << c.name;
        EXPECT_EQ(fetched.body.view(), c.requested ? "ok" : "") << c.name;
    }
    // The last request made, with the 127-byte user name, asks for "/" on its request line.
    EXPECT_TRUE(server.requests().back().starts_with("GET / HTTP/1.1\r\n"));
}

TEST(FetchRequest, TheProxyOfTheEnvironmentIsUsed)
{
    FaultServer proxy(FaultServer::answer("HTTP/1.0 200 OK\r\n\r\nvia proxy"));
    // no_proxy is saved and then set empty so that no exclusion list in the environment keeps the
    // proxy from being used. Both variables are put back before the result is checked.
    const char* noProxy = std::getenv("no_proxy");
    const std::optional<std::string> savedNoProxy = noProxy ? std::optional<std::string>(noProxy) : std::nullopt;
    ASSERT_EQ(setenv("http_proxy", proxy.url("/").c_str(), 1), 0);
    ASSERT_EQ(setenv("no_proxy", "", 1), 0);
    // The target host is never connected to: the request goes to the proxy from http_proxy, which
    // answers for it.
    const FetchResult fetched = fetchPage(targetOf("http://search.example.test/s?wd=%CA%D6"));
    unsetenv("http_proxy");
    if (savedNoProxy)
        setenv("no_proxy", savedNoProxy->c_str(), 1);
    else
        unsetenv("no_proxy");
    EXPECT_EQ(fetched.body.view(), "via proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    // Through a proxy the request line carries the absolute URL, with the query bytes as given.
    EXPECT_TRUE(proxy.requests()[0].starts_with("GET http://search.example.test/s?wd=%CA%D6 HTTP/1.1\r\n"))
        << proxy.requests()[0];
    // The same header lines as without a proxy, for the host asked for.
    const auto lines = headerLinesOf(proxy.requests()[0]);
    ASSERT_FALSE(lines.empty());
    // The first header is Host, naming the target host rather than the proxy's address.
    EXPECT_EQ(lines.front(), (std::pair<std::string, std::string>{"Host", "search.example.test"}));
}

// --- redirects and what the final response says -------------------------

std::string redirectTo(std::string_view location)
{
    // A 302 that also carries a 5-byte body "moved". A fetch that follows the Location must not
    // return that body.
    return "HTTP/1.0 302 Found\r\nLocation: " + std::string(location) +
           "\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\nmoved";
}

// Landing has a Content-Type and no length, so its body "landed" ends when the connection closes.
const std::string Landing = "HTTP/1.0 200 OK\r\nContent-Type: text/html;charset=gbk\r\n\r\nlanded";
// This is the default answer for any target not listed in the content-type cases.
const std::string NoSuchPage = "HTTP/1.0 404 Not Found\r\n\r\nno such page";

// The targets a server was asked for, in order.
std::vector<std::string> targetsAskedOf(const FaultServer& server)
{
    std::vector<std::string> targets;
    for (const std::string& head : server.requests())
        targets.push_back(test::requestTarget(head));
    return targets;
}

TEST(FetchRequest, TheObjectNameGoesOutByteForByte)
{
    // What the address holds is sent as it is, on the first request and
    // after a redirect: no escape changes case, no dot segment is resolved,
    // and only the bytes that would break the request line are encoded.
    FaultServer server(
        FaultServer::answerByTarget({{"/moved", redirectTo("/r/../%CA%d6?x=%AB#f")}}, "HTTP/1.0 200 OK\r\n\r\nok"));
    // Escapes keep their case, dot segments and a double slash stay, and a second '?' stays in the
    // query. Only the space, '<', '>' and '|' are encoded. The fragment is never sent, also when
    // it comes from a Location.
    const struct {
        std::string pathAndQuery;
        std::vector<std::string> asked;
    } cases[] = {
        {"/s?wd=%CA%D6%2f%aB", {"/s?wd=%CA%D6%2f%aB"}},
        {"/a/../b/./c/..", {"/a/../b/./c/.."}},
        {"//x/y", {"//x/y"}},
        {"/s?", {"/s?"}},
        {"/s?wd=a?b&c=d", {"/s?wd=a?b&c=d"}},
        {"/a b?q=<x>|", {"/a%20b?q=%3Cx%3E%7C"}},
        {"/s?wd=a#frag", {"/s?wd=a"}},
        {"/moved", {"/moved", "/r/../%CA%d6?x=%AB"}},
    };
    for (const auto& c : cases) {
        const FetchResult fetched = fetchPage(targetOf(server.url(c.pathAndQuery)));
        EXPECT_FALSE(fetched.failed) << c.pathAndQuery;
        EXPECT_EQ(targetsAskedOf(server), c.asked) << c.pathAndQuery;
        // Clearing the recorded requests lets each case compare only the targets it caused.
        server.takeRequests();
    }
}

TEST(FetchRedirects, ARedirectToAVerificationPageEndsTheFetchThere)
{
    // Two servers stand for two hosts: "here" is asked first, "elsewhere"
    // only through an absolute Location. Every page that asks for a person
    // would answer, so that following one shows.
    FaultServer elsewhere(FaultServer::answerByTarget(
        {{"/landing", Landing}, {"/plain/", redirectTo("next")}, {"/plain/next", Landing}}, Landing));
    // With an empty path this is a base URL, to which absolute Locations add their path.
    const std::string elsewhereUrl = elsewhere.url("");
    struct Case {
        const char* name;
        std::string start;
        std::map<std::string, std::string> here; // any other target: Landing
        bool verification;
        std::vector<std::string> askedHere;
        std::vector<std::string> askedElsewhere;
    };
    const std::string captcha =
        "/static/captcha/tuxing.html?&ak=c27bbc&backurl=http%3A%2F%2Fwww.baidu.com%2Fs%3Fwd%3Da";
    // A Location counts as a verification page when its resolved path holds a word such as
    // captcha, AntiSpider or verify, in any case. The fetch then ends there without asking for
    // that page. Words only in the query or the fragment do not count, and a relative Location is
    // resolved against the latest response's URL.
    const std::vector<Case> cases = {
        {"absolute Location", "/s?wd=a", {{"/s?wd=a", redirectTo(elsewhereUrl + captcha)}}, true, {"/s?wd=a"}, {}},
        {"relative Location", "/s?wd=a", {{"/s?wd=a", redirectTo(captcha)}}, true, {"/s?wd=a"}, {}},
        {"upper case", "/s?wd=a", {{"/s?wd=a", redirectTo("/AntiSpider/check")}}, true, {"/s?wd=a"}, {}},
        {"after an ordinary redirect",
         "/s?wd=a",
         {{"/s?wd=a", redirectTo("/moved")}, {"/moved", redirectTo("/verify")}},
         true,
         {"/s?wd=a", "/moved"},
         {}},
        // The start is asked for whatever it holds; a Location relative to
        // it holds the word once resolved.
        {"resolved against the response's own path",
         "/verify/s?wd=a",
         {{"/verify/s?wd=a", redirectTo("next")}},
         true,
         {"/verify/s?wd=a"},
         {}},
        {"ordinary relative Location",
         "/s?wd=a",
         {{"/s?wd=a", redirectTo("/landing")}},
         false,
         {"/s?wd=a", "/landing"},
         {}},
        {"ordinary absolute Location",
         "/s?wd=a",
         {{"/s?wd=a", redirectTo(elsewhereUrl + "/landing")}},
         false,
         {"/s?wd=a"},
         {"/landing"}},
        {"the words only in the query",
         "/s?wd=a",
         {{"/s?wd=a", redirectTo("/landing?backurl=https%3A%2F%2Fwappass.baidu.com%2Fverify&from=captcha")}},
         false,
         {"/s?wd=a", "/landing?backurl=https%3A%2F%2Fwappass.baidu.com%2Fverify&from=captcha"},
         {}},
        {"the word only in the fragment",
         "/s?wd=a",
         {{"/s?wd=a", redirectTo("/landing#verify")}},
         false,
         {"/s?wd=a", "/landing"},
         {}},
        // Resolved against the start instead of the response that carried
        // it, "next" would be /verify/next.
        {"resolved against the latest response, not the start",
         "/verify/s?wd=a",
         {{"/verify/s?wd=a", redirectTo(elsewhereUrl + "/plain/")}},
         false,
         {"/verify/s?wd=a"},
         {"/plain/", "/plain/next"}},
    };
    // "here" is a fresh server for each case, while "elsewhere" lives across cases, so its
    // requests are taken after each case.
    for (const Case& c : cases) {
        FaultServer here(FaultServer::answerByTarget(c.here, Landing));
        const FetchResult fetched = fetchPage(targetOf(here.url(c.start)));
        // No case counts as failed. A verification page leaves the body empty, and any other chain
        // ends on "landed".
        EXPECT_EQ(fetched.verificationDemanded, c.verification) << c.name;
        EXPECT_FALSE(fetched.failed) << c.name;
        EXPECT_EQ(fetched.body.view(), c.verification ? "" : "landed") << c.name;
        EXPECT_EQ(targetsAskedOf(here), c.askedHere) << c.name;
        EXPECT_EQ(targetsAskedOf(elsewhere), c.askedElsewhere) << c.name;
        elsewhere.takeRequests();
    }
}

TEST(FetchRedirects, AVerificationPageBeyondTheLastRedirectFollowedIsReportedAsSuch)
{
    // Five redirects are followed; the sixth response would be one too
    // many, but what it asks for is the better answer.
    std::map<std::string, std::string> chain;
    // The chain runs /0 to /5. Five redirects are followed up to /5, whose Location /captcha would
    // be the sixth.
    for (int hop = 0; hop < 5; ++hop)
        chain["/" + std::to_string(hop)] = redirectTo("/" + std::to_string(hop + 1));
    chain["/5"] = redirectTo("/captcha");
    FaultServer server(FaultServer::answerByTarget(chain, Landing));
    const FetchResult fetched = fetchPage(targetOf(server.url("/0")));
    EXPECT_TRUE(fetched.verificationDemanded);
    EXPECT_FALSE(fetched.failed);
    // /captcha is never asked for, yet the fetch reports a verification page and not the failure
    // that too many redirects give.
    EXPECT_EQ(targetsAskedOf(server), (std::vector<std::string>{"/0", "/1", "/2", "/3", "/4", "/5"}));
}

TEST(FetchContentType, IsTheFinalResponsesTrimmed)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> responses;
        std::optional<std::string> contentType;
    };
    // Content-Type comes only from the final response, with its name matched in any case and its
    // value trimmed of spaces and tabs. An absent header gives nullopt, while a present but empty
    // one gives an empty string. A response that is not followed, such as a verification redirect
    // or the sixth redirect, gives none.
    const std::vector<Case> cases = {
        {"direct answer",
         {{"/s?wd=a", "HTTP/1.0 200 OK\r\nContent-Type: \t text/html; charset=gbk \t\r\n\r\nok"}},
         "text/html; charset=gbk"},
        {"any case of the name", {{"/s?wd=a", "HTTP/1.0 200 OK\r\ncontent-TYPE:text/plain\r\n\r\nok"}}, "text/plain"},
        {"present but empty", {{"/s?wd=a", "HTTP/1.0 200 OK\r\nContent-Type:\r\n\r\nok"}}, ""},
        {"an error page's", {{"/s?wd=a", "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\nok"}}, "text/html"},
        {"absent", {{"/s?wd=a", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}}, std::nullopt},
        {"after a redirect", {{"/s?wd=a", redirectTo("/landing")}, {"/landing", Landing}}, "text/html;charset=gbk"},
        {"absent after a redirect that had one",
         {{"/s?wd=a", redirectTo("/landing")}, {"/landing", "HTTP/1.0 200 OK\r\n\r\nok"}},
         std::nullopt},
        {"a redirect to a verification page has none",
         {{"/s?wd=a", redirectTo("/static/captcha/tuxing.html")}},
         std::nullopt},
        {"a redirect not followed for being one too many",
         {{"/s?wd=a", redirectTo("/1")},
          {"/1", redirectTo("/2")},
          {"/2", redirectTo("/3")},
          {"/3", redirectTo("/4")},
          {"/4", redirectTo("/5")},
          {"/5", redirectTo("/6")}},
         std::nullopt},
        {"no response", {{"/s?wd=a", ""}}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Targets not in the case get the 404 NoSuchPage answer. The /6 of the too-many case is
        // never asked for, since that redirect is not followed.
        FaultServer server(FaultServer::answerByTarget(c.responses, NoSuchPage));
        EXPECT_EQ(fetchPage(targetOf(server.url("/s?wd=a"))).contentType, c.contentType) << c.name;
    }
}

// --- responses that go wrong --------------------------------------------

struct FaultCase {
    const char* name;
    std::string response; // sent as it is, then the connection is closed
    std::string body;
    bool failed;
};

TEST(FetchFaults, WhatComesBackForEachKindOfResponse)
{
    // With no length the body runs to the close. A negative or non-numeric Content-Length fails
    // with nothing, while 31 zeros followed by 5 still gives "hello" whole. Digits followed by
    // other bytes are read as the length. A body longer than announced is cut to the length, and a
    // shorter one keeps what came but fails.
    const std::vector<FaultCase> cases = {
        {"closed without an answer", "", "", true},
        {"closed inside the headers", "HTTP/1.0 200 OK\r\nContent-Le", "", true},
        {"no Content-Length", "HTTP/1.0 200 OK\r\n\r\nhello", "hello", false},
        {"Content-Length 0 is an empty body", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\nhello", "", false},
        {"negative Content-Length", "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nhello", "", true},
        {"Content-Length not a number", "HTTP/1.0 200 OK\r\nContent-Length: abc\r\n\r\nhello", "", true},
        {"Content-Length too long to read",
         "HTTP/1.0 200 OK\r\nContent-Length: " + std::string(31, '0') + "5\r\n\r\nhello", "hello", false},
        {
            "Content-Length with trailing bytes",
            "HTTP/1.0 200 OK\r\nContent-Length: 5xyz\r\n\r\nhello",
            "hello",
            false,
        },
        {"body longer than announced", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nhello", "hel", false},
        {"body shorter than announced", "HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\nhello", "hello", true},
        {"404 with a body", "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", "not found", false},
        {"body with NUL bytes", std::string("HTTP/1.0 200 OK\r\n\r\na\0b\0", 23), std::string("a\0b\0", 4), false},
    };
    for (const FaultCase& c : cases) {
        FaultServer server(FaultServer::answer(c.response));
        const FetchResult fetched = fetchPage(targetOf(server.url("/s?wd=a")));
        EXPECT_EQ(fetched.body.view(), c.body) << c.name;
        EXPECT_EQ(fetched.failed, c.failed) << c.name;
    }
}

TEST(FetchFaults, AResetDuringTheBodyGivesTheBytesSoFar)
{
    FaultServer server([](test::FaultConnection& connection, const std::string&) {
        // With no Content-Length, 3000 body bytes are followed by a reset instead of a close, so
        // the fetch keeps them and counts as failed.
        connection.send("HTTP/1.0 200 OK\r\n\r\n" + std::string(3000, 'b'));
        connection.reset();
    });
    const FetchResult fetched = fetchPage(targetOf(server.url("/s?wd=a")));
    EXPECT_TRUE(fetched.failed);
    EXPECT_EQ(fetched.body.view(), std::string(3000, 'b'));
}

TEST(FetchFaults, ARefusedConnectionFailsAndTheNextFetchWorks)
{
    const test::RefusingPort refusing;
    // A port that refuses the connect gives a failed fetch with no body. The fetch from the engine
    // that follows shows that the next fetch still works.
    const FetchResult refused = fetchPage(targetOf("http://127.0.0.1:" + std::to_string(refusing.port()) + "/s?wd=a"));
    EXPECT_TRUE(refused.failed);
    EXPECT_TRUE(refused.body.empty());

    test::RunningEngine engine(sharedGraph());
    const FetchResult next = fetchPage(targetOf(engine->searchUrlPrefix() + "abc"));
    EXPECT_FALSE(next.failed);
    EXPECT_EQ(next.body.view(), expectedPage("abc"));
}

TEST(FetchFaults, ASecureConnectionThatFailsGivesNothing)
{
    // The server answers in plain HTTP at once, where the secure handshake
    // expects the server's greeting.
    FaultServer server(FaultServer::answer("HTTP/1.0 200 OK\r\n\r\nplain"), FaultServer::AnswerAtOnce);
    const FetchResult fetched = fetchPage(targetOf("https://127.0.0.1:" + std::to_string(server.port()) + "/s?wd=a"));
    EXPECT_TRUE(fetched.failed);
    EXPECT_TRUE(fetched.body.empty());
    // Exactly one connection is made, and no second attempt follows the failed handshake.
    EXPECT_EQ(server.connectionCount(), 1u);
}

// A server that keeps the connection open after an answer of no body: the
// answer is whole at once, and the next request goes over the same
// connection.
TEST(FetchFaults, AnEmptyBodyOnAKeptConnectionIsCompleteAtOnce)
{
    // Answers two requests over one connection with empty 200s, reading the second head in
    // between, then waits for the client to close.
    FaultServer server([](test::FaultConnection& connection, const std::string& firstHead) {
        std::string head = firstHead;
        for (int answers = 0; answers < 2; ++answers) {
            if (!connection.send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"))
                return;
            head.clear();
            if (answers == 0 && connection.readRequestHead(head, 64 * 1024) != loopback::HeadReading::complete)
                return;
        }
        connection.waitForClientClose();
    });
    FetchLimits limits;
    limits.stallTimeout = 5s;
    // One HttpClient makes both fetches, so a single connection shows that the second request
    // reused the first. Each fetch must end within 1 s despite a 5 s stall limit, so neither may
    // wait for body bytes after a length of 0.
    HttpClient client;
    for (int i = 0; i < 2; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const FetchResult fetched = client.fetch(targetOf(server.url("/s?wd=a")), {}, limits);
        EXPECT_FALSE(fetched.failed) << i;
        EXPECT_EQ(fetched.status, 200) << i;
        EXPECT_EQ(fetched.body.view(), "") << i;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << i;
    }
    EXPECT_EQ(server.connectionCount(), 1u);
}

TEST(FetchFaults, WaitsAreBounded)
{
    FetchLimits limits;
    limits.connectTimeout = 300ms;
    limits.stallTimeout = 400ms;
    // Sends the given bytes, then holds the connection open without sending more until the client
    // closes.
    const auto headThenBody = [](std::string sent) {
        return [sent](test::FaultConnection& connection, const std::string&) {
            if (connection.send(sent))
                connection.waitForClientClose();
        };
    };

    {
        SCOPED_TRACE("a host that does not answer the connect");
        // A port whose connect is never answered, so only connectTimeout can end the fetch.
        const test::UnansweringPort unanswering;
        const TimedFetch fetched = timedFetch("http://127.0.0.1:" + std::to_string(unanswering.port()) + "/", limits);
        EXPECT_TRUE(fetched.result.failed);
        EXPECT_TRUE(fetched.result.body.empty());
        // The client's clock may round the time-out down by a few ms.
        EXPECT_GE(fetched.took, limits.connectTimeout - 20ms);
        EXPECT_LT(fetched.took, 3s);
    }
    // The cases are a stall before any answer, after a head with no length, and partway through a
    // body of 100 announced bytes. Each must fail after about the 400 ms stall limit and keep what
    // came, for example "some".
    const std::vector<std::pair<std::string, std::string>> stalls = {
        {"", ""},
        {"HTTP/1.0 200 OK\r\n\r\n", ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nsome", "some"},
    };
    for (const auto& [sent, body] : stalls) {
        SCOPED_TRACE("a server that stops after: " + sent);
        FaultServer server(headThenBody(sent));
        const TimedFetch fetched = timedFetch(server.url("/s?wd=a"), limits);
        EXPECT_TRUE(fetched.result.failed);
        EXPECT_EQ(fetched.result.body.view(), body);
        EXPECT_GE(fetched.took, limits.stallTimeout - 20ms);
        EXPECT_LT(fetched.took, 3s);
    }
}

TEST(FetchFaults, ASlowButSteadyBodyIsNotAStall)
{
    FetchLimits limits;
    // Six bytes sent 100 ms apart take about 600 ms, twice the 300 ms limit. The stall limit
    // therefore bounds the gap between bytes, not the time for the whole body.
    limits.stallTimeout = 300ms;
    // Bytes keep coming, each well within the stall time, for longer than it.
    FaultServer server([](test::FaultConnection& connection, const std::string& head) {
        if (!connection.send("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\n"))
            return;
        for (char byte : std::string("steady")) {
            std::this_thread::sleep_for(100ms); // the server's pace, not a wait for an event
            if (!connection.send(std::string(1, byte)))
                return;
        }
        (void)head;
        connection.waitForClientClose();
    });
    const FetchResult fetched = fetchPage(targetOf(server.url("/")), {}, limits);
    // The fetch succeeds with the whole six-byte body, "steady".
    EXPECT_FALSE(fetched.failed);
    EXPECT_EQ(fetched.body.view(), "steady");
}

} // namespace
} // namespace kw
