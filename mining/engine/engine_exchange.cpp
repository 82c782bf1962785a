#include "mining/engine/engine_exchange.h"

#include "mining/page/page_charset.h"
#include "mining/page/page_reading.h"

#include <algorithm>

namespace kw {

namespace {

bool holdsDoubleByteCharacters(std::string_view keyword)
{
    return std::any_of(keyword.begin(), keyword.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::optional<std::string_view> viewOf(const std::optional<std::string>& text)
{
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

} // namespace

EngineAnswer askEngine(EngineSession& engine, const SearchAddress& address, std::string_view keyword,
                       std::stop_token stop, const FetchLimits& limits)
{
    EngineAnswer answer;
    answer.candidates = noRelatedSearches();
    TextEncoding sentAs = engine.encoding();
    bool askedAgain = false;
    for (;;) {
        const std::optional<RequestTarget> target = address.targetFor(keyword, sentAs);
        const FetchResult fetched = target ? fetchPage(*target, stop, limits, &engine.cookies()) : FetchResult{};
        if (fetched.failed)
            ++answer.failedFetches;
        if (fetched.verificationDemanded) {
            answer.verificationDemanded = true;
            return answer;
        }
        if (stop.stop_requested())
            return answer;
        const Text page = bytesToText(fetched.body);
        const std::optional<TextEncoding> declared = declaredEncoding(viewOf(fetched.contentType), page);
        PageReading reading = readResultPage(page, declared.value_or(engine.encoding()), stop);
        if (reading.verificationDemanded) {
            answer.verificationDemanded = true;
            return answer;
        }
        if (declared)
            engine.learnEncoding(*declared);
        const bool misread = declared && *declared != sentAs && holdsDoubleByteCharacters(keyword);
        if (misread && !askedAgain && !stop.stop_requested()) {
            sentAs = *declared;
            askedAgain = true;
            continue;
        }
        answer.candidates = std::move(reading.candidates);
        return answer;
    }
}

} // namespace kw
