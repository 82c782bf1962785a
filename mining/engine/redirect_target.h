#pragma once
// Where a redirect leads, worked out before the client follows it.

#include <optional>
#include <string>
#include <string_view>

namespace kw {

// The absolute URL that a Location value names, resolved against the URL of
// the response that carried it when relative, as the client resolves it to
// follow the redirect; nullopt when it cannot be resolved.
std::optional<std::string> redirectTarget(std::string_view responseUrl, std::string_view location);

} // namespace kw
