#pragma once
// One keyword put to the search engine, and what came back: the request in
// the engine's encoding with the engine's cookies, the answer read in the
// encoding it declares.

#include "mining/engine/engine_session.h"
#include "mining/engine/fetch.h"
#include "mining/engine/search_address.h"
#include "mining/page/related_searches.h"

#include <cstdint>
#include <stop_token>
#include <string_view>

namespace kw {

struct EngineAnswer {
    // Six LineBreaks when the answer holds no related searches.
    RelatedSearches candidates;
    // The engine wants the user to prove they are human: the answer was a
    // redirect to its verification page, or that page itself.
    bool verificationDemanded = false;
    // Requests made for the keyword that failed (see FetchResult::failed).
    std::int32_t failedFetches = 0;
};

// Requests the result page of the keyword (GBK, its line break, if any, is
// no part of it) in the encoding the engine spoke last. When the page shows
// that the engine speaks the other encoding while the keyword held bytes
// from 0x80 up, the engine could not have read it: that page is dropped and
// the keyword asked for once more in the engine's encoding. A verification
// answer is not read and teaches nothing about the engine's encoding. A
// keyword that gives no target (see SearchAddress::targetFor) is a failed
// fetch that makes no request.
EngineAnswer askEngine(EngineSession& engine, const SearchAddress& address, std::string_view keyword,
                       std::stop_token stop, const FetchLimits& limits);

} // namespace kw
