#pragma once
// Where a text stands in what a reader of a page sees. A result page holds
// the related-searches label in places nobody reads as well: in comments,
// in attribute values, in the strings of its scripts. Only an occurrence in
// the page's visible text counts.

#include "text/gbk_unicode.h"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string_view>

namespace kw {

// The byte offset of the first occurrence of needle that stands in the
// page's text, outside every comment, every tag (attribute values
// included) and the contents of <script>, <style> and <title> elements;
// nullopt when there is none. In a GBK page an occurrence counts only where
// a character begins, counting double-byte characters from the page's first
// byte. One pass over the page, whatever its markup; a stop ends it with
// nullopt.
std::optional<std::size_t> findVisibleText(std::string_view page, std::string_view needle, TextEncoding encoding,
                                           std::stop_token stop = {});

// The text of the page's first <title> element, as it stands in the page;
// nullopt when it has none. One pass over the page; a stop ends it with
// nullopt.
std::optional<std::string_view> pageTitle(std::string_view page, std::stop_token stop = {});

} // namespace kw
