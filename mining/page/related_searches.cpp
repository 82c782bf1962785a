#include "mining/page/related_searches.h"

#include "mining/page/readable_keyword.h"
#include "text/ascii.h"

#include <optional>

namespace kw {

std::size_t relatedBlockEnd(std::string_view r)
{
    return std::min(findIgnoringAsciiCase(r, BlockEnd), r.size());
}

namespace {

// findText for needle from ever later starts. An occurrence found beyond a
// later start is the first from that start too (every start is where a
// character begins), so it is searched for again only once the starts have
// passed it: however many starts, the text is walked once.
class ForwardSearch {
public:
    ForwardSearch(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}

    std::int32_t from(std::int32_t start)
    {
        if (!searched_ || (found_ != -1 && found_ < start)) {
            found_ = findText(text_, needle_, start);
            searched_ = true;
        }
        return found_;
    }

private:
    std::string_view text_;
    std::string_view needle_;
    bool searched_ = false;
    std::int32_t found_ = -1;
};

} // namespace

std::vector<DelimiterPair> delimiterPairs(std::string_view r)
{
    std::vector<DelimiterPair> pairs;
    ForwardSearch opens(r, AnchorOpenEnd);
    std::int32_t previousClose = 0;
    for (;;) {
        const DelimiterPair pair{opens.from(previousClose), findText(r, AnchorClose, previousClose + 1)};
        if (pair.close == -1)
            return pairs;
        pairs.push_back(pair);
        previousClose = pair.close;
    }
}

RelatedSearches candidatesAfterMarker(std::string_view r, bool marksUnrepresentable, std::stop_token stop)
{
    RelatedSearches candidates;
    std::size_t linkStart = 0; // where the text after the previous link begins
    for (const DelimiterPair& pair : delimiterPairs(r)) {
        if (stop.stop_requested())
            break;
        // The text runs from the byte after the left delimiter (from R's
        // first byte when there is none) to the right delimiter; a left
        // delimiter after the right one gives none.
        const std::int32_t from = pair.open + 1; // 0-based
        const std::int32_t close = pair.close - 1;
        std::optional<Text> keyword;
        if (close > from && static_cast<std::size_t>(close - from) <= LongestPairText)
            keyword = readableKeyword(r, linkStart, static_cast<std::size_t>(from), static_cast<std::size_t>(close),
                                      marksUnrepresentable);
        candidates.push_back(keyword ? concatTexts(*keyword, LineBreak) : Text(LineBreak));
        linkStart = static_cast<std::size_t>(close) + AnchorClose.size();
    }
    return candidates;
}

} // namespace kw
