// Input: the page, as it is. The pairs of delimiters after the marker are
// held against a plain search written here with 0-based indexes and
// optional matches instead of the program's 1-based positions and -1; the
// candidates must be whole lines a reader could have typed, one a pair of
// the block.
#include "fuzz/reference_scan.h"
#include "mining/page/readable_keyword.h"
#include "mining/page/related_searches.h"
#include "support/page_candidates.h"
#include "text/gbk_texts.h"

#include <cstdlib>
#include <vector>

namespace {

using kw::fuzz::referenceFindFrom;

struct ReferencePair {
    std::optional<std::size_t> open;
    std::optional<std::size_t> close;
};

std::vector<ReferencePair> referencePairs(const std::string& r)
{
    std::vector<ReferencePair> pairs;
    std::optional<std::size_t> previousClose;
    for (;;) {
        // The first pair is searched from R's beginning; each later one's
        // left delimiter from the previous right one, its right one from
        // the byte after that. The first right delimiter not found ends the
        // list.
        const std::size_t openFrom = previousClose.value_or(0);
        const std::size_t closeFrom = previousClose ? *previousClose + 1 : 0;
        ReferencePair pair{referenceFindFrom(r, "\">", openFrom), referenceFindFrom(r, "</a>", closeFrom)};
        if (!pair.close)
            return pairs;
        pairs.push_back(pair);
        previousClose = pair.close;
    }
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
    const std::vector<kw::DelimiterPair> pairs = kw::delimiterPairs(input);
    const std::vector<ReferencePair> expected = referencePairs(input);
    if (pairs.size() != expected.size())
        std::abort();
    for (std::size_t j = 0; j < pairs.size(); ++j) {
        if (pairs[j].open != position(expected[j].open) || pairs[j].close != position(expected[j].close))
            std::abort();
    }

    // The input as a page: lines, none with a line break inside, white
    // space at its ends, a control character or a lead byte alone at its
    // end.
    for (const kw::Text& candidate : kw::extractRelatedSearches(input)) {
        if (!candidate.ends_with("\r\n"))
            std::abort();
        const std::string_view keyword = std::string_view(candidate).substr(0, candidate.size() - 2);
        if (keyword.find_first_of("\r\n") != std::string_view::npos || kw::normalizedWhiteSpace(keyword) != keyword)
            std::abort();
        for (const char c : keyword) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                std::abort();
        }
    }
    return 0;
}
