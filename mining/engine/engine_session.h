#pragma once
// What the program keeps of the search engine as it talks to it: the
// cookies the engine sets, which go back with every later request as a
// browser sends them; the encoding the engine speaks, which the latest page
// that declared one told; and the one client, whose connection stays open
// from one request to the next. All of it lives in memory for the life of
// the program and is never saved. Runs share one session one after another
// (the client takes one request at a time).

#include "mining/engine/cookie_jar.h"
#include "mining/engine/fetch.h"
#include "text/gbk_unicode.h"

#include <atomic>

namespace kw {

class EngineSession {
public:
    // GBK until a page says otherwise.
    TextEncoding encoding() const { return encoding_.load(); }
    void learnEncoding(TextEncoding encoding) { encoding_.store(encoding); }
    CookieJar& cookies() { return cookies_; }
    HttpClient& client() { return client_; }

private:
    CookieJar cookies_;
    HttpClient client_{&cookies_}; // after the jar, which it uses
    std::atomic<TextEncoding> encoding_{TextEncoding::gbk};
};

} // namespace kw
