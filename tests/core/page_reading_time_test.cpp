// Reading a page takes time in proportion to its size, whatever its markup.
// Each page here is made to trip a scan that looks at the same bytes again
// and again: markup that never ends, markers that never count, link ends
// without their openings. Each must read in about the time a plain page of
// its size takes, and four times the size must take about four times the
// time.
#include "mining/page/page_reading.h"
#include "support/gbk.h"
#include "text/gbk_texts.h"
#include "text/gbk_unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace kw {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr std::size_t MiB = 1024 * 1024;

// piece repeated until the page holds at least size bytes, between head
// and tail.
std::string repeated(std::string_view head, std::string_view piece, std::string_view tail, std::size_t size)
{
    std::string page(head);
    page.reserve(size + piece.size() + tail.size());
    while (page.size() < size)
        page += piece;
    page += tail;
    return page;
}

std::string marker(TextEncoding encoding)
{
    return encoding == TextEncoding::gbk ? std::string(gbk::RelatedMarker) : gbkToUtf8(gbk::RelatedMarker);
}

struct Pathology {
    const char* name;
    TextEncoding encoding;
    std::function<std::string(std::size_t size)> page;
};

const Pathology pathologies[] = {
    {"comments that never end", TextEncoding::gbk, [](std::size_t n) { return repeated("", "<!--", "", n); }},
    {"anchors that never end", TextEncoding::gbk, [](std::size_t n) { return repeated("", "<a ", "", n); }},
    {"attributes of a tag that never ends", TextEncoding::utf8,
     [](std::size_t n) { return repeated("<a ", "b=\"c\" d='>' ", "", n); }},
    {"markers after a stray lead byte", TextEncoding::gbk,
     [](std::size_t n) { return repeated("\x81", gbk::RelatedMarker, "", n); }},
    {"markers inside attribute values", TextEncoding::utf8,
     [](std::size_t n) { return repeated("", "<a title=\"" + marker(TextEncoding::utf8) + "\">", "", n); }},
    {"closed tags", TextEncoding::gbk, [](std::size_t n) { return repeated("", "<b>", "", n); }},
    {"less-than signs that begin no markup", TextEncoding::gbk,
     [](std::size_t n) { return repeated("", "< ", "", n); }},
    {"scripts", TextEncoding::utf8, [](std::size_t n) { return repeated("", "<script>x</script>", "", n); }},
    {"a title whose end never comes", TextEncoding::gbk,
     [](std::size_t n) { return repeated("<title>", "</x", "", n); }},
    {"end tags in a script that never ends", TextEncoding::utf8,
     [](std::size_t n) { return repeated("<script>", "</scrip", "", n); }},
    {"link ends without their openings", TextEncoding::gbk,
     [](std::size_t n) { return repeated(marker(TextEncoding::gbk), "\"><b>x</b></a>", "", n); }},
    {"character references in a link", TextEncoding::utf8,
     [](std::size_t n) { return repeated(marker(TextEncoding::utf8) + "\">", "&#x4e00;&amp;", "</a>", n); }},
    {"Chinese text after the marker", TextEncoding::utf8,
     [](std::size_t n) { return repeated(marker(TextEncoding::utf8) + "\">", "\xe4\xb8\xad\xe6\x96\x87", "</a>", n); }},
    {"high bytes before the marker", TextEncoding::gbk,
     [](std::size_t n) { return repeated("", "\xb0\xa1", marker(TextEncoding::gbk) + "\">x</a>", n); }},
};

// What the readings found, kept so that no reading is left out as unused.
std::atomic<std::size_t> readingsKept{0};

// The best of five readings, so that a busy machine makes no reading look
// slow.
Milliseconds readingTime(const std::string& page, TextEncoding encoding)
{
    Milliseconds best = Milliseconds::max();
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        const PageReading reading = readResultPage(page, encoding);
        best = std::min(best, Milliseconds(Clock::now() - start));
        readingsKept += reading.candidates.size();
    }
    return best;
}

// A plain pass over the same bytes: converting them all from UTF-8, which
// looks at each byte once.
Milliseconds plainPassTime(const std::string& page)
{
    Milliseconds best = Milliseconds::max();
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        const Text converted = utf8ToGbk(page);
        best = std::min(best, Milliseconds(Clock::now() - start));
        readingsKept += converted.size();
    }
    return best;
}

TEST(PageReadingTime, GrowsWithThePageAsAPlainPassDoes)
{
    for (const Pathology& p : pathologies) {
        SCOPED_TRACE(p.name);
        const std::string small = p.page(MiB);
        const std::string large = p.page(4 * MiB);
        const Milliseconds smallTime = readingTime(small, p.encoding);
        const Milliseconds largeTime = readingTime(large, p.encoding);
        const Milliseconds plainTime = plainPassTime(large);
        // A pass that looks at bytes again grows with the square of the
        // size: four times the page, sixteen times the time (and a megabyte
        // takes seconds).
        EXPECT_LT(largeTime.count(), 10 * smallTime.count() + 20)
            << "1 MiB " << smallTime.count() << " ms, 4 MiB " << largeTime.count() << " ms";
        EXPECT_LT(largeTime.count(), 60 * plainTime.count() + 20)
            << "4 MiB " << largeTime.count() << " ms, a plain pass " << plainTime.count() << " ms";
    }
}

} // namespace
} // namespace kw
