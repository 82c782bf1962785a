#pragma once
// A related search as its reader sees it. The text between a pair of
// delimiters is whatever the page has there: on older pages a run of table
// markup before the link, on newer ones the link text wrapped in spans,
// with character references and the white space of the page's layout. The
// keyword is what the link shows.

#include "text/text.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace kw {

// The keyword that the text between `from` and the "</a>" at `close`
// stands for (0-based offsets into r, a GBK text; linkStart <= from):
// - text that holds markup (a "<") gives the text of the link that this
//   "</a>" closes, without its tags;
// - character references are decoded;
// - white space (space, tab, CR, LF, the full-width space) is removed at
//   both ends, and a run of it that holds a tab or line break becomes one
//   space;
// - what is no whole character is dropped: control bytes (C0 and DEL) and
//   a lead byte without its second byte, so that a keyword is never cut in
//   the middle of a character and never carries a terminal's escapes.
// Text without markup, references or white space at its ends stays as it
// is. nullopt when the keyword would hold a character that GBK cannot: one
// that a converted page marked as UnrepresentableInGbk (when
// `marksUnrepresentable`) or one that a reference stands for.
// An opening tag before `linkStart` belongs to an earlier link.
std::optional<Text> readableKeyword(std::string_view r, std::size_t linkStart, std::size_t from, std::size_t close,
                                    bool marksUnrepresentable);

// White space removed at both ends, each run of it inside that holds a tab,
// CR or LF made one space, and control bytes and lone lead bytes dropped.
// Double-byte characters are stepped over whole.
Text normalizedWhiteSpace(std::string_view gbk);

} // namespace kw
