#include "mining/page/visible_text.h"

#include "mining/page/html_scan.h"
#include "text/text.h"

namespace kw {

namespace {

using html::npos;

// Tells where GBK characters begin, counting double-byte characters from
// the page's first byte. Asked about positions that never go back, it steps
// over each byte of the page once, however many positions it is asked about.
class GbkCharacterStarts {
public:
    explicit GbkCharacterStarts(std::string_view page) : page_(page) {}

    bool startsCharacter(std::size_t at)
    {
        while (next_ < at)
            next_ += characterWidth(static_cast<unsigned char>(page_[next_]));
        return next_ == at;
    }

private:
    std::string_view page_;
    std::size_t next_ = 0; // where the next character begins
};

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

std::optional<std::size_t> findVisibleText(std::string_view page, std::string_view needle, TextEncoding encoding,
                                           std::stop_token stop)
{
    if (needle.empty())
        return std::nullopt;
    // The occurrences come from the library's search; the walk over the
    // markup only tells whether the next one stands in text.
    std::size_t hit = page.find(needle);
    std::size_t at = 0; // the walk stands in text here
    GbkCharacterStarts characterStarts(page);
    while (hit != npos && !stop.stop_requested()) {
        const std::size_t lessThan = page.find('<', at);
        const std::size_t textEnd = lessThan == npos ? page.size() : lessThan;
        if (hit < at)
            hit = page.find(needle, at);
        while (hit != npos && hit + needle.size() <= textEnd && !stop.stop_requested()) {
            if (encoding == TextEncoding::utf8 || characterStarts.startsCharacter(hit))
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

std::optional<std::string_view> pageTitle(std::string_view page, std::stop_token stop)
{
    // Each piece of markup is read once: the search goes on after its end.
    for (std::size_t at = page.find('<'); at != npos; at = page.find('<', at)) {
        const html::Markup markup = html::markupAt(page, at);
        if (markup.end == npos || stop.stop_requested())
            return std::nullopt; // the rest of the page is inside markup, or no more is read
        if (equalsIgnoringAsciiCase(markup.startTagName, "title")) {
            const std::size_t textEnd = html::endTagOf(page, markup.end, "title");
            return page.substr(markup.end, (textEnd == npos ? page.size() : textEnd) - markup.end);
        }
        at = markup.end;
    }
    return std::nullopt;
}

} // namespace kw
