#pragma once
// The fixed hashes behind the ids, tokens and class names a page carries:
// they look random but are the same on every run for the same query.

#include <cstdint>
#include <string>
#include <string_view>

namespace kw::engine {

inline std::uint64_t pageHash(std::string_view bytes, std::string_view salt = {})
{
    std::uint64_t hash = 0xCBF29CE484222325ULL; // FNV-1a, then splitmix64's finaliser
    for (std::string_view part : {salt, std::string_view("\x1F"), bytes}) {
        for (unsigned char byte : part)
            hash = (hash ^ byte) * 0x100000001B3ULL;
    }
    hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9ULL;
    hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBULL;
    return hash ^ (hash >> 31);
}

// count lower-case hex digits of the hash (at most 16).
inline std::string pageHex(std::string_view bytes, std::string_view salt, std::size_t count)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::uint64_t hash = pageHash(bytes, salt);
    std::string hex;
    for (std::size_t i = 0; i < count && i < 16; ++i, hash >>= 4)
        hex += digits[hash & 0x0F];
    return hex;
}

} // namespace kw::engine
