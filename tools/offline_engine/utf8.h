#pragma once
// Strict UTF-8, the way the engine's UTF-8 pages read a query: shortest
// forms only, no surrogates, nothing above U+10FFFF.

#include <string>
#include <string_view>

namespace kw::engine {

bool isStrictUtf8(std::string_view bytes);

// The bytes with every sequence that is not strict UTF-8 shown as U+FFFD,
// the way a page shows a query it could not read.
std::string withReplacementCharacters(std::string_view bytes);

} // namespace kw::engine
