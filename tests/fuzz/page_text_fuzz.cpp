// Input: one byte of flags, then a text. The charset a page declares and the
// keyword a link shows: no crash, no read outside the input, and the rules
// that hold for every input.
#include "mining/page/page_charset.h"
#include "mining/page/readable_keyword.h"
#include "text/gbk_unicode.h"

#include <cstdlib>

namespace {

void checkCharset(const std::string& text)
{
    // The text up to its first line break stands for a Content-Type
    // header, the rest for the page.
    const std::size_t lineEnd = text.find('\n');
    const std::string contentType = text.substr(0, lineEnd);
    const std::string page = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
    const std::optional<kw::TextEncoding> fromHeader = kw::charsetOfContentType(contentType);
    const std::optional<kw::TextEncoding> fromMeta = kw::charsetOfMetaTags(page);
    if (kw::declaredEncoding(contentType, page) != (fromHeader ? fromHeader : fromMeta))
        std::abort();
    if (kw::declaredEncoding(std::nullopt, page) != fromMeta)
        std::abort();
    // Nothing past the reach counts.
    const std::string head = page.substr(0, kw::CharsetDeclarationReach);
    if (kw::charsetOfMetaTags(head + "<meta charset=utf-8>") != kw::charsetOfMetaTags(head) &&
        head.size() == kw::CharsetDeclarationReach)
        std::abort();
}

void checkKeyword(const std::string& r, bool marksUnrepresentable)
{
    const std::size_t close = std::min(r.find("</a>"), r.size());
    const std::optional<kw::Text> keyword = kw::readableKeyword(r, 0, 0, close, marksUnrepresentable);
    const std::string_view between = std::string_view(r).substr(0, close);
    if (!keyword)
        return;
    // No line break inside, no white space at the ends, nothing marked.
    if (keyword->find_first_of("\r\n") != std::string::npos || kw::normalizedWhiteSpace(*keyword) != *keyword)
        std::abort();
    if (marksUnrepresentable && keyword->find('\xFF') != std::string::npos)
        std::abort();
    // No control character.
    for (const char c : *keyword) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            std::abort();
    }
    // A text that is clean already stays as it is.
    const bool clean = between.find_first_of("<&\r\n") == std::string_view::npos &&
                       kw::normalizedWhiteSpace(between) == between &&
                       !(marksUnrepresentable && between.find('\xFF') != std::string_view::npos);
    if (clean && *keyword != between)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        checkCharset(text);
    else
        checkKeyword(text, (data[0] & 2) != 0);
    return 0;
}
