#include "bench/bench_engine.h"
#include "bench/bench_modes.h"
#include "mining/page/page_charset.h"
#include "mining/page/page_reading.h"
#include "tools/offline_engine/era_page.h"
#include "tools/offline_engine/gbk_encode.h"

#include <algorithm>
#include <chrono>

namespace kw::bench {

namespace {

// About the size of a real result page of today, with its block near the end
// and the label in scripts and comments before it.
constexpr std::size_t RealPageFiller = 1'000'000;
constexpr int Readings = 301;

} // namespace

Figures measurePageRead()
{
    std::vector<std::string> related;
    for (std::u8string_view keyword :
         {u8"手机价格", u8"手机大全", u8"华为手机", u8"手机排行榜", u8"二手手机", u8"手机壳"})
        related.push_back(engine::utf8ToGbk(keyword));
    const std::string page = engine::eraPage(BenchEra, engine::utf8ToGbk(u8"手机"), related, RealPageFiller);
    const std::string_view contentType = engine::eraContentType(BenchEra);

    // From the page's bytes to its candidates, as the mining run takes
    // them: the declared encoding, then the reading.
    std::vector<double> milliseconds;
    PageReading reading;
    for (int i = 0; i < Readings; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const TextEncoding encoding = declaredEncoding(contentType, page).value_or(TextEncoding::gbk);
        reading = readResultPage(page, encoding);
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    std::nth_element(milliseconds.begin(), milliseconds.begin() + Readings / 2, milliseconds.end());

    bool right = true;
    for (std::size_t j = 0; j < related.size(); ++j)
        right = right && reading.candidates[j] == related[j] + "\r\n";
    Figures figures;
    figures.add("page_bytes", static_cast<double>(page.size()));
    figures.add("page_read_ms", milliseconds[Readings / 2]);
    figures.add("page_read_right", right ? 1 : 0);
    return figures;
}

} // namespace kw::bench
