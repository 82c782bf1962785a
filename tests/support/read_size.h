#pragma once
// The read size a response asks for through its Content-Length: how much
// one read of its body would take if the receive buffer followed the
// response. The fetch does not use it: the client fixes its buffer before
// any length is known (see fetch.cpp), at LargestReadSize. The rule is kept
// here as the record of what a response asks for.

#include "mining/engine/content_length.h"
#include "mining/engine/fetch.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kw::test {

inline constexpr std::int32_t ReadSizeWithoutLength = 10240;

// For a Content-Length value (nullopt when the header is absent): 10240
// when it announces no length (see announcedBodyLength), otherwise the
// length plus one, at most LargestReadSize.
inline std::int32_t readSizeFor(std::optional<std::string_view> contentLength)
{
    const std::optional<std::size_t> n = contentLength ? announcedBodyLength(*contentLength) : std::nullopt;
    if (!n)
        return ReadSizeWithoutLength;
    return static_cast<std::int32_t>(std::min<std::size_t>(*n + 1, LargestReadSize));
}

// For the bytes a server sent in answer, read as the fetch reads a head:
// only whole lines count, and the first Content-Length; 0 when not even the
// status line came whole.
inline std::int32_t readSizeOfResponse(std::string_view sent)
{
    const auto isContentLength = [](std::string_view line) {
        constexpr std::string_view name = "content-length:";
        return line.size() >= name.size() && std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    const std::size_t statusEnd = sent.find("\r\n");
    if (!sent.starts_with("HTTP/") || statusEnd == std::string_view::npos)
        return 0;
    for (std::size_t at = statusEnd + 2, end; (end = sent.find("\r\n", at)) != std::string_view::npos && end != at;
         at = end + 2) {
        std::string_view line = sent.substr(at, end - at);
        if (!isContentLength(line))
            continue;
        line.remove_prefix(15);
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        line = line.substr(0, line.find_last_not_of(" \t") + 1);
        return readSizeFor(line);
    }
    return readSizeFor(std::nullopt);
}

} // namespace kw::test
