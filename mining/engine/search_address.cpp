/*
 * Builds result-page targets from one search URL prefix. The constructor splits the prefix, reads
 * the encoding its ie= parameter names, and percent-encodes its path once. Each targetFor then
 * copies those parts, appends the keyword as an encoded query value and checks the length limits
 * again. A prefix that cannot be split makes every target nullopt.
 */
#include "mining/engine/search_address.h"

#include "mining/engine/percent_encoding.h"
#include "text/ascii.h"

#include <algorithm>

#include <utility>

namespace kw {

namespace {

std::optional<TextEncoding> encodingNamedIn(std::string_view pathWithQuery)
{
    const std::size_t question = pathWithQuery.find('?');
    if (question == std::string_view::npos)
        return std::nullopt;
    std::string_view query = pathWithQuery.substr(question + 1);
    query = query.substr(0, query.find('#'));
    // Walks the query one &-separated parameter at a time, and the first ie= decides. An unknown
    // name such as ie=big5 gives nullopt without looking further, while "?wd=&ie=UTF8" gives
    // UTF-8.
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view parameter = query.substr(0, end);
        if (startsWithIgnoringAsciiCase(parameter, "ie=")) {
            const std::string_view name = parameter.substr(3);
            if (equalsIgnoringAsciiCase(name, "utf-8") || equalsIgnoringAsciiCase(name, "utf8"))
                return TextEncoding::utf8;
            if (equalsIgnoringAsciiCase(name, "gbk") || equalsIgnoringAsciiCase(name, "gb2312") ||
                equalsIgnoringAsciiCase(name, "gb18030"))
                return TextEncoding::gbk;
            return std::nullopt;
        }
        // end + 1 steps over the '&'; the min stops the last parameter from running past the end.
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return std::nullopt;
}

} // namespace

SearchAddress::SearchAddress(std::string_view prefix) : prefix_(splitUrl(prefix))
{
    if (prefix_) {
        queryEncoding_ = encodingNamedIn(prefix_->pathWithQuery);
        prefix_->pathWithQuery = percentEncodeUnsafeBytes(prefix_->pathWithQuery);
    }
}

std::optional<RequestTarget> SearchAddress::targetFor(std::string_view keyword, TextEncoding engineEncoding) const
{
    if (!prefix_)
        return std::nullopt;
    UrlParts parts = *prefix_;
    // The prefix is already encoded, so the keyword's value is appended as it is, and the limits
    // are then checked on the whole path.
    parts.pathWithQuery += queryValueOf(keyword, engineEncoding);
    return requestTargetForEncodedParts(std::move(parts));
}

Text queryValueOf(std::string_view keyword, TextEncoding engineEncoding)
{
    // Keywords taken from a page end with the line break that made them a
    // line of the result box; it is no part of what was searched for.
    if (keyword.ends_with(LineBreak))
        keyword.remove_suffix(LineBreak.size());
    if (engineEncoding == TextEncoding::utf8)
        return percentEncodeQueryValue(gbkToUtf8(keyword));
    return percentEncodeQueryValue(keyword);
}

} // namespace kw
