#pragma once
// Where the search engine sends a client it takes for a robot: a page that
// asks a person to prove being one before any result page comes again.

#include <string_view>

namespace kw {

// True when the host or the path of the absolute URL holds "wappass",
// "captcha", "antispider" or "verify", in any mix of ASCII case. The query
// and the fragment do not count: an ordinary address may carry a return
// address that holds such a word in its query.
bool isVerificationAddress(std::string_view absoluteUrl);

// Whether markup links a verification address: the value of an href or src
// attribute (with "&amp;" read as "&"), or an absolute URL standing
// anywhere in it, that isVerificationAddress takes for one. One pass over
// the markup.
bool linksVerificationAddress(std::string_view markup);

} // namespace kw
