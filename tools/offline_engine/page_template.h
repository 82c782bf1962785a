#pragma once
// A page written out once with {{name}} holes, split at them when it is
// made, so that a request only joins pieces: the era pages are fixed
// markup with a few places for the query and the block.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kw::engine {

class PageTemplate {
public:
    using Values = std::vector<std::pair<std::string_view, std::string_view>>;

    explicit PageTemplate(std::string text);

    // Throws std::logic_error when a hole has no value: a template and its
    // writer disagree.
    std::string filled(const Values& values) const;

private:
    struct Piece {
        std::string text;
        std::string hole; // filled after text; empty after the last piece
    };
    std::vector<Piece> pieces_;
    std::size_t fixedSize_ = 0;
};

// A UTF-8 literal of the source as the bytes of a std::string.
inline std::string utf8Bytes(std::u8string_view text)
{
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

} // namespace kw::engine
