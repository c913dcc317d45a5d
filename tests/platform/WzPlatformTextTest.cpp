#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/WzPlatformText.h"

namespace wzplatformtexttest {

using namespace wz::platform;

TEST(WzPlatformText, CompareNoCaseIsIndependentOfTheProcessLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // In a Turkish locale "I" and "i" are different letters; the comparison
    // here must not follow the process locale.
    std::setlocale(LC_ALL, "tr_TR.UTF-8");
    EXPECT_EQ(compareNoCase(u"FILE", u"file"), 0);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(compareNoCase(u"\u00C4rger", u"\u00E4RGER"), 0);
    EXPECT_EQ(compareNoCase(nullptr, u""), 0);
    EXPECT_EQ(compareNoCase(u"abc", u"ABD"), -1);
    EXPECT_EQ(compareNoCase(u"abd", u"ABC"), 1);
}

TEST(WzPlatformText, CaseMappingKeepsTheLength)
{
    std::u16string s = u"i\u0131\u00DF\u00E0\u0101";
    makeUpper(s.data(), static_cast<int>(s.size()));
    EXPECT_EQ(s, u"II\u00DF\u00C0\u0100");
    makeLower(s.data(), static_cast<int>(s.size()));
    EXPECT_EQ(s, u"ii\u00DF\u00E0\u0101");
    // A lone surrogate is left alone.
    std::u16string lone = {0xD801, u'a'};
    makeUpper(lone.data(), 2);
    EXPECT_EQ(lone, (std::u16string{0xD801, u'A'}));
    makeUpper(nullptr, 3);
}

TEST(WzPlatformText, WideWhiteSpace)
{
    for (char16_t c : {u' ', u'\t', u'\n', u'\r', u'\v', u'\f', u'\u00A0', u'\u3000', u'\u2028'})
        EXPECT_TRUE(isWideSpace(c)) << static_cast<int>(c);
    for (char16_t c : {u'a', u'0', u'\0', u'_', u'\u200B'})
        EXPECT_FALSE(isWideSpace(c)) << static_cast<int>(c);
}

TEST(WzPlatformText, CodePageServices)
{
    EXPECT_TRUE(isValidCodePage(1252));
    EXPECT_TRUE(isValidCodePage(932));
    EXPECT_FALSE(isValidCodePage(12345));
    EXPECT_TRUE(isDBCSLeadByte(932, 0x81));
    EXPECT_FALSE(isDBCSLeadByte(1252, 0x81));
    char16_t w[2];
    EXPECT_EQ(multiByteToWide(1251, "\xC4", 1, w, 2), 1);
    EXPECT_EQ(w[0], u'\u0414');
    EXPECT_EQ(multiByteToWide(932, "\x93", 1, w, 2), 0);  // truncated double-byte character
    char b[2];
    EXPECT_EQ(wideToMultiByte(932, u"\u65E5", 1, b, 2), 2);
    EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x93);
    EXPECT_EQ(wideToMultiByte(1252, u"\u4E2D", 1, b, 2), 0);
    EXPECT_EQ(wideToMultiByte(12345, u"a", 1, b, 2), 0);
}

} // namespace wzplatformtexttest
