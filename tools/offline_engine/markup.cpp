/*
 * Escapes byte strings for the three places the pages put text: HTML, JSON strings and link query
 * values. All three work byte by byte, so GBK and UTF-8 pages use them alike.
 */
#include "tools/offline_engine/markup.h"

#include <cctype>

namespace kw::engine {

namespace {
constexpr char HexDigits[] = "0123456789ABCDEF";
}

std::string htmlEscaped(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    // The four escaped characters are all below 0x40, under every GBK trail byte, so no byte of a
    // two-byte character is touched.
    for (char c : bytes) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string jsonEscaped(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte < 0x20) {
            out += "\\u00";
            out += HexDigits[byte >> 4];
            out += HexDigits[byte & 0x0F];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string percentEncoded(std::string_view bytes)
{
    std::string out;
    // Three output bytes per input byte is the most this can grow.
    out.reserve(bytes.size() * 3);
    for (unsigned char byte : bytes) {
        // isalnum gets an unsigned char value, as it requires; a space becomes %20, a '~' %7E.
        if (std::isalnum(byte) || byte == '-' || byte == '_' || byte == '.') {
            out += static_cast<char>(byte);
        } else {
            out += '%';
            out += HexDigits[byte >> 4];
            out += HexDigits[byte & 0x0F];
        }
    }
    return out;
}

} // namespace kw::engine
