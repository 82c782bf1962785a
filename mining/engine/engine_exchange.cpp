/*
 * Puts one keyword to the engine through a source and sorts the reply into candidates, failed
 * requests or the wall. The loop runs at most twice. The first pass goes in the encoding the
 * source names, or else the one the engine last spoke. A second pass goes only when the reply
 * declared another encoding that would have misread the keyword. Any encoding that a read reply
 * declares is stored in the session.
 */
#include "mining/engine/engine_exchange.h"

#include "mining/engine/verification_address.h"

#include <algorithm>

namespace kw {

namespace {

bool holdsDoubleByteCharacters(std::string_view keyword)
{
    // Only a keyword holding a byte of 0x80 or higher can cause the second request below.
    return std::any_of(keyword.begin(), keyword.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool isWallStatus(int status)
{
    return status == 403 || status == 429 || status == 503;
}

// How much of a redirect's body is looked at for a link to the wall: the
// engine's own are a few hundred bytes.
constexpr std::size_t RedirectBodyLookedAt = 64 * 1024;

} // namespace

EngineAnswer askEngine(EngineSession& engine, const KeywordSource& source, std::string_view keyword,
                       std::stop_token stop, const FetchLimits& limits)
{
    EngineAnswer answer;
    const std::optional<TextEncoding> named = source.queryEncoding();
    TextEncoding sentAs = named.value_or(engine.encoding());
    bool askedAgain = false;
    for (;;) {
        const std::optional<RequestTarget> target = source.targetFor(keyword, sentAs);
        const FetchResult fetched =
            target ? engine.client().fetch(*target, stop, limits, source.manner()) : FetchResult{};
        // The stop is checked before anything is judged. A fetch it cuts short is therefore
        // counted neither as a failure nor as the wall.
        if (stop.stop_requested())
            return answer;
        if (fetched.verificationDemanded || isWallStatus(fetched.status)) {
            answer.verificationDemanded = true;
            answer.retryAfter = fetched.retryAfter;
            return answer;
        }
        const std::string_view body = fetched.body.view();
        // A page is a 2xx answer with some body. For a broken-off fetch, this decides whether the
        // partial body is still read.
        const bool page = fetched.status >= 200 && fetched.status <= 299 && !body.empty();
        if (fetched.failed) {
            // A page broken off is still read for what it brought.
            ++answer.failedFetches;
            if (!page)
                return answer;
        } else if (!page) {
            // A redirect the client did not follow had no Location.
            const bool redirect = fetched.status >= 300 && fetched.status <= 399;
            if (redirect && linksVerificationAddress(body.substr(0, RedirectBodyLookedAt)))
                answer.verificationDemanded = true;
            else
                ++answer.failedFetches;
            return answer;
        }

        SourceReading reading = source.read(fetched, engine.encoding(), stop);
        if (stop.stop_requested())
            return answer;
        if (reading.wall || (!reading.recognized && body.size() < WallBodyBytes && linksVerificationAddress(body))) {
            answer.verificationDemanded = true;
            return answer;
        }
        if (reading.failed) {
            // Counted once, also for an answer broken off.
            if (!fetched.failed)
                ++answer.failedFetches;
            return answer;
        }
        const std::optional<TextEncoding> declared = reading.declared;
        if (declared)
            engine.learnEncoding(*declared);
        // For example, with no named encoding the keyword goes as GBK and the page declares
        // another encoding. If the keyword holds a byte of 0x80 or higher, it is sent once more in
        // the declared encoding. A second mismatch is accepted as it comes.
        const bool misread = !named && declared && *declared != sentAs && holdsDoubleByteCharacters(keyword);
        if (misread && !askedAgain) {
            sentAs = *declared;
            askedAgain = true;
            continue;
        }
        answer.candidates = std::move(reading.candidates);
        return answer;
    }
}

} // namespace kw
