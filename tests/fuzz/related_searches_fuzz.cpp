// Input: the page, as it is. The pairs of delimiters after the marker are
// held against a plain search written here with 0-based indexes and
// optional matches instead of the program's 1-based positions, -1 and
// double arithmetic; the six candidates must be whole lines a reader could
// have typed.
#include "fuzz/reference_scan.h"
#include "mining/page/readable_keyword.h"
#include "mining/page/related_searches.h"
#include "support/page_candidates.h"
#include "text/gbk_texts.h"

#include <array>
#include <cstdlib>

namespace {

using kw::fuzz::referenceFindFrom;

struct ReferencePair {
    std::optional<std::size_t> open;
    std::optional<std::size_t> close;
};

std::array<ReferencePair, 6> referencePairs(const std::string& r)
{
    std::array<ReferencePair, 6> pairs;
    std::optional<std::size_t> previousClose;
    for (ReferencePair& pair : pairs) {
        // The first pair, and every pair after a right delimiter that was
        // not found, is searched in the whole of R again. Otherwise the
        // left delimiter is searched from the previous right one, and the
        // right one from the byte after that.
        const std::size_t openFrom = previousClose.value_or(0);
        const std::size_t closeFrom = previousClose ? *previousClose + 1 : 0;
        pair.open = referenceFindFrom(r, "\">", openFrom);
        pair.close = referenceFindFrom(r, "</a>", closeFrom);
        previousClose = pair.close;
    }
    return pairs;
}

std::int32_t position(std::optional<std::size_t> index)
{
    return index ? static_cast<std::int32_t>(*index + 1) : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The input as R, the text after the marker.
    const std::array<kw::DelimiterPair, 6> pairs = kw::delimiterPairs(input);
    const std::array<ReferencePair, 6> expected = referencePairs(input);
    for (std::size_t j = 0; j < pairs.size(); ++j) {
        if (pairs[j].open != position(expected[j].open) || pairs[j].close != position(expected[j].close))
            std::abort();
    }

    // The input as a page: six lines, none with a line break inside or
    // white space at its ends.
    for (const kw::Text& candidate : kw::extractRelatedSearches(input)) {
        if (!candidate.ends_with("\r\n"))
            std::abort();
        const std::string_view keyword = std::string_view(candidate).substr(0, candidate.size() - 2);
        if (keyword.find_first_of("\r\n") != std::string_view::npos || kw::normalizedWhiteSpace(keyword) != keyword)
            std::abort();
    }
    return 0;
}
