// GBK and Unicode: the conversions that let the program read UTF-8 pages and
// speak UTF-8 to the engine while it keeps GBK inside.
#include "support/gbk.h"
#include "text/gbk_unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

std::string utf8(std::u8string_view text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

TEST(GbkUnicode, Utf8BecomesGbkAndBack)
{
    for (const std::u8string_view text : {u8"", u8"ascii <a href=\"x\">", u8"手机价格", u8"python有什么用",
                                          u8"聩的，耳聩目瞽", u8"·—～‖…　", u8"āáǎàüê", u8"ΑΩаяぁン①Ⅻ", u8"齄鼢丂亐"}) {
        const std::string expectedGbk = test::gbk(text);
        EXPECT_EQ(utf8ToGbk(utf8(text)), expectedGbk) << utf8(text);
        EXPECT_EQ(gbkToUtf8(expectedGbk), utf8(text)) << utf8(text);
    }
}

TEST(GbkUnicode, WhatGbkCannotHoldIsMarked)
{
    const std::string mark(UnrepresentableInGbk);
    const struct {
        std::string utf8;
        std::string gbk;
    } cases[] = {
        {utf8(u8"a😀b"), "a" + mark + "b"},
        {utf8(u8"한국"), mark + mark},
        {utf8(u8"€"), mark}, // the code page's single byte 0x80 would break the double-byte stepping
        {utf8(u8"a\u00A0b"), "a b"},
        {"a\x80"
         "b",
         "a" + mark + "b"},                              // a lone continuation byte
        {"\xE6\x89", mark},                              // a sequence cut off at the end
        {"\xE6\x89z", mark + "z"},                       // ... or by an ASCII byte
        {"\xC0\xAF", mark + mark},                       // an overlong "/"
        {"\xED\xA0\x80", mark + mark + mark},            // a surrogate
        {"\xF4\x90\x80\x80", mark + mark + mark + mark}, // past the last character
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk) << c.utf8;
}

TEST(GbkUnicode, BytesThatAreNoGbkCharacterBecomeTheReplacementCharacter)
{
    const std::string replacement = utf8(u8"\uFFFD");
    EXPECT_EQ(gbkToUtf8("a\x80"
                        "b"),
              "a" + replacement + "b");
    EXPECT_EQ(gbkToUtf8("\xFF\xFF"), replacement + replacement);
    EXPECT_EQ(gbkToUtf8("\xB0"), replacement);        // a lead byte at the end
    EXPECT_EQ(gbkToUtf8("\xB0 "), replacement + " "); // a lead byte before a byte no character ends with
}

TEST(GbkUnicode, OneCharacterAtATime)
{
    Text out = "x";
    EXPECT_TRUE(appendGbkCharacter(out, U'中'));
    EXPECT_TRUE(appendGbkCharacter(out, U'\u00A0'));
    EXPECT_FALSE(appendGbkCharacter(out, U'\U0001F600'));
    EXPECT_FALSE(appendGbkCharacter(out, 0));
    EXPECT_EQ(out, "x" + test::gbk(u8"中") + " ");
}

} // namespace
} // namespace kw
