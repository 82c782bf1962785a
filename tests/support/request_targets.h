#pragma once
// Request targets for tests that fetch an address they know to be
// fetchable. A mistyped address throws, and so fails the test at once
// instead of passing as a fetch that failed.

#include "mining/engine/percent_encoding.h"
#include "mining/engine/request_target.h"
#include "mining/engine/search_address.h"
#include "mining/engine/url_parts.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kw {

// How a failed expectation shows a target.
inline void PrintTo(const RequestTarget& target, std::ostream* out)
{
    *out << target.scheme << "://" << target.userName << ":" << target.password << "@" << target.host << ":"
         << target.port << " " << target.objectName;
}

// The target of a whole URL: split, its path percent-encoded, then judged
// as the search address judges its parts; nullopt when it cannot be split
// or is refused.
inline std::optional<RequestTarget> requestTargetForUrl(std::string_view url)
{
    std::optional<UrlParts> parts = splitUrl(url);
    if (!parts)
        return std::nullopt;
    parts->pathWithQuery = percentEncodeUnsafeBytes(parts->pathWithQuery);
    return requestTargetForEncodedParts(std::move(*parts));
}

} // namespace kw

namespace kw::test {

inline RequestTarget targetOf(std::string_view url)
{
    std::optional<RequestTarget> target = requestTargetForUrl(url);
    if (!target)
        throw std::invalid_argument("no request target for " + std::string(url));
    return std::move(*target);
}

// The target of a search for the keyword at the address that prefix names.
inline RequestTarget searchTargetOf(std::string_view prefix, std::string_view keyword,
                                    TextEncoding engineEncoding = TextEncoding::gbk)
{
    std::optional<RequestTarget> target = SearchAddress(prefix).targetFor(keyword, engineEncoding);
    if (!target)
        throw std::invalid_argument("no request target for a search at " + std::string(prefix));
    return std::move(*target);
}

} // namespace kw::test
