/*
 * Finds the encoding a page declares: first in the Content-Type header's parameters, then in meta
 * tags within the first CharsetDeclarationReach bytes. The meta scan skips comments, declarations
 * and other tags whole, so a "<meta" inside them is never read. readAttributes hands each
 * attribute's name and value to a callback, and charsetInContent pulls the charset out of a
 * content attribute. Every name found maps to UTF-8 or GBK through encodingNamed.
 */
#include "mining/page/page_charset.h"

#include "mining/page/html_scan.h"

namespace kw {

namespace {

// Trims, strips one pair of matching quotes, then trims again, so ' "utf-8" ' gives utf-8; a lone
// or mismatched quote stays.
std::string_view unquoted(std::string_view value)
{
    value = trimmed(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return trimmed(value);
}

// The value after "charset=" in a meta tag's content attribute, the way
// browsers find it: the first "charset" followed (after white space) by
// "=", then a quoted value or one that ends at white space or ";".
std::optional<std::string_view> charsetInContent(std::string_view content)
{
    // The 7 is the length of "charset". A match not followed by "=" is passed over and the search
    // goes on one byte later, so "charsetx; charset=gbk" still finds gbk.
    for (std::size_t at = 0; at + 7 <= content.size(); ++at) {
        if (!equalsIgnoringAsciiCase(content.substr(at, 7), "charset"))
            continue;
        std::size_t i = at + 7;
        while (i < content.size() && isAsciiSpace(content[i]))
            ++i;
        if (i >= content.size() || content[i] != '=')
            continue;
        ++i;
        while (i < content.size() && isAsciiSpace(content[i]))
            ++i;
        if (i < content.size() && (content[i] == '"' || content[i] == '\'')) {
            const std::size_t close = content.find(content[i], i + 1);
            // An unclosed quote, like an empty unquoted value below, ends the search with nullopt
            // instead of looking for a later "charset".
            if (close == std::string_view::npos)
                return std::nullopt;
            return content.substr(i + 1, close - i - 1);
        }
        std::size_t end = i;
        while (end < content.size() && !isAsciiSpace(content[end]) && content[end] != ';')
            ++end;
        if (end == i)
            return std::nullopt;
        return content.substr(i, end - i);
    }
    return std::nullopt;
}

struct Attribute {
    std::string_view name;
    std::string_view value;
};

// Reads the attributes of the tag whose name ends at `at`, up to its ">".
// Returns the position after the ">", or npos when the tag does not end
// within the text.
template <typename OnAttribute>
std::size_t readAttributes(std::string_view text, std::size_t at, OnAttribute&& onAttribute)
{
    while (at < text.size()) {
        // Slashes between attributes are skipped like white space, as in a self-closing "/>".
        while (at < text.size() && (isAsciiSpace(text[at]) || text[at] == '/'))
            ++at;
        if (at >= text.size())
            break;
        if (text[at] == '>')
            return at + 1;
        const std::size_t nameStart = at;
        while (at < text.size() && !isAsciiSpace(text[at]) && text[at] != '=' && text[at] != '>' &&
               (text[at] != '/' || at == nameStart))
            ++at;
        // An attribute without "=" gets an empty value.
        const std::string_view name = text.substr(nameStart, at - nameStart);
        while (at < text.size() && isAsciiSpace(text[at]))
            ++at;
        std::string_view value;
        if (at < text.size() && text[at] == '=') {
            ++at;
            while (at < text.size() && isAsciiSpace(text[at]))
                ++at;
            // A quoted value may hold ">" or spaces; an unclosed quote means the tag never ends,
            // so npos. An unquoted value ends at white space or ">".
            if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
                const std::size_t close = text.find(text[at], at + 1);
                if (close == std::string_view::npos)
                    return std::string_view::npos;
                value = text.substr(at + 1, close - at - 1);
                at = close + 1;
            } else {
                const std::size_t valueStart = at;
                while (at < text.size() && !isAsciiSpace(text[at]) && text[at] != '>')
                    ++at;
                value = text.substr(valueStart, at - valueStart);
            }
        }
        // Attributes reach the callback in the page's order, repeats included; the caller decides
        // which one counts.
        onAttribute(Attribute{name, value});
    }
    return std::string_view::npos;
}

} // namespace

TextEncoding encodingNamed(std::string_view charsetName)
{
    const std::string_view name = unquoted(charsetName);
    return equalsIgnoringAsciiCase(name, "utf-8") || equalsIgnoringAsciiCase(name, "utf8") ? TextEncoding::utf8
                                                                                           : TextEncoding::gbk;
}

std::optional<TextEncoding> charsetOfContentType(std::string_view contentType)
{
    // The parameters follow the media type, each after a ";".
    std::size_t semicolon = contentType.find(';');
    // Each parameter runs from one ";" to the next, or to the end, where substr clamps the
    // oversized count. "text/html; charset=\"GBK\"" gives name charset and value GBK. An empty
    // value is passed over, and later parameters are still read.
    while (semicolon != std::string_view::npos) {
        const std::size_t next = contentType.find(';', semicolon + 1);
        const std::string_view parameter = contentType.substr(semicolon + 1, next - semicolon - 1);
        const std::size_t equals = parameter.find('=');
        if (equals != std::string_view::npos &&
            equalsIgnoringAsciiCase(trimmed(parameter.substr(0, equals)), "charset")) {
            const std::string_view value = unquoted(parameter.substr(equals + 1));
            if (!value.empty())
                return encodingNamed(value);
        }
        semicolon = next;
    }
    return std::nullopt;
}

std::optional<TextEncoding> charsetOfMetaTags(std::string_view page)
{
    // Only the first CharsetDeclarationReach bytes are scanned; markup cut off at that reach ends
    // the search with nullopt.
    const std::string_view head = page.substr(0, CharsetDeclarationReach);
    std::size_t at = 0;
    while ((at = head.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = head.substr(at);
        if (rest.starts_with("<!--")) {
            const std::size_t end = head.find("-->", at + 4);
            if (end == std::string_view::npos)
                return std::nullopt;
            at = end + 3;
        } else if (startsWithIgnoringAsciiCase(rest, "<meta") && rest.size() > 5 &&
                   (isAsciiSpace(rest[5]) || rest[5] == '/')) {
            std::optional<std::string_view> charset;
            bool contentTypePragma = false;
            std::optional<std::string_view> contentCharset;
            // The first charset attribute is kept. http-equiv counts when any such attribute names
            // content-type. The first content attribute whose value yields a charset is kept.
            at = readAttributes(head, at + 5, [&](const Attribute& attribute) {
                if (equalsIgnoringAsciiCase(attribute.name, "charset") && !charset)
                    charset = attribute.value;
                else if (equalsIgnoringAsciiCase(attribute.name, "http-equiv"))
                    contentTypePragma =
                        contentTypePragma || equalsIgnoringAsciiCase(trimmed(attribute.value), "content-type");
                else if (equalsIgnoringAsciiCase(attribute.name, "content") && !contentCharset)
                    contentCharset = charsetInContent(attribute.value);
            });
            if (at == std::string_view::npos)
                return std::nullopt; // the tag runs past the reach
            // A charset attribute wins over http-equiv with content. A meta tag that declares
            // nothing usable lets the scan go on to later tags.
            if (charset && !unquoted(*charset).empty())
                return encodingNamed(*charset);
            if (contentTypePragma && contentCharset && !unquoted(*contentCharset).empty())
                return encodingNamed(*contentCharset);
        } else if (rest.size() > 1 &&
                   (isAsciiLetter(rest[1]) || (rest[1] == '/' && rest.size() > 2 && isAsciiLetter(rest[2])))) {
            // Another tag: its attribute values may hold a ">".
            std::size_t nameEnd = at + 1;
            while (nameEnd < head.size() && !isAsciiSpace(head[nameEnd]) && head[nameEnd] != '>')
                ++nameEnd;
            // The attributes are read only to reach the real ">", since a quoted value may hold
            // one.
            at = readAttributes(head, nameEnd, [](const Attribute&) {});
            if (at == std::string_view::npos)
                return std::nullopt;
        } else if (rest.starts_with("<!") || rest.starts_with("</") || rest.starts_with("<?")) {
            // Declarations, end tags and processing instructions end at their first ">".
            const std::size_t end = head.find('>', at + 2);
            if (end == std::string_view::npos)
                return std::nullopt;
            at = end + 1;
        } else {
            // A "<" that begins nothing, such as "< " or "<3", is stepped over by one byte.
            ++at;
        }
    }
    return std::nullopt;
}

std::optional<TextEncoding> declaredEncoding(std::optional<std::string_view> contentType, std::string_view page)
{
    // A header without a charset parameter falls back to the page's meta tags.
    if (contentType) {
        if (const std::optional<TextEncoding> fromHeader = charsetOfContentType(*contentType))
            return fromHeader;
    }
    return charsetOfMetaTags(page);
}

} // namespace kw
