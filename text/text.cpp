#include "text/text.h"

#include "text/ascii.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kw {

namespace {

bool matchesAt(std::string_view text, std::size_t at, std::string_view needle, bool ignoreCase)
{
    if (!ignoreCase)
        return std::memcmp(text.data() + at, needle.data(), needle.size()) == 0;
    return equalsIgnoringAsciiCase(text.substr(at, needle.size()), needle);
}

// Where the first character at or after `from` begins, for a `from` where
// one begins, stepping to `to` at the most. Runs of single-byte characters
// are crossed eight bytes at a time.
std::size_t characterStartNear(std::string_view text, std::size_t from, std::size_t to)
{
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    while (from < to) {
        if (to - from >= 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, text.data() + from, sizeof eight);
            if ((eight & HighBits) == 0) {
                from += 8;
                continue;
            }
        }
        from += static_cast<std::size_t>(characterWidth(static_cast<unsigned char>(text[from])));
    }
    return from;
}

Text copyOf(std::string_view bytes)
{
    return Text(bytes);
}

} // namespace

std::int32_t textLength(std::string_view text)
{
    return static_cast<std::int32_t>(text.size());
}

std::int32_t findText(std::string_view text, std::string_view needle, std::optional<std::int32_t> start,
                      bool ignoreCase)
{
    const std::int64_t length = textLength(text);
    const std::int64_t from = (!start || *start <= 1) ? 1 : *start;
    const bool areaEmpty = from > length;
    if (needle.empty())
        return areaEmpty ? -1 : 1;

    if (!ignoreCase) {
        // The library's search finds the occurrences; one counts only where
        // a character begins, counted from the start position. The walk
        // over the characters only ever goes forward.
        auto boundary = static_cast<std::size_t>(from - 1);
        for (std::size_t hit = text.find(needle, boundary); hit != std::string_view::npos;
             hit = text.find(needle, hit + 1)) {
            boundary = characterStartNear(text, boundary, hit);
            if (boundary == hit)
                return static_cast<std::int32_t>(hit + 1);
        }
        return -1;
    }

    const auto m = static_cast<std::int64_t>(needle.size());
    for (std::int64_t p = from; length - p + 1 >= m;) {
        const auto at = static_cast<std::size_t>(p - 1);
        if (matchesAt(text, at, needle, ignoreCase))
            return static_cast<std::int32_t>(p);
        p += characterWidth(static_cast<unsigned char>(text[at]));
    }
    return -1;
}

std::int32_t compareTexts(std::string_view a, std::string_view b)
{
    const int order = a.compare(b); // char_traits<char> compares as unsigned char
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

Text intToText(std::int32_t value)
{
    return std::to_string(value);
}

Text bytesToText(const Bytes& data)
{
    const std::string_view bytes = data.view();
    return copyOf(bytes.substr(0, bytes.find('\0')));
}

Bytes textToBytes(std::string_view text)
{
    return Bytes(copyOf(text));
}

std::int32_t toInt32(double value)
{
    return static_cast<std::int32_t>(std::trunc(value));
}

namespace detail {

Text concatViews(std::initializer_list<std::string_view> parts)
{
    std::size_t total = 0;
    for (auto part : parts)
        total += part.size();
    Text joined;
    joined.reserve(total);
    for (auto part : parts)
        joined.append(part);
    return joined;
}

} // namespace detail

} // namespace kw
