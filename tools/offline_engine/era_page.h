#pragma once
// The result pages of the engine's eras, for the server and for whoever
// needs a page of a given shape (the tests, the benchmark).

#include "tools/offline_engine/era.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw::engine {

// The era's result page for a query and its related searches, both GBK as
// the graph holds them; the page is GBK in 2008 and UTF-8 after. Without
// related searches (nullopt or none) the page has no block. fillerBytes of
// scripts, style sheets, results and stray markers stand before the block,
// so that a page can be as large as a real one with the block near its end.
std::string eraPage(Era era, std::string_view gbkQuery, const std::optional<std::vector<std::string>>& related,
                    std::size_t fillerBytes = 0);

// The page for a query that is not UTF-8 in a UTF-8 era: the query shown
// with U+FFFD where it could not be read, and no related searches.
std::string eraPageForUnreadableQuery(Era era, std::string_view sentQuery);

// The answer to an empty query.
std::string eraHomePage(Era era);

} // namespace kw::engine
