#pragma once
// The related searches (相关搜索) at the foot of a keyword's result page:
// the engine's address with the keyword after it, asked for as a page, and
// read from its related-searches block.

#include "mining/engine/keyword_source.h"
#include "mining/engine/search_address.h"

namespace kw {

class RelatedSearchesSource final : public KeywordSource {
public:
    explicit RelatedSearchesSource(SearchAddress address) : address_(std::move(address)) {}

    std::optional<TextEncoding> queryEncoding() const override { return address_.queryEncoding(); }
    std::optional<RequestTarget> targetFor(std::string_view keyword, TextEncoding sentAs) const override
    {
        return address_.targetFor(keyword, sentAs);
    }
    const RequestManner& manner() const override { return manner_; }
    SourceReading read(const FetchResult& answer, TextEncoding engineEncoding, std::stop_token stop) const override;

private:
    SearchAddress address_;
    RequestManner manner_;
};

} // namespace kw
