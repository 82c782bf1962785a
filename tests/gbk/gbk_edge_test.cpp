// How GBK bytes are shown by the widgets, piece by piece, and how what the
// user typed is read back.
#include "gui/gbk_edge.h"
#include "text/gbk_texts.h"

#include <gtest/gtest.h>

#include <random>

namespace kw {
namespace {

TEST(GbkDisplay, AppendedPiecesShowAsTheWholeTextWould)
{
    // A box shows a write and then each append on its own; what it shows
    // must be what the whole text shows as, also where a CR LF is split
    // between two appends. Pieces are whole characters, as the program's
    // appends are.
    static const std::vector<std::string> pieces{"\r",   "\n",   "\r\n",     "a",        " ",
                                                 "\x7f", "\x01", "\xb0\xa1", "\xa1\x40", "\xfe\xfe"};
    std::mt19937 rng(4286);
    auto randomText = [&] {
        Text text;
        for (std::size_t i = std::uniform_int_distribution<std::size_t>(0, 12)(rng); i > 0; --i)
            text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
        return text;
    };
    for (LineBreaks breaks : {LineBreaks::single, LineBreaks::multi}) {
        for (int round = 0; round < 2000; ++round) {
            Text whole = randomText();
            QString shown = gbkToDisplay(whole, breaks);
            for (int appends = round % 4; appends > 0; --appends) {
                const Text more = randomText();
                shown += appendedToDisplay(more, whole.ends_with('\r') && more.starts_with('\n'), breaks);
                whole += more;
            }
            ASSERT_EQ(shown, gbkToDisplay(whole, breaks)) << "round " << round;
        }
    }
}

TEST(GbkDisplay, WhatTheUserTypedIsReadBackAsGbk)
{
    EXPECT_EQ(displayToGbk(QString::fromUtf8("手机\n价格"), LineBreaks::multi), "\xca\xd6\xbb\xfa\r\n\xbc\xdb\xb8\xf1");
    EXPECT_EQ(displayToGbk(QString::fromUtf8("a\u2029b\u2028c"), LineBreaks::multi), "a\r\nb\r\nc");
    EXPECT_EQ(displayToGbk(QString::fromUtf8("W\u00f6rter"), LineBreaks::single), "W?rter");
}

TEST(GbkDisplay, LineBreaksFollowTheKindOfControl)
{
    EXPECT_EQ(gbkToDisplay("a\r\nb\rc\nd", LineBreaks::multi), QString("a\nb\nc\nd"));
    EXPECT_EQ(gbkToDisplay("a\r\nb", LineBreaks::single), QString("a b"));
    EXPECT_EQ(gbkToDisplay(gbk::RelatedMarker, LineBreaks::single), QString::fromUtf8("相关搜索"));
    EXPECT_EQ(displayToGbk(QString("a\nb"), LineBreaks::multi), "a\r\nb");
    EXPECT_EQ(displayToGbk(QString("a\nb"), LineBreaks::single), "a\nb");
}

} // namespace
} // namespace kw
