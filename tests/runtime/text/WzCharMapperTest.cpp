#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/WzPlatformText.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/text/WzString.h"

namespace wzcharmappertest {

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
    EXPECT_EQ(WzCharMapper::codePageToUnicode(0x93FA, kCodePageAnsi932, ch), eOk);
    EXPECT_EQ(ch, u'\u65E5');

    std::uint16_t code = 0;
    EXPECT_EQ(WzCharMapper::unicodeToCodePage(u'\u00E4', kCodePageAnsi1252, code), eOk);
    EXPECT_EQ(code, 0xE4);
    EXPECT_EQ(WzCharMapper::unicodeToCodePage(u'\u65E5', kCodePageAnsi932, code), eOk);
    EXPECT_EQ(code, 0x93FA);
    EXPECT_EQ(WzCharMapper::unicodeToCodePage(u'\u4E2D', kCodePageAnsi1252, code), eCodepageNotFound);
    // Best-fit substitutes are not codes: the code must convert back.
    EXPECT_EQ(WzCharMapper::unicodeToCodePage(u'\u0100', kCodePageAnsi1252, code), eCodepageNotFound);
}

// The Western page answers the characters it holds at their own codes
// without the platform's converter: each character from U+0080 to U+00FF is
// its own code exactly when the converter converts it to that byte and back.
TEST(WzCharMapper, WesternOwnCodesAreTheConvertersOwn)
{
    for (char16_t ch = 0x80; ch <= 0xFF; ++ch)
    {
        char bytes[2] = {};
        char16_t back[2] = {};
        const bool converterOwn = wz::platform::wideToMultiByte(1252, &ch, 1, bytes, 2) == 1 &&
                                  static_cast<std::uint8_t>(bytes[0]) == ch &&
                                  wz::platform::multiByteToWide(1252, bytes, 1, back, 2) == 1 && back[0] == ch;
        std::uint16_t code = 0;
        const bool mapperOwn =
            WzCharMapper::unicodeToCodePage(ch, kCodePageAnsi1252, code, false) == eOk && code == ch;
        EXPECT_EQ(mapperOwn, converterOwn) << std::hex << int(ch);
    }
}

TEST(WzCharMapper, IdsFoldOntoTheirEntries)
{
    EXPECT_EQ(WzCharMapper::foldId(kCodePageDos932), kCodePageAnsi932);
    EXPECT_EQ(WzCharMapper::foldId(kCodePageGb2312), kCodePageAnsi936);
    EXPECT_EQ(WzCharMapper::foldId(kCodePageSystem), kCodePageUndefined);
    EXPECT_EQ(WzCharMapper::foldId(static_cast<WzCodePageId>(-7)), kCodePageUndefined);
    EXPECT_EQ(WzCharMapper::windowsCodePage(kCodePageSystem), WzCharMapper::systemAnsiCodePage());
    EXPECT_EQ(WzCharMapper::windowsCodePage(kCodePageAnsi1251), 1251);
    EXPECT_EQ(toWide(kCodePageDos932, "\x93\xFA"), toWide(kCodePageAnsi932, "\x93\xFA"));
    EXPECT_TRUE(WzCharMapper::isCodePageAvailable(kCodePageAscii));
    EXPECT_TRUE(WzCharMapper::isLeadByte(0x93, kCodePageAnsi932));
    EXPECT_FALSE(WzCharMapper::isLeadByte(0x41, kCodePageAnsi932));
    EXPECT_FALSE(WzCharMapper::isLeadByte(0x93, kCodePageAnsi1252));
}

TEST(WzCharMapper, SystemCodePageIsASettingNotTheLocale)
{
    EXPECT_EQ(WzCharMapper::systemAnsiCodePage(), 1252);
    EXPECT_EQ(toWide(kCodePageSystem, "\xC4"), u"\u00C4");
    WzCharMapper::setSystemAnsiCodePage(1251);
    EXPECT_EQ(toWide(kCodePageSystem, "\xC4"), u"\u0414");
    WzCharMapper::setSystemAnsiCodePage(1252);
}

TEST(WzCharMapper, EscapesInEightBitText)
{
    EXPECT_EQ(toWide(kCodePageAnsi1252, "a\\U+00E9b"), u"a\u00E9b");
    EXPECT_EQ(toWide(kCodePageAnsi1252, "\\u+4e2d"), u"\u4E2D");
    EXPECT_EQ(toWide(kCodePageAnsi1252, "\\M+193FA"), u"\u65E5");  // digit 1: code page 932
    EXPECT_EQ(toWide(kCodePageAnsi1252, "\\U+00G1"), u"\\U+00G1");   // not hexadecimal: plain text
    EXPECT_EQ(toWide(kCodePageAnsi1252, "\\U+00E9", 5), u"\\U+00");  // escape cut by the length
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
    EXPECT_EQ(hidden.getLength(), 12);
    EXPECT_FALSE(hidden == WzString(u"LAYER"));
    // The wide decoder of escapes likewise.
    const WzString decoded = WzCharMapper::decodeUnicodeEscapes(WzString(u"LAYER\\U+0000HIDDEN"));
    EXPECT_EQ(decoded.getLength(), 12);
    EXPECT_EQ(std::u16string(decoded.chars(), 12), u"LAYER\uFFFDHIDDEN");
}

// Whole texts convert through tables cached per code page; they must give
// what the per-character rules give, written out here from the single-
// character operations: every byte alone in every code page, every
// double-byte code of the double-byte code pages, and every character of
// the basic plane back to 8-bit text.
TEST(WzCharMapper, WholeTextsConvertAsTheCharacterRulesSay)
{
    for (int id = 0; id <= kCodePageSystem; ++id) {
        const auto cp = static_cast<WzCodePageId>(id);
        if (cp == kCodePageUtf8) continue;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char bytes[] = {'x', static_cast<char>(b), 'y', 0};
            char16_t ch = 0;
            std::u16string expected = u"x";
            if (WzCharMapper::isLeadByte(static_cast<std::uint8_t>(b), cp)) {
                // A lead byte takes the next byte with it.
                continue;
            }
            expected += WzCharMapper::codePageToUnicode(static_cast<std::uint16_t>(b), cp, ch) == eOk && ch != 0 &&
                                ch != u'?'
                            ? ch
                            : static_cast<char16_t>(b);
            expected += u'y';
            EXPECT_EQ(toWide(cp, bytes), expected) << "id " << id << " byte " << b;
        }
    }
    const struct {
        WzCodePageId id;
        int digit;
    } doubleByte[] = {{kCodePageAnsi932, 1}, {kCodePageAnsi950, 2}, {kCodePageAnsi949, 3}, {kCodePageAnsi936, 5}};
    for (const auto& page : doubleByte) {
        std::string bytes;
        std::u16string expected;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            if (!WzCharMapper::isLeadByte(static_cast<std::uint8_t>(lead), page.id)) continue;
            for (int trail = 1; trail <= 0xFF; ++trail) {
                bytes += static_cast<char>(lead);
                bytes += static_cast<char>(trail);
                const auto code = static_cast<std::uint16_t>(lead * 256 + trail);
                char16_t ch = 0;
                if (WzCharMapper::codePageToUnicode(code, page.id, ch) == eOk && ch != 0 && ch != u'?') {
                    expected += ch;
                } else {
                    static const char16_t hex[] = u"0123456789ABCDEF";
                    expected += u"\\M+";
                    expected += static_cast<char16_t>(u'0' + page.digit);
                    for (int shift = 12; shift >= 0; shift -= 4) expected += hex[(code >> shift) & 0xF];
                }
            }
        }
        EXPECT_EQ(toWide(page.id, bytes.c_str(), static_cast<int>(bytes.size())), expected) << page.id;
    }
    for (WzCodePageId id : {kCodePageAnsi1252, kCodePageAnsi1251, kCodePageAnsi932, kCodePageAnsi936, kCodePageSystem,
                            kCodePageDos437}) {
        std::u16string wide;
        std::string expected;
        for (int c = 0x80; c <= 0xFFFF; ++c) {
            const auto ch = static_cast<char16_t>(c);
            wide += ch;
            std::uint16_t code = 0;
            if (WzCharMapper::unicodeToCodePage(ch, id, code, false) == eOk) {
                if (code > 0xFF) expected += static_cast<char>(code >> 8);
                expected += static_cast<char>(code & 0xFF);
            } else {
                static const char hex[] = "0123456789ABCDEF";
                expected += "\\U+";
                for (int shift = 12; shift >= 0; shift -= 4) expected += hex[(c >> shift) & 0xF];
            }
        }
        EXPECT_EQ(toBytes(id, wide.c_str(), static_cast<int>(wide.size())), expected) << id;
    }
}

// The system code page is a setting: whole-text conversions follow a change
// of it at once, in both directions.
TEST(WzCharMapper, WholeTextsFollowTheSystemCodePage)
{
    EXPECT_EQ(toWide(kCodePageSystem, "a\xC4"), u"a\u00C4");
    EXPECT_EQ(toBytes(kCodePageSystem, u"\u0414"), "\\U+0414");
    WzCharMapper::setSystemAnsiCodePage(1251);
    EXPECT_EQ(toWide(kCodePageSystem, "a\xC4"), u"a\u0414");
    EXPECT_EQ(toWide(kCodePageAscii, "a\xC4"), u"a\u0414");
    EXPECT_EQ(toBytes(kCodePageSystem, u"\u0414"), "\xC4");
    WzCharMapper::setSystemAnsiCodePage(932);
    EXPECT_EQ(toWide(kCodePageSystem, "\x93\xFA"), u"\u65E5");
    WzCharMapper::setSystemAnsiCodePage(1252);
    EXPECT_EQ(toWide(kCodePageSystem, "a\xC4"), u"a\u00C4");
    EXPECT_EQ(toWide(kCodePageSystem, "\x93\xFA"), u"\u201C\u00FA");
}

TEST(WzCharMapper, DoubleByteCodeWithoutACharacterBecomesAnEscape)
{
    // 0x85 0x40 is an unassigned double-byte code in code page 932.
    EXPECT_EQ(toWide(kCodePageAnsi932, "\x85\x40"), u"\\M+18540");
    // A lead byte at the end of the text stands alone.
    EXPECT_EQ(toWide(kCodePageAnsi932, "a\x93").substr(0, 1), u"a");
    EXPECT_EQ(toWide(kCodePageAnsi932, "a\x93").size(), 2u);
}

// Appending into a string gives what the plain conversion gives, keeps the
// text before, leaves other holders of a shared text alone, and survives
// conversions that grow past the room made for one unit per byte.
TEST(WzCharMapper, AppendingToAStringConvertsLikeThePlainConversion)
{
    std::string manyEscapes;
    for (int i = 0; i < 3000; ++i) manyEscapes += "\x85\x40";
    struct Case
    {
        WzCodePageId id;
        std::string bytes;
    };
    const Case cases[] = {
        {kCodePageAnsi1252, "a\xE9" "b"},
        {kCodePageAnsi1252, "x\\U+4E2Dy\\M+193FA"},
        {kCodePageAnsi932, "\x85\x40"},
        {kCodePageAnsi932, "a\x93"},
        {kCodePageAnsi932, manyEscapes},
        {kCodePageUtf8, "\xE4\xB8\xAD\xF0\x9F\x98\x80\xC0"},
        {kCodePageAnsi1251, std::string(700, '\xC4')},
        {kCodePageAnsi1252, ""},
    };
    for (const Case& c : cases)
    {
        const int n = static_cast<int>(c.bytes.size());
        const std::u16string expected = toWide(c.id, c.bytes.data(), n);
        for (const char16_t* prefix : {u"", u"pre\u00E9"})
        {
            WzString text(prefix);
            const WzString shared = text;
            const std::u16string before(prefix);
            if (n > 0) WzCharMapper::appendMultiByteToWide(c.id, c.bytes.data(), n, text);
            ASSERT_EQ(text.getLength(), static_cast<int>(before.size() + expected.size())) << c.bytes.substr(0, 16);
            EXPECT_EQ(std::u16string(text.chars(), static_cast<std::size_t>(text.getLength())), before + expected);
            EXPECT_EQ(text.chars()[text.getLength()], u'\0');
            EXPECT_EQ(std::u16string(shared.chars(), static_cast<std::size_t>(shared.getLength())), before);
        }
    }
    // Twice into one text, the second run after the first.
    WzString both;
    both.writableBuffer(16);
    WzCharMapper::appendMultiByteToWide(kCodePageAnsi932, "\x93\xFA", 2, both);
    WzCharMapper::appendMultiByteToWide(kCodePageAnsi932, "\x85\x40z", 3, both);
    EXPECT_EQ(std::u16string(both.chars(), static_cast<std::size_t>(both.getLength())), u"\u65E5\\M+18540z");
}

TEST(WzCharMapper, Utf8BothWays)
{
    EXPECT_EQ(toBytes(kCodePageUtf8, u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(toWide(kCodePageUtf8, "\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(toBytes(kCodePageUtf8, u"a\u00E9\u4E2D"), "a\xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(toWide(kCodePageUtf8, "a\xC3\xA9\xE4\xB8\xAD"), u"a\u00E9\u4E2D");
    // A lone surrogate has no UTF-8 form: each becomes U+FFFD.
    const char16_t lone[] = {0xDC00, 0xDC00, 0};
    EXPECT_EQ(toBytes(kCodePageUtf8, lone), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // A truncated sequence becomes one U+FFFD.
    EXPECT_EQ(toWide(kCodePageUtf8, "\xC3"), u"\uFFFD");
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


// The cached tables are built on first use, rows of double-byte codes and
// pages of the other direction one by one: threads that convert at once from
// cold tables must each get the whole, same answer (and race on nothing, as
// ThreadSanitizer checks).
TEST(WzCharMapperThreadSafetyTest, ConcurrentConversionsFromColdTables)
{
    const WzCodePageId ids[] = {kCodePageAnsi932, kCodePageAnsi936, kCodePageAnsi949, kCodePageAnsi950,
                                kCodePageAnsi1252, kCodePageSystem};
    std::string bytes;
    for (int lead = 0x81; lead <= 0xFE; lead += 3)
        for (int trail = 0x40; trail <= 0xFE; trail += 7) {
            bytes += static_cast<char>(lead);
            bytes += static_cast<char>(trail);
            bytes += 'a';
        }
    std::vector<std::u16string> wide(std::size(ids));
    std::vector<std::string> narrow(std::size(ids));
    for (std::size_t k = 0; k < std::size(ids); ++k) {
        wide[k] = toWide(ids[k], bytes.c_str());
        narrow[k] = toBytes(ids[k], wide[k].c_str(), static_cast<int>(wide[k].size()));
    }
    for (int round = 0; round < 3; ++round) {
        WzCharMapper::uninitialize();
        std::vector<int> failures(8, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                for (std::size_t j = 0; j < std::size(ids); ++j) {
                    const std::size_t k = (j + static_cast<std::size_t>(t)) % std::size(ids);
                    if (toWide(ids[k], bytes.c_str()) != wide[k]) ++failures[t];
                    if (toBytes(ids[k], wide[k].c_str(), static_cast<int>(wide[k].size())) != narrow[k]) ++failures[t];
                }
            });
        }
        for (std::thread& th : threads) th.join();
        for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "round " << round << " thread " << t;
    }
    WzCharMapper::initialize();
}
} // namespace wzcharmappertest

namespace wzcharmappertest {

TEST(WzCharMapper, CodePageNamesIgnoreCase)
{
    struct Case { const char16_t* name; WzCodePageId id; };
    const Case cases[] = {{u"ansi_1252", kCodePageAnsi1252}, {u"ANSI_1252", kCodePageAnsi1252},
                          {u"Ansi_1251", kCodePageAnsi1251}, {u"UTF_8", kCodePageUtf8},
                          {u"dos437", kCodePageDos437},      {u"ansi_125", kCodePageUndefined},
                          {u"ansi_12520", kCodePageUndefined}, {u"", kCodePageUndefined}};
    for (const Case& c : cases)
        EXPECT_EQ(WzCharMapper::codePageIdByName(WzString(c.name)), c.id);
}

TEST(WzCharMapper, CharacterSetsOfCharactersFollowTheCodePagesThatHoldThem)
{
    struct Case { char16_t ch; int charset; };
    const Case cases[] = {
        {u'A', 0}, {u'\u00E9', 0}, {u'\u20AC', 0},         // Western code page: no particular set
        {u'\u0142', 238}, {u'\u0151', 238},                // Polish l with stroke, Hungarian o
        {u'\u0416', 204}, {u'\u03A9', 161},                // Cyrillic Zhe, Greek Omega
        {u'\u011F', 162}, {u'\u0131', 162},                // Turkish g with breve, dotless i
        {u'\u05D0', 177}, {u'\u0627', 178},                // the right-to-left sets agree
        {u'\u0101', 186}, {u'\u0E01', 222},                // Latvian a with macron, Thai
        {u'\u3042', 128}, {u'\u65E5', 128},                // Hiragana, an ideograph Japanese holds
        {u'\uAC00', 129}, {u'\u8FD9', 134},                // Hangul, a simplified-only ideograph
        {u'\u2603', 0}, {char16_t(0xD800), 0}, {u'\uFFFF', 0},    // no code page holds these
    };
    for (const Case& c : cases)
        EXPECT_EQ(WzCharMapper::charsetOfCharacter(c.ch), c.charset) << std::hex << int(c.ch);
    EXPECT_EQ(WzCharMapper::charsetOfCharacter(u'\u05D0'), WzCharMapper::rightToLeftCharset(u'\u05D0'));
}

} // namespace wzcharmappertest
