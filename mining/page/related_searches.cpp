#include "mining/page/related_searches.h"

#include "mining/page/readable_keyword.h"

namespace kw {

RelatedSearches noRelatedSearches()
{
    RelatedSearches none;
    none.fill(Text(LineBreak));
    return none;
}

std::array<DelimiterPair, 6> delimiterPairs(std::string_view r)
{
    // Positions are worked out in double precision and brought back with
    // toInt32, as the rest of the program's position arithmetic is; the
    // values are always whole, so this changes no result.
    std::array<DelimiterPair, 6> pairs;
    double previousClose = 0;
    for (std::size_t j = 0; j < pairs.size(); ++j) {
        double open = 0;
        double close = 0;
        if (j == 0) {
            open = findText(r, AnchorOpenEnd);
            close = findText(r, AnchorClose);
        } else {
            // After a failed right-delimiter search (-1) both starts fall
            // back to R's beginning.
            open = findText(r, AnchorOpenEnd, toInt32(previousClose));
            close = findText(r, AnchorClose, toInt32(previousClose + 1));
        }
        pairs[j] = {toInt32(open), toInt32(close)};
        previousClose = close;
    }
    return pairs;
}

RelatedSearches candidatesAfterMarker(std::string_view r, bool marksUnrepresentable, std::stop_token stop)
{
    RelatedSearches candidates = noRelatedSearches();
    const std::array<DelimiterPair, 6> pairs = delimiterPairs(r);
    for (std::size_t j = 0; j < candidates.size() && !stop.stop_requested(); ++j) {
        // The text runs from the byte after the left delimiter (from R's
        // first byte when there is none) to the right delimiter; a right
        // delimiter that is missing or lies before that start gives none.
        const std::int32_t from = pairs[j].open + 1; // 0-based
        const std::int32_t close = pairs[j].close - 1;
        std::optional<Text> keyword;
        if (pairs[j].close != -1 && close > from && static_cast<std::size_t>(close - from) <= LongestPairText)
            keyword = readableKeyword(r, static_cast<std::size_t>(from), static_cast<std::size_t>(close),
                                      marksUnrepresentable);
        candidates[j] = keyword ? concatTexts(*keyword, LineBreak) : Text(LineBreak);
    }
    return candidates;
}

} // namespace kw
