#pragma once
// The text of a link as a reader sees it, out of the markup around it.
// Positions are 0-based byte offsets.

#include "text/text.h"

#include <cstddef>
#include <string_view>

namespace kw {

// What stands between the end of the last "<a" opening tag that begins at
// or after `linkStart` and before the "</a>" at `close`, and that "</a>",
// with every tag and comment in it removed. Without such an opening tag,
// the markup is removed from what stands between `from` and `close`. Looks
// at nothing before linkStart.
Text linkTextBefore(std::string_view html, std::size_t linkStart, std::size_t from, std::size_t close);

// The text with every tag and comment removed; a "<" that begins no markup
// stays, and markup that never ends takes the rest of the text with it.
Text withoutMarkup(std::string_view html);

} // namespace kw
