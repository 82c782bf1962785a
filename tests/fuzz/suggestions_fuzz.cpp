// Input: either an answer as it is (first byte even), or (first byte odd)
// the lines of the rest, each made one suggestion of an answer written
// here. Any answer read gives candidates that are whole lines a reader
// could have typed; a well-formed answer gives one candidate for each
// member of its "g", in order, and a suggestion of plain printable ASCII
// comes back as it was.
#include "mining/page/suggestion_answer.h"
#include "text/gbk_unicode.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string jsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            const char* hex = "0123456789abcdef";
            quoted += "\\u00";
            quoted += hex[byte >> 4];
            quoted += hex[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

bool plainAscii(const std::string& text)
{
    if (text.empty() || text.front() == ' ' || text.back() == ' ' || text.size() > kw::LongestPairText)
        return false;
    for (const char c : text) {
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

bool validUtf8(const std::string& text)
{
    // What a JSON reader accepts in a string: the writer here passes the
    // bytes on, so a malformed, overlong or surrogate sequence makes the
    // answer no JSON.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = byte < 0x80         ? 1
                                   : (byte >> 5) == 6  ? 2
                                   : (byte >> 4) == 14 ? 3
                                   : (byte >> 3) == 30 ? 4
                                                       : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t point = length == 1 ? byte : byte & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 2)
                return false;
            point = (point << 6) | (next & 0x3f);
        }
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

void checkWhole(const kw::RelatedSearches& candidates)
{
    for (const kw::Text& candidate : candidates) {
        if (candidate.size() < 2 || candidate.compare(candidate.size() - 2, 2, "\r\n") != 0)
            std::abort();
        const std::string_view keyword(candidate.data(), candidate.size() - 2);
        if (keyword.size() > kw::LongestPairText || keyword.find(kw::UnrepresentableInGbk) != std::string_view::npos)
            std::abort();
        for (const char c : keyword) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f)
                std::abort();
        }
        if (!keyword.empty() && (keyword.front() == ' ' || keyword.back() == ' '))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        if (const auto read = kw::readSuggestions(rest))
            checkWhole(*read);
        return 0;
    }
    std::vector<std::string> suggestions;
    for (std::size_t from = 0; from <= rest.size();) {
        const std::size_t end = std::min(rest.find('\n', from), rest.size());
        suggestions.push_back(rest.substr(from, end - from));
        from = end + 1;
    }
    std::string answer = "{\"q\":\"x\",\"p\":false,\"g\":[";
    bool wellFormed = true;
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        wellFormed = wellFormed && validUtf8(suggestions[i]);
        answer += (i > 0 ? "," : "") + std::string("{\"type\":\"sug\",\"q\":") + jsonString(suggestions[i]) + "}";
    }
    answer += "]}";
    const auto read = kw::readSuggestions(answer);
    if (!wellFormed)
        return 0;
    if (!read || read->size() != suggestions.size())
        std::abort();
    checkWhole(*read);
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        if (plainAscii(suggestions[i]) && (*read)[i] != suggestions[i] + "\r\n")
            std::abort();
    }
    return 0;
}
