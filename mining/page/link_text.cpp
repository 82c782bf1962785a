/*
 * Strips markup from HTML by handing each "<" to markupAt and keeping the text between pieces of
 * markup. It finds a link's text by stepping back from its "</a>" to the last "<a" opening tag at
 * or after linkStart, skipping that tag's attributes with endOfTag.
 */
#include "mining/page/link_text.h"

#include "mining/page/html_scan.h"

namespace kw {

namespace {

using html::npos;

// Where the last "<a" opening tag that begins at or after `earliest` and
// before `before` begins.
std::size_t lastAnchorOpening(std::string_view html, std::size_t earliest, std::size_t before)
{
    // The post-decrement moves one byte left of the last "<" looked at, so each rfind starts
    // before it: with before=10 the first search starts at 9.
    for (std::size_t at = before; at-- > earliest;) {
        at = html.rfind('<', at);
        if (at == npos || at < earliest)
            break;
        // Only "<a" followed by white space or ">" counts, so "<abbr" or "<area" is passed over,
        // as is a "<a" in the page's last two bytes.
        if (at + 2 < html.size() && (html[at + 1] == 'a' || html[at + 1] == 'A') &&
            (isAsciiSpace(html[at + 2]) || html[at + 2] == '>'))
            return at;
    }
    return npos;
}

} // namespace

Text withoutMarkup(std::string_view html)
{
    Text text;
    text.reserve(html.size());
    std::size_t at = 0;
    // A "<" that begins no markup is written back as text, and the search goes on after it.
    for (std::size_t lessThan = html.find('<'); lessThan != npos; lessThan = html.find('<', at)) {
        const html::Markup markup = html::markupAt(html, lessThan);
        text.append(html.substr(at, lessThan - at));
        if (!markup.isMarkup)
            text += '<';
        if (markup.end == npos)
            return text;
        at = markup.end;
    }
    text.append(html.substr(at));
    return text;
}

Text linkTextBefore(std::string_view html, std::size_t linkStart, std::size_t from, std::size_t close)
{
    const std::size_t opening = lastAnchorOpening(html, linkStart, close);
    if (opening == npos)
        return withoutMarkup(html.substr(from, close - from));
    const std::size_t textStart = html::endOfTag(html, opening + 2);
    if (textStart == npos || textStart > close)
        return {}; // the "</a>" stands inside the opening tag itself
    return withoutMarkup(html.substr(textStart, close - textStart));
}

} // namespace kw
