/*
 * Checks and repairs UTF-8 by one rule: sequenceLength says how many bytes at the front form one
 * well-formed character, or 0. isStrictUtf8 needs every step to succeed. withReplacementCharacters
 * swaps each failing lead byte for U+FFFD and goes on.
 */
#include "tools/offline_engine/utf8.h"

namespace kw::engine {

namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// The length of the well-formed sequence at the start of bytes, or 0.
std::size_t sequenceLength(std::string_view bytes)
{
    // Callers pass non-empty input, so byte(0) is in range. continuation checks the size before it
    // reads, and later bytes are read only after it succeeds.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto continuation = [&](std::size_t i) { return i < bytes.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only encode values below 0x80, so they fall through as overlong, as does
    // anything from F5 up.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        // Example: E0 9F BF would encode U+07FF, which fits in two bytes, so it is refused.
        if (lead == 0xE0 && byte(1) < 0xA0) // overlong
            return 0;
        if (lead == 0xED && byte(1) >= 0xA0) // a surrogate
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        if (lead == 0xF0 && byte(1) < 0x90) // overlong
            return 0;
        if (lead == 0xF4 && byte(1) >= 0x90) // above U+10FFFF
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

bool isStrictUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t length = sequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string withReplacementCharacters(std::string_view bytes)
{
    std::string shown;
    while (!bytes.empty()) {
        const std::size_t length = sequenceLength(bytes);
        if (length == 0) {
            shown += ReplacementCharacter;
            // Only one byte is dropped per step, so a broken sequence can give several U+FFFD. E0
            // 80 gives two, while E0 41 gives one U+FFFD then "A".
            bytes.remove_prefix(1);
        } else {
            shown += bytes.substr(0, length);
            bytes.remove_prefix(length);
        }
    }
    return shown;
}

} // namespace kw::engine
