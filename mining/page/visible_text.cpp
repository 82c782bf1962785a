#include "mining/page/visible_text.h"

#include "mining/page/html_scan.h"

namespace kw {

namespace {

using html::npos;

// Whether a character begins at `at` when double-byte characters are
// counted from the page's first byte. A byte below 0x80 is either a
// character of its own or the second half of one, so a character always
// begins right after it; the bytes from 0x80 up that follow it pair off
// from there.
bool startsGbkCharacter(std::string_view page, std::size_t at)
{
    std::size_t runStart = at;
    while (runStart > 0 && static_cast<unsigned char>(page[runStart - 1]) >= 0x80)
        --runStart;
    return (at - runStart) % 2 == 0;
}

// The elements whose contents are no text of the page for its reader: the
// name to look for at their end, or empty.
std::string_view elementHidingItsContents(std::string_view tagName)
{
    for (std::string_view hiding : {"script", "style", "title"}) {
        if (equalsIgnoringAsciiCase(tagName, hiding))
            return hiding;
    }
    return {};
}

} // namespace

std::optional<std::size_t> findVisibleText(std::string_view page, std::string_view needle, TextEncoding encoding)
{
    if (needle.empty())
        return std::nullopt;
    // The occurrences come from the library's search; the walk over the
    // markup only tells whether the next one stands in text.
    std::size_t hit = page.find(needle);
    std::size_t at = 0; // the walk stands in text here
    while (hit != npos) {
        const std::size_t lessThan = page.find('<', at);
        const std::size_t textEnd = lessThan == npos ? page.size() : lessThan;
        if (hit < at)
            hit = page.find(needle, at);
        while (hit != npos && hit + needle.size() <= textEnd) {
            if (encoding == TextEncoding::utf8 || startsGbkCharacter(page, hit))
                return hit;
            hit = page.find(needle, hit + 1);
        }
        if (hit == npos || lessThan == npos)
            break;

        const html::Markup markup = html::markupAt(page, lessThan);
        at = markup.end;
        const std::string_view hiding = elementHidingItsContents(markup.startTagName);
        if (at != npos && !hiding.empty())
            at = html::endTagOf(page, at, hiding);
        if (at == npos)
            break; // the rest of the page is inside markup
    }
    return std::nullopt;
}

std::optional<std::string_view> pageTitle(std::string_view page)
{
    for (std::size_t at = page.find('<'); at != npos; at = page.find('<', at + 1)) {
        const html::Markup markup = html::markupAt(page, at);
        if (!equalsIgnoringAsciiCase(markup.startTagName, "title"))
            continue;
        if (markup.end == npos)
            return std::nullopt;
        const std::size_t textEnd = html::endTagOf(page, markup.end, "title");
        return page.substr(markup.end, (textEnd == npos ? page.size() : textEnd) - markup.end);
    }
    return std::nullopt;
}

} // namespace kw
