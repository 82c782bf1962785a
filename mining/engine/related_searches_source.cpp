/*
 * Reads a result page for its related searches. The encoding that the answer declares wins over
 * the one the engine spoke last, and the page reader's candidates, marker and wall verdict are
 * passed on as they are.
 */
#include "mining/engine/related_searches_source.h"

#include "mining/page/page_charset.h"
#include "mining/page/page_reading.h"

namespace kw {

SourceReading RelatedSearchesSource::read(const FetchResult& answer, TextEncoding engineEncoding,
                                          std::stop_token stop) const
{
    SourceReading reading;
    const Text text = bytesToText(answer.body);
    reading.declared = declaredEncoding(contentTypeOf(answer), text);
    PageReading page = readResultPage(text, reading.declared.value_or(engineEncoding), stop);
    reading.candidates = std::move(page.candidates);
    reading.recognized = page.markerFound;
    reading.wall = page.verificationDemanded;
    return reading;
}

} // namespace kw
