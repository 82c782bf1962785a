#pragma once
// The one encoding that bytes get before they stand on the request line. A
// keyword found on a result page may hold GBK bytes, spaces, its line break
// and characters with a meaning in URLs; none of them may break the request
// line, add a header or change the host.

#include "text/text.h"

#include <string_view>

namespace kw {

// True for the bytes that never go onto the request line as they are:
// 0x80-0xFF, the control bytes (0x00-0x1F and 0x7F), the space, and
// " < > \ ^ ` { | }.
bool isUnsafeUrlByte(unsigned char byte);

// Every unsafe byte as %XX with upper-case hex, byte for byte; all other
// bytes (% & = + / ? # among them) as they are. Applying it twice gives the
// same result as applying it once.
Text percentEncodeUnsafeBytes(std::string_view bytes);

// A query value as a browser sends what was typed into a search form:
// every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) as %XX with
// upper-case hex, so that no byte of a keyword (& # + % = ? / or a space
// among them) can end the value, add a parameter or start a fragment.
Text percentEncodeQueryValue(std::string_view bytes);

} // namespace kw
