// The offline engine's pages and graph: what the mining tests and the demo
// rely on.
#include "mining/page/related_searches.h"
#include "mining/page/suggestion_answer.h"
#include "support/engine_fixture.h"
#include "support/gbk.h"
#include "support/page_candidates.h"
#include "support/raw_http_exchange.h"
#include "tools/offline_engine/engine_server.h"
#include "tools/offline_engine/era_page.h"
#include "tools/offline_engine/result_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <memory>
#include <set>

namespace kw {
namespace {

using engine::EngineOptions;
using engine::Era;
using engine::SyntheticKeywordGraph;

// Drops the last two bytes of each extracted candidate, so that the list compares equal to the
// graph's keywords in the tests below; an empty extraction gives an empty list.
std::vector<std::string> extracted(std::string_view page)
{
    std::vector<std::string> keywords;
    for (const Text& candidate : extractRelatedSearches(page))
        keywords.push_back(candidate.substr(0, candidate.size() - 2));
    return keywords;
}

// The ids take in the first keyword, the second, the last of the 60000-keyword graph and two in
// between; each page must give back exactly the ten related searches it was built with, in order.
TEST(OfflineEngine, ResultPagesCarryTheirTenRelatedSearchesAfterTheMarker)
{
    const SyntheticKeywordGraph graph;
    for (std::size_t id : {0u, 1u, 59u, 12345u, 59999u}) {
        const std::string& keyword = graph.keyword(id);
        const auto related = graph.relatedSearches(keyword);
        ASSERT_TRUE(related);
        ASSERT_EQ(related->size(), 10u);
        EXPECT_EQ(extracted(engine::resultPage(keyword, related)), *related) << id;
    }
}

// Two graphs built apart must answer alike, so the graph depends on nothing but its construction.
TEST(OfflineEngine, TheGraphIsFixedAndLargeEnoughForAFullRun)
{
    const SyntheticKeywordGraph graph;
    const SyntheticKeywordGraph again;
    EXPECT_EQ(graph.size(), 60000u);
    std::set<std::string> distinct;
    // Stepping by 97 visits ids 0, 97, …, 59946: that is 619 ids, which is what (60000 + 96) / 97
    // gives, so every sampled keyword must be distinct.
    for (std::size_t id = 0; id < graph.size(); id += 97) {
        distinct.insert(graph.keyword(id));
        EXPECT_EQ(graph.relatedSearches(graph.keyword(id)), again.relatedSearches(graph.keyword(id)));
    }
    EXPECT_EQ(distinct.size(), (graph.size() + 96) / 97);
    // A typed seed that names a subject gets pages about it.
    const std::string phone = test::gbk(u8"手机");
    // The seed is not one of the synthetic keywords, yet the test dereferences the result, so the
    // graph must still answer it; its first related search must contain the seed's GBK bytes.
    const auto related = graph.relatedSearches(phone);
    EXPECT_NE(related->at(0).find(phone), std::string::npos);
}

TEST(OfflineEngine, ASmallGraphHoldsOnlyItsFewKeywords)
{
    // A graph of three keywords: whatever is asked, even a query it does not hold, every related
    // search it returns must be one of those three.
    const SyntheticKeywordGraph graph(3);
    std::set<std::string> seen;
    for (std::string_view query :
         {std::string_view("anything"), std::string_view(graph.keyword(0)), std::string_view(graph.keyword(2))}) {
        const auto related = graph.relatedSearches(query);
        seen.insert(related->begin(), related->end());
    }
    EXPECT_LE(seen.size(), 3u);
    for (const std::string& keyword : seen)
        EXPECT_TRUE(keyword == graph.keyword(0) || keyword == graph.keyword(1) || keyword == graph.keyword(2));
}

// Each case gives the expected status line, whether the related-searches marker appears, and the
// query reported through the out-parameter: the GBK bytes for a percent-encoded wd, an empty
// string for an empty wd, and nullopt for any request that is not a search.
TEST(OfflineEngine, AnswersByPathAndQuery)
{
    const SyntheticKeywordGraph graph;
    const EngineOptions plain;
    struct Case {
        const char* name;
        std::string request;
        std::string statusLine;
        bool marker;
        std::optional<std::string> query;
    };
    const std::string phone = test::gbk(u8"手机");
    // The proxy case sends an absolute URI; it must be answered exactly like the plain path form.
    const std::vector<Case> cases = {
        {"search", "GET /s?wd=%CA%D6%BB%FA HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", true, phone},
        {"search, more parameters", "GET /s?ie=gb2312&wd=%CA%D6%BB%FA&b=c HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", true,
         phone},
        {"empty query", "GET /s?wd= HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", false, ""},
        {"home", "GET / HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", false, std::nullopt},
        {"other path", "GET /favicon.ico HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", false, std::nullopt},
        {"through a proxy", "GET http://www.baidu.com/s?wd=%CA%D6%BB%FA HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", true,
         phone},
    };
    for (const Case& c : cases) {
        std::optional<std::string> query;
        const engine::EngineResponse response = engine::respond(graph, c.request, plain, &query);
        // The status line is checked together with its CRLF, so a longer reason phrase would not
        // pass.
        EXPECT_TRUE(response.head.starts_with(c.statusLine + "\r\n")) << c.name;
        // The Content-Length header must state the body's exact size in every case.
        EXPECT_NE(response.head.find("Content-Length: " + std::to_string(response.body.size()) + "\r\n"),
                  std::string::npos)
            << c.name;
        const std::string marker = test::gbk(u8"相关搜索");
        EXPECT_EQ(response.body.find(marker) != std::string::npos, c.marker) << c.name;
        EXPECT_EQ(query, c.query) << c.name;
    }
}

// The page from default options is the reference the misbehaving answers are compared against.
TEST(OfflineEngine, MisbehavesOnRequest)
{
    const SyntheticKeywordGraph graph;
    const std::string request = "GET /s?wd=abc HTTP/1.0\r\n\r\n";
    const std::string page = engine::respond(graph, request, {}).body;

    EngineOptions options;
    options.statusCode = 503;
    options.sendContentLength = false;
    // The NUL goes in after the first ten bytes: the body is the reference's first ten bytes, a
    // '\0', then the rest, one byte longer than the page.
    options.nulAt = 10;
    engine::EngineResponse response = engine::respond(graph, request, options);
    EXPECT_TRUE(response.head.starts_with("HTTP/1.1 503 "));
    EXPECT_EQ(response.head.find("Content-Length"), std::string::npos);
    EXPECT_EQ(response.body, page.substr(0, 10) + '\0' + page.substr(10));

    // Resets every option, so only the bad length and the redirects apply below.
    options = {};
    options.contentLengthValue = "-7";
    // With two redirects the first answer is a 302 to hop=1; a request already at hop=2 gets the
    // page itself, still with the bogus length sent as given.
    options.redirects = 2;
    response = engine::respond(graph, request, options);
    EXPECT_TRUE(response.head.starts_with("HTTP/1.1 302 "));
    EXPECT_NE(response.head.find("\r\nLocation: /s?wd=abc&hop=1\r\n"), std::string::npos);
    response = engine::respond(graph, "GET /s?wd=abc&hop=2 HTTP/1.0\r\n\r\n", options);
    EXPECT_NE(response.head.find("\r\nContent-Length: -7\r\n"), std::string::npos);
    // The hop parameter must not change the body: it equals the plain page for wd=abc.
    EXPECT_EQ(response.body, page);
}

// --- the eras ---------------------------------------------------------------
//
// The pages are read back here with plain string searches and a converter of
// the test's own, not with anything of the engine.

namespace eras {

// Reinterprets the char8_t bytes as char without converting them, so the result holds the
// literal's UTF-8 bytes.
std::string u8s(std::u8string_view text)
{
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// The bytes in another encoding; nullopt when the converter refuses them.
std::optional<std::string> converted(const char* to, const char* from, std::string_view bytes)
{
    // iconv_open reports failure with (iconv_t)-1; a missing converter is an error of the test
    // setup, so it throws rather than returning nullopt.
    const iconv_t opened = iconv_open(to, from);
    if (opened == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no converter");
    // Closes the converter on every way out, the nullopt return included.
    const std::unique_ptr<void, int (*)(iconv_t)> closer(opened, iconv_close);
    // A copy is made because iconv takes non-const char pointers to its input.
    std::string in(bytes);
    // Four output bytes per input byte plus four: four GBK bytes get a 20-byte buffer, far more
    // than their six UTF-8 bytes.
    std::string out(in.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    // A single call that fails on an invalid or cut-short sequence makes the whole input count as
    // refused.
    if (iconv(opened, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    // outLeft is the unused tail; for four GBK bytes becoming six UTF-8 bytes, 14 are left and the
    // string shrinks to 6.
    out.resize(out.size() - outLeft);
    return out;
}

// Well-formed UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(std::string_view bytes)
{
    // Walks one encoded character at a time, its length taken from the lead byte.
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three, 11110xxx four; a continuation byte
        // in lead position or any lead of 0xF8 and above gives 0 and fails.
        const std::size_t length = lead < 0x80         ? 1
                                   : lead >> 5 == 0x6  ? 2
                                   : lead >> 4 == 0xE  ? 3
                                   : lead >> 3 == 0x1E ? 4
                                                       : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = point << 6 | (next & 0x3F);
        }
        // Indexed by length, the smallest code point each length may carry; e.g. C0 AF decodes to
        // 0x2F, below 0x80, so it is rejected as overlong, and ED A0 80 decodes to 0xD800, a
        // surrogate, and is rejected too.
        const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Turns each %XX into the byte with that hex value, e.g. "%CA" into 0xCA; '+' is kept as it is.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The test i + 2 < size makes sure both hex digits exist; a '%' too near the end is copied
        // as is.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Decodes the four entities the pages use; &amp; goes last so that "&amp;lt;" becomes "&lt;" and
// not "<".
std::string htmlUnescaped(std::string_view text)
{
    std::string out(text);
    for (const auto& [entity, character] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        // Searching resumes one past the replacement, so a decoded character is never decoded
        // twice.
        for (std::size_t at = out.find(entity); at != std::string::npos; at = out.find(entity, at + 1))
            out.replace(at, std::string_view(entity).size(), character);
    }
    return out;
}

// Drops everything from each '<' to the next '>' inclusive; a '<' that belongs to the text is
// still written as &lt; at this point, which is why callers strip tags before unescaping.
std::string withoutTags(std::string_view text)
{
    std::string out;
    bool inTag = false;
    for (char c : text) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            out += c;
    }
    return out;
}

// What the tests expect of one era's page; the vector's order must follow the Era values, since
// tests index it by static_cast<int>(era).
struct EraShape {
    Era era;
    const char* name;
    std::string contentType; // the header's value
    std::string meta;        // the page's charset declaration
    bool utf8;
    // For 2008 this is the GBK marker followed by </td>, for 2019 and 2026 an opening div.
    std::string blockStart; // where the visible block begins
};

const std::vector<EraShape>& eraShapes()
{
    static const std::vector<EraShape> shapes = {
        {Era::Year2008, "2008", "text/html", "<meta http-equiv=\"content-type\" content=\"text/html;charset=gb2312\">",
         false, test::gbk(u8"相关搜索") + "</td>"},
        {Era::Year2019, "2019", "text/html;charset=utf-8",
         "<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">", true, "<div id=\"rs\">"},
        {Era::Year2026, "2026", "text/html;charset=utf-8",
         "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\">", true, "<div id=\"rs_new\""},
    };
    return shapes;
}

std::string inPageEncoding(const EraShape& shape, const std::string& gbk)
{
    // GBK keywords are converted to UTF-8 for the UTF-8 eras; a failed conversion throws from
    // value().
    return shape.utf8 ? converted("UTF-8", "GBK", gbk).value() : gbk;
}

// The visible block: from its start to the end of its table (past the JSON
// comment in 2026); nullopt when the page has none.
std::optional<std::string_view> blockOf(const EraShape& shape, std::string_view page)
{
    // Nothing is found when the page carries no block, e.g. for the home page or an empty list.
    std::size_t start = page.find(shape.blockStart);
    if (start == std::string_view::npos)
        return std::nullopt;
    // In 2026 the block starts after the end of the JSON comment, so its contents are not read as
    // links.
    if (shape.era == Era::Year2026)
        start = page.find("-->", start);
    // The block runs to the first </table> after its start.
    return page.substr(start, page.find("</table>", start) - start);
}

// The texts of the block's links, tags stripped and entities decoded, back
// in GBK as the graph holds them.
std::vector<std::string> linkTexts(const EraShape& shape, std::string_view block)
{
    std::vector<std::string> texts;
    // Each "<a " starts a link; its text runs from the first '>' after it to the next "</a>".
    for (std::size_t open = block.find("<a "); open != std::string_view::npos; open = block.find("<a ", open + 1)) {
        const std::size_t textStart = block.find('>', open) + 1;
        const std::string text =
            htmlUnescaped(withoutTags(block.substr(textStart, block.find("</a>", open) - textStart)));
        // Text that is not UTF-8 becomes a visible placeholder, so the comparison fails rather
        // than throwing.
        texts.push_back(shape.utf8 ? converted("GBK", "UTF-8", text).value_or("(not UTF-8)") : text);
    }
    return texts;
}

// The wd of every link in the block, percent-decoded (in the page's encoding).
std::vector<std::string> linkWords(std::string_view block)
{
    std::vector<std::string> words;
    // Takes the value after the first "wd=" following each href, up to '&' or the closing quote;
    // the bytes stay in the page's encoding, so callers compare them with keywords passed through
    // inPageEncoding.
    for (std::size_t href = block.find("href=\""); href != std::string_view::npos;
         href = block.find("href=\"", href + 1)) {
        const std::size_t wd = block.find("wd=", href) + 3;
        words.push_back(percentDecoded(block.substr(wd, block.find_first_of("&\"", wd) - wd)));
    }
    return words;
}

// The "word" values of the 2026 block's JSON comment, JSON- and then
// HTML-unescaped, in GBK.
std::vector<std::string> jsonWords(std::string_view page)
{
    std::vector<std::string> words;
    // The comment's end bounds the search: only "word" entries that lie before it are read.
    const std::size_t commentEnd = page.find("-->", page.find("<!--s-data:"));
    for (std::size_t at = page.find("\"word\":\""); at < commentEnd; at = page.find("\"word\":\"", at + 1)) {
        std::string word;
        for (std::size_t i = at + 8; page[i] != '"'; ++i) {
            if (page[i] == '\\')
                ++i;
            word += page[i];
        }
        // JSON unescaping comes first, then HTML entities, then conversion back to GBK; the
        // value() throws when that conversion fails.
        words.push_back(converted("GBK", "UTF-8", htmlUnescaped(word)).value());
    }
    return words;
}

std::string searchRequest(std::string_view wd, std::string_view extraHeaders = {})
{
    // Any extra headers must end in their own CRLF; the final CRLF closes the head.
    return "GET /s?wd=" + std::string(wd) + " HTTP/1.0\r\nHost: 127.0.0.1\r\n" + std::string(extraHeaders) + "\r\n";
}

EngineOptions inEra(Era era)
{
    EngineOptions options;
    options.era = era;
    return options;
}

// Keywords that need escaping wherever they stand.
std::vector<std::string> awkwardKeywords()
{
    // A space, an ampersand, tags, quotes, a backslash and a percent sign: each needs escaping in
    // a URL, in HTML or in JSON.
    return {test::gbk(u8"手机 价格"), "C++ & C#", "<kw>bold</kw>", test::gbk(u8"\"引号\""),
            test::gbk(u8"反斜杠\\"),  "100%"};
}

} // namespace eras

TEST(OfflineEngine, EraPagesDeclareTheirEncodingWhereTheEraDid)
{
    using namespace eras;
    const SyntheticKeywordGraph graph;
    const std::string phone = test::gbk(u8"手机");
    for (const EraShape& shape : eraShapes()) {
        // The wd is the phone keyword in the era's own encoding, percent-encoded.
        const std::string wd = engine::percentEncoded(inPageEncoding(shape, phone));
        for (const std::string& request :
             {searchRequest(wd), searchRequest(""), std::string("GET / HTTP/1.0\r\n\r\n")}) {
            SCOPED_TRACE(std::string(shape.name) + " " + request.substr(0, request.find('\r')));
            const engine::EngineResponse response = engine::respond(graph, request, inEra(shape.era));
            EXPECT_NE(response.head.find("\r\nContent-Type: " + shape.contentType + "\r\n"), std::string::npos);
            // The charset declaration must sit within the first 512 bytes of the body.
            EXPECT_LT(response.body.find(shape.meta), 512u);
            // Pages built without filler stay under 64 KiB.
            EXPECT_LT(response.body.size(), 64u * 1024);
            if (shape.utf8) {
                EXPECT_TRUE(isUtf8(response.body));
            } else {
                // A 2008 page must be valid GBK and, since it holds Chinese, not valid UTF-8.
                EXPECT_TRUE(converted("UTF-8", "GBK", response.body));
                EXPECT_FALSE(isUtf8(response.body)); // its Chinese is GBK
            }
            // Only the request whose wd begins with a percent escape is a search with a query.
            const bool search = request.starts_with("GET /s?wd=%");
            EXPECT_EQ(blockOf(shape, response.body).has_value(), search);
            // Results, then the block, then the footer's links.
            if (search) {
                // The first result, named after the query, must appear in the era's encoding.
                EXPECT_NE(response.body.find(inPageEncoding(shape, test::gbk(u8"_相关网页1"))), std::string::npos);
                // The footer link must come after the block's start.
                EXPECT_NE(response.body.find("jubao.html", response.body.find(shape.blockStart)), std::string::npos);
            }
        }
    }
}

TEST(OfflineEngine, EraBlocksShowTheGraphsRelatedSearchesInOrder)
{
    using namespace eras;
    const SyntheticKeywordGraph graph;
    struct Case {
        const char* name;
        std::string query;
        std::optional<std::vector<std::string>> related;
    };
    // The cases run from a full list and escaping-heavy keywords down to none at all and no list
    // at all.
    const std::vector<Case> cases = {
        {"a synthetic keyword", graph.keyword(1234), graph.relatedSearches(graph.keyword(1234))},
        {"keywords that need escaping", "a&b", awkwardKeywords()},
        {"fewer than six", test::gbk(u8"手机"), std::vector<std::string>{test::gbk(u8"手机价格"), "x"}},
        {"one", "<q>", std::vector<std::string>{"<q>\"x\""}},
        {"none", test::gbk(u8"手机"), std::vector<std::string>{}},
        {"no block at all", test::gbk(u8"手机"), std::nullopt},
    };
    for (const EraShape& shape : eraShapes()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(shape.name) + ", " + c.name);
            const std::string page = engine::eraPage(shape.era, c.query, c.related);
            const std::optional<std::string_view> block = blockOf(shape, page);
            std::vector<std::string> shown = c.related.value_or(std::vector<std::string>{});
            // The block shows at most eraBlockLinks(era) of the related searches, in the graph's
            // order.
            shown.resize(std::min(shown.size(), engine::eraBlockLinks(shape.era)));
            // A block appears exactly when there is something to show: an empty list and a missing
            // one both give none.
            ASSERT_EQ(block.has_value(), !shown.empty());
            // Raw "<kw>" and "<q>" must never reach the page: the query and the keywords are
            // escaped everywhere they are written.
            EXPECT_EQ(page.find("<kw>"), std::string::npos);
            EXPECT_EQ(page.find("<q>"), std::string::npos);
            if (shown.empty())
                continue;
            // Links must show the keywords themselves, and their wd values the same keywords in
            // the page's encoding.
            EXPECT_EQ(linkTexts(shape, *block), shown);
            std::vector<std::string> words;
            for (const std::string& keyword : shown)
                words.push_back(inPageEncoding(shape, keyword));
            EXPECT_EQ(linkWords(*block), words);
            // Only 2026 carries the JSON comment, whose words must match the links.
            if (shape.era == Era::Year2026) {
                EXPECT_EQ(jsonWords(page), shown);
            }
        }
    }
}

TEST(OfflineEngine, The2026MarkerStandsInAScriptAndInTheCommentBeforeTheLabel)
{
    using namespace eras;
    const SyntheticKeywordGraph graph;
    const std::string& query = graph.keyword(7);
    const std::string page = engine::eraPage(Era::Year2026, query, graph.relatedSearches(query));
    // The 2026 page is UTF-8, so the marker is searched for in its UTF-8 bytes.
    const std::string marker = u8s(u8"相关搜索");

    const std::size_t inScript = page.find(marker);
    const std::size_t comment = page.find("<!--s-data:");
    const std::size_t label = page.find(marker + "</div>");
    // The first marker must come before the JSON comment.
    ASSERT_LT(inScript, comment);
    EXPECT_GT(inScript, page.rfind("<script", inScript));
    // The first </script> after the script's opening is also the first after the marker, so the
    // marker lies inside that script element.
    EXPECT_EQ(page.find("</script>", page.rfind("<script", inScript)), page.find("</script>", inScript));
    const std::size_t inComment = page.find(marker, comment);
    // A marker also stands inside the comment, which ends before the visible label.
    EXPECT_LT(inComment, page.find("-->", comment));
    EXPECT_LT(page.find("-->", comment), label);
    EXPECT_NE(label, std::string::npos);
    // The label's element ends right after the marker: the first marker
    // followed by a closing tag is the visible one.
    EXPECT_EQ(page.find(marker + "<"), label);
}

TEST(OfflineEngine, The2026ClassSuffixesChangeWithTheQuery)
{
    using namespace eras;
    const SyntheticKeywordGraph graph;
    // For each class prefix, the suffix at its first occurrence after the comment's start, up to a
    // quote, a space or a newline.
    const auto suffixes = [&](const std::string& query) {
        const std::string page = engine::eraPage(Era::Year2026, query, graph.relatedSearches(query));
        std::vector<std::string> found;
        for (const char* name : {"rs-label_", "rs-table_", "rs-row_", "rs-col_", "rs-link_", "rs-text_"}) {
            const std::size_t at = page.find(name, page.find("<!--s-data:")) + std::string_view(name).size();
            found.push_back(page.substr(at, page.find_first_of("\" \n", at) - at));
        }
        return found;
    };
    const std::vector<std::string> first = suffixes(graph.keyword(1));
    const std::vector<std::string> second = suffixes(graph.keyword(2));
    // The same query must give the same suffixes again, and another query different ones.
    EXPECT_EQ(suffixes(graph.keyword(1)), first);
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Every suffix is five characters long.
        EXPECT_EQ(first[i].size(), 5u) << i;
        EXPECT_NE(first[i], second[i]) << i;
    }
}

TEST(OfflineEngine, UTF8ErasReadTheQueryStrictly)
{
    using namespace eras;
    const std::string phone = test::gbk(u8"手机");
    // Whatever the graph does not hold gets related searches too, so that
    // a query read wrongly would still show a block.
    const engine::TableKeywordGraph graph({{phone, std::vector<std::string>{test::gbk(u8"手机价格")}}},
                                          std::vector<std::string>{test::gbk(u8"别的")});
    struct Case {
        const char* name;
        Era era;
        std::string wd;
        std::optional<std::string> query; // as the graph was asked
        std::optional<std::string> related;
    };
    // UTF-8 eras accept only well-formed UTF-8 that GBK can hold and look it up in GBK; anything
    // else reaches no graph (query nullopt) and shows no block, while 2008 takes the bytes as GBK
    // as they come.
    const std::vector<Case> cases = {
        {"UTF-8 in 2026", Era::Year2026, "%E6%89%8B%E6%9C%BA", phone, test::gbk(u8"手机价格")},
        {"UTF-8 in 2019", Era::Year2019, "%E6%89%8B%E6%9C%BA", phone, test::gbk(u8"手机价格")},
        {"ASCII", Era::Year2019, "abc", "abc", test::gbk(u8"别的")},
        {"GBK in 2026", Era::Year2026, "%CA%D6%BB%FA", std::nullopt, std::nullopt},
        {"GBK in 2019", Era::Year2019, "%CA%D6%BB%FA", std::nullopt, std::nullopt},
        {"overlong", Era::Year2019, "%C0%AF", std::nullopt, std::nullopt},
        {"a surrogate", Era::Year2026, "%ED%A0%80", std::nullopt, std::nullopt},
        {"cut short", Era::Year2026, "%E6%89%8B%E6", std::nullopt, std::nullopt},
        {"a character GBK lacks", Era::Year2026, "%F0%9F%98%80", std::nullopt, std::nullopt},
        {"GBK in 2008", Era::Year2008, "%CA%D6%BB%FA", phone, test::gbk(u8"手机价格")},
        {"UTF-8 in 2008 is read as GBK", Era::Year2008, "%E6%89%8B%E6%9C%BA", u8s(u8"手机"), test::gbk(u8"别的")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dereferenced without a check: every era used in the cases has a shape.
        const EraShape& shape =
            *std::find_if(eraShapes().begin(), eraShapes().end(), [&](const EraShape& s) { return s.era == c.era; });
        engine::EngineRequest record;
        const engine::EngineResponse response =
            engine::respond(graph, searchRequest(c.wd), inEra(c.era), engine::ResponseContext{}, &record);
        EXPECT_EQ(record.query, c.query);
        // The decoded bytes sent are recorded as they came, whatever the query was read as.
        EXPECT_EQ(record.sentWord, percentDecoded(c.wd));
        const std::optional<std::string_view> block = blockOf(shape, response.body);
        ASSERT_EQ(block.has_value(), c.related.has_value());
        if (c.related) {
            EXPECT_EQ(linkTexts(shape, *block), std::vector<std::string>{*c.related});
        }
        // The rest of the page is there, in the era's encoding.
        EXPECT_NE(response.body.find("www.example.com/3.html"), std::string::npos);
        EXPECT_EQ(isUtf8(response.body), shape.utf8);
    }
}

TEST(OfflineEngine, SetsItsCookieOnEveryAnswerUntilItComesBack)
{
    using namespace eras;
    const SyntheticKeywordGraph graph;
    const std::string token = "0123456789ABCDEF0123456789ABCDEF";
    // Every answer below is built with this fixed context.
    const engine::ResponseContext context{token, 47810, 1};
    // The expected header: the token with :FG=1, a one-year max-age, path /, and no domain
    // attribute.
    const std::string setCookie = "\r\nSet-Cookie: BAIDUID=" + token + ":FG=1; max-age=31536000; path=/\r\n";
    struct Case {
        const char* name;
        std::string cookieHeader;
        bool carried;
    };
    // Only the exact BAIDUID=token:FG=1 pair counts, under any case of header name and among other
    // cookies; another token or the bare token does not.
    const std::vector<Case> cases = {
        {"no cookie", "", false},
        {"its cookie", "Cookie: BAIDUID=" + token + ":FG=1\r\n", true},
        {"among others", "cookie: a=b; BAIDUID=" + token + ":FG=1; c=d\r\n", true},
        {"another engine's", "Cookie: BAIDUID=FEDCBA9876543210FEDCBA9876543210:FG=1\r\n", false},
        {"the token alone", "Cookie: BAIDUID=" + token + "\r\n", false},
    };
    // No era at all is tried besides the three, and a path that is not a search, since the cookie
    // goes on every answer.
    std::vector<std::optional<Era>> eraList = {std::nullopt, Era::Year2008, Era::Year2019, Era::Year2026};
    for (const std::optional<Era>& era : eraList) {
        EngineOptions options;
        options.era = era;
        for (const Case& c : cases) {
            for (const std::string& request :
                 {searchRequest("abc", c.cookieHeader), "GET /nowhere HTTP/1.0\r\n" + c.cookieHeader + "\r\n"}) {
                SCOPED_TRACE(std::string(c.name) + ", era " +
                             (era ? eraShapes()[static_cast<int>(*era)].name : "none") + ", " +
                             request.substr(0, request.find('\r')));
                engine::EngineRequest record;
                const engine::EngineResponse response = engine::respond(graph, request, options, context, &record);
                EXPECT_EQ(record.carriedCookie, c.carried);
                EXPECT_EQ(response.head.find(setCookie) != std::string::npos, !c.carried);
                // When the cookie came back, no Set-Cookie of any kind may be sent.
                EXPECT_EQ(response.head.find("Set-Cookie") != std::string::npos, !c.carried);
                EXPECT_EQ(response.head.find("domain"), std::string::npos);
            }
        }
    }
}

TEST(OfflineEngine, EachEngineHasACookieOfItsOwn)
{
    using namespace eras;
    // Two engines over equal graphs must still choose different visitor cookies.
    test::RunningEngine first(std::make_shared<SyntheticKeywordGraph>(100));
    test::RunningEngine second(std::make_shared<SyntheticKeywordGraph>(100));
    EXPECT_NE(first->visitorCookie(), second->visitorCookie());

    const test::RawResponse fresh = test::rawExchange(first->port(), searchRequest("abc"));
    EXPECT_NE(fresh.head.find("\r\nSet-Cookie: " + first->visitorCookie() + "; max-age=31536000; path=/\r\n"),
              std::string::npos);
    const test::RawResponse back =
        test::rawExchange(first->port(), searchRequest("abc", "Cookie: " + first->visitorCookie() + "\r\n"));
    EXPECT_EQ(back.head.find("Set-Cookie"), std::string::npos);
    const test::RawResponse foreign =
        test::rawExchange(first->port(), searchRequest("abc", "Cookie: " + second->visitorCookie() + "\r\n"));
    // A cookie from the other engine counts as none, so the first engine sets its own again.
    EXPECT_NE(foreign.head.find("Set-Cookie: " + first->visitorCookie()), std::string::npos);

    const std::vector<engine::EngineRequest> requests = first->requests();
    // The engine records every request in arrival order; only the middle one carried its cookie.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].carriedCookie);
    EXPECT_TRUE(requests[1].carriedCookie);
    EXPECT_FALSE(requests[2].carriedCookie);
}

namespace eras {

bool isVerificationPage(const test::RawResponse& response)
{
    // The verification page: status 200, a UTF-8 content type written with a space after the
    // semicolon, its title and retry message, no related-searches marker, and a body that is valid
    // UTF-8.
    return response.head.starts_with("HTTP/1.1 200 ") &&
           response.head.find("\r\nContent-Type: text/html; charset=utf-8\r\n") != std::string::npos &&
           response.body.find(u8s(u8"<title>百度安全验证</title>")) != std::string::npos &&
           response.body.find(u8s(u8"网络不给力，请稍后重试")) != std::string::npos &&
           response.body.find(u8s(u8"相关搜索")) == std::string::npos && isUtf8(response.body);
}

bool isResultPage(const test::RawResponse& response)
{
    // Looks for the 2026 block's start, so it is only meaningful for engines set to 2026.
    return response.head.starts_with("HTTP/1.1 200 ") && response.body.find("<div id=\"rs_new\"") != std::string::npos;
}

std::string headerValue(const std::string& head, const std::string& name)
{
    // Searching for CRLF before the name keeps the status line from matching and stops a header
    // whose name ends in this name from matching.
    const std::size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    // Four is CRLF plus ": ": for "\r\nLocation: /x", start is 12 past the CR, at '/'.
    const std::size_t start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
}

} // namespace eras

TEST(OfflineEngine, AsksForVerificationAfterTheGivenNumberOfSearches)
{
    using namespace eras;
    // The wall is tried once as a page served in place of results and once as a redirect.
    for (const auto form : {engine::WallShape::page, engine::WallShape::redirect}) {
        const bool redirect = form == engine::WallShape::redirect;
        SCOPED_TRACE(redirect ? "redirect" : "page");
        EngineOptions options = inEra(Era::Year2026);
        options.wallAfter = 2;
        options.wallAs = form;
        test::RunningEngine engine(std::make_shared<SyntheticKeywordGraph>(100), options);
        const std::string cookie = "Cookie: " + engine->visitorCookie() + "\r\n";
        // Percent-encoded UTF-8, which the 2026 era reads strictly.
        const std::string phone = "%E6%89%8B%E6%9C%BA";

        // The first search comes without the cookie; it is not yet known, so it is served.
        EXPECT_TRUE(isResultPage(test::rawExchange(engine->port(), searchRequest(phone))));
        // Other paths are not searches and do not count.
        EXPECT_TRUE(test::rawExchange(engine->port(), "GET / HTTP/1.0\r\n" + cookie + "\r\n")
                        .head.starts_with("HTTP/1.1 200 "));
        // The second search carries the cookie and is served; with wallAfter 2, every later search
        // meets the wall.
        EXPECT_TRUE(isResultPage(test::rawExchange(engine->port(), searchRequest(phone, cookie))));
        for (int later = 0; later < 2; ++later) {
            const test::RawResponse verification = test::rawExchange(engine->port(), searchRequest(phone, cookie));
            if (!redirect) {
                EXPECT_TRUE(isVerificationPage(verification)) << verification.head;
                continue;
            }
            EXPECT_TRUE(verification.head.starts_with("HTTP/1.1 302 ")) << verification.head;
            const std::string location = headerValue(verification.head, "Location");
            const std::string own = "http://127.0.0.1:" + std::to_string(engine->port());
            const std::string prefix = own + "/static/captcha/tuxing.html?&ak=";
            ASSERT_TRUE(location.starts_with(prefix)) << location;
            const std::size_t backurl = location.find("&backurl=");
            ASSERT_NE(backurl, std::string::npos);
            // ak is the text between the prefix and &backurl=; it must be non-empty lowercase hex.
            const std::string ak = location.substr(prefix.size(), backurl - prefix.size());
            EXPECT_FALSE(ak.empty());
            EXPECT_EQ(ak.find_first_not_of("0123456789abcdef"), std::string::npos);
            // No ':', '/' or '?' after backurl means the URL back is fully percent-encoded.
            EXPECT_EQ(location.find_first_of(":/?", backurl), std::string::npos); // encoded
            EXPECT_EQ(percentDecoded(location.substr(backurl + 9)), "http://127.0.0.1/s?wd=" + phone);
            // Following it lands on the verification page, served by the engine itself.
            const test::RawResponse followed = test::rawExchange(engine->port(), "GET " + location.substr(own.size()) +
                                                                                     " HTTP/1.0\r\n" + cookie + "\r\n");
            EXPECT_TRUE(isVerificationPage(followed)) << followed.head;
            // The captcha request is recorded too, as the last one.
            EXPECT_TRUE(engine->requests().back().head.starts_with("GET /static/captcha/tuxing.html?&ak="));
        }

        std::vector<bool> verified;
        std::vector<std::optional<std::string>> queries;
        // Only /s? requests are searches: two served, then two walled, and the query is recorded
        // for each, walled ones included.
        for (const engine::EngineRequest& request : engine->requests()) {
            if (request.head.starts_with("GET /s?")) {
                verified.push_back(request.verification);
                queries.push_back(request.query);
            }
        }
        EXPECT_EQ(verified, (std::vector<bool>{false, false, true, true}));
        EXPECT_EQ(queries, std::vector<std::optional<std::string>>(4, test::gbk(u8"手机")));
    }
}

TEST(OfflineEngine, TheSearchBoxGetsTenSuggestionsInUtf8JsonInEveryEra)
{
    using namespace eras;
    const SyntheticKeywordGraph graph;
    const std::string phone = test::gbk(u8"手机");
    // A search-box request with UTF-8 wd; it must be answered in every era and with no era set.
    const std::string request = "GET /sugrec?ie=utf-8&json=1&prod=pc&wd=%E6%89%8B%E6%9C%BA HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<EngineOptions> everyEra{EngineOptions{}};
    for (const Era era : {Era::Year2008, Era::Year2019, Era::Year2026})
        everyEra.push_back(inEra(era));
    for (const EngineOptions& options : everyEra) {
        SCOPED_TRACE(options.era ? static_cast<int>(*options.era) : -1);
        std::optional<std::string> query;
        const engine::EngineResponse response = engine::respond(graph, request, options, &query);
        EXPECT_TRUE(response.head.starts_with("HTTP/1.1 200 ")) << response.head;
        EXPECT_NE(response.head.find("Content-Type: application/json; charset=utf-8"), std::string::npos);
        // The query is recorded in GBK, as the graph holds it.
        ASSERT_EQ(query, phone);
        const std::optional<RelatedSearches> suggested = readSuggestions(response.body);
        ASSERT_TRUE(suggested);
        ASSERT_EQ(suggested->size(), 10u);
        // Half of them are the query's related searches, in their order.
        const std::vector<std::string> related = *graph.relatedSearches(phone);
        std::size_t shared = 0;
        for (std::size_t i = 0; i < suggested->size(); ++i) {
            // As with page candidates, the last two bytes of each suggestion are dropped before
            // comparing.
            const std::string keyword = (*suggested)[i].substr(0, (*suggested)[i].size() - 2);
            if (i < 5) {
                EXPECT_EQ(keyword, related[i]);
            }
            shared += static_cast<std::size_t>(std::count(related.begin(), related.end(), keyword));
        }
        // At least five suggestions come from the related searches and fewer than ten, so some
        // come from elsewhere.
        EXPECT_GE(shared, 5u);
        EXPECT_LT(shared, 10u);
    }
}

TEST(OfflineEngine, AsksForVerificationWhenALaterSearchComesWithoutTheCookie)
{
    using namespace eras;
    // A wall after 100 searches, far off, and no wall at all.
    for (const std::optional<std::size_t> wallAfter : {std::optional<std::size_t>(100), std::optional<std::size_t>()}) {
        SCOPED_TRACE(wallAfter ? "verifying" : "not verifying");
        EngineOptions options = inEra(Era::Year2026);
        options.wallAfter = wallAfter;
        test::RunningEngine engine(std::make_shared<SyntheticKeywordGraph>(100), options);
        const std::string cookie = "Cookie: " + engine->visitorCookie() + "\r\n";

        EXPECT_TRUE(isResultPage(test::rawExchange(engine->port(), searchRequest("abc"))));
        const test::RawResponse without = test::rawExchange(engine->port(), searchRequest("abc"));
        // The second search without the cookie meets the wall only when a wall is configured;
        // otherwise it is served.
        EXPECT_EQ(isVerificationPage(without), wallAfter.has_value());
        EXPECT_EQ(isResultPage(without), !wallAfter.has_value());
        // It is the missing cookie, not the count: with it the next search is served.
        EXPECT_TRUE(isResultPage(test::rawExchange(engine->port(), searchRequest("abc", cookie))));
    }
}

TEST(OfflineEngine, BuildsPagesAsLargeAsRealOnesWithTheBlockNearTheEnd)
{
    using namespace eras;
    const SyntheticKeywordGraph graph;
    const std::string& query = graph.keyword(42);
    const auto related = graph.relatedSearches(query);
    struct Case {
        Era era;
        std::size_t filler;
    };
    // Filler sizes per era; the 2026 page is given the most.
    for (const Case& c : {Case{Era::Year2026, 1'000'000}, Case{Era::Year2019, 200'000}, Case{Era::Year2008, 200'000}}) {
        const EraShape& shape = eraShapes()[static_cast<int>(c.era)];
        SCOPED_TRACE(shape.name);
        const std::string page = engine::eraPage(c.era, query, related, c.filler);
        const std::string plain = engine::eraPage(c.era, query, related);
        // The filler adds exactly its own size, and the page is the same each time it is built.
        EXPECT_EQ(page.size(), plain.size() + c.filler);
        EXPECT_EQ(page, engine::eraPage(c.era, query, related, c.filler));
        const std::size_t block = page.find(shape.blockStart);
        ASSERT_NE(block, std::string::npos);
        // The block's start occurs exactly once, so nothing in the filler looks like it.
        EXPECT_EQ(page.rfind(shape.blockStart), block);
        // The block begins within the last 16 KiB of the page.
        EXPECT_LT(page.size() - block, 16u * 1024);
        // The filler is full of the marker, in scripts and comments.
        const std::string marker = inPageEncoding(shape, test::gbk(u8"相关搜索"));
        std::size_t before = 0;
        // Counts the markers before the block: more than 100 for a million bytes of filler, more
        // than 20 for 200,000.
        for (std::size_t at = page.find(marker); at < block; at = page.find(marker, at + 1))
            ++before;
        EXPECT_GT(before, c.filler / 10'000);
        // Takes the first eraBlockLinks(era) related searches, which assumes the graph returns at
        // least that many.
        const std::vector<std::string> shown(
            related->begin(), related->begin() + static_cast<std::ptrdiff_t>(engine::eraBlockLinks(c.era)));
        EXPECT_EQ(linkTexts(shape, *blockOf(shape, page)), shown);
        if (shape.utf8) {
            EXPECT_TRUE(isUtf8(page));
        } else {
            EXPECT_TRUE(converted("UTF-8", "GBK", page));
        }
    }
}

} // namespace
} // namespace kw
