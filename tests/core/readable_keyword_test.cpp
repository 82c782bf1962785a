// The keyword a reader sees in the text between a pair of delimiters.
#include "mining/page/character_references.h"
#include "mining/page/readable_keyword.h"
#include "support/gbk.h"
#include "text/gbk_unicode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kw {
namespace {

using test::gbk;

// before sits ahead of the pair's text, so a case can show markup outside the range that still
// changes how the range is read.
struct KeywordCase {
    const char* name;
    std::string before; // what stands in R before the pair's text
    std::string between;
    std::optional<std::string> keyword; // nullopt: of no use
};

// Reads the text `between`, which stands after `before`, up to a "</a>".
std::optional<Text> keywordOf(const KeywordCase& c, bool marksUnrepresentable = false)
{
    // Text after the range is always present and no expectation contains it, so each case also
    // checks that reading stops at the range's end.
    const std::string r = c.before + c.between + "</a><p>after</p>";
    return readableKeyword(r, 0, c.before.size(), c.before.size() + c.between.size(), marksUnrepresentable);
}

TEST(ReadableKeyword, TheTextOfTheLinkWithoutMarkupReferencesOrLayout)
{
    const std::string phone = gbk(u8"手机");
    // From the table: tags, comments and whatever precedes the link's opening tag are removed, and
    // known references are decoded. Runs of white space that hold a tab or line break become one
    // space, and both ends are trimmed. A reference that GBK cannot hold, that is zero, that lies
    // past the last code point or that names a surrogate makes the keyword unusable.
    const std::vector<KeywordCase> cases = {
        {"a clean keyword stays as it is", "", phone + "a&b c", phone + "a&b c"},
        {"inner white space without a tab or line break stays", "", "a  " + gbk(u8"　") + "b",
         "a  " + gbk(u8"　") + "b"},
        {"a run with a tab becomes one space", "", "a \t" + gbk(u8"　") + "b", "a b"},
        {"a table row before the link (about 2008)", "",
         "\r\n<table border=\"0\"><tr>\r\n<td nowrap class=\"f14\"><a href=\"s?wd=%CA%D6\">" + phone, phone},
        {"a row before the link (2013 to 2020)", "", "<tr><th><a href=\"/s?wd=x&rsf=1\">" + phone, phone},
        {"spans inside the link (about 2026)", "",
         "<a title=\"x\" class=\"l\" href=\"/s?wd=x&amp;tn=baidu\" target=\"_self\"><span class=\"i\"></span>"
         "<span class=\"t\n    len\">" +
             phone + "</span>",
         phone},
        {"the link's opening tag before the pair's text", "<a\nhref=\"u\">", "<b>" + phone + "</b>", phone},
        {"an upper-case anchor", "", "<TD><A HREF=\"u\">" + phone, phone},
        {"an abbr is no anchor", "<a href=\"u\">", "x<abbr title=\"t\">y</abbr>", "xy"},
        {"a greater-than sign inside the opening tag's quotes", "", "<a title=\"a>b\" href=\"u\">" + phone, phone},
        {"no opening tag at all: the markup goes", "", "<b>" + phone + "</b><i>x</i>", phone + "x"},
        {"a comment inside the link", "", "<a href=\"u\">a<!-- <b>x</b> -->b", "ab"},
        {"references", "", "&lt;a&gt; &amp; &quot;b&quot; &#39;c&apos; &#20013;&#x6587;&#X6587;",
         "<a> & \"b\" 'c' " + gbk(u8"中文文")},
        {"an ampersand that begins no reference", "", "AT&T &copy; &#; &#x; &#12 &amp",
         "AT&T &copy; &#; &#x; &#12 &amp"},
        {"no-break spaces at the ends and inside", "", "&nbsp;a&nbsp;b&nbsp;", "a b"},
        {"white space at both ends", "", " \t\r\n" + gbk(u8"　") + phone + gbk(u8"　") + " \r\n", phone},
        {"a run with a line break becomes one space", "", "a \r\n  b\nc" + gbk(u8"　") + "\r" + gbk(u8"　") + "d",
         "a b c d"},
        {"a reference to a line break", "", "a&#10;b", "a b"},
        {"nothing but markup and white space", "", "<span> </span>\r\n", ""},
        {"a reference GBK cannot hold", "", phone + "&#x1F600;", std::nullopt},
        {"a reference to no character", "", "&#0;a", std::nullopt},
        {"a reference past the last character", "", "&#99999999999;a", std::nullopt},
        {"a reference to a surrogate", "", "&#xD800;a", std::nullopt},
        {"a lead byte before bytes that no character ends with is dropped", "", "\xB0&amp;\xB0\r\n\xB0\xB0 ",
         "& \xB0\xB0"},
        {"a lead byte at the end is dropped", "<span>", "Caf\xE9</span>", "Caf"},
        {"a lead byte before a line break is dropped", "", "Caf\xE9\r\nx", "Caf x"},
        {"raw control bytes are dropped", "",
         "a\x1B[31mb\x7F\x01"
         "c",
         "a[31mbc"},
        {"DEL is no second half of a character", "",
         "a\xFD\x7F"
         "b",
         "ab"},
        {"references to control characters are dropped", "", "a&#27;[2J&#x7f;b&#1;", "a[2Jb"},
        {"a reference to a tab", "", "a&#9;b", "a b"},
    };
    // The lead-byte case traced: "\xB0" before "&" is dropped because "&" cannot end a character.
    // "&amp;" becomes "&", "\xB0" before "\r" is dropped and "\r\n" becomes a space. "\xB0\xB0"
    // stays as one character, and the final blank is trimmed, giving "& \xB0\xB0".
    for (const KeywordCase& c : cases)
        EXPECT_EQ(keywordOf(c), c.keyword) << c.name;
}

TEST(ReadableKeyword, AMarkedCharacterMakesTheKeywordUnusableOnlyInAConvertedPage)
{
    // With marksUnrepresentable set, the mark's presence alone makes the keyword unusable,
    // whatever surrounds it.
    const KeywordCase marked{"", "", "a" + std::string(UnrepresentableInGbk) + "b", std::nullopt};
    EXPECT_EQ(keywordOf(marked, true), std::nullopt);
    // A GBK page is taken byte for byte: there the first 0xFF can pair with
    // no byte and is dropped, and the second pairs with the "b" as any byte
    // from 0x80 up pairs with the byte after it.
    EXPECT_EQ(keywordOf(marked, false), std::optional<Text>("a\xFF"
                                                            "b"));
}

// In "\xB0\xA1\xA1\xB0" the characters are "\xB0\xA1" and "\xA1\xB0", so no full-width space is
// found and the text stays as it is.
TEST(ReadableKeyword, WhiteSpaceIsSteppedOverByCharacter)
{
    // "\xA1\xA1" is the full-width space only where a character begins.
    EXPECT_EQ(normalizedWhiteSpace("\xB0\xA1\xA1\xB0"), "\xB0\xA1\xA1\xB0");
    // Read from the first byte, the leading "\xA1\xA1" is a full-width space and is trimmed.
    // "\xB0\xA1" is one character, and the last "\xA1\xA1" is a trailing space, which leaves
    // "\xB0\xA1".
    EXPECT_EQ(normalizedWhiteSpace("\xA1\xA1\xB0\xA1\xA1\xA1"), "\xB0\xA1");
    EXPECT_EQ(normalizedWhiteSpace(""), "");
}

} // namespace
} // namespace kw
