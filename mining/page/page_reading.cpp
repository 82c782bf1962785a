#include "mining/page/page_reading.h"

#include "mining/page/visible_text.h"
#include "text/gbk_texts.h"

#include <algorithm>
#include <optional>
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

// The UTF-8 text in GBK, converted a piece at a time so that a stop is seen
// between pieces; nullopt once stopped. Pieces end before a byte that
// begins a character, so no character is cut in two.
std::optional<Text> convertedToGbk(std::string_view utf8, std::stop_token stop)
{
    constexpr std::size_t PieceSize = 256 * 1024;
    Text gbk;
    gbk.reserve(utf8.size());
    while (!utf8.empty()) {
        if (stop.stop_requested())
            return std::nullopt;
        std::size_t cut = std::min(PieceSize, utf8.size());
        while (cut < utf8.size() && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            ++cut;
        gbk += utf8ToGbk(utf8.substr(0, cut));
        utf8.remove_prefix(cut);
    }
    return gbk;
}

} // namespace

bool titledAsVerification(std::string_view page, TextEncoding encoding, std::stop_token stop)
{
    const std::optional<std::string_view> title = pageTitle(page, stop);
    return title && title->find(verificationTitle(encoding)) != std::string_view::npos;
}

PageReading readResultPage(std::string_view page, TextEncoding encoding, std::stop_token stop)
{
    PageReading reading;
    const std::optional<std::size_t> marker = findVisibleText(page, relatedMarker(encoding), encoding, stop);
    if (!marker) {
        reading.candidates = noRelatedSearches();
        reading.verificationDemanded = titledAsVerification(page, encoding, stop);
        return reading;
    }
    reading.markerFound = true;
    // The block: its end is ASCII, which no character of either encoding
    // holds as one of its bytes. R begins one byte into the marker: its
    // first byte is cut off, and the delimiter searches pair bytes from R's
    // first byte on.
    std::string_view block = page.substr(*marker);
    block = block.substr(0, relatedBlockEnd(block));
    if (encoding == TextEncoding::gbk) {
        reading.candidates = candidatesAfterMarker(block.substr(1), false, stop);
    } else {
        const std::optional<Text> converted = convertedToGbk(block, stop);
        if (converted)
            reading.candidates = candidatesAfterMarker(std::string_view(*converted).substr(1), true, stop);
    }
    return reading;
}

} // namespace kw
