#pragma once
// The result page of one keyword: the search engine's address with the
// keyword after it. The address is split and encoded once, for every
// keyword of a run.

#include "mining/engine/request_target.h"
#include "text/gbk_unicode.h"
#include "text/text.h"

#include <optional>
#include <string_view>

namespace kw {

class SearchAddress {
public:
    // A whole URL that the keyword completes, such as the compiled
    // SearchUrlPrefix; taken as it is, encoded like any URL. The keyword
    // always goes after its path (which is "/" when it has none), so that
    // no keyword can change the host, the port or the user name.
    explicit SearchAddress(std::string_view prefix);

    // The address followed by the keyword's query value (see queryValueOf);
    // nullopt when the address cannot be fetched or the keyword makes its
    // path too long (see requestTargetForEncodedParts).
    std::optional<RequestTarget> targetFor(std::string_view keyword,
                                           TextEncoding engineEncoding = TextEncoding::gbk) const;

    // The encoding the address's query names with "ie=" (utf-8 or utf8:
    // UTF-8; gbk, gb2312 or gb18030: GBK, in any case); nullopt without one.
    // The engine reads the keyword in it, whatever its pages say.
    std::optional<TextEncoding> queryEncoding() const { return queryEncoding_; }

private:
    std::optional<TextEncoding> queryEncoding_;
    // Its pathWithQuery encoded, any fragment kept: a keyword that comes
    // after a "#" of the address is never sent. nullopt when the address
    // cannot be split.
    std::optional<UrlParts> prefix_;
};

// The keyword as it follows the address: without its trailing CR LF, in the
// engine's encoding (its GBK bytes as they are, or converted to UTF-8),
// percent-encoded as a query value (percentEncodeQueryValue).
Text queryValueOf(std::string_view keyword, TextEncoding engineEncoding = TextEncoding::gbk);

} // namespace kw
