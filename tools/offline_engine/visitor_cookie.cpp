/*
 * Issues and recognises the engine's visitor cookie. newVisitorToken draws a fresh random token.
 * The two formatting functions build the cookie pair and the Set-Cookie line. carriesVisitorCookie
 * scans each Cookie header of a request for that exact pair.
 */
#include "tools/offline_engine/visitor_cookie.h"

#include "tools/offline_engine/http_request.h"

#include <random>

namespace kw::engine {

namespace {
constexpr std::string_view CookieName = "BAIDUID";
}

std::string newVisitorToken()
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::random_device source;
    std::string token;
    while (token.size() < 32) {
        // Each draw supplies 8 hex digits, low nibble first; four draws fill the 32 digits.
        for (unsigned int bits = source(), n = 0; n < 8; ++n, bits >>= 4)
            token += digits[bits & 0x0F];
    }
    return token;
}

std::string visitorCookie(std::string_view token)
{
    return std::string(CookieName) + "=" + std::string(token) + ":FG=1";
}

std::string setVisitorCookieHeader(std::string_view token)
{
    // 31536000 seconds is 365 days.
    return "Set-Cookie: " + visitorCookie(token) + "; max-age=31536000; path=/\r\n";
}

bool carriesVisitorCookie(std::string_view requestHead, std::string_view token)
{
    // An empty token would match a pair with nothing between "=" and ":FG=1", so it never counts.
    if (token.empty())
        return false;
    const std::string expected = visitorCookie(token);
    for (std::string_view cookies : headerValues(requestHead, "Cookie")) {
        while (!cookies.empty()) {
            const std::size_t semicolon = cookies.find(';');
            std::string_view pair = cookies.substr(0, semicolon);
            // Only spaces are trimmed around a pair. The comparison is exact and case-sensitive,
            // so a tab or a different suffix does not match.
            while (pair.starts_with(' '))
                pair.remove_prefix(1);
            while (pair.ends_with(' '))
                pair.remove_suffix(1);
            if (pair == expected)
                return true;
            if (semicolon == std::string_view::npos)
                break;
            cookies.remove_prefix(semicolon + 1);
        }
    }
    return false;
}

} // namespace kw::engine
