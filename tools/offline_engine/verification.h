#pragma once
// What the engine answers instead of a result page when it takes a client
// for a robot: a verification page, or a redirect to one. The redirect
// points at the engine itself, so that a client that follows it never
// leaves the machine and still lands on the page.

#include <cstdint>
#include <string>
#include <string_view>

namespace kw::engine {

inline constexpr std::string_view VerificationPath = "/static/captcha/tuxing.html";
inline constexpr std::string_view VerificationPathV2 = "/static/captcha/tuxing_v2.html";
inline constexpr std::string_view VerificationContentType = "text/html; charset=utf-8";

// UTF-8; titled 百度安全验证, with no related-searches marker anywhere.
std::string verificationPage();

// "http://127.0.0.1:PORT/static/captcha/tuxing.html?&ak=...&backurl=...",
// the URL that was asked for percent-encoded in backurl.
std::string verificationLocation(std::uint16_t port, std::string_view requestUrl);

// The newer captcha's address: "http://127.0.0.1:PORT/static/captcha/
// tuxing_v2.html?&logid=...&ak=...&backurl=...&ext=...&signature=...&timestamp=...".
std::string verificationLocationV2(std::uint16_t port, std::string_view requestUrl);

// A body that is one link to the newer captcha, and nothing else.
std::string verificationLink(std::uint16_t port);

bool isVerificationPath(std::string_view path);

} // namespace kw::engine
