#include "text/gbk_unicode.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kw {

namespace {

constexpr char32_t NoBreakSpace = 0xA0;
constexpr char32_t ReplacementCharacter = 0xFFFD;

constexpr unsigned FirstLead = 0x81;
constexpr unsigned LastLead = 0xFE;
constexpr unsigned FirstTrail = 0x40;
constexpr unsigned LastTrail = 0xFE;
constexpr unsigned TrailCount = LastTrail - FirstTrail + 1;

// Every double-byte GBK character and its Unicode character, both ways.
// GBK's characters all lie in the Basic Multilingual Plane. The single byte
// 0x80 that some code pages give the euro sign is left out: inside the
// program a byte from 0x80 up always begins a two-byte character.
class GbkTable {
public:
    GbkTable() : toUnicode_((LastLead - FirstLead + 1) * TrailCount, 0), fromUnicode_(0x10000, 0)
    {
        const iconv_t converter = iconv_open("UTF-32LE", "GBK");
        if (converter == reinterpret_cast<iconv_t>(-1))
            return; // no converter: nothing converts, every character is unrepresentable
        for (unsigned lead = FirstLead; lead <= LastLead; ++lead) {
            for (unsigned trail = FirstTrail; trail <= LastTrail; ++trail) {
                if (trail == 0x7F)
                    continue;
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                unsigned char out[8] = {};
                char* inPtr = in;
                std::size_t inLeft = sizeof in;
                char* outPtr = reinterpret_cast<char*>(out);
                std::size_t outLeft = sizeof out;
                if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
                    sizeof out - outLeft != 4) {
                    iconv(converter, nullptr, nullptr, nullptr, nullptr);
                    continue;
                }
                const char32_t character = out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
                if (character < 0x80 || character > 0xFFFF)
                    continue;
                toUnicode_[index(lead, trail)] = static_cast<char16_t>(character);
                std::uint16_t& code = fromUnicode_[character];
                if (code == 0) // the first of several codes for one character is its own
                    code = static_cast<std::uint16_t>(lead << 8 | trail);
            }
        }
        iconv_close(converter);
    }

    // 0 when GBK has no such character.
    std::uint16_t gbkCode(char32_t character) const
    {
        return character < fromUnicode_.size() ? fromUnicode_[character] : 0;
    }
    // 0 when the two bytes are no GBK character.
    char32_t unicode(unsigned char lead, unsigned char trail) const
    {
        if (lead < FirstLead || lead > LastLead || trail < FirstTrail || trail > LastTrail)
            return 0;
        return toUnicode_[index(lead, trail)];
    }

private:
    static std::size_t index(unsigned lead, unsigned trail)
    {
        return (lead - FirstLead) * TrailCount + trail - FirstTrail;
    }

    std::vector<char16_t> toUnicode_;
    std::vector<std::uint16_t> fromUnicode_;
};

const GbkTable& gbkTable()
{
    static const GbkTable table;
    return table;
}

struct Decoded {
    char32_t character; // ReplacementCharacter for a malformed sequence
    std::size_t length; // bytes taken, at least 1
};

// One character from the front of well-formed UTF-8; a malformed sequence
// gives the replacement character and takes the bytes that began to form it
// (at least one), the way browsers decode.
Decoded decodeUtf8(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t character = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {ReplacementCharacter, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size() || byte(i) < low || byte(i) > high)
            return {ReplacementCharacter, i};
        character = character << 6 | (byte(i) & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {character, length};
}

void appendUtf8(std::string& out, char32_t character)
{
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | character >> 6);
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | character >> 12);
        out += static_cast<char>(0x80 | (character >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

} // namespace

std::size_t gbkCharacterWidth(std::string_view gbk, std::size_t at)
{
    if (static_cast<unsigned char>(gbk[at]) < 0x80 || at + 1 >= gbk.size())
        return 1;
    const auto trail = static_cast<unsigned char>(gbk[at + 1]);
    // DEL is no character's second half, and a control byte of its own.
    return trail >= FirstTrail && trail <= LastTrail && trail != 0x7F ? 2 : 1;
}

bool appendGbkCharacter(Text& out, char32_t character)
{
    if (character == NoBreakSpace)
        character = ' ';
    if (character < 0x80) {
        if (character == 0)
            return false; // a Text holds no NUL
        out += static_cast<char>(character);
        return true;
    }
    const std::uint16_t code = gbkTable().gbkCode(character);
    if (code == 0)
        return false;
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    return true;
}

Text utf8ToGbk(std::string_view utf8)
{
    Text gbk;
    gbk.reserve(utf8.size());
    while (!utf8.empty()) {
        // Runs of ASCII, the bulk of any page, are copied as they are.
        std::size_t ascii = 0;
        while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80)
            ++ascii;
        gbk.append(utf8.data(), ascii);
        utf8.remove_prefix(ascii);
        if (utf8.empty())
            break;
        const Decoded decoded = decodeUtf8(utf8);
        utf8.remove_prefix(decoded.length);
        if (decoded.character == ReplacementCharacter || !appendGbkCharacter(gbk, decoded.character))
            gbk += UnrepresentableInGbk;
    }
    return gbk;
}

std::string gbkToUtf8(std::string_view gbk)
{
    std::string utf8;
    utf8.reserve(gbk.size() * 3 / 2);
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x80) {
            utf8 += static_cast<char>(lead);
            continue;
        }
        const char32_t character =
            i + 1 < gbk.size() ? gbkTable().unicode(lead, static_cast<unsigned char>(gbk[i + 1])) : 0;
        if (character == 0) {
            // Not a character: the next byte is read afresh.
            appendUtf8(utf8, ReplacementCharacter);
            continue;
        }
        appendUtf8(utf8, character);
        ++i;
    }
    return utf8;
}

} // namespace kw
