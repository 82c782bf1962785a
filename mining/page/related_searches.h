#pragma once
// The six candidate keywords of one result page. The page is cut at the
// related-searches marker that a reader sees, and then, six times over, the
// text between a left delimiter (a double quote and a greater-than sign)
// and the right delimiter "</a>" is taken; each pair of searches starts
// where the previous right delimiter was found. The delimiters are found by
// byte patterns the way the text operations find them; what stands between
// them is then read as the keyword a reader sees in that link.

#include "text/text.h"

#include <array>
#include <cstdint>
#include <stop_token>
#include <string_view>

namespace kw {

inline constexpr std::string_view AnchorOpenEnd = "\">";
inline constexpr std::string_view AnchorClose = "</a>";
inline constexpr std::size_t LongestPairText = 4096;

using RelatedSearches = std::array<Text, 6>;

// What a page without related searches gives: six LineBreaks.
RelatedSearches noRelatedSearches();

// One pair of delimiters in R: 1-based positions as findText gives them,
// -1 when not found.
struct DelimiterPair {
    std::int32_t open = -1;
    std::int32_t close = -1;
};

// The six pairs of delimiters in R: the first pair searched from R's
// beginning, each later one from the previous right delimiter (its left
// delimiter from that delimiter itself, its right one from the byte after
// its start); after a right delimiter that was not found, the next pair is
// searched in the whole of R again.
std::array<DelimiterPair, 6> delimiterPairs(std::string_view r);

// The six candidates of R, a GBK text that begins one byte into the
// related-searches marker. Each ends with LineBreak; a pair that gives no
// usable keyword gives LineBreak alone. `marksUnrepresentable`: R was
// converted from another encoding, and UnrepresentableInGbk in it stands
// for a character GBK cannot hold.
// A pair whose text is longer than LongestPairText gives no keyword: no
// search is that long, and reading it would cost what the page costs. A
// stop ends the reading: the pairs not read yet give LineBreak.
RelatedSearches candidatesAfterMarker(std::string_view r, bool marksUnrepresentable, std::stop_token stop = {});

} // namespace kw
