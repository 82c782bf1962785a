#include "mining/engine/verification_address.h"

#include "text/ascii.h"

#include <algorithm>
#include <array>
#include <string>

namespace kw {

bool isVerificationAddress(std::string_view absoluteUrl)
{
    // The part before the query and the fragment; of its authority, only the
    // host (no user name or password).
    std::string_view rest = absoluteUrl.substr(0, absoluteUrl.find_first_of("?#"));
    if (const std::size_t schemeEnd = rest.find("://"); schemeEnd != std::string_view::npos)
        rest.remove_prefix(schemeEnd + 3);
    const std::size_t authorityEnd = std::min(rest.find('/'), rest.size());
    std::string_view host = rest.substr(0, authorityEnd);
    if (const std::size_t at = host.rfind('@'); at != std::string_view::npos)
        host.remove_prefix(at + 1);
    const std::string_view path = rest.substr(authorityEnd);

    constexpr std::array<std::string_view, 4> words = {"wappass", "captcha", "antispider", "verify"};
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
        return containsIgnoringAsciiCase(host, word) || containsIgnoringAsciiCase(path, word);
    });
}

namespace {

// The longest address looked at; a longer one is no link of a wall page.
constexpr std::size_t LongestAddress = 2048;

bool isAddressEnd(char c)
{
    return c == '"' || c == '\'' || c == '<' || c == '>' || isAsciiSpace(c);
}

// The address that starts at `at`, up to its end or LongestAddress bytes,
// with each "&amp;" read as "&".
std::string addressAt(std::string_view markup, std::size_t at)
{
    std::string address;
    for (std::size_t i = at; i < markup.size() && i - at < LongestAddress && !isAddressEnd(markup[i]); ++i) {
        if (markup.substr(i).starts_with("&amp;")) {
            address += '&';
            i += 4;
            continue;
        }
        address += markup[i];
    }
    return address;
}

} // namespace

bool linksVerificationAddress(std::string_view markup)
{
    for (std::size_t at = 0; at < markup.size(); ++at) {
        const std::string_view rest = markup.substr(at);
        std::size_t start = std::string_view::npos;
        if (startsWithIgnoringAsciiCase(rest, "href=") || startsWithIgnoringAsciiCase(rest, "src=")) {
            start = at + rest.find('=') + 1;
            if (start < markup.size() && (markup[start] == '"' || markup[start] == '\''))
                ++start;
        } else if (startsWithIgnoringAsciiCase(rest, "http://") || startsWithIgnoringAsciiCase(rest, "https://")) {
            start = at;
        }
        if (start != std::string_view::npos && isVerificationAddress(addressAt(markup, start)))
            return true;
    }
    return false;
}

} // namespace kw
