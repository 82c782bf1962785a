#pragma once
// The candidates of a whole GBK page, as the mining run reads a page that
// declares no other encoding: what the extraction tests and fuzzer look at.

#include "mining/page/page_reading.h"

namespace kw {

// A page without the marker in its visible text (an error or verification
// page, a home page, a page whose only marker is in a comment) yields only
// LineBreaks, so that its navigation links never become keywords.
inline RelatedSearches extractRelatedSearches(std::string_view page)
{
    return readResultPage(page, TextEncoding::gbk).candidates;
}

} // namespace kw
