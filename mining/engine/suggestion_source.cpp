#include "mining/engine/suggestion_source.h"

#include "mining/engine/url_parts.h"
#include "mining/page/page_charset.h"
#include "mining/page/page_reading.h"
#include "mining/page/suggestion_answer.h"

namespace kw {

namespace {

// scheme://[user[:password]@]host[:port], the port spelled out only when it
// is not the scheme's own.
std::string originOf(const UrlParts& parts)
{
    std::string origin = parts.scheme + "://";
    if (!parts.userName.empty()) {
        origin += parts.userName;
        if (!parts.password.empty())
            origin += ":" + parts.password;
        origin += "@";
    }
    origin += parts.host;
    const std::uint16_t own = parts.scheme == "https" ? 443 : 80;
    if (parts.port != own)
        origin += ":" + std::to_string(parts.port);
    return origin;
}

std::string prefixFor(std::string_view engineAddress)
{
    const std::optional<UrlParts> parts = splitUrl(engineAddress);
    return parts ? originOf(*parts) + std::string(SuggestionPathAndQuery) : std::string();
}

// The engine's home page, from which its search box asks: the origin
// without a user.
std::string refererFor(std::string_view engineAddress)
{
    std::optional<UrlParts> parts = splitUrl(engineAddress);
    if (!parts)
        return {};
    parts->userName.clear();
    parts->password.clear();
    return originOf(*parts) + "/";
}

} // namespace

SuggestionSource::SuggestionSource(std::string_view engineAddress)
    : prefix_(prefixFor(engineAddress)),
      address_(prefix_), manner_{RequestManner::Kind::data, refererFor(engineAddress)}
{
}

std::optional<RequestTarget> SuggestionSource::targetFor(std::string_view keyword, TextEncoding) const
{
    if (prefix_.empty())
        return std::nullopt;
    return address_.targetFor(keyword, TextEncoding::utf8);
}

SourceReading SuggestionSource::read(const FetchResult& answer, TextEncoding engineEncoding, std::stop_token stop) const
{
    SourceReading reading;
    std::optional<RelatedSearches> suggestions = readSuggestions(answer.body.view());
    if (suggestions) {
        reading.recognized = true;
        reading.candidates = std::move(*suggestions);
        return reading;
    }
    // No JSON: the engine's verification page in place of the answer is the
    // wall, anything else a failed request.
    const Text page = bytesToText(answer.body);
    reading.wall =
        titledAsVerification(page, declaredEncoding(contentTypeOf(answer), page).value_or(engineEncoding), stop);
    reading.failed = !reading.wall;
    return reading;
}

} // namespace kw
