#pragma once
// What the program learns about the search engine as it talks to it: the
// cookies the engine sets, which go back with every later request as a
// browser sends them, and the encoding the engine speaks, which the latest
// page that declared one told. Both are kept in memory for the life of the
// program and never saved. Any number of runs may share one session.

#include "mining/engine/cookie_jar.h"
#include "text/gbk_unicode.h"

#include <atomic>

namespace kw {

class EngineSession {
public:
    // GBK until a page says otherwise.
    TextEncoding encoding() const { return encoding_.load(); }
    void learnEncoding(TextEncoding encoding) { encoding_.store(encoding); }
    CookieJar& cookies() { return cookies_; }

private:
    CookieJar cookies_;
    std::atomic<TextEncoding> encoding_{TextEncoding::gbk};
};

} // namespace kw
