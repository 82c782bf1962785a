// Result pages of every shape the engine has served, and pages that are no
// result pages, each with every candidate a reader would take from its
// related-searches block, and nothing of the footer after it.
#include "mining/page/page_charset.h"
#include "mining/page/page_reading.h"
#include "support/fixtures.h"
#include "support/gbk.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kw {
namespace {

using test::gbk;

// Every candidate a reading holds is its GBK bytes followed by this CRLF, so each expected text
// below is converted to GBK and gets CRLF appended before the comparison.
const std::string CRLF = "\r\n";

std::string utf8(std::u8string_view text)
{
    // Only the type changes: the UTF-8 bytes of the u8 literal are copied unchanged into a plain
    // std::string, so pages and texts built with it stay UTF-8.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// A page of about 2008, in GBK: the label in a table cell, each link in a
// cell of its own whose opening tag also ends in a quoted attribute, and
// &nbsp; after each link. The charset only in the meta tag.
std::string page2008(const std::vector<std::u8string>& linkTexts)
{
    // The navigation links and the footer also hold &nbsp; and links, so only the links after the
    // label may come out as candidates; the charset is declared only in the meta tag, so it is
    // found only when no header charset applies.
    std::string page =
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html;charset=gb2312\">\r\n<title>" +
        gbk(u8"百度搜索_手机") + "</title></head>\r\n<body>\r\n<p id=\"nv\"><a href=\"http://news.baidu.com/\">" +
        gbk(u8"新&nbsp;闻") + "</a>" + gbk(u8"　") + "<a href=\"http://tieba.baidu.com/\">" + gbk(u8"贴&nbsp;吧") +
        "</a></p>\r\n<table><tr><td class=\"f\"><a href=\"http://www.example.com/1.html\" target=\"_blank\">" +
        gbk(u8"手机的网页") + "</a></td></tr></table>\r\n<br>\r\n" +
        "<table cellpadding=\"0\"><tr><td style=\"font-size:14px;font-weight:bold;height:40px;width:70px;\">" +
        gbk(u8"相关搜索") + "</td>\n<td rowspan=\"2\" valign=\"middle\">\n" +
        "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr>\r\n";
    for (std::size_t i = 0; i < linkTexts.size(); ++i) {
        // From the sixth link on, links sit in a second table row, so a reading that stopped at
        // the first </tr> would miss them.
        if (i == 5)
            page += "</tr><tr>\r\n";
        // The rsp value differs for each link, so no two hrefs are alike, and every opening tag
        // ends in a quoted attribute just before its '>'.
        page += "<td nowrap class=\"f14\"><a href=\"s?wd=%CA%D6%BB%FA&lm=0&si=&rn=10&ie=gb2312&ct=0&cl=3&f=1&rsp=" +
                std::to_string(i) + "\">" + gbk(linkTexts[i]) + "</a>&nbsp;</td>\r\n";
    }
    // The footer follows the related-searches table and holds a link of its own; since the
    // expected candidates are exactly the given texts, reading has to stop at the end of the
    // block.
    page +=
        "</tr></table></td></tr></table>\r\n<div id=\"ft\">&copy;2008 Baidu <a href=\"http://www.baidu.com/duty/\">" +
        gbk(u8"使用百度前必读") + "</a></div>\r\n</body></html>\r\n";
    return page;
}

// A page of about 2026, in UTF-8: the label stands first in a script
// string and in a comment of JSON data, then visibly; each link text is
// wrapped in spans; two links to a row.
std::string page2026(const std::vector<std::u8string>& linkTexts)
{
    // The label appears in the style rule, the script string and the JSON comment before the
    // visible div; the comment's list holds the word 假的, which the expected candidates leave out,
    // so none of these earlier occurrences may start the reading.
    std::string page = utf8(
        u8R"(<!DOCTYPE html><html><head><meta http-equiv="Content-Type" content="text/html;charset=utf-8"><title>手机_百度搜索</title>
<style>.rs-label_ihUhK:before{content:"相关搜索"}</style>
<script>var s_domain={"labels":{"rs":"相关搜索","more":"<a href=\"/more\">更多</a>"}};</script></head>
<body><div id="content_left"><div class="result c-container"><h3 class="t"><a href="http://www.baidu.com/link?url=x1">手机 - 百科</a></h3></div></div>
<div id="rs_new" class="new-pmd" srcid="rs" tpl=""><!--s-data:{"newList":[[{"url":"/s?wd=x","word":"假的"}]],"labelRs":"相关搜索","tplName":"rs"}--><div><div class="c-color-t rs-label_ihUhK">相关搜索</div><table cellpadding="0" cellspacing="0" class="rs-table_3RiQc"><tbody>)");
    for (std::size_t i = 0; i < linkTexts.size(); ++i) {
        // Links go two to a row: an even index opens a new row.
        if (i % 2 == 0)
            page += "<tr class=\"rs-row_3MUyW\">";
        // Each text is written twice, raw in the title attribute and again inside a span whose
        // class value spans a newline; only the span text counts, and references such as &amp;
        // stay undecoded here.
        page += utf8(u8"<td class=\"rs-col_8Qlx-\"><a title=\"") + utf8(linkTexts[i]) +
                "\" class=\"rs-link_2DE3Q c-line-clamp1 c-color-link cos-font-medium\" "
                "href=\"/s?wd=x&amp;tn=baidu&amp;rsv_dl=brs_28338_1\" target=\"_self\"><span "
                "class=\"rs-icon_2G4l-\"></span>"
                "<span class=\"rs-text_3K5mR\n    rs-text-len_1wv3h\">" +
                utf8(linkTexts[i]) + "</span></a></td>";
        // A row is closed after its second link or after the last link, so an odd count such as 3
        // still closes its final row after one link.
        if (i % 2 == 1 || i + 1 == linkTexts.size())
            page += "</tr>";
    }
    // The footer links and a script holding the label again come after the block; none of them
    // shows up among the expected candidates.
    page += utf8(u8R"(</tbody></table></div></div>
<div id="foot"><a href="//help.baidu.com/question">帮助</a><a href="//www.baidu.com/search/jubao.html">举报</a><a href="//jianyi.baidu.com">用户反馈</a></div>
<script>bds.comm.labels="相关搜索";</script></body></html>)");
    return page;
}

struct PageCase {
    const char* name;
    std::string page;
    std::optional<std::string> contentType;
    std::vector<std::u8string> candidates; // what a reader sees; empty: none at all
    // Compared with the reading's verificationDemanded; only the verification page sets it.
    bool verification = false;
};

// The header is passed as a view when present, the charset comes from declaredEncoding, and GBK is
// used when neither header nor page declares one.
PageReading read(const PageCase& c)
{
    const std::optional<std::string_view> contentType =
        c.contentType ? std::optional<std::string_view>(*c.contentType) : std::nullopt;
    return readResultPage(c.page, declaredEncoding(contentType, c.page).value_or(TextEncoding::gbk));
}

TEST(PageReading, EveryShapeOfPageGivesWhatAReaderSees)
{
    // The fourth text holds &amp; and the fifth a newline and spaces around it; the expected list
    // gives 手机&配件 and 二手手机, so references are decoded and surrounding white space is trimmed.
    const std::vector<std::u8string> links2026 = {u8"手机价格",         u8"手机大全",   u8"华为手机", u8"手机&amp;配件",
                                                  u8"\n    二手手机  ", u8"手机排行榜", u8"手机壳",   u8"手机论坛",
                                                  u8"手机报价",         u8"手机游戏"};
    // The 2008 case expects 二手&nbsp;手机 to become 二手 手机 with a plain space. The comment-only
    // marker, the redirect page, the no-results page and the verification page all expect no
    // candidates, and the last one still expects verificationDemanded.
    const std::vector<PageCase> cases = {
        {"a real page of 2019 (UTF-8, declared in a meta tag)",
         test::readFixture("pages/utf8-2019-09.html"),
         std::nullopt,
         {u8"聩的", u8"什么什么什么聩", u8"聩怎么", u8"啥啥发聩", u8"()()发聩", u8"耳聩目瞽", u8"振聋发聩的聩的意思",
          u8"聩咋读", u8"震耳发聩"}},
        {"a real page of 2020 (UTF-8, declared in a meta tag)",
         test::readFixture("pages/utf8-2020-normal.html"),
         "text/html",
         {u8"python有什么用", u8"python为什么叫爬虫", u8"python教程", u8"Python官网", u8"python爬虫教程",
          u8"python和java", u8"Python软件", u8"Python3", u8"Python安装"}},
        {"a page of 2008 (GBK, declared in a meta tag)",
         page2008({u8"手机价格", u8"手机大全", u8"诺基亚手机", u8"手机&amp;配件", u8"二手&nbsp;手机", u8"手机论坛",
                   u8"手机铃声", u8"手机电影", u8"手机游戏", u8"手机主题"}),
         "text/html",
         {u8"手机价格", u8"手机大全", u8"诺基亚手机", u8"手机&配件", u8"二手 手机", u8"手机论坛", u8"手机铃声",
          u8"手机电影", u8"手机游戏", u8"手机主题"}},
        {"a page of 2026 (UTF-8, declared in the header and a meta tag)",
         page2026(links2026),
         "text/html; charset=utf-8",
         {u8"手机价格", u8"手机大全", u8"华为手机", u8"手机&配件", u8"二手手机", u8"手机排行榜", u8"手机壳",
          u8"手机论坛", u8"手机报价", u8"手机游戏"}},
        {"a page whose only marker is in a comment",
         utf8(
             u8R"(<html><head><meta charset="utf-8"><title>Docs</title></head><body><!-- 相关搜索 -->)"
             u8R"(<ul><li><a href="/a">Home</a></li><li><a href="/b">API</a></li><li><a href="/c">Blog</a></li>)"
             u8R"(<li><a href="/d">News</a></li><li><a href="/e">About</a></li><li><a href="/f">Legal</a></li></ul></body></html>)"),
         std::nullopt,
         {}},
        {"the page that sends a browser from https to http",
         test::readFixture("pages/https-to-http.html"),
         "text/html",
         {}},
        {"a page without results",
         utf8(
             u8R"(<!DOCTYPE html><html><head><meta http-equiv="content-type" content="text/html;charset=utf-8">)"
             u8R"(<title>qzxv_百度搜索</title></head><body><div id="content_left"><div class="nors"><p>抱歉没有找到与)"
             u8R"(<span style="font-family:宋体">“</span><em>qzxv</em><span>”</span>相关的网页。</p><p>温馨提示：</p>)"
             u8R"(<ul><li>请检查您的输入是否正确</li><li>如网页未收录或者新站未收录，请<a href="http://zhanzhang.baidu.com/sitesubmit">提交网址</a>给我们</li>)"
             u8R"(<li>如有任何意见或建议，请及时<a href="http://qingting.baidu.com/index">反馈给我们</a></li></ul></div></div></body></html>)"),
         "text/html;charset=utf-8",
         {}},
        {"the verification page",
         utf8(
             u8R"(<!DOCTYPE html><html lang="zh-CN"><head><meta charset="UTF-8"><title>百度安全验证</title>)"
             u8R"(<script>var p={"tip":"相关搜索"};</script></head><body><div class="timeout"><p class="timeout-title">网络不给力，请稍后重试</p>)"
             u8R"(<a class="timeout-button" href="https://www.baidu.com/">返回首页</a></div>)"
             u8R"(<div class="timeout-feedback"><a href="https://help.baidu.com/">问题反馈</a></div></body></html>)"),
         "text/html; charset=utf-8",
         {},
         true},
    };
    for (const PageCase& c : cases) {
        // The full candidate vector is compared, so both the order and the count of candidates
        // matter, not just which ones are present.
        const PageReading reading = read(c);
        std::vector<std::string> expected;
        for (const std::u8string& candidate : c.candidates)
            expected.push_back(gbk(candidate) + CRLF);
        EXPECT_EQ(reading.candidates, expected) << c.name;
        EXPECT_EQ(reading.verificationDemanded, c.verification) << c.name;
    }
}

// Candidates are produced as GBK, so each link text has to survive the conversion from UTF-8.
TEST(PageReading, AKeywordWithACharacterGbkLacksIsNotTaken)
{
    // The third link holds an emoji, the fifth a reference to a Korean
    // syllable; neither can be written in GBK, and neither link is taken.
    const std::string page =
        page2026({u8"手机价格", u8"手机大全", u8"手机😀", u8"诺基亚", u8"&#xD55C;国手机", u8"手机壳"});
    // The encoding is given directly here rather than taken from declaredEncoding.
    const PageReading reading = readResultPage(page, TextEncoding::utf8);
    // The expected vector keeps an empty entry in the third and fifth places, so the candidates
    // after them keep their positions; each entry still ends in CRLF.
    const std::vector<std::string> expected = {gbk(u8"手机价格"), gbk(u8"手机大全"), "", gbk(u8"诺基亚"), "",
                                               gbk(u8"手机壳")};
    // The size is checked with ASSERT so the indexed loop below cannot run out of range.
    ASSERT_EQ(reading.candidates.size(), expected.size());
    for (std::size_t j = 0; j < expected.size(); ++j)
        EXPECT_EQ(reading.candidates[j], expected[j] + CRLF) << "candidate " << j + 1;
}

TEST(PageReading, APageReadInTheWrongEncodingGivesNothing)
{
    // A UTF-8 page taken for GBK does not hold the GBK marker, and a GBK
    // page taken for UTF-8 does not hold the UTF-8 one.
    EXPECT_TRUE(readResultPage(page2026({u8"手机价格"}), TextEncoding::gbk).candidates.empty());
    // The GBK label bytes never occur in the UTF-8 page and the UTF-8 label bytes never occur in
    // the GBK page, so either mismatch finds no block.
    EXPECT_TRUE(readResultPage(page2008({u8"手机价格"}), TextEncoding::utf8).candidates.empty());
}

struct CharsetCase {
    std::optional<std::string> contentType;
    std::string page;
    // nullopt means neither the header nor the meta tags declare a charset.
    std::optional<TextEncoding> declared;
};

TEST(PageCharset, TheHeaderComesFirstThenTheMetaTags)
{
    using enum TextEncoding;
    const std::string utf8Meta = R"(<html><head><meta http-equiv="content-type" content="text/html;charset=utf-8">)";
    const std::string gbkMeta = R"(<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312">)";
    // A header charset overrides a conflicting meta tag, while a header without a charset or with
    // an empty one falls back to the meta tag. Meta tags inside comments or attribute values do
    // not count. The 22-byte tag after 4074 spaces ends exactly at byte 4096 and is found; one
    // more space makes it end at byte 4097, so it is missed.
    const std::vector<CharsetCase> cases = {
        {"text/html;charset=utf-8", gbkMeta, utf8},
        {"text/html; charset=GBK", utf8Meta, gbk},
        {"text/html", utf8Meta, utf8},
        {"text/html; charset=\"UTF-8\"", "", utf8},
        {"text/html;charset=", utf8Meta, utf8},
        {std::nullopt, gbkMeta, gbk},
        {std::nullopt, "<meta charset=utf8>", utf8},
        {std::nullopt, "<META CHARSET='UTF-8'/>", utf8},
        {std::nullopt, "<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\">", utf8},
        // A content attribute counts only with http-equiv content-type.
        {std::nullopt, "<meta name=\"description\" content=\"charset=utf-8\">", std::nullopt},
        {std::nullopt, "<!-- <meta charset=\"utf-8\"> --><p>", std::nullopt},
        {std::nullopt, "<div title=\"<meta charset=utf-8>\">", std::nullopt},
        {std::nullopt, std::string(4096, ' ') + "<meta charset=\"utf-8\">", std::nullopt},
        {std::nullopt, std::string(4074, ' ') + "<meta charset=\"utf-8\">", utf8},         // ends at the reach
        {std::nullopt, std::string(4075, ' ') + "<meta charset=\"utf-8\">", std::nullopt}, // runs past it
        {std::nullopt, "<html><body>no declaration</body></html>", std::nullopt},
        {std::nullopt, "", std::nullopt},
    };
    for (const CharsetCase& c : cases) {
        const std::optional<std::string_view> contentType =
            c.contentType ? std::optional<std::string_view>(*c.contentType) : std::nullopt;
        // On a failure the message shows the header, or "(no header)", and the first 80 bytes of
        // the page.
        EXPECT_EQ(declaredEncoding(contentType, c.page), c.declared)
            << c.contentType.value_or("(no header)") << " / " << c.page.substr(0, 80);
    }
}

TEST(PageCharset, OnlyUtf8NamesMeanUtf8)
{
    // Letter case, a missing hyphen, surrounding spaces and quotes all still name UTF-8.
    for (const char* name : {"utf-8", "UTF-8", "utf8", "Utf8", " utf-8 ", "\"utf-8\""})
        EXPECT_EQ(encodingNamed(name), TextEncoding::utf8) << name;
    // Any other name falls to GBK, including the empty name and other Unicode encodings such as
    // utf-16.
    for (const char* name : {"gbk", "GB2312", "gb18030", "cp936", "windows-936", "big5", "latin1", "utf-16", ""})
        EXPECT_EQ(encodingNamed(name), TextEncoding::gbk) << name;
}

} // namespace
} // namespace kw
