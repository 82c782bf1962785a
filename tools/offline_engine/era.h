#pragma once
// The shapes the engine's result pages took over the years. Each era has
// its own markup around the related-searches block, its own encoding, and
// its own way of declaring that encoding.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kw::engine {

enum class Era {
    Year2008, // GBK; the charset only in a meta tag
    Year2019, // UTF-8; the block as a table of three links a row
    Year2026, // UTF-8; the block behind a JSON comment, two links a row
};

// "2008", "2019" or "2026"; nullopt for anything else.
std::optional<Era> eraNamed(std::string_view name);

// The era's pages are UTF-8, and so is the query it reads.
bool speaksUtf8(Era era);

// How many links the era's related-searches block holds: ten in 2008 and
// 2026, nine from 2013 to 2020.
std::size_t eraBlockLinks(Era era);

// The value of the Content-Type header of the era's pages.
std::string_view eraContentType(Era era);

} // namespace kw::engine
