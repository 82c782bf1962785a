#pragma once
// How long an answer asks a client to wait before it asks again.

#include <chrono>
#include <optional>
#include <string_view>

namespace kw {

// A Retry-After value: a number of seconds, or an HTTP date, counted from
// now (a date gone by is 0 seconds). nullopt when it is neither.
std::optional<std::chrono::seconds> retryAfterOf(std::string_view value);

} // namespace kw
