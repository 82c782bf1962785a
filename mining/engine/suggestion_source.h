#pragma once
// The suggestions (下拉联想) that the engine's search box drops down while a
// person types: asked for as the engine's page asks for them from its
// script, at the engine's host, with the keyword in UTF-8.

#include "mining/engine/keyword_source.h"
#include "mining/engine/search_address.h"

#include <string>

namespace kw {

// The address of the suggestions of a keyword at the engine whose result
// pages the address asks for: its scheme, host and port (and user, if it
// names one) with this path and query, the keyword after it.
inline constexpr std::string_view SuggestionPathAndQuery = "/sugrec?ie=utf-8&json=1&prod=pc&wd=";

class SuggestionSource final : public KeywordSource {
public:
    // engineAddress: the address of the result pages (the search URL
    // prefix). One that cannot be split gives no request.
    explicit SuggestionSource(std::string_view engineAddress);

    std::optional<TextEncoding> queryEncoding() const override { return TextEncoding::utf8; }
    std::optional<RequestTarget> targetFor(std::string_view keyword, TextEncoding sentAs) const override;
    const RequestManner& manner() const override { return manner_; }
    SourceReading read(const FetchResult& answer, TextEncoding engineEncoding, std::stop_token stop) const override;

    // The address that a keyword completes; empty when the engine address
    // cannot be split.
    const std::string& prefix() const { return prefix_; }

private:
    std::string prefix_;
    SearchAddress address_;
    RequestManner manner_;
};

} // namespace kw
