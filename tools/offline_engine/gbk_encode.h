#pragma once
// Conversions between UTF-8 and the GBK bytes the engine's graph holds,
// through the C library's converter. The engine's vocabulary is written
// readably in the source and converted once; its UTF-8 pages convert the
// query and the related searches on every request.

#include <optional>
#include <string>
#include <string_view>

namespace kw::engine {

// Throws std::runtime_error when the text has a character GBK lacks or the
// converter is missing.
std::string utf8ToGbk(std::u8string_view utf8);

// The GBK form of a UTF-8 text; nullopt when the text is not strict UTF-8
// or has a character GBK lacks.
std::optional<std::string> gbkFromUtf8(std::string_view utf8);

// The UTF-8 form of GBK bytes; a byte that starts no GBK character becomes
// U+FFFD, so that a page stays valid UTF-8 whatever a graph holds.
std::string utf8FromGbk(std::string_view gbk);

} // namespace kw::engine
