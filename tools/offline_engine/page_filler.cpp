/*
 * Produces page-like markup of exactly the requested byte length, to be placed among a page's
 * results. chunk cycles by n modulo 4 through a script with JSON data, a style sheet, two result
 * entries, and a comment with a short script; several of these carry the related-search label
 * text. pageFiller appends chunks, converting each to GBK when asked, until the next would not
 * fit, then pads the remainder.
 */
#include "tools/offline_engine/page_filler.h"

#include "tools/offline_engine/gbk_encode.h"
#include "tools/offline_engine/page_hash.h"
#include "tools/offline_engine/page_template.h"

#include <stdexcept>

namespace kw::engine {

namespace {

std::string scriptWithData(std::size_t n, const std::string& id)
{
    // srcid is 1500 + n % 400, so it lies between 1500 and 1899. The list holds eight entries
    // whose url and log come from pageHex keyed by id and the entry index.
    std::string script =
        "<script data-for=\"result\">window.__s_data_" + id + "={\"queryId\":\"" + pageHex(id, "queryId", 16) +
        "\",\"tpl\":\"www_index\",\"srcid\":" + std::to_string(1500 + n % 400) +
        utf8Bytes(u8",\"labels\":{\"rs\":\"相关搜索\",\"rsMore\":\"更多相关搜索\",\"hot\":\"百度热搜\"},"
                  u8"\"tokens\":[\"\\u76f8\\u5173\\u641c\\u7d22\",\"百度一下\",\"换一换\"],\"list\":[");
    for (int i = 0; i < 8; ++i) {
        script += i == 0 ? "{" : ",{";
        script += "\"id\":" + std::to_string(i) + ",\"title\":\"" + utf8Bytes(u8"示例结果标题，这里是一段较长的文字") +
                  "\",\"url\":\"http:\\/\\/www.example.com\\/" + pageHex(id, std::to_string(i), 12) +
                  ".html\",\"log\":\"" + pageHex(id, "log" + std::to_string(i), 16) + "\"}";
    }
    script += "]};\nvar rsTitle=\"" + utf8Bytes(u8"相关搜索") + "\",rsLog=function(e){return e&&e.target;};</script>\n";
    return script;
}

std::string styleSheet(const std::string& id)
{
    std::string style = "<style data-for=\"card_" + id + "\">";
    // Each of the six parts gets a base rule, a hover rule and an icon rule, all scoped by the id.
    for (const char* part : {"title", "abstract", "source", "image", "tag", "button"}) {
        const std::string name = ".card-" + id + "-" + part;
        style += name + "{display:block;margin:0 0 8px;padding:4px 12px;font-size:13px;line-height:22px;color:#333}" +
                 name + ":hover{color:#315efb;text-decoration:underline}" + name +
                 " .c-icon{width:16px;height:16px;vertical-align:middle;margin-right:4px}\n";
    }
    style += "</style>\n";
    return style;
}

std::string resultEntry(std::size_t n, const std::string& id)
{
    // Ids start at n + 4, so they never reuse the ids 1 to 3 of the page's main results. Chunk 2
    // gives ids 6 and 1006.
    const std::string number = std::to_string(n + 4);
    return "<div class=\"result c-container new-pmd\" srcid=\"" + std::to_string(1500 + n % 400) + "\" id=\"" + number +
           "\" tpl=\"www_index\" data-log=\"" + pageHex(id, "data-log", 16) +
           "\"><h3 class=\"c-title t\"><a href=\"http://www.baidu.com/link?url=" + pageHex(id, "url", 16) +
           pageHex(id, "url2", 16) + "\" target=\"_blank\">" + utf8Bytes(u8"示例网站的一篇文章 - 第") + number +
           utf8Bytes(u8"条结果") + "</a></h3><div class=\"c-abstract\">" +
           utf8Bytes(u8"这是一段示例摘要，内容与查询有关，让页面看起来像真实的结果页。它的长度和真实摘要差不多，"
                     u8"里面有标点、数字2026和英文words。") +
           "</div><div class=\"c-row\"><span class=\"c-color-gray\">www.example.com/" + pageHex(id, "path", 10) +
           "</span></div></div>\n";
}

std::string commentedMarker(const std::string& id)
{
    return utf8Bytes(u8"<!--card:") + id +
           utf8Bytes(u8" 相关搜索 占位-->\n<script>window.__rsHint=\"相关搜索\";</script>\n");
}

std::string chunk(std::size_t n)
{
    // The id depends only on n. Case 2 uses it for its first entry and appends "b" to it for the
    // second.
    const std::string id = pageHex(std::to_string(n), "filler", 8);
    switch (n % 4) {
    case 0:
        return scriptWithData(n, id);
    case 1:
        return styleSheet(id);
    case 2:
        return resultEntry(n, id) + resultEntry(n + 1000, id + "b");
    default:
        return commentedMarker(id);
    }
}

} // namespace

std::string pageFiller(std::size_t bytes, FillerEncoding encoding)
{
    std::string filler;
    filler.reserve(bytes);
    for (std::size_t n = 0;; ++n) {
        std::string next = chunk(n);
        // Conversion happens before the size check, so the budget counts encoded bytes.
        if (encoding == FillerEncoding::Gbk) {
            auto converted = gbkFromUtf8(next);
            // The chunk text is fixed in this file, so a failed conversion means some of it has
            // characters GBK cannot encode; it is reported as a logic_error.
            if (!converted)
                throw std::logic_error("page filler has text GBK lacks");
            next = std::move(*converted);
        }
        // Stops at the first chunk that would overflow, so filler never exceeds bytes; with bytes
        // 0 nothing is appended.
        if (filler.size() + next.size() > bytes)
            break;
        filler += next;
    }
    const std::size_t rest = bytes - filler.size();
    // The comment needs 7 bytes of markers, so rest 10 gives "<!--", 3 spaces and "-->"; below 7
    // only newlines fit. Either way the result is exactly bytes long.
    if (rest >= 7)
        filler += "<!--" + std::string(rest - 7, ' ') + "-->";
    else
        filler += std::string(rest, '\n');
    return filler;
}

} // namespace kw::engine
