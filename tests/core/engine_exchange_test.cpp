// One keyword put to the engine: what each kind of answer is (a result
// page, a failed request, the wall), the page read in the encoding it
// declares or, when it declares none, in the one the engine spoke last, and
// the keyword sent in the encoding the address names.
#include "mining/engine/engine_exchange.h"
#include "mining/engine/related_searches_source.h"
#include "support/engine_fixture.h"
#include "support/fault_server.h"
#include "support/gbk.h"
#include "tools/offline_engine/gbk_encode.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::FaultServer;

// Each candidate comes back as one line ending in CR LF.
const std::string CRLF = "\r\n";

// An HTTP/1.0 answer with the given header lines, each ending in CR LF, and a Content-Length that
// matches the body.
std::string response(std::string_view headers, std::string_view body)
{
    return "HTTP/1.0 200 OK\r\n" + std::string(headers) + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + std::string(body);
}

// A page with one related search and no word about its encoding.
std::string undeclaredPage(std::string_view relatedMarker, std::string_view keyword)
{
    // The link after the marker's div is the one related search the tests expect.
    return "<html><body><div>" + std::string(relatedMarker) + "</div><a href=\"/s?wd=x\">" + std::string(keyword) +
           "</a></body></html>";
}

TEST(EngineExchange, APageThatDeclaresNothingIsReadInTheEnginesLastEncodingAndChangesNothing)
{
    // The same page once in UTF-8 and once in GBK bytes.
    const std::string utf8Page =
        undeclaredPage(reinterpret_cast<const char*>(u8"相关搜索"), reinterpret_cast<const char*>(u8"手机价格"));
    const std::string gbkPage = undeclaredPage(test::gbk(u8"相关搜索"), test::gbk(u8"手机价格"));
    const struct {
        const char* name;
        TextEncoding known;
        std::string page;
    } cases[] = {
        {"a UTF-8 engine", TextEncoding::utf8, utf8Page},
        {"a GBK engine", TextEncoding::gbk, gbkPage},
    };
    for (const auto& c : cases) {
        // Content-Type names no charset and the page declares none, so only the session's encoding
        // can decide how it is read.
        FaultServer server(FaultServer::answer(response("Content-Type: text/html\r\n", c.page)));
        EngineSession session;
        // Stands for what earlier answers taught the session.
        session.learnEncoding(c.known);
        const EngineAnswer answer =
            askEngine(session, RelatedSearchesSource(SearchAddress(server.url("/s?wd="))), "a", {}, {});
        // Either way the candidate comes out as GBK bytes plus CR LF, which shows the page was
        // read in the encoding the session had learned.
        EXPECT_EQ(answer.candidates, RelatedSearches{test::gbk(u8"手机价格") + CRLF}) << c.name;
        EXPECT_EQ(session.encoding(), c.known) << c.name;
        // The keyword a is ASCII, and nothing made the exchange ask a second time.
        EXPECT_EQ(server.requests().size(), 1u) << c.name;
        EXPECT_EQ(answer.failedFetches, 0) << c.name;
    }
}

TEST(EngineExchange, AKeywordOfAsciiAloneIsNeverAskedForTwice)
{
    const std::string page = undeclaredPage(reinterpret_cast<const char*>(u8"相关搜索"), "python");
    FaultServer server(FaultServer::answer(response("Content-Type: text/html; charset=utf-8\r\n", page)));
    EngineSession session;
    const EngineAnswer answer =
        askEngine(session, RelatedSearchesSource(SearchAddress(server.url("/s?wd="))), "python\r\n", {}, {});
    EXPECT_EQ(answer.candidates, RelatedSearches{"python" + CRLF});
    // The charset named in Content-Type becomes the session's encoding.
    EXPECT_EQ(session.encoding(), TextEncoding::utf8);
    // ASCII bytes read the same in both encodings, so there is no second request in the other one.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(EngineExchange, AKeywordOf3000BytesMakesNoRequest)
{
    // Too long for the request line: it is a failed fetch of nothing.
    FaultServer server(FaultServer::answer("HTTP/1.0 200 OK\r\n\r\nok"));
    EngineSession session;
    const EngineAnswer answer =
        askEngine(session, RelatedSearchesSource(SearchAddress(server.url("/s?wd="))), std::string(3000, 'k'), {}, {});
    // Counted as one failed fetch, with no wall and no candidates.
    EXPECT_EQ(answer.failedFetches, 1);
    EXPECT_FALSE(answer.verificationDemanded);
    EXPECT_TRUE(answer.candidates.empty());
    // A request that was made would reach the server before askEngine returns.
    EXPECT_EQ(server.connectionCount(), 0u);
}

enum class Kind { page, failed, wall };

struct AnswerCase {
    const char* name;
    std::string response; // sent as it is; the connection ends after it
    Kind kind;
    // Set only for answers that carry a Retry-After; the check lets the value fall up to 2 seconds
    // short.
    std::optional<std::chrono::seconds> retryAfter = std::nullopt;
};

// An HTTP/1.1 answer with a Content-Length and Connection: close, so the connection ends after it.
std::string withStatus(std::string_view statusLine, std::string_view headers, std::string_view body)
{
    return "HTTP/1.1 " + std::string(statusLine) + "\r\n" + std::string(headers) +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

TEST(EngineExchange, EveryKindOfAnswerIsAPageAFailedRequestOrTheWall)
{
    const std::string utf8Type = "Content-Type: text/html; charset=utf-8\r\n";
    const std::string marker(reinterpret_cast<const char*>(u8"相关搜索"));
    const std::string page = "<html><body><div>" + marker +
                             "</div><table><tr><td><a href=\"/s?wd=x\">x</a></td>"
                             "</tr></table></body></html>";
    // Two captcha addresses, and a page body that only links one of them; the walls below are
    // built from these.
    const std::string captcha = "https://wappass.baidu.com/static/captcha/tuxing.html?&ak=1&backurl=x";
    const std::string captchaV2 = "https://wappass.baidu.com/static/captcha/tuxing_v2.html?&logid=1&ak=1&backurl=x"
                                  "&ext=1&signature=1&timestamp=1";
    const std::string captchaLink =
        "<a href=\"https://wappass.baidu.com/static/captcha/tuxing_v2.html?&amp;logid=1\">continue</a>";
    // A verification page that comes with status 200, told apart by its text alone.
    const std::string verificationPage = reinterpret_cast<const char*>(
        u8"<html><head><title>百度安全验证</title></head><body>网络不给力，请稍后重试</body></html>");
    // A captcha link beside a visible related-searches marker still counts as a page. A redirect
    // is the wall only when its Location or its body points to the captcha. 403, 429 and 503 are
    // the wall whatever their body; 404 and 500 fail even with a related block; an empty 200
    // fails. A bare CR in the Location keeps the captcha after it from making a wall.
    const std::vector<AnswerCase> cases = {
        {"a result page", withStatus("200 OK", utf8Type, page), Kind::page},
        {"a result page that links the login of wappass",
         withStatus("200 OK", utf8Type,
                    "<a href=\"https://wappass.baidu.com/passport/?login\">login</a><a href=\"" + captcha + "\">x</a>" +
                        page),
         Kind::page},
        {"a short page with a visible marker and a captcha link", withStatus("200 OK", utf8Type, captchaLink + page),
         Kind::page},
        {"a redirect to the captcha", withStatus("302 Found", "Location: " + captcha + "\r\n", "moved"), Kind::wall},
        {"a redirect to the newer captcha", withStatus("302 Found", "Location: " + captchaV2 + "\r\n", "moved"),
         Kind::wall},
        {"a redirect without a Location that links the captcha",
         withStatus("302 Found", utf8Type, "<html><body>" + captchaLink + "</body></html>"), Kind::wall},
        {"a redirect without a Location and without such a link", withStatus("302 Found", utf8Type, "moved"),
         Kind::failed},
        {"the verification page", withStatus("200 OK", utf8Type, verificationPage), Kind::wall},
        {"a body that is one link to the captcha", withStatus("200 OK", utf8Type, captchaLink), Kind::wall},
        {"403", withStatus("403 Forbidden", utf8Type, page), Kind::wall},
        {"429 with a Retry-After in seconds", withStatus("429 Too Many Requests", "Retry-After: 120\r\n", page),
         Kind::wall, std::chrono::seconds(120)},
        {"429 with a Retry-After date gone by",
         withStatus("429 Too Many Requests", "Retry-After: Wed, 21 Oct 2015 07:28:00 GMT\r\n", page), Kind::wall,
         std::chrono::seconds(0)},
        {"503", withStatus("503 Service Unavailable", "", ""), Kind::wall},
        {"404 with a related-searches block", withStatus("404 Not Found", utf8Type, page), Kind::failed},
        {"500", withStatus("500 Internal Server Error", utf8Type, page), Kind::failed},
        {"an empty 200", withStatus("200 OK", utf8Type, ""), Kind::failed},
        {"a Location with a bare CR before the captcha",
         "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r" + captcha + "\r\nContent-Length: 0\r\n\r\n", Kind::failed},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        FaultServer server(FaultServer::answer(c.response));
        EngineSession session;
        const EngineAnswer answer =
            askEngine(session, RelatedSearchesSource(SearchAddress(server.url("/s?ie=utf-8&wd="))), "a", {}, {});
        EXPECT_EQ(answer.verificationDemanded, c.kind == Kind::wall);
        EXPECT_EQ(answer.failedFetches, c.kind == Kind::failed ? 1 : 0);
        EXPECT_EQ(answer.candidates, c.kind == Kind::page ? RelatedSearches{"x" + CRLF} : RelatedSearches{});
        if (c.retryAfter) {
            ASSERT_TRUE(answer.retryAfter.has_value());
            // A Retry-After of 120 must come out between 118 and 120 seconds; a date long past
            // expects 0, with the same 2-second slack.
            EXPECT_LE(*answer.retryAfter, *c.retryAfter);
            EXPECT_GE(*answer.retryAfter, *c.retryAfter - std::chrono::seconds(2));
        } else {
            EXPECT_FALSE(answer.retryAfter.has_value());
        }
        // Nothing is followed to a wall or past a broken Location.
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

// A fresh program asks an address that says ie=utf-8 in UTF-8 from the
// first request: a Chinese keyword is asked once, and several keywords go
// over one connection.
TEST(EngineExchange, TheAddressesEncodingFromTheFirstRequestOverOneConnection)
{
    // An offline engine over a synthetic keyword graph, set to one of its page eras.
    test::RunningEngine searchEngine(std::make_shared<engine::SyntheticKeywordGraph>(100), [] {
        engine::EngineOptions options;
        options.era = engine::Era::Year2026;
        return options;
    }());
    // A fresh session has learned no encoding, so only the address's ie=utf-8 can choose one.
    EngineSession session;
    const SearchAddress address("http://127.0.0.1:" + std::to_string(searchEngine->port()) + "/s?ie=utf-8&wd=");
    // The keyword is held as GBK bytes.
    const Text phone = test::gbk(u8"手机");
    for (const Text& keyword : {phone, phone + "价格", Text("python")}) {
        const EngineAnswer answer = askEngine(session, RelatedSearchesSource(address), keyword, {}, {});
        EXPECT_FALSE(answer.candidates.empty());
        EXPECT_EQ(answer.failedFetches, 0);
    }
    const std::vector<engine::EngineRequest> requests = searchEngine->requests();
    ASSERT_EQ(requests.size(), 3u);
    // The first request already sent the UTF-8 form of the GBK keyword, and the engine read it
    // back as the same keyword.
    EXPECT_EQ(requests[0].sentWord, engine::utf8FromGbk(phone));
    EXPECT_EQ(requests[0].query, phone);
    // All three keywords went over a single connection.
    EXPECT_EQ(searchEngine->connectionCount(), 1u);
    // The page came compressed, and was read whole.
    EXPECT_NE(requests[0].head.find("Accept-Encoding: "), std::string::npos);
    EXPECT_NE(engine::respond(*std::make_shared<engine::SyntheticKeywordGraph>(100), requests[0].head, {})
                  .head.find("\r\nContent-Encoding: gzip\r\n"),
              std::string::npos);
}

} // namespace
} // namespace kw
