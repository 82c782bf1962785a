#pragma once
// A source of keywords at the engine: what it asks for one keyword and how
// it reads the answer. The exchange (askEngine) makes every request and
// applies the rules that hold for any answer, whichever source made it (the
// engine's encoding, the status, the wall, a failed request); a source knows
// only its own request and its own answers, and gives candidates as many as
// the answer holds.

#include "mining/engine/fetch.h"
#include "mining/engine/request_target.h"
#include "mining/page/related_searches.h"
#include "text/gbk_unicode.h"

#include <optional>
#include <stop_token>
#include <string_view>

namespace kw {

struct SourceReading {
    // In the source's order; each the keyword and LineBreak, or LineBreak
    // alone for one that gives no usable keyword.
    RelatedSearches candidates;
    // The answer is what the source asks for (a result page that shows its
    // related-searches marker, suggestions in JSON). One that is not, and
    // is short and links the engine's verification page, is the wall.
    bool recognized = false;
    // The answer says outright that it is the wall (its title).
    bool wall = false;
    // The answer cannot be read as the source's at all: a failed request.
    bool failed = false;
    // The encoding the answer declares itself in: the engine speaks it.
    std::optional<TextEncoding> declared;
};

class KeywordSource {
public:
    virtual ~KeywordSource() = default;

    // The encoding the source's address names for keywords (see
    // SearchAddress::queryEncoding); nullopt: the one the engine speaks.
    virtual std::optional<TextEncoding> queryEncoding() const = 0;
    // The request for a keyword (GBK, without its line break) in the
    // encoding given; nullopt when it cannot be made.
    virtual std::optional<RequestTarget> targetFor(std::string_view keyword, TextEncoding sentAs) const = 0;
    virtual const RequestManner& manner() const = 0;
    // Reads a whole 2xx answer with a body; engineEncoding is the one the
    // engine spoke last. A stop ends the reading at once.
    virtual SourceReading read(const FetchResult& answer, TextEncoding engineEncoding, std::stop_token stop) const = 0;
};

} // namespace kw
