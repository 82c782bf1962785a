#pragma once
// The candidate keywords of one result page, as many as its related-searches
// block holds. The page is cut at the related-searches marker that a reader
// sees; the block runs from there to the first "</table>" after it (to the
// page's end when none follows). In the block, one pair after another, the
// text between a left delimiter (a double quote and a greater-than sign)
// and the right delimiter "</a>" is taken; each pair is searched for where
// the previous right delimiter was found. The delimiters are found by byte
// patterns the way the text operations find them; what stands between them
// is then read as the keyword a reader sees in that link.

#include "text/text.h"

#include <cstdint>
#include <stop_token>
#include <string_view>
#include <vector>

namespace kw {

inline constexpr std::string_view AnchorOpenEnd = "\">";
inline constexpr std::string_view AnchorClose = "</a>";
inline constexpr std::string_view BlockEnd = "</table>";
inline constexpr std::size_t LongestPairText = 4096;

// One candidate a pair: the keyword followed by LineBreak, or LineBreak
// alone for a pair that gives no usable keyword.
using RelatedSearches = std::vector<Text>;

// What a page without related searches gives: no candidate.
inline RelatedSearches noRelatedSearches()
{
    return {};
}

// Where the block of R (a text that begins at the marker) ends: at the first
// "</table>" in any mix of ASCII case, or at R's end when there is none.
std::size_t relatedBlockEnd(std::string_view r);

// One pair of delimiters in R: 1-based positions as findText gives them.
struct DelimiterPair {
    std::int32_t open = -1; // -1 when not found
    std::int32_t close = -1;
};

// The pairs of delimiters in R, which holds the block alone: the first pair
// searched from R's beginning, each later one from the previous right
// delimiter (its left delimiter from that delimiter itself, its right one
// from the byte after its start). The first right delimiter not found ends
// the list. One pass over R, however many pairs it holds.
std::vector<DelimiterPair> delimiterPairs(std::string_view r);

// The candidates of R, a GBK text that begins one byte into the
// related-searches marker and ends with the block: one a pair. A pair whose
// text is longer than LongestPairText gives no keyword: no search is that
// long. `marksUnrepresentable`: R was converted from another encoding, and
// UnrepresentableInGbk in it stands for a character GBK cannot hold. A stop
// ends the reading with the candidates read so far.
RelatedSearches candidatesAfterMarker(std::string_view r, bool marksUnrepresentable, std::stop_token stop = {});

} // namespace kw
