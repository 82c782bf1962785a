#include "mining/engine/verification_address.h"

#include "text/ascii.h"

#include <algorithm>
#include <array>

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

} // namespace kw
