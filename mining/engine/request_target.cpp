/*
 * Turns an address that is already split and encoded into a fetch target. It refuses any scheme
 * but http and https, and any part longer than its limit.
 */
#include "mining/engine/request_target.h"

#include "mining/engine/percent_encoding.h"

#include <utility>

namespace kw {

std::optional<RequestTarget> requestTargetForEncodedParts(UrlParts parts)
{
    if (parts.scheme != "http" && parts.scheme != "https")
        return std::nullopt;
    if (parts.host.size() > LongestHost || parts.pathWithQuery.size() > LongestPathWithQuery ||
        parts.userName.size() > LongestUserName || parts.password.size() > LongestPassword)
        return std::nullopt;
    // The length is checked with the fragment still on, and only then is the fragment cut off:
    // "/s?wd=a#x" becomes "/s?wd=a".
    parts.pathWithQuery.resize(objectName(parts.pathWithQuery).size());
    return RequestTarget{std::move(parts.scheme),   std::move(parts.host),     parts.port,
                         std::move(parts.userName), std::move(parts.password), std::move(parts.pathWithQuery)};
}

} // namespace kw
