// The mining run against the offline engine serving the pages of each of
// the real engine's eras: the encodings, the cookies and the verification
// wall that a long run meets on the real engine.
#include "mining/run/mining_run.h"
#include "support/engine_fixture.h"
#include "support/gbk.h"
#include "support/headless_form_model.h"
#include "text/gbk_texts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kw {
namespace {

using engine::EngineOptions;
using engine::Era;
using engine::SyntheticKeywordGraph;
using test::gbk;

const std::string CRLF = "\r\n";

struct RunResult {
    Text resultBox;
    Text status;
    // The box can be read but not edited, as a run that rests leaves it.
    bool resultBoxResting = false;
    std::vector<engine::EngineRequest> requests;
};

// A program: its keyword list and what it learned about the engine.
struct Program {
    Globals globals;
    EngineSession session;

    // One run with the seed, on a fresh main window.
    RunResult run(engine::OfflineEngine& searchEngine, std::string_view seed)
    {
        HeadlessFormModel form;
        form.loadWindow(Window::MainWindow, false);
        form.userSetText(Window::MainWindow, Control::编辑框1, seed);
        const std::size_t requestsBefore = searchEngine.requestCount();
        MiningRun({form, globals, searchEngine.searchUrlPrefix(), session, {}});
        const std::vector<engine::EngineRequest> all = searchEngine.requests();
        return {form.readProperty(Window::MainWindow, Control::编辑框2, TextProperty::text),
                form.readProperty(Window::MainWindow, Control::标签1, TextProperty::caption),
                !form.readProperty(Window::MainWindow, Control::编辑框2, FlagProperty::disabled) &&
                    form.readProperty(Window::MainWindow, Control::编辑框2, FlagProperty::readOnly),
                {all.begin() + static_cast<std::ptrdiff_t>(requestsBefore), all.end()}};
    }
};

EngineOptions eraOptions(std::optional<Era> era)
{
    EngineOptions options;
    options.era = era;
    return options;
}

std::size_t lineCount(const Text& box)
{
    return static_cast<std::size_t>(std::count(box.begin(), box.end(), '\n'));
}

std::string eraName(std::optional<Era> era)
{
    return era ? std::to_string(static_cast<int>(*era)) : std::string("(the engine's own pages)");
}

// Eras whose blocks hold the same number of links give the same box; the
// 2019 block holds nine of the ten.
TEST(MiningEras, EveryEraGivesTheSameResultBoxForTheSameBlocks)
{
    const auto graph = std::make_shared<SyntheticKeywordGraph>(300);
    std::optional<Text> firstBox;
    for (const std::optional<Era> era : {std::optional<Era>(), std::optional(Era::Year2008),
                                         std::optional(Era::Year2019), std::optional(Era::Year2026)}) {
        test::RunningEngine searchEngine(graph, eraOptions(era));
        Program program;
        const RunResult result = program.run(*searchEngine, gbk(u8"手机"));
        EXPECT_EQ(result.status, gbk::StatusFinished) << eraName(era);
        EXPECT_GT(lineCount(result.resultBox), 250u) << eraName(era);
        // Clean keywords only: no markup, no references, no white space at
        // a line's end.
        EXPECT_EQ(result.resultBox.find_first_of("<>&\t"), Text::npos) << eraName(era);
        EXPECT_EQ(result.resultBox.find(" \r\n"), Text::npos) << eraName(era);
        if (era == Era::Year2019)
            continue;
        if (firstBox)
            EXPECT_EQ(result.resultBox, *firstBox) << eraName(era);
        else
            firstBox = result.resultBox;
    }
}

TEST(MiningEras, AChineseSeedInAFreshProgramGetsItsOwnPageFromAUtf8Engine)
{
    const auto graph = std::make_shared<SyntheticKeywordGraph>(300);
    const Text seed = gbk(u8"手机");
    for (const Era era : {Era::Year2019, Era::Year2026}) {
        test::RunningEngine searchEngine(graph, eraOptions(era));
        Program program;
        const RunResult result = program.run(*searchEngine, seed);

        const std::vector<engine::EngineRequest>& requests = result.requests;
        ASSERT_GE(requests.size(), 3u) << eraName(era);
        // The seed went as GBK first, which the engine could not read; its
        // page said UTF-8, so the seed was asked for again in UTF-8 within
        // the same iteration, and every later keyword went in UTF-8.
        EXPECT_EQ(requests[0].query, std::nullopt) << eraName(era);
        EXPECT_EQ(requests[0].sentWord, seed) << eraName(era);
        EXPECT_EQ(requests[1].query, seed) << eraName(era);
        for (std::size_t i = 1; i < requests.size(); ++i) {
            ASSERT_TRUE(requests[i].query.has_value()) << eraName(era) << ", request " << i;
            EXPECT_EQ(requests[i].sentWord, engine::utf8FromGbk(*requests[i].query))
                << eraName(era) << ", request " << i;
        }
        EXPECT_EQ(program.session.encoding(), TextEncoding::utf8) << eraName(era);
        // Only the seed was asked for twice.
        EXPECT_EQ(requests.size(), static_cast<std::size_t>(program.globals.IterationCounter)) << eraName(era);
        // The first keywords are the seed's own related searches (each once).
        std::vector<Text> expected = {seed};
        const std::optional<std::vector<std::string>> related = graph->relatedSearches(seed);
        ASSERT_TRUE(related.has_value());
        for (std::size_t i = 0; i < std::min(related->size(), engine::eraBlockLinks(era)); ++i) {
            const Text keyword = (*related)[i] + CRLF;
            if (std::find(expected.begin(), expected.end(), keyword) == expected.end())
                expected.push_back(keyword);
        }
        const std::vector<Text> members = program.globals.KeywordList.members();
        ASSERT_GE(members.size(), expected.size()) << eraName(era);
        EXPECT_EQ(std::vector<Text>(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                  expected)
            << eraName(era);
    }
}

TEST(MiningEras, AKeywordMisreadInEitherEncodingIsAskedForAgain)
{
    const auto graph = std::make_shared<SyntheticKeywordGraph>(300);
    const Text seed = gbk(u8"手机");
    Program program;
    {
        test::RunningEngine utf8Engine(graph, eraOptions(Era::Year2026));
        program.run(*utf8Engine, seed);
    }
    ASSERT_EQ(program.session.encoding(), TextEncoding::utf8);
    // An engine that speaks GBK after all (its pages declare gb2312): the
    // seed goes as UTF-8 first, and then again as GBK.
    test::RunningEngine gbkEngine(graph, eraOptions(Era::Year2008));
    const RunResult result = program.run(*gbkEngine, seed);
    EXPECT_EQ(program.session.encoding(), TextEncoding::gbk);
    ASSERT_GE(result.requests.size(), 3u);
    EXPECT_EQ(result.requests[0].sentWord, engine::utf8FromGbk(seed));
    for (std::size_t i = 1; i < result.requests.size(); ++i)
        EXPECT_EQ(result.requests[i].sentWord, result.requests[i].query) << "request " << i;
}

TEST(MiningEras, TheEnginesCookieGoesBackWithEveryLaterRequestAlsoInTheNextRun)
{
    EngineOptions options = eraOptions(Era::Year2026);
    // The engine asks for verification when a search after the first
    // comes without its cookie.
    options.wallAfter = 100000;
    test::RunningEngine searchEngine(std::make_shared<SyntheticKeywordGraph>(40), options);
    Program program;
    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        const RunResult result = program.run(*searchEngine, gbk(u8"手机"));
        EXPECT_EQ(result.status, gbk::StatusFinished) << "run " << runNumber;
        ASSERT_GE(result.requests.size(), 3u) << "run " << runNumber;
        for (std::size_t i = 0; i < result.requests.size(); ++i) {
            EXPECT_FALSE(result.requests[i].verification) << "run " << runNumber << ", request " << i;
            if (runNumber == 2 || i > 0) {
                EXPECT_TRUE(result.requests[i].carriedCookie) << "run " << runNumber << ", request " << i;
            }
        }
    }
}

TEST(MiningEras, EveryShapeOfTheWallStopsTheRunBeforeAnyFurtherRequest)
{
    using engine::WallShape;
    const std::pair<WallShape, const char*> shapes[] = {
        {WallShape::page, "the verification page"},
        {WallShape::redirect, "a redirect to the captcha"},
        {WallShape::redirectV2, "a redirect to the newer captcha"},
        {WallShape::bareRedirect, "a redirect without a Location"},
        {WallShape::link, "a body that is one link to the captcha"},
        {WallShape::forbidden, "403"},
        {WallShape::tooManyRequests, "429"},
        {WallShape::unavailable, "503"},
    };
    for (const auto& [form, formName] : shapes) {
        EngineOptions options = eraOptions(Era::Year2026);
        options.wallAfter = 4;
        options.wallAs = form;
        test::RunningEngine searchEngine(std::make_shared<SyntheticKeywordGraph>(300), options);
        Program program;

        const RunResult first = program.run(*searchEngine, gbk(u8"手机"));
        // Four searches (the seed twice, as the engine's encoding was not
        // known yet), then the wall: the fifth request is the last.
        EXPECT_EQ(first.status, gbk::StatusVerificationDemanded) << formName;
        EXPECT_TRUE(first.resultBoxResting) << formName;
        ASSERT_EQ(first.requests.size(), 5u) << formName;
        EXPECT_TRUE(first.requests.back().verification) << formName;
        // What the pages of the three keywords before the wall brought.
        EXPECT_GT(lineCount(first.resultBox), 6u) << formName;
        EXPECT_EQ(lineCount(first.resultBox), program.globals.KeywordList.members().size() - 1) << formName;
        // The captcha page behind the redirect is never asked for.
        for (const engine::EngineRequest& request : first.requests)
            EXPECT_EQ(request.head.find("captcha"), std::string::npos) << formName;
        // What the engine taught before the wall stays; the wall teaches
        // nothing.
        EXPECT_EQ(program.session.encoding(), TextEncoding::utf8) << formName;

        // A run started after the engine demanded verification stops at
        // its first request.
        const RunResult second = program.run(*searchEngine, gbk(u8"手机"));
        EXPECT_EQ(second.status, gbk::StatusVerificationDemanded) << formName;
        EXPECT_EQ(second.requests.size(), 1u) << formName;
        EXPECT_EQ(second.resultBox, "") << formName; // a fresh window: nothing was added
    }
}

TEST(MiningEras, TheVerificationStatusCountsTheFailedRequestsBeforeIt)
{
    EngineOptions options = eraOptions(Era::Year2026);
    options.wallAfter = 3;
    options.breakAfter = 40; // every page broken off early: a failed fetch without related searches
    test::RunningEngine searchEngine(std::make_shared<SyntheticKeywordGraph>(300), options);
    Program program;
    // Keywords left from an earlier run, searched for before the seed.
    for (const char* keyword : {"a", "b\r\n", "c\r\n", "d\r\n"})
        listAppend(program.globals.KeywordList, keyword);
    const RunResult result = program.run(*searchEngine, "s");
    EXPECT_EQ(result.status,
              concatTexts(gbk::StatusVerificationDemanded, gbk::FailedFetchesOpen, "3", gbk::FailedFetchesClose));
    EXPECT_EQ(result.requests.size(), 4u);
}

// Neither an empty answer nor an error page is the wall or a result page:
// each is a failed request, the run goes on, and nothing of their bodies
// joins the box.
TEST(MiningEras, EmptyAnswersAndErrorPagesAreFailedRequests)
{
    const auto graph = std::make_shared<SyntheticKeywordGraph>(300);
    {
        SCOPED_TRACE("an empty 200");
        EngineOptions options = eraOptions(Era::Year2026);
        options.wallAfter = 2;
        options.wallAs = engine::WallShape::empty;
        test::RunningEngine searchEngine(graph, options);
        Program program;
        for (const char* keyword : {"a", "b\r\n", "c\r\n", "d\r\n"})
            listAppend(program.globals.KeywordList, keyword);
        const RunResult result = program.run(*searchEngine, "s");
        EXPECT_EQ(result.status, concatTexts(gbk::StatusFinished, gbk::FailedFetchesOpen,
                                             intToText(static_cast<std::int32_t>(result.requests.size()) - 2),
                                             gbk::FailedFetchesClose));
        EXPECT_GT(result.requests.size(), 3u);
    }
    {
        SCOPED_TRACE("a 404 page with a related-searches block");
        EngineOptions options = eraOptions(Era::Year2026);
        options.statusCode = 404;
        test::RunningEngine searchEngine(graph, options);
        Program program;
        const RunResult result = program.run(*searchEngine, gbk(u8"手机"));
        EXPECT_EQ(result.resultBox, "");
        EXPECT_EQ(result.status,
                  concatTexts(gbk::StatusFinished, gbk::FailedFetchesOpen,
                              intToText(static_cast<std::int32_t>(result.requests.size())), gbk::FailedFetchesClose));
    }
}

} // namespace
} // namespace kw
