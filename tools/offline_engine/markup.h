#pragma once
// How the engine's pages write a text where it stands: in HTML, in a JSON
// string, in a link.

#include <string>
#include <string_view>

namespace kw::engine {

// & < > " as entities; every other byte as it is, whatever the encoding.
std::string htmlEscaped(std::string_view bytes);

// The body of a JSON string: quote, backslash and control characters
// escaped; every other byte as it is (UTF-8 stays readable).
std::string jsonEscaped(std::string_view bytes);

// Every byte outside [A-Za-z0-9-_.] as %XX, the way the engine's own links
// carry a keyword.
std::string percentEncoded(std::string_view bytes);

} // namespace kw::engine
