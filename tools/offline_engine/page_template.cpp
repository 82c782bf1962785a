/*
 * Splits the template once at each {{name}} into pieces of fixed text followed by a hole name, and
 * keeps the total fixed length. filled then only looks up values and appends them. It walks the
 * pieces twice: once to size the page exactly, once to join it.
 */
#include "tools/offline_engine/page_template.h"

#include <stdexcept>

namespace kw::engine {

PageTemplate::PageTemplate(std::string text)
{
    std::string_view rest = text;
    for (;;) {
        const std::size_t open = rest.find("{{");
        // A {{ with no later }} stays plain text: close is npos, so the rest becomes the last
        // piece. Example: "a{{q}}b{{c" gives the pieces ("a","q") and ("b{{c","").
        const std::size_t close = open == std::string_view::npos ? open : rest.find("}}", open);
        if (close == std::string_view::npos) {
            pieces_.push_back({std::string(rest), {}});
            fixedSize_ += rest.size();
            return;
        }
        // An empty name, from "{{}}", leaves the hole empty, so filled treats it like a piece
        // without a hole and the braces vanish.
        pieces_.push_back({std::string(rest.substr(0, open)), std::string(rest.substr(open + 2, close - open - 2))});
        fixedSize_ += open;
        rest.remove_prefix(close + 2);
    }
}

std::string PageTemplate::filled(const Values& values) const
{
    const auto valueOf = [&](const std::string& hole) -> std::string_view {
        // Linear search; with duplicate names the first pair wins.
        for (const auto& [name, value] : values) {
            if (name == hole)
                return value;
        }
        throw std::logic_error("page template hole without a value: " + hole);
    };
    // A missing value throws here in the sizing pass, before any output is built.
    std::size_t size = fixedSize_;
    for (const Piece& piece : pieces_) {
        if (!piece.hole.empty())
            size += valueOf(piece.hole).size();
    }
    std::string page;
    page.reserve(size);
    for (const Piece& piece : pieces_) {
        page += piece.text;
        if (!piece.hole.empty())
            page += valueOf(piece.hole);
    }
    return page;
}

} // namespace kw::engine
