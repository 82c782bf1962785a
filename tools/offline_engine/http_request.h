#pragma once
// The parts of a request head the engine looks at.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw::engine {

struct RequestTarget {
    std::string_view target;      // as sent; the absolute form a proxy gets stays absolute
    std::string_view path;        // "/s"; empty when the request line does not parse
    std::string_view queryString; // after '?', not decoded
};

RequestTarget requestTarget(std::string_view requestHead);

// The value of key in a query string, as sent (not decoded).
std::optional<std::string_view> queryParameter(std::string_view queryString, std::string_view key);

// %XX as the byte it stands for; everything else, also '+', as it is.
std::string percentDecoded(std::string_view text);

// The values of the header lines called name (in any case), in order.
std::vector<std::string_view> headerValues(std::string_view requestHead, std::string_view name);

} // namespace kw::engine
