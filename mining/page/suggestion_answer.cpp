/*
 * Parses a suggestion answer as JSON without exceptions and turns each member of its "g" array
 * into one candidate through keywordOf. keywordOf converts the "q" string from UTF-8 to GBK and
 * treats its white space as a link's. A member that gives no keyword still adds a LineBreak, so
 * each member yields exactly one candidate.
 */
#include "mining/page/suggestion_answer.h"

#include "mining/page/readable_keyword.h"
#include "text/gbk_unicode.h"

#include <nlohmann/json.hpp>

namespace kw {

namespace {

std::optional<Text> keywordOf(const nlohmann::json& member)
{
    if (!member.is_object())
        return std::nullopt;
    const auto q = member.find("q");
    if (q == member.end() || !q->is_string())
        return std::nullopt;
    const Text converted = utf8ToGbk(q->get_ref<const std::string&>());
    // The marker in the converted text means "q" held a character GBK lacks, so the member gives
    // no keyword.
    if (converted.find(UnrepresentableInGbk) != Text::npos)
        return std::nullopt;
    Text keyword = normalizedWhiteSpace(converted);
    // Emptiness is checked after normalizing, so a "q" of only white space gives no keyword.
    if (keyword.empty() || keyword.size() > LongestPairText)
        return std::nullopt;
    return keyword;
}

} // namespace

std::optional<RelatedSearches> readSuggestions(std::string_view answer)
{
    // Without exceptions: an answer that is not JSON gives a discarded value.
    const nlohmann::json read = nlohmann::json::parse(answer, nullptr, false);
    if (read.is_discarded() || !read.is_object())
        return std::nullopt;
    RelatedSearches suggestions;
    const auto g = read.find("g");
    // A missing "g" is an empty list, while a "g" that is not an array is a failure.
    if (g == read.end())
        return suggestions;
    if (!g->is_array())
        return std::nullopt;
    suggestions.reserve(g->size());
    for (const nlohmann::json& member : *g) {
        const std::optional<Text> keyword = keywordOf(member);
        suggestions.push_back(keyword ? concatTexts(*keyword, LineBreak) : Text(LineBreak));
    }
    return suggestions;
}

} // namespace kw
