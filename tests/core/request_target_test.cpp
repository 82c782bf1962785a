// What a fetch asks for: the target of a keyword at the engine's address,
// the target of a whole URL, and which addresses are never fetched.
#include "mining/engine/percent_encoding.h"
#include "mining/engine/request_target.h"
#include "mining/engine/search_address.h"
#include "mining/engine/search_url_prefix.h"
#include "mining/engine/url_parts.h"
#include "support/gbk.h"
#include "support/request_targets.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// The path with query of this address is "/s?wd=", 6 bytes, the base of the path-limit counts
// below.
constexpr std::string_view prefix = "http://www.baidu.com/s?wd=";

TEST(SearchUrl, TheCompiledPrefixAddressesTheResultPageWithItsKeyword)
{
    // Whatever address the build was configured with, it must serve /s
    // with the keyword last, in wd, over http or https.
    const auto target = SearchAddress(SearchUrlPrefix).targetFor("a");
    // Streaming the prefix shows the configured address whenever a check fails.
    ASSERT_TRUE(target) << SearchUrlPrefix;
    EXPECT_TRUE(target->scheme == "http" || target->scheme == "https") << SearchUrlPrefix;
    EXPECT_TRUE(target->objectName.starts_with("/s?")) << SearchUrlPrefix;
    EXPECT_TRUE(target->objectName.ends_with("wd=a")) << SearchUrlPrefix;
}

TEST(SearchUrl, TheProgramsOwnAddressIsTodaysEngineAskedInUtf8)
{
    // ie=utf-8 in the query selects UTF-8, and https with no written port gets 443.
    const SearchAddress address("https://www.baidu.com/s?ie=utf-8&wd=");
    const auto target = address.targetFor("a");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->scheme, "https");
    EXPECT_EQ(target->port, 443);
    EXPECT_EQ(target->objectName, "/s?ie=utf-8&wd=a");
    EXPECT_EQ(address.queryEncoding(), TextEncoding::utf8);
}

TEST(SearchUrl, TheAddressesIeNamesTheKeywordsEncoding)
{
    // ie is matched in any case and anywhere in the query, even after wd. utf-8 and utf8 mean
    // UTF-8, while gbk, gb2312 and GB18030 mean GBK. An unknown value, a name that only ends in
    // ie, or an ie after '#' gives nullopt.
    const std::pair<std::string_view, std::optional<TextEncoding>> cases[] = {
        {"http://h/s?wd=", std::nullopt},
        {"http://h/s?ie=utf-8&wd=", TextEncoding::utf8},
        {"http://h/s?IE=UTF8&wd=", TextEncoding::utf8},
        {"http://h/s?wd=&ie=gbk", TextEncoding::gbk},
        {"http://h/s?ie=gb2312&wd=", TextEncoding::gbk},
        {"http://h/s?ie=GB18030&wd=", TextEncoding::gbk},
        {"http://h/s?ie=latin1&wd=", std::nullopt},
        {"http://h/s?tie=utf-8&wd=", std::nullopt},
        {"http://h/s#ie=utf-8?wd=", std::nullopt},
    };
    for (const auto& [prefix, encoding] : cases)
        EXPECT_EQ(SearchAddress(prefix).queryEncoding(), encoding) << prefix;
}

// expectedAfterPrefix is what follows the prefix in the URL.
struct UrlCase {
    const char* name;
    std::string keyword;
    std::string expectedAfterPrefix;
};

TEST(SearchUrl, EncodesEveryByteOfTheKeywordButTheUnreservedOnes)
{
    // queryValueOf drops one trailing CRLF and percent-encodes every other byte outside A-Z, a-z,
    // 0-9 and "-._~", in upper-case hex. For "a\r\n\r\n" the last CRLF goes and the first becomes
    // "%0D%0A". A '%' becomes "%25", so "%41" is not kept as an escape.
    const std::vector<UrlCase> cases = {
        {"empty keyword", "", ""},
        {"plain", "abc", "abc"},
        {"GBK bytes", test::gbk(u8"手机价格"), "%CA%D6%BB%FA%BC%DB%B8%F1"},
        {"trailing CR LF dropped", test::gbk(u8"手机") + "\r\n", "%CA%D6%BB%FA"},
        {"only the last CR LF dropped", "a\r\n\r\n", "a%0D%0A"},
        {"CR LF inside", "a\r\nHost: evil\r\nb", "a%0D%0AHost%3A%20evil%0D%0Ab"},
        {"lone CR and LF at the end", "a\n", "a%0A"},
        {"space", "a b", "a%20b"},
        {"unsafe punctuation", "\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"controls", std::string("\x01\x1F\x7F", 3), "%01%1F%7F"},
        {"URL characters encoded", "a&b=c+d/e?f%41#g", "a%26b%3Dc%2Bd%2Fe%3Ff%2541%23g"},
        {"a sharp", "C#" + test::gbk(u8"教程"), "C%23%BD%CC%B3%CC"},
        {"pluses", "C++", "C%2B%2B"},
        {"a percent sign", "100%" + test::gbk(u8"折扣"), "100%25%D5%DB%BF%DB"},
        {"a second wd", "x&wd=injected", "x%26wd%3Dinjected"},
        {"unreserved kept", "aZ09-._~", "aZ09-._~"},
        {"other punctuation", "!*'();:@$,[]", "%21%2A%27%28%29%3B%3A%40%24%2C%5B%5D"},
        {"lowest and highest high bytes", "\x80\xFF", "%80%FF"},
    };
    for (const UrlCase& c : cases)
        EXPECT_EQ(queryValueOf(c.keyword), c.expectedAfterPrefix) << c.name;
}

TEST(SearchUrl, AUtf8EngineGetsTheKeywordInUtf8)
{
    // For a UTF-8 engine the GBK bytes are first converted, so four characters become twelve
    // encoded bytes. A byte that is not a GBK character turns into U+FFFD, "%EF%BF%BD".
    const struct {
        std::string keyword;
        std::string expectedAfterPrefix;
    } cases[] = {
        {test::gbk(u8"手机价格") + "\r\n", "%E6%89%8B%E6%9C%BA%E4%BB%B7%E6%A0%BC"},
        {"a b&c", "a%20b%26c"},
        {test::gbk(u8"聩") + "\xFF", "%E8%81%A9%EF%BF%BD"}, // a byte that is no GBK character
    };
    for (const auto& c : cases)
        EXPECT_EQ(queryValueOf(c.keyword, TextEncoding::utf8), c.expectedAfterPrefix);
}

TEST(SearchUrl, EncodingTwiceChangesNothingMore)
{
    std::string everyByte;
    // Every byte except NUL goes in once.
    for (int byte = 1; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    const Text once = percentEncodeUnsafeBytes(everyByte);
    // Unlike queryValueOf, this encoder keeps '%' as it is; otherwise its own escapes would be
    // encoded a second time. None of its output bytes counts as unsafe.
    EXPECT_EQ(percentEncodeUnsafeBytes(once), once);
    for (unsigned char byte : once)
        EXPECT_FALSE(isUnsafeUrlByte(byte)) << int(byte);
}

TEST(UrlSplitting, TakesTheFetchedPartsApart)
{
    // The scheme is lower-cased, and the user info is split at its first ':', so the password
    // keeps "pa:ss". pathWithQuery keeps the fragment, while objectName cuts at the first '#'.
    const auto parts = splitUrl("HTTP://user:pa:ss@127.0.0.1:8080/s?wd=a#frag#more");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, "http");
    EXPECT_EQ(parts->userName, "user");
    EXPECT_EQ(parts->password, "pa:ss");
    EXPECT_EQ(parts->host, "127.0.0.1");
    EXPECT_EQ(parts->port, 8080);
    EXPECT_EQ(parts->pathWithQuery, "/s?wd=a#frag#more");
    EXPECT_EQ(objectName(parts->pathWithQuery), "/s?wd=a");

    // A missing path becomes "/", even before a query. https defaults to port 443, a bracketed
    // IPv6 host keeps its brackets, and an ftp URL still splits but with port 0.
    EXPECT_EQ(splitUrl("https://example.com")->port, 443);
    EXPECT_EQ(splitUrl("https://example.com")->pathWithQuery, "/");
    EXPECT_EQ(splitUrl("http://example.com?wd=x")->pathWithQuery, "/?wd=x");
    EXPECT_EQ(splitUrl("http://[::1]:81/")->host, "[::1]");
    EXPECT_EQ(splitUrl("http://[::1]:81/")->port, 81);
    EXPECT_EQ(splitUrl("ftp://example.com/")->port, 0);
}

struct LimitCase {
    const char* name;
    std::string url;
    bool splits;
};

TEST(UrlSplitting, EachPartHasItsLongestLength)
{
    const std::string host255(255, 'h');
    // pathOf(n) gives a path with query of exactly n bytes: 6 for "/s?wd=", the rest 'k'.
    const auto pathOf = [](std::size_t length) { return "/s?wd=" + std::string(length - 6, 'k'); };
    // The limits: host up to 255 bytes, path with query up to 2047, and user name and password up
    // to 127 each. The fragment case is 2040 + 1 + 7 = 2048 bytes. In the last two cases a
    // trailing space encodes to "%20", so 2044 + 3 = 2047 is taken and 2045 + 3 = 2048 is not.
    const std::vector<LimitCase> cases = {
        {"host of 255", "http://" + host255 + "/", true},
        {"host of 256", "http://" + host255 + "h/", false},
        {"path of 2047", "http://h" + pathOf(2047), true},
        {"path of 2048", "http://h" + pathOf(2048), false},
        {"fragment counts in the path", "http://h" + pathOf(2040) + "#" + std::string(7, 'f'), false},
        {"user name of 127", "http://" + std::string(127, 'u') + "@h/", true},
        {"user name of 128", "http://" + std::string(128, 'u') + "@h/", false},
        {"password of 127", "http://u:" + std::string(127, 'p') + "@h/", true},
        {"password of 128", "http://u:" + std::string(128, 'p') + "@h/", false},
        {"no scheme", "www.baidu.com/s?wd=a", false},
        {"empty host", "http:///s", false},
        {"port zero", "http://h:0/", false},
        {"port too large", "http://h:65536/", false},
        {"port not a number", "http://h:8o/", false},
        {"space in host", "http://h h/", false},
        {"CR LF in host", "http://h\r\nX: y/", false},
        {"unclosed IPv6 literal", "http://[::1/", false},
        {"other scheme", "ftp://h/", false},
        // What counts is the path as it would go out.
        {"path of 2047 once encoded", "http://h" + pathOf(2044) + " ", true},
        {"path of 2048 once encoded", "http://h" + pathOf(2045) + " ", false},
    };
    // Unlike splitUrl, requestTargetForUrl gives no target for port 0 or for a scheme other than
    // http or https.
    for (const LimitCase& c : cases)
        EXPECT_EQ(requestTargetForUrl(c.url).has_value(), c.splits) << c.name;
}

TEST(RequestTarget, AWholeUrlIsEncodedOnceAndCutBeforeItsFragment)
{
    // Each target lists scheme, host, port, user name, password and the path that is sent.
    const struct {
        std::string url;
        RequestTarget target;
    } cases[] = {
        {"HTTP://user:pa:ss@127.0.0.1:8080/s?wd=a#frag#more", {"http", "127.0.0.1", 8080, "user", "pa:ss", "/s?wd=a"}},
        {"https://example.com", {"https", "example.com", 443, "", "", "/"}},
        {"http://[::1]:81?wd=x", {"http", "[::1]", 81, "", "", "/?wd=x"}},
        {"http://h/a b?q=<" + test::gbk(u8"手") + ">#x y", {"http", "h", 80, "", "", "/a%20b?q=%3C%CA%D6%3E"}},
        // Escapes and dot segments are the address's own: they stay as
        // they are.
        {"http://h/s?wd=%CA%d6%2f", {"http", "h", 80, "", "", "/s?wd=%CA%d6%2f"}},
        {"http://h/a/../b/./c//d", {"http", "h", 80, "", "", "/a/../b/./c//d"}},
    };
    // Bytes a URL may not carry raw are encoded, such as a space to "%20", "<" to "%3C" and the
    // GBK bytes. Existing escapes, even a lower-case "%d6", and dot segments pass unchanged, and
    // the fragment is cut.
    for (const auto& c : cases)
        EXPECT_EQ(requestTargetForUrl(c.url), c.target) << c.url;
}

TEST(SearchAddress, AKeywordsTargetIsThatOfItsWholeUrl)
{
    // The address is split and encoded once, and each keyword added to it;
    // the target must be the one its whole URL would give.
    const std::vector<std::string> prefixes = {
        std::string(prefix), "HTTPS://user:pw@[::1]:8443/s?ie=gbk&wd=",
        "http://h/a b/s?wd=", // encoded with the address
        "http://h/s#top?wd=", // the keyword lands in the fragment: never sent
    };
    // The keywords cover the empty one, a trailing CRLF to drop, an embedded CRLF with header
    // text, '#', query delimiters, a ready-made escape and high bytes.
    const std::vector<std::string> keywords = {
        "", "abc", test::gbk(u8"手机价格") + "\r\n", "a b\r\nHost: x", "abc#def", "a&b=c+d", "%41", "\x80\xFF",
    };
    for (const std::string& p : prefixes) {
        const SearchAddress address(p);
        for (const std::string& keyword : keywords) {
            for (TextEncoding encoding : {TextEncoding::gbk, TextEncoding::utf8}) {
                const std::optional<RequestTarget> target = address.targetFor(keyword, encoding);
                ASSERT_TRUE(target) << p << " " << keyword;
                // The reference pastes the encoded keyword onto the raw prefix and splits the
                // whole URL, so the prepared address and the whole URL must give the same target.
                EXPECT_EQ(*target, requestTargetForUrl(p + queryValueOf(keyword, encoding))) << p << " " << keyword;
            }
        }
    }
    // With '#' before "wd=", every keyword lands after the fragment, so only "/s" is sent.
    EXPECT_EQ(SearchAddress("http://h/s#top?wd=").targetFor("abc")->objectName, "/s");
}

TEST(SearchAddress, AKeywordNeverChangesTheHost)
{
    // Pasted after an address without a path, it would have become part of
    // the host (or the port, or the user name); it goes into the path.
    const std::pair<std::string, std::string> cases[] = {
        {"@evil.example", "/%40evil.example"},
        {":8080", "/%3A8080"},
        {".evil.example", "/.evil.example"},
        {"/x@evil.example", "/%2Fx%40evil.example"},
    };
    for (const auto& [keyword, objectName] : cases) {
        const std::optional<RequestTarget> target = SearchAddress("http://h").targetFor(keyword);
        ASSERT_TRUE(target) << keyword;
        // Host h, port 80 and an empty user name hold in every case; for example "@evil.example"
        // becomes the path "/%40evil.example".
        EXPECT_EQ(target->host, "h") << keyword;
        EXPECT_EQ(target->port, 80) << keyword;
        EXPECT_EQ(target->userName, "") << keyword;
        EXPECT_EQ(target->objectName, objectName) << keyword;
    }
}

TEST(SearchAddress, TheKeywordCountsEncodedTowardsThePathLimit)
{
    const SearchAddress address(prefix); // its path with query: "/s?wd=", 6 bytes
    // 6 + 2041 = 2047 is built and 6 + 2042 = 2048 is not, and the trailing CRLF is dropped before
    // counting. In the last case '#' encodes to "%23", so 2040 + 3 + 1 + 6 = 2050, over the limit.
    const struct {
        const char* name;
        std::string keyword;
        bool built;
    } cases[] = {
        {"path of 2047", std::string(2041, 'k'), true},
        {"path of 2048", std::string(2042, 'k'), false},
        {"the line break is no part of it", std::string(2041, 'k') + "\r\n", true},
        {"high bytes count three each", std::string(680, '\xCA'), true}, // 6 + 2040
        {"high bytes over the limit", std::string(681, '\xCA'), false},  // 6 + 2043
        {"a fragment counts", std::string(2040, 'k') + "#f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(address.targetFor(c.keyword).has_value(), c.built) << c.name;
}

TEST(SearchAddress, AnAddressThatCannotBeFetchedGivesNoTarget)
{
    // No target comes from a missing scheme, from ftp, from an empty host before ":80" or from a
    // 256-byte host.
    const std::vector<std::string> addresses = {
        "www.baidu.com/s?wd=", "ftp://h/s?wd=", "http://:80/s?wd=", "http://" + std::string(256, 'h') + "/s?wd="};
    for (const std::string& address : addresses)
        EXPECT_FALSE(SearchAddress(address).targetFor("a")) << address;
}

} // namespace
} // namespace kw
