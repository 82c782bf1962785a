// The candidates of a page, from small pages written for each rule.
#include "mining/page/related_searches.h"
#include "support/gbk.h"
#include "support/page_candidates.h"
#include "text/gbk_texts.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// The marker in its GBK bytes. Pages are matched byte for byte, so a UTF-8 spelling of the same
// words finds nothing, as the second test shows.
const std::string marker(gbk::RelatedMarker);
const std::string CRLF = "\r\n";

// Builds a link whose text the extractor returns as one candidate.
std::string anchor(std::string_view text)
{
    return "<a href=\"s?wd=x\">" + std::string(text) + "</a>";
}

struct ExtractionCase {
    const char* name;
    std::string page;
    std::vector<std::string> candidates; // without their line break
};

TEST(RelatedSearches, TableOfPages)
{
    const std::string phone = test::gbk(u8"手机价格");
    const std::string nav = anchor("news") + anchor("tieba");
    const std::string footer = "<p>" + anchor("help") + anchor("report") + anchor("feedback") + "</p>";
    const std::string six = anchor(phone) + anchor("x2") + anchor("x3") + anchor("x4") + anchor("x5") + anchor("x6");
    std::string ten;
    std::vector<std::string> tenWords;
    for (int i = 1; i <= 10; ++i) {
        ten += anchor("k" + std::to_string(i));
        tenWords.push_back("k" + std::to_string(i));
    }
    // Navigation links before the marker and a footer after the block's end show that only anchors
    // between the marker and the block's end become candidates. A second marker neither restarts
    // nor ends the block. With no left delimiter, the expected text starts one byte into the
    // marker.
    const std::vector<ExtractionCase> cases = {
        {"six anchors in the block",
         nav + "<th><nobr>" + marker + "</nobr></th>" + six + "</table>" + footer,
         {phone, "x2", "x3", "x4", "x5", "x6"}},
        {"ten anchors in the block", marker + "</th><table>" + ten + "</table>" + footer, tenWords},
        {"two anchors: the footer is never reached",
         nav + marker + "</th>" + anchor("x1") + anchor("x2") + "</table></div>" + anchor("duty") + footer,
         {"x1", "x2"}},
        {"the block ends at an end tag in capitals", marker + "</th>" + anchor("x1") + "</TABLE>" + footer, {"x1"}},
        {"without an end of the table the block runs to the page's end",
         marker + "</th>" + anchor("x1") + anchor("x2") + anchor("x3"),
         {"x1", "x2", "x3"}},
        {"marker without anchors", marker + "<p>nothing here</p></table>" + footer, {}},
        {"a delimiter right after the marker is paired away",
         marker + "\">x1</a>" + anchor("x2") + anchor("x3"),
         // L1 skips the '"' eaten as the second half of the marker's last
         // character and finds x2's tag, after E1: a negative count.
         {"", "x2", "x3"}},
        {"no left delimiter before the first right one", marker + "abc</a>", {marker.substr(1) + "abc"}},
        {"the link's text as a reader sees it: no tags, references decoded, white space tidied",
         marker + "</th><a href=\"u\"> a&amp;<b>b</b>\r\nc </a>",
         {"a&b c"}},
        {"only the first marker counts",
         marker + "</th>" + anchor("x1") + marker + "</th>" + anchor("x2"),
         {"x1", "x2"}},
    };
    // Names the failing page in any failure message.
    for (const ExtractionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected;
        for (const std::string& candidate : c.candidates)
            expected.push_back(candidate + CRLF);
        EXPECT_EQ(extractRelatedSearches(c.page), expected);
    }
}

TEST(RelatedSearches, APageWithoutTheMarkerGivesNone)
{
    const std::vector<std::pair<const char*, std::string>> pages = {
        {"empty page", ""},
        {"navigation links only", anchor("news") + anchor("tieba") + anchor("zhidao") + anchor("mp3") +
                                      anchor("image") + anchor("video") + anchor("more")},
        {"the marker in UTF-8", reinterpret_cast<const char*>(u8"相关搜索") + anchor("x1") + anchor("x2")},
        {"half a marker", marker.substr(0, 7) + anchor("x1")},
    };
    // Neither the marker's first 7 bytes nor the UTF-8 form of its words is enough to find the
    // block.
    for (const auto& [name, page] : pages)
        EXPECT_TRUE(extractRelatedSearches(page).empty()) << name;
}

} // namespace
} // namespace kw
