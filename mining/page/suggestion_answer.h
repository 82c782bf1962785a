#pragma once
// The engine's search suggestions (下拉联想), as its search box receives
// them while a person types: JSON such as
//   {"q":"手机","p":false,"g":[{"type":"sug","sa":"s_1","q":"手机壁纸"},
//                               {"type":"sug","sa":"s_2","q":"手机号码"}]}
// The suggestions are the "q" strings of the "g" array, in order; an answer
// without "g", or with an empty one, has none.

#include "mining/page/related_searches.h"

#include <optional>
#include <string_view>

namespace kw {

// One candidate a member of "g", as a result page's pairs give them: the
// suggestion in GBK with its white space treated as a link's (see
// normalizedWhiteSpace), followed by LineBreak; LineBreak alone for a
// member without a "q" string, or one that is empty, longer than
// LongestPairText or holds a character that GBK lacks. nullopt when the
// answer is not such JSON (a JSONP wrapper, a truncated answer, a "g" that
// is not an array): a failed request.
std::optional<RelatedSearches> readSuggestions(std::string_view answer);

} // namespace kw
