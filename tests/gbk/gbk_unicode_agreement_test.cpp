// The program's own GBK table, which reads pages and writes request lines,
// against the toolkit's GBK codec, which shows the program's texts: a
// keyword taken from a UTF-8 page must show as the characters it was.
#include "text/gbk_unicode.h"

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include <string>

namespace kw {
namespace {

bool isPrivateUse(char32_t c)
{
    return c >= 0xE000 && c <= 0xF8FF;
}

TEST(GbkUnicodeAgreement, EveryCharacterTheToolkitWritesInGbkIsWrittenTheSameWay)
{
    int compared = 0;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || isPrivateUse(c) || c == 0xA0 || c == 0x20AC)
            continue; // no characters; the code pages' private ones; the two the program writes otherwise
        const char16_t unit = static_cast<char16_t>(c);
        QStringEncoder encoder("GBK");
        const QByteArray theirs = encoder.encode(QStringView(&unit, 1));
        Text ours;
        const bool written = appendGbkCharacter(ours, c);
        if (encoder.hasError() || theirs.size() != 2) {
            EXPECT_FALSE(written) << "U+" << std::hex << static_cast<unsigned>(c);
            continue;
        }
        ++compared;
        EXPECT_EQ(ours, std::string(theirs.constData(), 2)) << "U+" << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_GT(compared, 21000); // GBK's characters, nearly all of them
}

TEST(GbkUnicodeAgreement, EveryGbkCharacterReadsTheSameWay)
{
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            QStringDecoder decoder("GBK");
            const QString theirs = decoder.decode(QByteArrayView(bytes, 2));
            if (decoder.hasError() || theirs.size() != 1 || isPrivateUse(theirs.at(0).unicode()))
                continue;
            const QByteArray expected = theirs.toUtf8();
            EXPECT_EQ(gbkToUtf8(std::string_view(bytes, 2)), std::string(expected.constData(), expected.size()))
                << std::hex << lead << " " << trail;
        }
    }
}

} // namespace
} // namespace kw
