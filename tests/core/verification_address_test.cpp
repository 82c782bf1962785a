// Which addresses are the engine's pages that ask for a person: a word in
// the host or the path makes one, the same word in the query or the fragment
// does not.
#include "mining/engine/verification_address.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(VerificationAddress, AWordInTheHostOrThePathMakesOne)
{
    struct Case {
        const char* url;
        bool verification;
    };
    const Case cases[] = {
        {"https://wappass.baidu.com/static/captcha/tuxing.html?&ak=c27bbc89afca0463650ac9bde68ebe06&backurl="
         "https%3A%2F%2Fwww.baidu.com%2Fs%3Fwd%3Dabc&ext=x",
         true},
        {"https://wappass.baidu.com/", true},
        {"http://WapPass.example.com", true},
        {"http://verify.example.com/s?wd=a", true},
        {"http://antispider.example.com:8080/", true},
        {"http://www.example.com/static/captcha/tuxing.html", true},
        {"http://127.0.0.1:8080/static/CAPTCHA/tuxing.html", true},
        {"http://www.example.com/AntiSpider?from=s", true},
        {"http://www.example.com/verifying/page", true},
        {"http://www.example.com/a/b/VERIFY", true},
        {"http://www.baidu.com/s?wd=%CA%D6%BB%FA", false},
        {"http://www.baidu.com/s?wd=captcha", false},
        {"http://www.example.com/landing?backurl=https%3A%2F%2Fwappass.baidu.com%2Fverify", false},
        {"http://www.example.com/landing?next=/captcha/", false},
        {"http://www.example.com/landing#verify", false},
        {"http://verify:antispider@www.example.com/", false},
        {"http://www.example.com/veri/fy/cap-tcha", false},
        {"http://www.example.com", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isVerificationAddress(c.url), c.verification) << c.url;
}

} // namespace
} // namespace kw
