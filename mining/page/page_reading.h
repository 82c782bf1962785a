#pragma once
// One answer of the search engine, read: the candidates of its
// related-searches block, or the news that the engine wants the user to
// prove they are human.

#include "mining/page/related_searches.h"
#include "text/gbk_unicode.h"

#include <stop_token>
#include <string_view>

namespace kw {

struct PageReading {
    RelatedSearches candidates;
    // The related-searches marker stands in the page's visible text.
    bool markerFound = false;
    // The page is the engine's verification page, not a result page.
    bool verificationDemanded = false;
};

// The page's text (its bytes up to the first NUL) in the given encoding. A
// UTF-8 page is searched for the marker as it is and converted to GBK from
// the marker on, so that everything taken from it is GBK. A page without
// the marker in its visible text gives no candidate; it is the
// verification page when its title holds "安全验证". Every pass over the
// page is linear in its size; a stop ends the reading within a fraction of
// a pass, with nothing read.
PageReading readResultPage(std::string_view page, TextEncoding encoding, std::stop_token stop = {});

// Whether the page's title holds "安全验证": the engine's verification page.
bool titledAsVerification(std::string_view page, TextEncoding encoding, std::stop_token stop = {});

} // namespace kw
