/*
 * Percent-encodes bytes for the request line under two rules that share one loop: a narrow set of
 * unsafe bytes, or every byte outside the unreserved set for a query value. Each pass counts the
 * output size first, so the text is reserved once and built in a second pass.
 */
#include "mining/engine/percent_encoding.h"

#include "runtime/memory.h"

namespace kw {

bool isUnsafeUrlByte(unsigned char byte)
{
    if (byte >= 0x80 || byte < 0x20 || byte == 0x7F || byte == ' ')
        return true;
    switch (byte) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    default:
        return false;
    }
}

namespace {

bool isUnreservedByte(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Each byte that `escaped` picks as %XX, all others as they are.
template <typename Escaped> Text percentEncode(std::string_view bytes, Escaped escaped)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::size_t encodedSize = 0;
    // Each escaped byte grows to three bytes and every other byte stays one: "a b" gives 1 + 3 + 1
    // = 5.
    for (unsigned char byte : bytes)
        encodedSize += escaped(byte) ? 3 : 1;
    return withAllocationCheck(encodedSize, [&] {
        Text encoded;
        encoded.reserve(encodedSize);
        for (unsigned char byte : bytes) {
            if (escaped(byte)) {
                encoded += '%';
                // The high nibble comes first, then the low one: byte 0xD6 gives "%D6".
                encoded += hexDigits[byte >> 4];
                encoded += hexDigits[byte & 0x0F];
            } else {
                encoded += static_cast<char>(byte);
            }
        }
        return encoded;
    });
}

} // namespace

Text percentEncodeUnsafeBytes(std::string_view bytes)
{
    return percentEncode(bytes, isUnsafeUrlByte);
}

Text percentEncodeQueryValue(std::string_view bytes)
{
    // Unlike the unsafe-byte rule, a '%' becomes %25 here, so a value that is already encoded is
    // encoded again: "%41" gives "%2541".
    return percentEncode(bytes, [](unsigned char byte) { return !isUnreservedByte(byte); });
}

} // namespace kw
