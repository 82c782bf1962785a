#pragma once
// What makes a real result page a megabyte: inline scripts full of JSON and
// strings, style sheets, more result entries, and the marker "相关搜索" in
// script strings and comments far from the block. The engine puts it before
// the block so that a reader has to get past all of it.

#include <cstddef>
#include <string>

namespace kw::engine {

enum class FillerEncoding { Utf8, Gbk };

// Exactly bytes of filler (markup that closes every element it opens), the
// same on every call.
std::string pageFiller(std::size_t bytes, FillerEncoding encoding);

} // namespace kw::engine
