/*
 * Turns a Content-Length value into the body length it announces, reading it the way a C integer
 * parse reads a number. Zero, negative and overlong values give no length.
 */
#include "mining/engine/content_length.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace kw {

std::optional<std::size_t> announcedBodyLength(std::string_view contentLength)
{
    // The value had to fit a buffer of 32 bytes with its terminating NUL.
    if (contentLength.size() > 31)
        return std::nullopt;
    std::string_view value = contentLength;
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
        value.remove_prefix(1);
    bool negative = false;
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    std::uint64_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        // The value saturates at SIZE_MAX / 20, so a long run of digits cannot overflow. For
        // "12abc", the loop stops at 'a' and yields 12.
        n = std::min<std::uint64_t>(n * 10 + static_cast<std::uint64_t>(c - '0'), SIZE_MAX / 20);
    }
    if (negative || n == 0)
        return std::nullopt;
    return static_cast<std::size_t>(n);
}

} // namespace kw
