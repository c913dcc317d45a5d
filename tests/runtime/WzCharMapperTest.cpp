/*
 * Checks the conversion between code page bytes and UTF-16, for single characters and for whole
 * texts. Most tests go through toWide and toBytes, which wrap the two text converters and return
 * the result by value. The mapper keeps a system code page as shared state, so the test that
 * changes it must put it back for the others.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/WzCharMapper.h"
#include "runtime/WzResultCodes.h"
#include "runtime/WzString.h"

namespace wzcharmappertest {

// A length of 0 reads up to the terminator, a positive one stops after that many bytes, and a
// negative one gives an empty text.
std::u16string toWide(WzCodePageId id, const char* p, int n = 0)
{
    std::u16string out;
    WzCharMapper::multiByteToWide(id, p, n, out);
    return out;
}

std::string toBytes(WzCodePageId id, const char16_t* p, int n = 0)
{
    std::string out;
    WzCharMapper::wideToMultiByte(id, p, n, out);
    return out;
}

TEST(WzCharMapper, SingleCharacters)
{
    char16_t ch = 0;
    EXPECT_EQ(WzCharMapper::codePageToUnicode(0x41, kCodePageAnsi1252, ch), eOk);
    EXPECT_EQ(ch, u'A');
    EXPECT_EQ(WzCharMapper::codePageToUnicode(0xE4, kCodePageAnsi1252, ch), eOk);
    EXPECT_EQ(ch, u'\u00E4');
    // A double-byte code is passed as one number with the lead byte in the high half: bytes 93 FA
    // become 0x93FA.
    EXPECT_EQ(WzCharMapper::codePageToUnicode(0x93FA, kCodePageAnsi932, ch), eOk);
    EXPECT_EQ(ch, u'\u65E5');

    std::uint16_t code = 0;
    EXPECT_EQ(WzCharMapper::unicodeToCodePage(u'\u00E4', kCodePageAnsi1252, code), eOk);
    EXPECT_EQ(code, 0xE4);
    EXPECT_EQ(WzCharMapper::unicodeToCodePage(u'\u65E5', kCodePageAnsi932, code), eOk);
    EXPECT_EQ(code, 0x93FA);
    // A character the code page lacks is reported by the result code, whereas the text converter
    // writes an escape for it.
    EXPECT_EQ(WzCharMapper::unicodeToCodePage(u'\u4E2D', kCodePageAnsi1252, code), eCodepageNotFound);
    // Best-fit substitutes are not codes: the code must convert back.
    EXPECT_EQ(WzCharMapper::unicodeToCodePage(u'\u0100', kCodePageAnsi1252, code), eCodepageNotFound);
}

TEST(WzCharMapper, IdsFoldOntoTheirEntries)
{
    EXPECT_EQ(WzCharMapper::foldId(kCodePageDos932), kCodePageAnsi932);
    EXPECT_EQ(WzCharMapper::foldId(kCodePageGb2312), kCodePageAnsi936);
    // The system id has no entry of its own and folds to undefined, just like an id out of range.
    // Only windowsCodePage resolves it, through the current setting.
    EXPECT_EQ(WzCharMapper::foldId(kCodePageSystem), kCodePageUndefined);
    EXPECT_EQ(WzCharMapper::foldId(static_cast<WzCodePageId>(-7)), kCodePageUndefined);
    EXPECT_EQ(WzCharMapper::windowsCodePage(kCodePageSystem), WzCharMapper::systemAnsiCodePage());
    EXPECT_EQ(WzCharMapper::windowsCodePage(kCodePageAnsi1251), 1251);
    EXPECT_EQ(toWide(kCodePageDos932, "\x93\xFA"), toWide(kCodePageAnsi932, "\x93\xFA"));
    EXPECT_TRUE(WzCharMapper::isCodePageAvailable(kCodePageAscii));
    EXPECT_TRUE(WzCharMapper::isLeadByte(0x93, kCodePageAnsi932));
    EXPECT_FALSE(WzCharMapper::isLeadByte(0x41, kCodePageAnsi932));
    // Whether a byte leads a pair depends on the code page: 0x93 does in 932 but is a complete
    // character in 1252.
    EXPECT_FALSE(WzCharMapper::isLeadByte(0x93, kCodePageAnsi1252));
}

TEST(WzCharMapper, SystemCodePageIsASettingNotTheLocale)
{
    // The test relies on 1252 being set when it starts.
    EXPECT_EQ(WzCharMapper::systemAnsiCodePage(), 1252);
    EXPECT_EQ(toWide(kCodePageSystem, "\xC4"), u"\u00C4");
    WzCharMapper::setSystemAnsiCodePage(1251);
    EXPECT_EQ(toWide(kCodePageSystem, "\xC4"), u"\u0414");
    // The setting outlives this test, so it is restored for later ones. EXPECT lets the test run
    // on after a mismatch, so this line is reached even then.
    WzCharMapper::setSystemAnsiCodePage(1252);
}

TEST(WzCharMapper, EscapesInEightBitText)
{
    // The escape takes exactly four hexadecimal digits, so the b after them stays text although it
    // could be a digit itself.
    EXPECT_EQ(toWide(kCodePageAnsi1252, "a\\U+00E9b"), u"a\u00E9b");
    EXPECT_EQ(toWide(kCodePageAnsi1252, "\\u+4e2d"), u"\u4E2D");
    EXPECT_EQ(toWide(kCodePageAnsi1252, "\\M+193FA"), u"\u65E5");  // digit 1: code page 932
    EXPECT_EQ(toWide(kCodePageAnsi1252, "\\U+00G1"), u"\\U+00G1");   // not hexadecimal: plain text
    EXPECT_EQ(toWide(kCodePageAnsi1252, "\\U+00E9", 5), u"\\U+00");  // escape cut by the length
    // In the other direction, a character missing from the code page is written as an escape
    // instead of being lost.
    EXPECT_EQ(toBytes(kCodePageAnsi1252, u"x\u4E2D"), "x\\U+4E2D");
    EXPECT_EQ(toBytes(kCodePageAscii, u"\u4E2D"), "\\U+4E2D");
}

// An escape naming U+0000 would cut the text at the zero for every reader
// that stops there: it becomes U+FFFD in every escape form and code page.
TEST(WzCharMapper, EscapesNeverYieldTheZeroCharacter)
{
    struct Case
    {
        WzCodePageId id;
        const char* bytes;
        const char16_t* wide;
    };
    // The cases cover both letter cases of both escape forms, and several code page digits after
    // the M.
    const Case cases[] = {
        {kCodePageAnsi1252, "LAYER\\U+0000HIDDEN", u"LAYER\uFFFDHIDDEN"},
        {kCodePageAnsi1252, "LAYER\\u+0000HIDDEN", u"LAYER\uFFFDHIDDEN"},
        {kCodePageAnsi932, "\\U+0000x", u"\uFFFDx"},
        {kCodePageSystem, "\\U+0000", u"\uFFFD"},
        {kCodePageIso8859_1, "\\U+0000", u"\uFFFD"},
        {kCodePageAnsi1252, "a\\M+10000b", u"a\uFFFDb"},
        {kCodePageAnsi1252, "a\\m+50000b", u"a\uFFFDb"},
        {kCodePageAnsi936, "\\M+30000", u"\uFFFD"},
    };
    for (const Case& c : cases)
    {
        const std::u16string got = toWide(c.id, c.bytes);
        EXPECT_EQ(got, c.wide) << c.bytes;
        EXPECT_EQ(got.find(u'\0'), std::u16string::npos) << c.bytes;
    }
    // The string built from such bytes no longer equals the text before the escape.
    const WzString hidden("LAYER\\U+0000HIDDEN", kCodePageAnsi1252);
    // 5 characters before the escape, 1 replacement and 6 after it make 12. A text cut at a zero
    // would have 5.
    EXPECT_EQ(hidden.getLength(), 12);
    EXPECT_FALSE(hidden == WzString(u"LAYER"));
    // The wide decoder of escapes likewise.
    const WzString decoded = WzCharMapper::decodeUnicodeEscapes(WzString(u"LAYER\\U+0000HIDDEN"));
    EXPECT_EQ(decoded.getLength(), 12);
    // The explicit length makes the comparison cover all 12 characters, even if one of them were a
    // zero.
    EXPECT_EQ(std::u16string(decoded.chars(), 12), u"LAYER\uFFFDHIDDEN");
}

TEST(WzCharMapper, DoubleByteCodeWithoutACharacterBecomesAnEscape)
{
    // 0x85 0x40 is an unassigned double-byte code in code page 932.
    EXPECT_EQ(toWide(kCodePageAnsi932, "\x85\x40"), u"\\M+18540");
    // A lead byte at the end of the text stands alone.
    EXPECT_EQ(toWide(kCodePageAnsi932, "a\x93").substr(0, 1), u"a");
    // Only the count is checked, so the character that a lone lead byte turns into is left open.
    EXPECT_EQ(toWide(kCodePageAnsi932, "a\x93").size(), 2u);
}

TEST(WzCharMapper, Utf8BothWays)
{
    // The surrogate pair, two UTF-16 units, must be joined into one character of four bytes and
    // not converted unit by unit.
    EXPECT_EQ(toBytes(kCodePageUtf8, u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(toWide(kCodePageUtf8, "\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(toBytes(kCodePageUtf8, u"a\u00E9\u4E2D"), "a\xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(toWide(kCodePageUtf8, "a\xC3\xA9\xE4\xB8\xAD"), u"a\u00E9\u4E2D");
    // A lone surrogate has no UTF-8 form: each becomes U+FFFD.
    const char16_t lone[] = {0xDC00, 0xDC00, 0};
    EXPECT_EQ(toBytes(kCodePageUtf8, lone), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // A truncated sequence becomes one U+FFFD.
    EXPECT_EQ(toWide(kCodePageUtf8, "\xC3"), u"\uFFFD");
    // Here the length cuts the three-byte sequence after two bytes. Both are covered by a single
    // U+FFFD.
    EXPECT_EQ(toWide(kCodePageUtf8, "\xE4\xB8", 2), u"\uFFFD");
}

TEST(WzCharMapper, LengthLimitsAndNullInput)
{
    EXPECT_EQ(toWide(kCodePageAnsi1252, "abcdef", 3), u"abc");
    EXPECT_EQ(toWide(kCodePageAnsi1252, nullptr), u"");
    EXPECT_EQ(toBytes(kCodePageAnsi1252, u"abcdef", 2), "ab");
    EXPECT_EQ(toBytes(kCodePageAnsi1252, nullptr), "");
    EXPECT_EQ(toWide(kCodePageAnsi1252, "ab", -1), u"");
}

} // namespace wzcharmappertest
