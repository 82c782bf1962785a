#include "mining/page/readable_keyword.h"

#include "mining/page/character_references.h"
#include "mining/page/link_text.h"
#include "text/gbk_unicode.h"

namespace kw {

namespace {

constexpr std::string_view FullWidthSpace = "\xA1\xA1"; // "　" in GBK

struct Character {
    std::string_view bytes;
    bool isWhiteSpace;
    bool isLineBreak;
};

Character characterAt(std::string_view gbk, std::size_t at)
{
    const std::size_t width = gbkCharacterWidth(gbk, at);
    if (width == 2) {
        const std::string_view bytes = gbk.substr(at, 2);
        return {bytes, bytes == FullWidthSpace, false};
    }
    const char c = gbk[at];
    const bool lineBreak = c == '\r' || c == '\n';
    return {gbk.substr(at, 1), lineBreak || c == ' ' || c == '\t', lineBreak};
}

} // namespace

Text normalizedWhiteSpace(std::string_view gbk)
{
    Text text;
    text.reserve(gbk.size());
    std::size_t runStart = 0; // of the white space not yet written
    bool runHasLineBreak = false;
    bool inRun = false;
    for (std::size_t at = 0; at < gbk.size();) {
        const Character character = characterAt(gbk, at);
        if (character.isWhiteSpace) {
            if (!inRun) {
                inRun = true;
                runStart = at;
                runHasLineBreak = false;
            }
            runHasLineBreak = runHasLineBreak || character.isLineBreak;
        } else {
            // White space before the first character and after the last
            // is never written.
            if (inRun && !text.empty())
                text.append(runHasLineBreak ? std::string_view(" ") : gbk.substr(runStart, at - runStart));
            inRun = false;
            text.append(character.bytes);
        }
        at += character.bytes.size();
    }
    return text;
}

std::optional<Text> readableKeyword(std::string_view r, std::size_t from, std::size_t close, bool marksUnrepresentable)
{
    const std::string_view between = r.substr(from, close - from);
    const Text shown = between.find('<') == std::string_view::npos ? Text(between) : linkTextBefore(r, from, close);
    if (marksUnrepresentable && shown.find(UnrepresentableInGbk.front()) != Text::npos)
        return std::nullopt;
    const std::optional<Text> decoded = decodeCharacterReferences(shown);
    if (!decoded)
        return std::nullopt;
    return normalizedWhiteSpace(*decoded);
}

} // namespace kw
