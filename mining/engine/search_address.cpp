#include "mining/engine/search_address.h"

#include "mining/engine/percent_encoding.h"

#include <utility>

namespace kw {

SearchAddress::SearchAddress(std::string_view prefix) : prefix_(splitUrl(prefix))
{
    if (prefix_)
        prefix_->pathWithQuery = percentEncodeUnsafeBytes(prefix_->pathWithQuery);
}

std::optional<RequestTarget> SearchAddress::targetFor(std::string_view keyword, TextEncoding engineEncoding) const
{
    if (!prefix_)
        return std::nullopt;
    UrlParts parts = *prefix_;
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
