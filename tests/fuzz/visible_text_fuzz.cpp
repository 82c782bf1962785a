// Input: one byte that picks the encoding and the text looked for, then the
// page. findVisibleText is held against a plain walk written here, which
// decides for every byte of the page whether a reader sees it and then
// looks for the first occurrence made of seen bytes only.
#include "fuzz/reference_scan.h"
#include "mining/page/visible_text.h"
#include "text/gbk_texts.h"

#include <cstdlib>
#include <vector>

namespace {

using kw::fuzz::startsAt;

// ASCII letters only, so a byte of 0x80 and above never starts a tag or end tag name.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Vertical tab is not among these, so it neither ends a tag name nor keeps afterEquals set.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Only A to Z change, so bytes of 0x80 and above compare as they are.
std::string lower(std::string text)
{
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

// From `at` to just after the ">" that ends a tag; a quote right after an
// "=" (white space between allowed) opens a value that runs to the same
// quote. page.size() + 1 when the tag never ends.
std::size_t tagEnd(const std::string& page, std::size_t at)
{
    // afterEquals survives white space but nothing else, so in `a = 'x>' >` the quote opens a
    // value and its '>' is skipped; a quote anywhere else is plain tag text.
    bool afterEquals = false;
    bool inQuote = false;
    char quote = 0;
    for (; at < page.size(); ++at) {
        const char c = page[at];
        if (inQuote) {
            inQuote = c != quote;
            continue;
        }
        if (c == '>')
            return at + 1;
        if (c == '=') {
            afterEquals = true;
        } else if (afterEquals && (c == '"' || c == '\'')) {
            inQuote = true;
            quote = c;
            afterEquals = false;
        } else if (!isSpace(c)) {
            afterEquals = false;
        }
    }
    // One past the size, so that a tag ending on the page's last byte, which returns page.size(),
    // differs from one that never ends.
    return page.size() + 1;
}

std::vector<bool> seenBytes(const std::string& page)
{
    std::vector<bool> seen(page.size(), false);
    std::size_t i = 0;
    while (i < page.size()) {
        if (page[i] != '<') {
            seen[i++] = true;
            continue;
        }
        // page.size() + 1 stands for no end found; the check after the branches then stops the
        // walk, leaving everything from this '<' on unseen.
        std::size_t next = page.size() + 1;
        // Both short forms are whole comments and must come first: the general search for "-->"
        // starts after "<!--", and in "<!-->" the "-->" begins at i + 2.
        if (startsAt(page, i, "<!-->")) {
            next = i + 5;
        } else if (startsAt(page, i, "<!--->")) {
            next = i + 6;
        } else if (startsAt(page, i, "<!--")) {
            for (std::size_t j = i + 4; j + 3 <= page.size(); ++j) {
                if (startsAt(page, j, "-->")) {
                    next = j + 3;
                    break;
                }
            }
        } else if (startsAt(page, i, "<!") || startsAt(page, i, "<?")) {
            for (std::size_t j = i + 2; j < page.size(); ++j) {
                if (page[j] == '>') {
                    next = j + 1;
                    break;
                }
            }
        } else if (i + 2 < page.size() && page[i + 1] == '/' && isLetter(page[i + 2])) {
            next = tagEnd(page, i + 3);
        } else if (i + 1 < page.size() && isLetter(page[i + 1])) {
            std::size_t nameEnd = i + 2;
            while (nameEnd < page.size() && !isSpace(page[nameEnd]) && page[nameEnd] != '/' && page[nameEnd] != '>')
                ++nameEnd;
            next = tagEnd(page, nameEnd);
            const std::string name = lower(page.substr(i + 1, nameEnd - i - 1));
            // Inside script, style or title everything up to the matching end tag is hidden: its
            // name in any case, then white space, '>', '/' or the page's end. That end tag is then
            // walked as a tag; without one the rest stays unseen.
            if (next <= page.size() && (name == "script" || name == "style" || name == "title")) {
                std::size_t j = next;
                for (; j < page.size(); ++j) {
                    const std::size_t after = j + 2 + name.size();
                    if (startsAt(page, j, "</") && after <= page.size() &&
                        lower(page.substr(j + 2, name.size())) == name &&
                        (after == page.size() || isSpace(page[after]) || page[after] == '>' || page[after] == '/'))
                        break;
                }
                next = j < page.size() ? j : page.size() + 1;
            }
        } else {
            seen[i++] = true;
            continue;
        }
        if (next > page.size())
            break;
        i = next;
    }
    return seen;
}

std::optional<std::size_t> referenceFindVisible(const std::string& page, const std::string& needle, bool gbk)
{
    const std::vector<bool> seen = seenBytes(page);
    std::size_t p = 0;
    while (p < page.size()) {
        if (startsAt(page, p, needle)) {
            bool allSeen = true;
            for (std::size_t k = p; k < p + needle.size(); ++k)
                allSeen = allSeen && seen[k];
            if (allSeen)
                return p;
        }
        // With GBK the walk steps a whole character, so a match that would start on a trail byte
        // is never found; with UTF-8 every byte is tried.
        p += gbk ? kw::fuzz::widthAt(page, p) : 1;
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const std::string utf8Marker = "\xe7\x9b\xb8\xe5\x85\xb3\xe6\x90\x9c\xe7\xb4\xa2"; // 相关搜索
    // Bit 0 picks the encoding (even for GBK), bit 1 the ASCII needle over the encoding's marker.
    const bool gbk = (data[0] & 1) == 0;
    const std::string needle = (data[0] & 2) ? std::string("MARK")
                               : gbk         ? std::string(kw::gbk::RelatedMarker)
                                             : utf8Marker;
    const std::string page(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::optional<std::size_t> found =
        kw::findVisibleText(page, needle, gbk ? kw::TextEncoding::gbk : kw::TextEncoding::utf8);
    if (found != referenceFindVisible(page, needle, gbk))
        std::abort();
    (void)kw::pageTitle(page);
    return 0;
}
