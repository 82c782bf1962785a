#pragma once
// HTML character references in a keyword taken from a page: the engine
// escapes "&", "<", ">" and quotes in its link texts, and writes a few
// characters as numbers.

#include "text/text.h"

#include <optional>
#include <string_view>

namespace kw {

// The GBK text with &amp; &lt; &gt; &quot; &#39; &apos; &nbsp; and numeric
// references (&#20013; &#x4E2D;) replaced by their characters; &nbsp;
// becomes a space. An "&" that begins no such reference stays as it is.
// nullopt when a reference stands for a character that GBK cannot hold (or
// for none at all, such as &#0;): such a keyword is of no use.
std::optional<Text> decodeCharacterReferences(std::string_view gbk);

} // namespace kw
