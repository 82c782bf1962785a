#pragma once
// Bodies compressed as a server compresses them for a client that accepts
// gzip.

#include <string>
#include <string_view>

namespace kw::engine {

// The bytes in the gzip format.
std::string gzipped(std::string_view bytes);

// Whether a request's Accept-Encoding headers name gzip.
bool acceptsGzip(std::string_view requestHead);

} // namespace kw::engine
