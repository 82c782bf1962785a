#pragma once
// The few rules of HTML's tokenizer that page reading needs: where a
// comment, a declaration or a tag that begins with a "<" ends. Positions
// are 0-based byte offsets. Every structural character is ASCII, which no
// GBK or UTF-8 character uses as one of its bytes, so the rules hold for
// pages in either encoding.

#include "text/ascii.h"

#include <cstddef>
#include <string_view>

namespace kw::html {

inline constexpr std::size_t npos = std::string_view::npos;

// From just after a tag's name to just after its ">", stepping over quoted
// attribute values, which may hold a ">". npos when the tag never ends.
std::size_t endOfTag(std::string_view page, std::size_t at);

struct Markup {
    // Where the text goes on after it; npos when the page ends inside it.
    // For a "<" that begins no markup, the byte after it.
    std::size_t end;
    // A start tag's name; empty for anything else.
    std::string_view startTagName;
    bool isMarkup;
};

// What begins with the "<" at `at`: a comment, a declaration or processing
// instruction, an end tag, a start tag, or nothing (a "<" in the text).
Markup markupAt(std::string_view page, std::size_t at);

// Where the end tag "</name" of an element begins, from `at` on; npos when
// there is none.
std::size_t endTagOf(std::string_view page, std::size_t at, std::string_view lowerCaseName);

} // namespace kw::html
