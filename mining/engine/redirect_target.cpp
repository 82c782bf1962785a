#include "mining/engine/redirect_target.h"

#include "mining/engine/client_context.h"
#include "mining/engine/client_handles.h"

namespace kw {

std::optional<std::string> redirectTarget(std::string_view responseUrl, std::string_view location)
{
    if (!openClientContext())
        return std::nullopt;
    const UrlHandle url(curl_url());
    if (!url)
        return std::nullopt;
    // The flags the client follows a redirect with: spaces and other bytes
    // it encodes on the way, dot segments left as they are (the fetch asks
    // for paths as they are), and any scheme, which the fetch then refuses.
    constexpr unsigned int asFollowed =
        CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS | CURLU_NON_SUPPORT_SCHEME;
    char* resolved = nullptr;
    if (curl_url_set(url.get(), CURLUPART_URL, std::string(responseUrl).c_str(), CURLU_NON_SUPPORT_SCHEME) !=
            CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, std::string(location).c_str(), asFollowed) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK)
        return std::nullopt;
    const ClientString owned(resolved);
    return std::string(owned.get());
}

} // namespace kw
