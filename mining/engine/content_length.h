#pragma once
// How a response's Content-Length value is read, and so where its body ends.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kw {

// The body length a Content-Length value announces; nullopt when it
// announces none: when the value cannot be read into 32 bytes or reads as a
// number <= 0. The number is read like a C integer: white space, a sign,
// then digits up to the first byte that is not one. The body is read to
// that length, or to the end of the connection when none is announced.
std::optional<std::size_t> announcedBodyLength(std::string_view contentLength);

} // namespace kw
