// One keyword put to the engine: the page read in the encoding it declares,
// or, when it declares none, in the one the engine spoke last.
#include "mining/engine/engine_exchange.h"
#include "support/fault_server.h"
#include "support/gbk.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::FaultServer;

const std::string CRLF = "\r\n";

std::string response(std::string_view headers, std::string_view body)
{
    return "HTTP/1.0 200 OK\r\n" + std::string(headers) + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + std::string(body);
}

// A page with one related search and no word about its encoding.
std::string undeclaredPage(std::string_view relatedMarker, std::string_view keyword)
{
    return "<html><body><div>" + std::string(relatedMarker) + "</div><a href=\"/s?wd=x\">" + std::string(keyword) +
           "</a></body></html>";
}

TEST(EngineExchange, APageThatDeclaresNothingIsReadInTheEnginesLastEncodingAndChangesNothing)
{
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
        FaultServer server(FaultServer::answer(response("Content-Type: text/html\r\n", c.page)));
        EngineSession session;
        session.learnEncoding(c.known);
        const EngineAnswer answer = askEngine(session, SearchAddress(server.url("/s?wd=")), "a", {}, {});
        EXPECT_EQ(answer.candidates[0], test::gbk(u8"手机价格") + CRLF) << c.name;
        EXPECT_EQ(session.encoding(), c.known) << c.name;
        EXPECT_EQ(server.requests().size(), 1u) << c.name;
        EXPECT_EQ(answer.failedFetches, 0) << c.name;
    }
}

TEST(EngineExchange, AKeywordOfAsciiAloneIsNeverAskedForTwice)
{
    const std::string page = undeclaredPage(reinterpret_cast<const char*>(u8"相关搜索"), "python");
    FaultServer server(FaultServer::answer(response("Content-Type: text/html; charset=utf-8\r\n", page)));
    EngineSession session;
    const EngineAnswer answer = askEngine(session, SearchAddress(server.url("/s?wd=")), "python\r\n", {}, {});
    EXPECT_EQ(answer.candidates[0], "python" + CRLF);
    EXPECT_EQ(session.encoding(), TextEncoding::utf8);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(EngineExchange, AKeywordOf3000BytesMakesNoRequest)
{
    // Too long for the request line: it is a failed fetch of nothing.
    FaultServer server(FaultServer::answer("HTTP/1.0 200 OK\r\n\r\nok"));
    EngineSession session;
    const EngineAnswer answer = askEngine(session, SearchAddress(server.url("/s?wd=")), std::string(3000, 'k'), {}, {});
    EXPECT_EQ(answer.failedFetches, 1);
    EXPECT_FALSE(answer.verificationDemanded);
    for (const Text& candidate : answer.candidates)
        EXPECT_EQ(candidate, CRLF);
    // A request that was made would reach the server before askEngine returns.
    EXPECT_EQ(server.connectionCount(), 0u);
}

} // namespace
} // namespace kw
