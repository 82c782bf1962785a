/*
 * Turns a Retry-After value into seconds from now. An all-digit value is read as a count of
 * seconds; anything else is parsed as a date by libcurl.
 */
#include "mining/engine/retry_after.h"

#include "text/ascii.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>

namespace kw {

std::optional<std::chrono::seconds> retryAfterOf(std::string_view value)
{
    value = trimmed(value);
    if (value.empty())
        return std::nullopt;
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // A day is more than anyone waits for; longer values count as one.
        constexpr std::int64_t Longest = 24 * 60 * 60;
        std::int64_t seconds = 0;
        // Capping at each step keeps a long run of digits from overflowing: "99999999999999999999"
        // stays at 86400.
        for (const char c : value)
            seconds = std::min(seconds * 10 + (c - '0'), Longest);
        return std::chrono::seconds(seconds);
    }
    const std::time_t at = curl_getdate(std::string(value).c_str(), nullptr);
    // curl_getdate gives -1 for a value it cannot parse.
    if (at < 0)
        return std::nullopt;
    return std::chrono::seconds(std::max<std::time_t>(0, at - std::time(nullptr)));
}

} // namespace kw
