#pragma once
// The sources a run may ask for each keyword, in the order it asks them:
// the related searches of the keyword's result page, then the engine's
// suggestions for it. Adding a source means one more kind here and its
// KeywordSource.

#include "mining/engine/related_searches_source.h"
#include "mining/engine/suggestion_source.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kw {

enum class SourceKind : std::int32_t { related, suggest };
inline constexpr std::array AllSourceKinds{SourceKind::related, SourceKind::suggest};

// Which sources a run asks: the related searches unless told otherwise.
struct SourceChoice {
    bool related = true;
    bool suggest = false;

    bool asks(SourceKind kind) const { return kind == SourceKind::related ? related : suggest; }
    bool any() const { return related || suggest; }
    friend bool operator==(const SourceChoice&, const SourceChoice&) = default;
};

// The source of each kind for one engine address, built once for a run.
class EngineSources {
public:
    explicit EngineSources(std::string_view engineAddress)
        : related_(SearchAddress(engineAddress)), suggest_(engineAddress)
    {
    }
    const KeywordSource& of(SourceKind kind) const
    {
        if (kind == SourceKind::related)
            return related_;
        return suggest_;
    }

private:
    RelatedSearchesSource related_;
    SuggestionSource suggest_;
};

// The kind that comes after this one in the order of asking; nullopt after
// the last.
inline std::optional<SourceKind> nextSourceKind(SourceKind kind)
{
    const auto next = static_cast<std::size_t>(kind) + 1;
    return next < AllSourceKinds.size() ? std::optional(AllSourceKinds[next]) : std::nullopt;
}

} // namespace kw
