// The engine's search suggestions as a second source of keywords: reading
// its JSON answers, the request the search box makes, and runs that ask
// either source or both.
#include "form/main_window_view.h"
#include "mining/engine/suggestion_source.h"
#include "mining/page/suggestion_answer.h"
#include "mining/run/mining_run.h"
#include "support/engine_fixture.h"
#include "support/gbk.h"
#include "support/headless_form_model.h"
#include "text/gbk_texts.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::gbk;

TEST(SuggestionAnswer, EachMemberOfGIsOneCandidateInOrder)
{
    const Text none(LineBreak);
    const auto line = [](std::u8string_view keyword) { return gbk(keyword) + "\r\n"; };
    const struct {
        const char* what;
        std::string answer;
        std::optional<RelatedSearches> expected;
    } cases[] = {
        {"the engine's example",
         R"({"q":"手机","p":false,"g":[{"type":"sug","sa":"s_1","q":"手机壁纸"},{"type":"sug","sa":"s_2","q":"手机号码"}]})",
         RelatedSearches{line(u8"手机壁纸"), line(u8"手机号码")}},
        {"no g", R"({"q":"手机","p":false})", RelatedSearches{}},
        {"an empty g", R"({"q":"手机","p":false,"g":[]})", RelatedSearches{}},
        {"a q that is not a string, a member without one, a member that is no object",
         R"({"g":[{"q":12},{"type":"sug"},"手机",{"q":"ok"}]})", RelatedSearches{none, none, none, "ok\r\n"}},
        {"escapes, and a surrogate pair for an emoji, which GBK lacks",
         R"({"g":[{"q":"\u624b\u673a"},{"q":"\ud83d\ude00"},{"q":"a\"b\\c"}]})",
         RelatedSearches{line(u8"手机"), none, "a\"b\\c\r\n"}},
        {"a character GBK lacks", R"({"g":[{"q":"手机ö"},{"q":"한국"}]})", RelatedSearches{none, none}},
        {"white space as a link's, control characters dropped, an empty one",
         R"({"g":[{"q":"  手机\t 壳 "},{"q":"a\u0007b"},{"q":"   "}]})",
         RelatedSearches{line(u8"手机 壳"), "ab\r\n", none}},
        {"a truncated answer", R"({"q":"手机","g":[{"q":"手机壁)", std::nullopt},
        {"a JSONP wrapper", R"(jQuery1102_1({"q":"手机","g":[{"q":"手机壁纸"}]}))", std::nullopt},
        {"a g that is no array", R"({"g":{"q":"x"}})", std::nullopt},
        {"no object at all", R"(["手机壁纸"])", std::nullopt},
        {"an HTML page", "<html><body>百度一下</body></html>", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readSuggestions(c.answer), c.expected);
    }
}

TEST(SuggestionAnswer, LongAndDeepAnswersAreReadInOnePass)
{
    // A hundred thousand suggestions, one of them too long to be a keyword.
    std::string answer = R"({"g":[)";
    for (int i = 0; i < 100000; ++i)
        answer += R"({"q":"k)" + std::to_string(i) + R"("},)";
    answer += R"({"q":")" + std::string(LongestPairText + 1, 'x') + R"("}]})";
    const std::optional<RelatedSearches> read = readSuggestions(answer);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 100001u);
    EXPECT_EQ((*read)[99999], "k99999\r\n");
    EXPECT_EQ(read->back(), LineBreak);
    // Nesting as deep as a megabyte allows is no answer, and no crash.
    EXPECT_EQ(readSuggestions(std::string(1 << 20, '[')), std::nullopt);
    EXPECT_EQ(readSuggestions(R"({"g":)" + std::string(100000, '[') + std::string(100000, ']') + "}"),
              RelatedSearches{Text(LineBreak)});
}

TEST(SuggestionRequest, TheSearchBoxAsksAtTheEnginesHostInUtf8)
{
    const struct {
        const char* address;
        const char* prefix;
        const char* referer;
    } cases[] = {
        {"https://www.baidu.com/s?ie=utf-8&wd=", "https://www.baidu.com/sugrec?ie=utf-8&json=1&prod=pc&wd=",
         "https://www.baidu.com/"},
        {"http://127.0.0.1:47810/s?wd=", "http://127.0.0.1:47810/sugrec?ie=utf-8&json=1&prod=pc&wd=",
         "http://127.0.0.1:47810/"},
        {"https://user:pw@example.com:443/path/s?x=1&wd=",
         "https://user:pw@example.com/sugrec?ie=utf-8&json=1&prod=pc&wd=", "https://example.com/"},
        {"not an address", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const SuggestionSource source(c.address);
        EXPECT_EQ(source.prefix(), c.prefix);
        EXPECT_EQ(source.manner().referer, c.referer);
        EXPECT_EQ(source.manner().kind, RequestManner::Kind::data);
    }
    const SuggestionSource source("https://www.baidu.com/s?wd=");
    // The keyword in UTF-8 whatever the engine's pages speak, encoded as a
    // search's query value; its line break is no part of it.
    const std::optional<RequestTarget> target = source.targetFor(gbk(u8"手机 C++\r\n"), TextEncoding::gbk);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->host, "www.baidu.com");
    EXPECT_EQ(target->port, 443);
    EXPECT_EQ(target->objectName, "/sugrec?ie=utf-8&json=1&prod=pc&wd=%E6%89%8B%E6%9C%BA%20C%2B%2B");
}

// Runs against the offline engine with a small graph. Its suggestions for
// a keyword are the first five of its related searches, then those of the
// first of them, then the rest of its own: s suggests a to e, x, then f.
class SourcesRun : public ::testing::Test {
protected:
    struct Outcome {
        Text box;
        Text status;
        std::vector<engine::EngineRequest> requests;
    };

    Outcome run(bool related, bool suggest, engine::EngineOptions options = {}, RunPacing pacing = {},
                RunState* state = nullptr, bool goOn = false)
    {
        engineOptions = options;
        if (!searchEngine)
            searchEngine.emplace(graph, options);
        else
            (*searchEngine)->setOptions(options);
        if (!goOn) {
            form.emplace();
            form->loadWindow(Window::MainWindow, false);
            form->userSetText(Window::MainWindow, Control::编辑框1, "s");
        }
        MainWindowView(*form, Window::MainWindow).showSources(related, suggest);
        form->writeProperty(Window::MainWindow, Control::按钮2, TextProperty::caption, gbk::RunningCaption);
        const std::size_t before = (*searchEngine)->requestCount();
        const std::string address = (*searchEngine)->searchUrlPrefix();
        MiningRunContext context{*form, globals, address, session, {}};
        context.pacing = pacing;
        context.state = state;
        context.goOn = goOn;
        MiningRun(context);
        const auto all = (*searchEngine)->requests();
        return {form->readProperty(Window::MainWindow, Control::编辑框2, TextProperty::text),
                form->readProperty(Window::MainWindow, Control::标签1, TextProperty::caption),
                {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()}};
    }

    // Each request as the query and whether the search box made it.
    static std::vector<std::string> asked(const Outcome& outcome)
    {
        std::vector<std::string> asked;
        for (const auto& request : outcome.requests)
            asked.push_back((request.suggestion ? "sug " : "page ") + request.query.value_or("?"));
        return asked;
    }

    const std::shared_ptr<engine::TableKeywordGraph> graph =
        std::make_shared<engine::TableKeywordGraph>(engine::TableKeywordGraph::Table{
            {"s", std::vector<std::string>{"a", "b", "c", "d", "e", "f"}}, {"a", std::vector<std::string>{"x"}}});
    engine::EngineOptions engineOptions;
    std::optional<test::RunningEngine> searchEngine;
    std::optional<HeadlessFormModel> form;
    Globals globals;
    EngineSession session;
};

TEST_F(SourcesRun, EachSourceAloneAndBothWalkOneListBreadthFirst)
{
    const Outcome related = run(true, false);
    EXPECT_EQ(related.box, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\nx\r\n");
    EXPECT_EQ(asked(related), (std::vector<std::string>{"page s", "page a", "page b", "page c", "page d", "page e",
                                                        "page f", "page x"}));
    EXPECT_EQ(related.status, gbk::StatusFinished);

    listRelease(globals.KeywordList);
    const Outcome suggestions = run(false, true);
    // The search box's order: x before f.
    EXPECT_EQ(suggestions.box, "a\r\nb\r\nc\r\nd\r\ne\r\nx\r\nf\r\n");
    EXPECT_EQ(asked(suggestions),
              (std::vector<std::string>{"sug s", "sug a", "sug b", "sug c", "sug d", "sug e", "sug x", "sug f"}));

    listRelease(globals.KeywordList);
    const Outcome both = run(true, true);
    // For each keyword the page first, then the suggestions; the page's
    // links first in the box, then the suggestions it did not hold.
    EXPECT_EQ(both.box, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\nx\r\n");
    std::vector<std::string> expected;
    for (const char* keyword : {"s", "a", "b", "c", "d", "e", "f", "x"}) {
        expected.push_back(std::string("page ") + keyword);
        expected.push_back(std::string("sug ") + keyword);
    }
    EXPECT_EQ(asked(both), expected);
    for (const auto& request : both.requests) {
        if (request.suggestion) {
            EXPECT_NE(request.head.find("Accept: application/json"), std::string::npos) << request.head;
            EXPECT_NE(request.head.find("Referer: http://127.0.0.1:"), std::string::npos) << request.head;
        }
    }
}

TEST_F(SourcesRun, AWallMetBySuggestionsIsTheRunsWallAndTheSuggestionsAreAskedAgain)
{
    // The wall goes up after one search: the request for s's suggestions
    // meets it (the empty first iteration asks nothing).
    engine::EngineOptions walled;
    walled.wallAfter = 1;
    RunState state;
    const Outcome stopped = run(true, true, walled, {}, &state);
    EXPECT_EQ(stopped.status, gbk::StatusVerificationDemanded);
    EXPECT_EQ(asked(stopped), (std::vector<std::string>{"page s", "sug s"}));
    EXPECT_TRUE(stopped.requests.back().verification);
    EXPECT_EQ(stopped.box, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
    EXPECT_EQ(state.source, SourceKind::suggest);

    // Going on once the wall is down asks the walled request again, and
    // nothing asked before.
    const Outcome resumed = run(true, true, {}, {}, &state, true);
    EXPECT_EQ(asked(resumed).front(), "sug s");
    EXPECT_EQ(asked(resumed)[1], "page a");
    EXPECT_EQ(resumed.box, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\nx\r\n");
    EXPECT_EQ(resumed.status, gbk::StatusFinished);
}

TEST_F(SourcesRun, ARunWithNoSourceTickedAsksNothingAndSaysWhy)
{
    const Outcome none = run(false, false);
    EXPECT_TRUE(none.requests.empty());
    EXPECT_EQ(none.status, gbk::NoSourceStatus);
    EXPECT_EQ(none.box, "");
}

} // namespace
} // namespace kw
