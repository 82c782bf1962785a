#pragma once
// One keyword put to the search engine by one of its sources, and what came
// back: the source's request in the engine's encoding with the engine's
// cookies, over the engine's one connection, and the answer judged by its
// status and its shape: the source's answer, a failed request, or the
// engine's wall. The same rules for every source.

#include "mining/engine/engine_session.h"
#include "mining/engine/fetch.h"
#include "mining/engine/keyword_source.h"
#include "mining/page/related_searches.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string_view>

namespace kw {

// The wall: the engine answers every request with a demand that a person
// prove to be one, until it lifts. What the engine answers when it takes a
// client for a robot, in any of its shapes:
// - a redirect to a verification address (see isVerificationAddress);
// - a redirect without a Location whose body links one;
// - a page without a visible related-searches marker whose title holds
//   "安全验证";
// - a body of under WallBodyBytes that is not the source's answer (a page
//   without a visible marker, suggestions that are no JSON) and links a
//   verification address;
// - a 403, 429 or 503 answer.
// A wall's body is never read for keywords.
inline constexpr std::size_t WallBodyBytes = 4096;

struct EngineAnswer {
    // The candidates of the source's answer; none for any other answer.
    RelatedSearches candidates;
    // The answer was the wall.
    bool verificationDemanded = false;
    // How long the wall asked the client to wait, when it said so.
    std::optional<std::chrono::seconds> retryAfter;
    // Requests made for the keyword that failed: no whole answer (see
    // FetchResult::failed), a 2xx answer with an empty body or one that
    // the source cannot read, or any 3xx, 4xx or 5xx answer that is not
    // the wall (whose body is never read).
    std::int32_t failedFetches = 0;
};

// Asks the source about the keyword (GBK, its line break, if any, is no
// part of it). The keyword goes in the encoding that the source's address
// names (see KeywordSource::queryEncoding); without one, in the encoding
// the engine spoke last, and when the answer then shows that the engine
// speaks the other encoding while the keyword held bytes from 0x80 up, the
// engine could not have read it: that answer is dropped and the keyword
// asked for once more in the engine's encoding. A wall teaches nothing
// about the engine's encoding. A keyword that gives no target is a failed
// fetch that makes no request. A stop ends the request and the reading of
// its answer at once, with nothing.
EngineAnswer askEngine(EngineSession& engine, const KeywordSource& source, std::string_view keyword,
                       std::stop_token stop, const FetchLimits& limits);

} // namespace kw
