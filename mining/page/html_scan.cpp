/*
 * Finds where markup ends in an HTML page without parsing it. markupAt classifies what starts at a
 * "<": a comment, a declaration or processing instruction, an end tag, a start tag with its name,
 * or a plain "<". It returns the offset just past that markup. endOfTag finds the ">" that closes
 * a tag while skipping quoted attribute values. endTagOf searches for a closing tag by name. An
 * npos end means the page runs out before the markup closes.
 */
#include "mining/page/html_scan.h"

#include <algorithm>

namespace kw::html {

std::size_t endOfTag(std::string_view page, std::size_t at)
{
    // A quote opens a value only after "=", with spaces allowed between them, so an apostrophe
    // elsewhere, as in <a b'c>, does not hide the ">".
    bool afterEquals = false;
    for (; at < page.size(); ++at) {
        const char c = page[at];
        if (c == '>')
            return at + 1;
        if (c == '=') {
            afterEquals = true;
        } else if (afterEquals && (c == '"' || c == '\'')) {
            // A ">" inside the quoted value is skipped, and an unclosed quote leaves the tag
            // unterminated.
            at = page.find(c, at + 1);
            if (at == npos)
                return npos;
            afterEquals = false;
        } else if (!isAsciiSpace(c)) {
            afterEquals = false;
        }
    }
    return npos;
}

Markup markupAt(std::string_view page, std::size_t at)
{
    const std::string_view rest = page.substr(at);
    if (rest.starts_with("<!--")) {
        // "<!-->" and "<!--->" are whole, empty comments.
        if (rest.substr(4).starts_with(">"))
            return {at + 5, {}, true};
        if (rest.substr(4).starts_with("->"))
            return {at + 6, {}, true};
        const std::size_t close = page.find("-->", at + 4);
        return {close == npos ? npos : close + 3, {}, true};
    }
    // Declarations and processing instructions end at their first ">", with no quote handling.
    if (rest.starts_with("<!") || rest.starts_with("<?")) {
        const std::size_t close = page.find('>', at + 2);
        return {close == npos ? npos : close + 1, {}, true};
    }
    if (rest.size() > 2 && rest[1] == '/' && isAsciiLetter(rest[2]))
        return {endOfTag(page, at + 3), {}, true};
    if (rest.size() > 1 && isAsciiLetter(rest[1])) {
        std::size_t nameEnd = at + 2;
        while (nameEnd < page.size() && !isAsciiSpace(page[nameEnd]) && page[nameEnd] != '/' && page[nameEnd] != '>')
            ++nameEnd;
        return {endOfTag(page, nameEnd), page.substr(at + 1, nameEnd - at - 1), true};
    }
    // Any other "<" is plain text: it comes back with false and an end one byte on.
    return {at + 1, {}, false};
}

std::size_t endTagOf(std::string_view page, std::size_t at, std::string_view lowerCaseName)
{
    while ((at = page.find("</", at)) != npos) {
        const std::size_t after = at + 2 + lowerCaseName.size();
        // The name must be followed by a space, ">", "/" or the page end, so "b" does not match
        // "</body>".
        if (after <= page.size() && equalsIgnoringAsciiCase(page.substr(at + 2, lowerCaseName.size()), lowerCaseName) &&
            (after == page.size() || isAsciiSpace(page[after]) || page[after] == '>' || page[after] == '/')) {
            return at;
        }
        at += 2;
    }
    return npos;
}

} // namespace kw::html
