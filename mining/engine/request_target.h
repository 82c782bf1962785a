#pragma once
// What one fetch asks for: where to connect, whom to log in as, and the
// object name that goes on the request line. A target is built only for an
// address that may be fetched, so no request is ever made for one that may
// not.

#include "mining/engine/url_parts.h"
#include "text/text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

inline constexpr std::size_t LongestHost = 255;
// Counted on the path with its query and any fragment, percent-encoded: the
// fragment is never sent, but it still makes an address too long to fetch.
inline constexpr std::size_t LongestPathWithQuery = 2047;
inline constexpr std::size_t LongestUserName = 127;
inline constexpr std::size_t LongestPassword = 127;

struct RequestTarget {
    std::string scheme;     // "http" or "https"
    std::string host;       // as the address spells it; an IPv6 literal keeps its brackets
    std::uint16_t port = 0; // the address's own, else 80 for http and 443 for https
    std::string userName;   // empty: none is sent
    std::string password;
    // Begins with "/", percent-encoded (see percentEncodeUnsafeBytes) and
    // cut before any "#".
    Text objectName;

    friend bool operator==(const RequestTarget&, const RequestTarget&) = default;
};

// The target of an address already split whose pathWithQuery (fragment and
// all) is already percent-encoded; nullopt when its scheme is not http or
// https or a part is longer than its limit.
std::optional<RequestTarget> requestTargetForEncodedParts(UrlParts parts);

} // namespace kw
