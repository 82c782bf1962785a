/*
 * Decodes HTML character references in GBK text by walking it one character at a time. Two-byte
 * GBK characters are copied whole, so their bytes are never taken for an "&". At each single-byte
 * "&" a named reference is tried first, then a numeric one. A recognised reference is appended
 * through appendGbkCharacter, and an "&" that starts none stays as a literal byte. A reference
 * that names no character, or one GBK cannot encode, makes the whole result nullopt.
 */
#include "mining/page/character_references.h"

#include "text/gbk_unicode.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kw {

namespace {

// One past the largest code point. It serves both as the cap while digits accumulate and as the
// mark of a reference that names no character.
constexpr char32_t NotACharacter = 0x110000;

struct Reference {
    char32_t character; // NotACharacter for a number that names none
    std::size_t length; // of the reference, "&" and ";" included
};

std::optional<Reference> namedReference(std::string_view text)
{
    // Each name includes its ";", so "&amp" without one matches nothing here; numericReference
    // rejects it too, and the "&" stays literal.
    static constexpr std::array<std::pair<std::string_view, char32_t>, 6> names = {{
        {"&amp;", U'&'},
        {"&lt;", U'<'},
        {"&gt;", U'>'},
        {"&quot;", U'"'},
        {"&apos;", U'\''},
        {"&nbsp;", U'\u00A0'},
    }};
    for (const auto& [name, character] : names) {
        if (text.starts_with(name))
            return Reference{character, name.size()};
    }
    return std::nullopt;
}

int digitValue(char c, bool hexadecimal)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hexadecimal && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hexadecimal && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "&#" digits ";" or "&#x" hex digits ";".
std::optional<Reference> numericReference(std::string_view text)
{
    if (!text.starts_with("&#"))
        return std::nullopt;
    std::size_t at = 2;
    // For example, "&#x4E2D;" sets hexadecimal, its digits start at offset 3, value becomes
    // 0x4E2D, and the length is 8.
    const bool hexadecimal = at < text.size() && (text[at] == 'x' || text[at] == 'X');
    if (hexadecimal)
        ++at;
    const std::size_t digitsFrom = at;
    char32_t value = 0;
    for (; at < text.size(); ++at) {
        const int digit = digitValue(text[at], hexadecimal);
        if (digit < 0)
            break;
        // Past the last code point the number names no character, however
        // long it goes on.
        value = value >= NotACharacter ? NotACharacter
                                       : std::min<char32_t>(value * (hexadecimal ? 16 : 10) + digit, NotACharacter);
    }
    // A reference is rejected when it has no digits, when the text ends, or when the first
    // non-digit is not ";". For example, "&#12a;" stops at "a".
    if (at == digitsFrom || at >= text.size() || text[at] != ';')
        return std::nullopt;
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // Zero and the UTF-16 surrogate range name no character, which the caller turns into nullopt.
    // The length counts the ";".
    return Reference{value == 0 || surrogate ? NotACharacter : value, at + 1};
}

} // namespace

std::optional<Text> decodeCharacterReferences(std::string_view gbk)
{
    // With no "&" there is nothing to decode, so the text is returned unchanged.
    if (gbk.find('&') == std::string_view::npos)
        return Text(gbk);
    Text decoded;
    decoded.reserve(gbk.size());
    for (std::size_t at = 0; at < gbk.size();) {
        const std::size_t width = gbkCharacterWidth(gbk, at);
        if (width == 2) {
            decoded.append(gbk.substr(at, 2));
            at += 2;
            continue;
        }
        const auto byte = static_cast<unsigned char>(gbk[at]);
        std::optional<Reference> reference;
        if (byte == '&') {
            const std::string_view rest = gbk.substr(at);
            reference = namedReference(rest);
            if (!reference)
                reference = numericReference(rest);
        }
        if (!reference) {
            decoded += static_cast<char>(byte);
            ++at;
            continue;
        }
        // One unwritable reference discards the whole keyword rather than leaving a partial text.
        if (reference->character == NotACharacter || !appendGbkCharacter(decoded, reference->character))
            return std::nullopt;
        at += reference->length;
    }
    return decoded;
}

} // namespace kw
