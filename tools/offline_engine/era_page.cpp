/*
 * Builds the pages of each era by collecting the words to show into PageWords and handing them to
 * that era's writer. For eras that speak UTF-8, the graph's GBK words are first converted to
 * UTF-8.
 */
#include "tools/offline_engine/era_page.h"

#include "tools/offline_engine/era_writers.h"
#include "tools/offline_engine/gbk_encode.h"
#include "tools/offline_engine/page_filler.h"
#include "tools/offline_engine/utf8.h"

namespace kw::engine {

namespace {

std::string written(Era era, const PageWords& words)
{
    switch (era) {
    case Era::Year2008:
        return page2008(words);
    case Era::Year2019:
        return page2019(words);
    case Era::Year2026:
        return page2026(words);
    }
    // Reached only for an Era value outside the enumerators.
    return {};
}

} // namespace

std::string eraPage(Era era, std::string_view gbkQuery, const std::optional<std::vector<std::string>>& related,
                    std::size_t fillerBytes)
{
    const bool utf8 = speaksUtf8(era);
    PageWords words;
    words.query = utf8 ? utf8FromGbk(gbkQuery) : std::string(gbkQuery);
    if (related) {
        // The block is cut to the era's size: twelve related searches show nine links in 2019 and
        // ten in the other eras.
        const std::size_t shown = std::min(related->size(), eraBlockLinks(era));
        for (std::size_t i = 0; i < shown; ++i)
            words.related.push_back(utf8 ? utf8FromGbk((*related)[i]) : (*related)[i]);
    }
    // The filler is written in the page's own encoding.
    if (fillerBytes > 0)
        words.filler = pageFiller(fillerBytes, utf8 ? FillerEncoding::Utf8 : FillerEncoding::Gbk);
    return written(era, words);
}

std::string eraPageForUnreadableQuery(Era era, std::string_view sentQuery)
{
    PageWords words;
    // The sent bytes are shown as they are in 2008, and with replacement characters in the UTF-8
    // eras; related stays empty, so the page has no block.
    words.query = speaksUtf8(era) ? withReplacementCharacters(sentQuery) : std::string(sentQuery);
    return written(era, words);
}

std::string eraHomePage(Era era)
{
    switch (era) {
    case Era::Year2008:
        return homePage2008();
    case Era::Year2019:
        return homePage2019();
    case Era::Year2026:
        return homePage2026();
    }
    // Reached only for an Era value outside the enumerators.
    return {};
}

} // namespace kw::engine
