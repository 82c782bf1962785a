// Cookies along fetches: a fetch with a jar sends back what earlier
// responses set in that jar, and only in that one; fetches that share a jar
// at the same time each get their page and their cookies.
#include "mining/engine/cookie_jar.h"
#include "mining/engine/fetch.h"
#include "support/fault_server.h"
#include "support/gate.h"
#include "support/request_targets.h"

#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <future>
#include <set>

namespace kw {
namespace {

using namespace std::chrono_literals;
using test::FaultServer;

// The answer for every target that has none of its own; it sets no cookie.
const std::string Plain = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";

// An answer setting the one cookie given: settingCookie("a=1; Path=/") adds the header line
// "Set-Cookie: a=1; Path=/".
std::string settingCookie(std::string_view cookie)
{
    return "HTTP/1.0 200 OK\r\nSet-Cookie: " + std::string(cookie) + "\r\nContent-Length: 2\r\n\r\nok";
}

// The name=value pairs of a request head's Cookie lines.
std::set<std::string> cookiesSent(std::string_view head)
{
    std::set<std::string> cookies;
    // Each match of CR LF plus "Cookie: " starts a line; the search resumes one byte further on so
    // the same line is not found again.
    for (std::size_t at = head.find("\r\nCookie: "); at != std::string_view::npos;
         at = head.find("\r\nCookie: ", at + 1)) {
        // 10 skips the CR LF and "Cookie: "; the pairs then run up to the CR LF that ends the
        // line.
        std::string_view pairs = head.substr(at + 10);
        pairs = pairs.substr(0, pairs.find("\r\n"));
        while (!pairs.empty()) {
            // Pairs split at "; ". For "a=1; b=2" the first end is 3, giving a=1, and end + 2
            // skips the separator. The last pair has no separator, so end is its size, and the min
            // keeps remove_prefix within the view.
            const std::size_t end = std::min(pairs.find("; "), pairs.size());
            cookies.emplace(pairs.substr(0, end));
            pairs.remove_prefix(std::min(end + 2, pairs.size()));
        }
    }
    return cookies;
}

// Each request's target and the cookies it carried, in the order the
// requests came.
using Sent = std::vector<std::pair<std::string, std::set<std::string>>>;

// Reads the target from each head in order, so the two requests of one redirected fetch appear as
// two entries.
Sent cookiesByTarget(const std::vector<std::string>& heads)
{
    Sent sent;
    for (const std::string& head : heads)
        sent.emplace_back(test::requestTarget(head), cookiesSent(head));
    return sent;
}

// The cases run in order on jars they share, so each depends on the cases before it: the cookie
// enters jar only at its first /set.
TEST(FetchCookies, ACookieGoesBackOnlyWithTheJarItWasSetIn)
{
    FaultServer server(FaultServer::answerByTarget({{"/set", settingCookie("session=abc; Path=/")}}, Plain));
    CookieJar jar;
    CookieJar otherJar;
    struct Case {
        const char* name;
        std::string target;
        CookieJar* jar;
        std::set<std::string> sent;
    };
    const std::vector<Case> cases = {
        {"a fetch without a jar sets nothing", "/set", nullptr, {}},
        {"nor sends anything", "/page", nullptr, {}},
        {"the first fetch with the jar has nothing to send", "/set", &jar, {}},
        {"a later fetch with the jar sends it", "/s?wd=a", &jar, {"session=abc"}},
        {"again", "/page", &jar, {"session=abc"}},
        {"not another jar", "/page", &otherJar, {}},
        {"nor no jar", "/page", nullptr, {}},
    };
    for (const Case& c : cases) {
        // The two empty arguments stay at their defaults; only the jar differs between cases.
        const FetchResult fetched = fetchPage(test::targetOf(server.url(c.target)), {}, {}, c.jar);
        EXPECT_FALSE(fetched.failed) << c.name;
        EXPECT_EQ(fetched.body.view(), "ok") << c.name;
        // Each case expects exactly its own request, so takeRequests must hand back only the
        // requests not yet taken.
        EXPECT_EQ(cookiesByTarget(server.takeRequests()), (Sent{{c.target, c.sent}})) << c.name;
    }
}

TEST(FetchCookies, ACookieIsReplacedByALaterOneOfTheSameName)
{
    FaultServer server(FaultServer::answerByTarget(
        {{"/first", settingCookie("session=one; Path=/")}, {"/second", settingCookie("session=two; Path=/")}}, Plain));
    CookieJar jar;
    for (const char* target : {"/first", "/second", "/page"})
        EXPECT_FALSE(fetchPage(test::targetOf(server.url(target)), {}, {}, &jar).failed) << target;
    // Each request carries what the answer before it set: /second still sends session=one, and
    // /page sends session=two alone, not both.
    EXPECT_EQ(cookiesByTarget(server.takeRequests()),
              (Sent{{"/first", {}}, {"/second", {"session=one"}}, {"/page", {"session=two"}}}));
}

TEST(FetchCookies, CookiesSetAlongARedirectChainAreSentOnItAndKept)
{
    FaultServer server(FaultServer::answerByTarget(
        {{"/s?wd=a", "HTTP/1.0 302 Found\r\nSet-Cookie: hop=1; Path=/\r\nLocation: /landing\r\n\r\nmoved"},
         {"/landing", "HTTP/1.0 200 OK\r\nSet-Cookie: landed=2; Path=/\r\nContent-Length: 6\r\n\r\nlanded"}},
        Plain));
    {
        SCOPED_TRACE("without a jar");
        // Without a jar the redirect is still followed, but neither hop's cookie goes anywhere.
        const FetchResult fetched = fetchPage(test::targetOf(server.url("/s?wd=a")));
        EXPECT_EQ(fetched.body.view(), "landed");
        EXPECT_EQ(cookiesByTarget(server.takeRequests()), (Sent{{"/s?wd=a", {}}, {"/landing", {}}}));
    }
    CookieJar jar;
    const FetchResult fetched = fetchPage(test::targetOf(server.url("/s?wd=a")), {}, {}, &jar);
    EXPECT_FALSE(fetched.failed);
    EXPECT_EQ(fetched.body.view(), "landed");
    EXPECT_FALSE(fetchPage(test::targetOf(server.url("/page")), {}, {}, &jar).failed);
    // hop=1, set by the redirect, already rides on the /landing request of the same fetch;
    // landed=2 joins it from then on.
    EXPECT_EQ(cookiesByTarget(server.takeRequests()),
              (Sent{{"/s?wd=a", {}}, {"/landing", {"hop=1"}}, {"/page", {"hop=1", "landed=2"}}}));
}

TEST(FetchCookies, TwoFetchesAtOnceOnOneJarEachGetTheirPageAndTheJarKeepsBoth)
{
    // Each answer waits until both requests are in, so that the two fetches
    // read and write the jar while both are in flight.
    test::Counter arrived;
    const auto heldAnswer = [&arrived](test::FaultConnection& connection, const std::string& head) {
        const std::string target = test::requestTarget(head);
        if (target.starts_with("/together")) {
            arrived.add();
            arrived.waitFor(2, 5s);
        }
        // Once released, the answer is chosen by target, as in the other tests.
        FaultServer::answerByTarget({{"/set", settingCookie("first=0; Path=/")},
                                     {"/together?n=1", settingCookie("one=1; Path=/")},
                                     {"/together?n=2", settingCookie("two=2; Path=/")}},
                                    Plain)(connection, head);
    };
    FaultServer server(heldAnswer);
    CookieJar jar;
    // Seeds the jar with first=0, so both parallel fetches have a cookie to send.
    ASSERT_FALSE(fetchPage(test::targetOf(server.url("/set")), {}, {}, &jar).failed);

    std::vector<std::future<FetchResult>> fetches;
    for (const char* target : {"/together?n=1", "/together?n=2"})
        fetches.push_back(std::async(
            std::launch::async, [&, target] { return fetchPage(test::targetOf(server.url(target)), {}, {}, &jar); }));
    for (std::future<FetchResult>& fetch : fetches) {
        const FetchResult fetched = fetch.get();
        EXPECT_FALSE(fetched.failed);
        EXPECT_EQ(fetched.body.view(), "ok");
    }
    // A zero wait only checks that the count had already reached 2.
    EXPECT_TRUE(arrived.waitFor(2, 0ms)) << "the two requests were not in flight together";
    EXPECT_FALSE(fetchPage(test::targetOf(server.url("/page")), {}, {}, &jar).failed);

    Sent sent = cookiesByTarget(server.takeRequests());
    ASSERT_EQ(sent.size(), 4u);
    // The two fetches in flight together may reach the server in any order.
    std::sort(sent.begin() + 1, sent.begin() + 3);
    // Neither request to /together carries the other's cookie, since both were sent before either
    // answer came back; /page gets all three.
    EXPECT_EQ(sent, (Sent{{"/set", {}},
                          {"/together?n=1", {"first=0"}},
                          {"/together?n=2", {"first=0"}},
                          {"/page", {"first=0", "one=1", "two=2"}}}));
}

TEST(FetchCookies, TheRequestGainsOneCookieLineAndNothingElse)
{
    FaultServer server(FaultServer::answerByTarget(
        {{"/set", "HTTP/1.0 200 OK\r\nSet-Cookie: b=2; Path=/\r\nSet-Cookie: a=1; Path=/s\r\n\r\nok"}}, Plain));
    CookieJar jar;
    ASSERT_FALSE(fetchPage(test::targetOf(server.url("/set")), {}, {}, &jar).failed);
    ASSERT_FALSE(fetchPage(test::targetOf(server.url("/s?wd=a")), {}, {}, &jar).failed);
    const std::vector<std::string> heads = server.takeRequests();
    ASSERT_EQ(heads.size(), 2u);
    // The first request's head with one more line, in the client's own
    // order: its Cookie line before the Accept line, the cookie of the
    // longer path first.
    std::string expected = heads[0];
    // Gives the first head the second request's target; the rest of the head must match it
    // exactly.
    expected.replace(0, std::string_view("GET /set ").size(), "GET /s?wd=a ");
    // The Cookie line goes right after the CR LF that ends the line before Accept. a=1 is sent
    // because /s?wd=a lies under its Path /s.
    expected.insert(expected.find("\r\nAccept: ") + 2, "Cookie: a=1; b=2\r\n");
    EXPECT_EQ(heads[1], expected);
}

TEST(FetchCookies, AStopAbortsAFetchWithAJar)
{
    // The server takes the request and never answers, so only the stop can end the fetch.
    FaultServer server(FaultServer::stayQuiet());
    CookieJar jar;
    std::stop_source stop;
    auto fetching = std::async(std::launch::async, [&] {
        const auto started = std::chrono::steady_clock::now();
        const FetchResult fetched = fetchPage(test::targetOf(server.url("/s?wd=a")), stop.get_token(), {}, &jar);
        return std::pair(fetched.failed, std::chrono::steady_clock::now() - started);
    });
    // Waiting for the request makes the stop arrive while the fetch is waiting for its answer.
    ASSERT_TRUE(server.waitForRequests(1, 5s));
    stop.request_stop();
    const auto [failed, took] = fetching.get();
    EXPECT_TRUE(failed);
    // The 2s bound shows that the stop ended the fetch promptly.
    EXPECT_LT(took, 2s);
}

// A server that sets fifty new cookies with every answer, as a hostile one
// would: the jar keeps what a browser keeps, the newest. (The cookies are
// small enough for fifty to fit the client's Cookie line.)
TEST(FetchCookies, AFloodOfCookiesIsKeptWithinABrowsersBounds)
{
    std::atomic<int> answers{0};
    FaultServer server([&answers](test::FaultConnection& connection, const std::string&) {
        // Numbers the answers, so that each sets cookies no earlier answer named: answer 3 sets
        // c3_0 to c3_49.
        const int answer = answers++;
        std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n";
        for (int i = 0; i < 50; ++i)
            head += "Set-Cookie: c" + std::to_string(answer) + "_" + std::to_string(i) + "=" + std::string(100, 'v') +
                    "; Path=/\r\n";
        connection.send(head + "\r\nok");
        connection.endSending();
        connection.waitForClientClose();
    });
    CookieJar jar;
    // One client holding the jar carries it through all 41 fetches.
    HttpClient client(&jar);
    constexpr int Fetches = 40;
    for (int i = 0; i < Fetches; ++i)
        ASSERT_FALSE(client.fetch(test::targetOf(server.url("/s?wd=a"))).failed) << i;
    // The /last request carries what the jar kept after 40 answers; the cookies of its own answer
    // come too late to be sent.
    ASSERT_FALSE(client.fetch(test::targetOf(server.url("/last"))).failed);

    const std::vector<std::string> heads = server.takeRequests();
    ASSERT_EQ(heads.size(), static_cast<std::size_t>(Fetches + 1));
    const std::set<std::string> sent = cookiesSent(heads.back());
    // The jar sends exactly MaxCookiesPerHost cookies, and the loop below needs that to be at
    // least 50.
    EXPECT_EQ(sent.size(), CookieJar::MaxCookiesPerHost);
    // The newest: those of the last answer before the last request.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(sent.count("c" + std::to_string(Fetches - 1) + "_" + std::to_string(i) + "=" + std::string(100, 'v')),
                  1u)
            << i;
}

} // namespace
} // namespace kw
