#include "mining/page/page_reading.h"

#include "mining/page/visible_text.h"
#include "text/gbk_texts.h"

#include <string>

namespace kw {

namespace {

// A text the program knows in GBK, as a page in the given encoding has it.
std::string_view inEncoding(std::string_view gbkText, const std::string& utf8Text, TextEncoding encoding)
{
    return encoding == TextEncoding::gbk ? gbkText : std::string_view(utf8Text);
}

std::string_view relatedMarker(TextEncoding encoding)
{
    static const std::string utf8 = gbkToUtf8(gbk::RelatedMarker);
    return inEncoding(gbk::RelatedMarker, utf8, encoding);
}

std::string_view verificationTitle(TextEncoding encoding)
{
    static const std::string utf8 = gbkToUtf8(gbk::VerificationTitle);
    return inEncoding(gbk::VerificationTitle, utf8, encoding);
}

} // namespace

PageReading readResultPage(std::string_view page, TextEncoding encoding)
{
    PageReading reading;
    const std::optional<std::size_t> marker = findVisibleText(page, relatedMarker(encoding), encoding);
    if (!marker) {
        reading.candidates = noRelatedSearches();
        const std::optional<std::string_view> title = pageTitle(page);
        reading.verificationDemanded = title && title->find(verificationTitle(encoding)) != std::string_view::npos;
        return reading;
    }
    // R begins one byte into the marker: its first byte is cut off, and the
    // delimiter searches pair bytes from R's first byte on.
    if (encoding == TextEncoding::gbk) {
        reading.candidates = candidatesAfterMarker(page.substr(*marker + 1), false);
    } else {
        const Text fromMarker = utf8ToGbk(page.substr(*marker));
        reading.candidates = candidatesAfterMarker(std::string_view(fromMarker).substr(1), true);
    }
    return reading;
}

} // namespace kw
