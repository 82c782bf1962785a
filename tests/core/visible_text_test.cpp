// Where the related-searches label stands in what a reader sees, and where
// it only seems to.
#include "mining/page/visible_text.h"
#include "support/gbk.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kw {
namespace {

const std::string M = "MARK";

struct VisibleCase {
    const char* name;
    std::string page;
    std::optional<std::size_t> expected; // offset of the occurrence that counts
};

TEST(VisibleText, OnlyAnOccurrenceInThePagesTextCounts)
{
    const std::vector<VisibleCase> cases = {
        {"in text", "<p>" + M + "</p>", 3},
        {"at the very start and end", M, 0},
        {"in a comment", "<!-- " + M + " --><p>x</p>", std::nullopt},
        {"after a comment", "<!-- " + M + " -->" + M, 13},
        {"the empty comments <!--> and <!--->", "<!-->" + M + "<!--->" + M, 5},
        {"in an unterminated comment", "<!-- " + M, std::nullopt},
        {"in an attribute value", "<div title=\"" + M + "\">x</div>", std::nullopt},
        {"an attribute value holding a greater-than sign", "<a title='x>" + M + "'>y</a>" + M, 23},
        {"an unquoted attribute", "<td class=" + M + ">" + M + "</td>", 15},
        {"in a script", "<script>var s=\"" + M + "\";</script>" + M, 30},
        {"a script with markup in its strings", "<SCRIPT type=x>s='<p>" + M + "</p>'</SCRIPT >" + M, 40},
        {"a script that never ends", "<script>" + M, std::nullopt},
        {"in a style", "<style>a:before{content:\"" + M + "\"}</style><b>" + M + "</b>", 42},
        {"in the title", "<title>" + M + "</title>" + M, 19},
        {"a declaration and an end tag", "<!DOCTYPE " + M + "></div " + M + ">" + M, 26},
        {"a lone less-than sign is text", "a < " + M, 4},
        {"an element named like script is no script", "<scripts>" + M + "</scripts>", 9},
        {"nowhere", "<p>nothing</p>", std::nullopt},
    };
    for (const VisibleCase& c : cases)
        EXPECT_EQ(findVisibleText(c.page, M, TextEncoding::utf8), c.expected) << c.name;
}

TEST(VisibleText, InGbkAnOccurrenceCountsOnlyWhereACharacterBegins)
{
    const std::string marker = test::gbk(u8"相关搜索");
    // A byte from 0x80 up before the marker pairs with the marker's first
    // byte, so that occurrence is no occurrence of the characters; the
    // next one, after an ASCII byte, is.
    const std::string page = "<p>\xB0" + marker + "</p><p>a" + marker + "</p>";
    EXPECT_EQ(findVisibleText(page, marker, TextEncoding::gbk), std::optional<std::size_t>(4 + marker.size() + 8));
    // Two such bytes make a character of their own.
    EXPECT_EQ(findVisibleText("\xB0\xA1" + marker, marker, TextEncoding::gbk), std::optional<std::size_t>(2));
}

TEST(VisibleText, TheTitleIsTheFirstTitleElementsText)
{
    EXPECT_EQ(pageTitle("<html><head><TITLE lang=zh>a<b</TITLE><title>c</title>"),
              std::optional<std::string_view>("a<b"));
    EXPECT_EQ(pageTitle("<title>open"), std::optional<std::string_view>("open"));
    EXPECT_EQ(pageTitle("<titles>no</titles><p>"), std::nullopt);
    EXPECT_EQ(pageTitle(""), std::nullopt);
}

} // namespace
} // namespace kw
