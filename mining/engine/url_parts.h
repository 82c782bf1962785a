#pragma once
// Splitting a URL into the parts a fetch needs, without canonicalising or
// unescaping anything. How long each part may be is judged on the request
// target built from them (see request_target.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

struct UrlParts {
    std::string scheme;     // lower case
    std::string host;       // an IPv6 literal keeps its brackets
    std::uint16_t port = 0; // the URL's own, else 80 for http and 443 for https, else 0
    std::string userName;
    std::string password;
    std::string pathWithQuery; // begins with "/", keeps the query and any fragment
};

// nullopt when the URL has no "scheme://", no host, a port that is not a
// number from 1 to 65535, or a host with a byte that cannot stand in a host
// name.
std::optional<UrlParts> splitUrl(std::string_view url);

// The path cut before its first "#": the fragment is never sent.
std::string_view objectName(std::string_view pathWithQuery);

} // namespace kw
