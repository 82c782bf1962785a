#pragma once
// GBK and Unicode, for the search engine's pages and request lines: the
// engine has served GBK and, since about 2013, UTF-8, while everything
// inside the program stays GBK. The conversions work from a table made once
// from the C library's GBK converter, so that a page's worth of text costs
// one pass.

#include "text/text.h"

#include <string>
#include <string_view>

namespace kw {

enum class TextEncoding { gbk, utf8 };

// What a character that GBK cannot hold (or a malformed UTF-8 sequence)
// becomes in converted text: two bytes that no GBK character uses, standing
// together like one double-byte character, so that searches stepping over
// double-byte characters stay in step around it.
inline constexpr std::string_view UnrepresentableInGbk = "\xFF\xFF";

// How many bytes the character at `at` takes in GBK text that may not be
// well formed: two for a byte from 0x80 up followed by a byte that can end
// a double-byte character (0x40 to 0xFE but for 0x7F), otherwise one. A CR, an LF or an
// "&" is thus never taken for the second half of a character.
std::size_t gbkCharacterWidth(std::string_view gbk, std::size_t at);

// The GBK bytes of one Unicode character appended to out; false, with out
// unchanged, when GBK has no such character. The no-break space, which GBK
// lacks, becomes a plain space.
bool appendGbkCharacter(Text& out, char32_t character);

// UTF-8 to GBK. Each character that GBK cannot hold and each malformed
// sequence becomes UnrepresentableInGbk; the no-break space becomes a space.
Text utf8ToGbk(std::string_view utf8);

// GBK to UTF-8. A byte sequence that is not a GBK character becomes U+FFFD.
std::string gbkToUtf8(std::string_view gbk);

} // namespace kw
