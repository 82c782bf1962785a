#pragma once
// The cookie by which the engine knows a visitor it has answered before.
// Each engine hands out a token of its own, so that a cookie kept from one
// engine means nothing to the next.

#include <string>
#include <string_view>

namespace kw::engine {

// 32 upper-case hex digits, new on every call.
std::string newVisitorToken();

// "BAIDUID=<token>:FG=1", as a client sends it back.
std::string visitorCookie(std::string_view token);

// The Set-Cookie header line, with its line end. No domain: the engine
// answers on 127.0.0.1, and a cookie for another domain would be refused.
std::string setVisitorCookieHeader(std::string_view token);

// Whether one of the request's Cookie headers carries this token's cookie.
bool carriesVisitorCookie(std::string_view requestHead, std::string_view token);

} // namespace kw::engine
