#pragma once
// Which encoding a result page is in, as the page itself declares it: in its
// response's Content-Type header, else in a meta tag near its top. The
// engine has served GBK (declared as gb2312, gbk and the like) and UTF-8.

#include "text/gbk_unicode.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace kw {

// How far into a page a meta tag declaring its charset is looked for.
inline constexpr std::size_t CharsetDeclarationReach = 4096;

// utf-8 and utf8 (any case) are UTF-8; every other name, known or not, is
// taken as GBK, the engine's encoding before UTF-8.
TextEncoding encodingNamed(std::string_view charsetName);

// The charset parameter of a Content-Type value ("text/html;charset=utf-8");
// nullopt when it has none.
std::optional<TextEncoding> charsetOfContentType(std::string_view contentType);

// The charset that a <meta charset=...> or a <meta http-equiv="content-type"
// content="...; charset=..."> declares within the page's first
// CharsetDeclarationReach bytes; nullopt when none does.
std::optional<TextEncoding> charsetOfMetaTags(std::string_view page);

// The header's declaration, else the meta tags'.
std::optional<TextEncoding> declaredEncoding(std::optional<std::string_view> contentType, std::string_view page);

} // namespace kw
