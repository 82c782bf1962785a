// Input: one byte that picks the encoding, then a piece of markup. The piece
// is repeated into a page of about a megabyte, the shape of every page that
// makes a scan look at the same bytes again and again (markup that never
// ends, markers that never count), and the page is read. libFuzzer's time
// limit per input (scripts/run-fuzzers.sh) is the check: a linear reading of
// a megabyte takes milliseconds, a quadratic one minutes.
#include "mining/page/page_reading.h"
#include "text/gbk_texts.h"
#include "text/gbk_unicode.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t PageSize = 1024 * 1024;
    if (size < 2 || size > 256)
        return 0;
    const kw::TextEncoding encoding = (data[0] & 1) ? kw::TextEncoding::utf8 : kw::TextEncoding::gbk;
    const std::string piece(reinterpret_cast<const char*>(data + 1), size - 1);
    // Now and then the marker comes first, so that the block's pairs are
    // read too.
    std::string page;
    if (data[0] & 2)
        page = encoding == kw::TextEncoding::gbk ? std::string(kw::gbk::RelatedMarker)
                                                 : kw::gbkToUtf8(kw::gbk::RelatedMarker);
    page.reserve(PageSize + piece.size());
    while (page.size() < PageSize)
        page += piece;
    const kw::PageReading reading = kw::readResultPage(page, encoding);
    for (const kw::Text& candidate : reading.candidates) {
        if (candidate.size() > kw::LongestPairText + 2)
            __builtin_trap();
    }
    return 0;
}
