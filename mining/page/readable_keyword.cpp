#include "mining/page/readable_keyword.h"

#include "mining/page/character_references.h"
#include "mining/page/link_text.h"
#include "text/gbk_unicode.h"

namespace kw {

namespace {

constexpr std::string_view FullWidthSpace = "\xA1\xA1"; // "　" in GBK

enum class Kind {
    shown,      // a character of the keyword
    space,      // white space that stays as it is inside the keyword
    spaceBreak, // white space that makes its run one space: CR, LF, tab
    dropped,    // no whole character: a control byte, or a lead byte alone
};

struct Character {
    std::string_view bytes;
    Kind kind;
};

Character characterAt(std::string_view gbk, std::size_t at)
{
    const std::size_t width = gbkCharacterWidth(gbk, at);
    if (width == 2) {
        const std::string_view bytes = gbk.substr(at, 2);
        return {bytes, bytes == FullWidthSpace ? Kind::space : Kind::shown};
    }
    const std::string_view bytes = gbk.substr(at, 1);
    const auto c = static_cast<unsigned char>(bytes.front());
    if (c == '\r' || c == '\n' || c == '\t')
        return {bytes, Kind::spaceBreak};
    if (c == ' ')
        return {bytes, Kind::space};
    if (c >= 0x80 || c < 0x20 || c == 0x7F)
        return {bytes, Kind::dropped};
    return {bytes, Kind::shown};
}

} // namespace

Text normalizedWhiteSpace(std::string_view gbk)
{
    Text text;
    text.reserve(gbk.size());
    Text run; // white space not yet written
    bool runBecomesSpace = false;
    for (std::size_t at = 0; at < gbk.size();) {
        const Character character = characterAt(gbk, at);
        at += character.bytes.size();
        switch (character.kind) {
        case Kind::dropped:
            break;
        case Kind::space:
        case Kind::spaceBreak:
            run.append(character.bytes);
            runBecomesSpace = runBecomesSpace || character.kind == Kind::spaceBreak;
            break;
        case Kind::shown:
            // White space before the first character and after the last
            // is never written.
            if (!run.empty() && !text.empty())
                text.append(runBecomesSpace ? std::string_view(" ") : std::string_view(run));
            run.clear();
            runBecomesSpace = false;
            text.append(character.bytes);
            break;
        }
    }
    return text;
}

std::optional<Text> readableKeyword(std::string_view r, std::size_t linkStart, std::size_t from, std::size_t close,
                                    bool marksUnrepresentable)
{
    const std::string_view between = r.substr(from, close - from);
    const Text shown =
        between.find('<') == std::string_view::npos ? Text(between) : linkTextBefore(r, linkStart, from, close);
    if (marksUnrepresentable && shown.find(UnrepresentableInGbk.front()) != Text::npos)
        return std::nullopt;
    const std::optional<Text> decoded = decodeCharacterReferences(shown);
    if (!decoded)
        return std::nullopt;
    return normalizedWhiteSpace(*decoded);
}

} // namespace kw
