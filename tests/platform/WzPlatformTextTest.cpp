#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utf16.h>

#include <clocale>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// ICU's own answer, from a collator opened here as the platform layer opens
// its own: the order compareNoCase must give whichever path it takes.
int icuOrder(const std::u16string& a, const std::u16string& b)
{
    struct Close
    {
        void operator()(UCollator* p) const { ucol_close(p); }
    };
    static const std::unique_ptr<UCollator, Close> coll = [] {
        UErrorCode err = U_ZERO_ERROR;
        UCollator* p = ucol_open("", &err);
        ucol_setStrength(p, UCOL_SECONDARY);
        return std::unique_ptr<UCollator, Close>(p);
    }();
    const int r = ucol_strcoll(coll.get(), reinterpret_cast<const UChar*>(a.c_str()), -1,
                               reinterpret_cast<const UChar*>(b.c_str()), -1);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

TEST(WzPlatformText, CompareNoCaseOrdersAsTheRootCollation)
{
    // Every pair of printable ASCII characters, alone and before a common
    // tail, and each against the empty text.
    std::vector<std::u16string> singles;
    for (char16_t c = 0x20; c <= 0x7E; ++c) singles.push_back(std::u16string(1, c));
    for (const std::u16string& a : singles)
    {
        EXPECT_EQ(compareNoCase(a.c_str(), u""), icuOrder(a, u"")) << int(a[0]);
        for (const std::u16string& b : singles)
        {
            ASSERT_EQ(compareNoCase(a.c_str(), b.c_str()), icuOrder(a, b)) << int(a[0]) << " " << int(b[0]);
            const std::u16string x = a + u"Door", y = b + u"dOOR";
            ASSERT_EQ(compareNoCase(x.c_str(), y.c_str()), icuOrder(x, y)) << int(a[0]) << " " << int(b[0]);
        }
    }
    // Random names over an alphabet that makes common prefixes, case pairs,
    // punctuation, digits, prefixes of each other, control characters (ICU
    // ignores them) and letters beyond ASCII likely.
    const std::u16string alphabet = u"aAbBzZ09_- .$|*~`^\t\u00e4\u00c4\u0130\u0131\u0301\x01";
    std::mt19937 random(20240611u);
    auto name = [&] {
        std::u16string s;
        const int n = int(random() % 6);
        for (int i = 0; i < n; ++i) s += alphabet[random() % alphabet.size()];
        return s;
    };
    for (int i = 0; i < 200000; ++i)
    {
        const std::u16string a = name(), b = i % 3 == 0 ? a + name() : name();
        ASSERT_EQ(compareNoCase(a.c_str(), b.c_str()), icuOrder(a, b)) << i;
        ASSERT_EQ(compareNoCase(b.c_str(), a.c_str()), icuOrder(b, a)) << i;
    }
}

// Code units past ASCII whose low byte is a printable ASCII character, DEL
// and the Latin-1 range take ICU's order, beside ASCII and at a text's end.
TEST(WzPlatformText, CompareNoCaseOfCodeUnitsPastAsciiIsIcus)
{
    const char16_t* const units[] = {u"\u007F", u"\u0080", u"\u00A0", u"\u00C1", u"\u00FF", u"\u0141",
                                     u"\u0161", u"\u0120", u"\u2041", u"\uFF21", u"\uFF41"};
    const char16_t* const ascii[] = {u"", u"A", u"a", u" ", u"z", u"~"};
    const char16_t loneSurrogate[] = {0xD800, 0};
    std::vector<const char16_t*> all(std::begin(units), std::end(units));
    all.push_back(loneSurrogate);
    for (const char16_t* unit : all)
        for (const char16_t* plain : ascii)
        {
            const std::u16string u(unit), p(plain);
            for (const auto& [a, b] : {std::pair{u, p}, std::pair{p + u, p}, std::pair{u"a" + u, u"A" + p},
                                       std::pair{p + u + u"x", p + u"x"}})
            {
                ASSERT_EQ(compareNoCase(a.c_str(), b.c_str()), icuOrder(a, b)) << int(unit[0]) << " " << (p.empty() ? 0 : int(p[0]));
                ASSERT_EQ(compareNoCase(b.c_str(), a.c_str()), icuOrder(b, a)) << int(unit[0]) << " " << (p.empty() ? 0 : int(p[0]));
            }
        }
}

// A long common ASCII start followed by what only ICU orders: letters in
// and past the BMP that differ only in case, marks, ignorables, ends.
TEST(WzPlatformText, CompareNoCaseAfterACommonStartIsIcus)
{
    const std::u16string start[] = {u"", u"A", u"Layer-0_", std::u16string(4000, u'x') + u"Wall"};
    const std::u16string tails[] = {u"",
                                    u"a",
                                    u"A",
                                    u"\u00e4",
                                    u"\u00c4",
                                    u"a\u0301",
                                    u"a\u0300",
                                    u"\x01b",
                                    u"b",
                                    u"\U00010400",  // a capital letter past the BMP ...
                                    u"\U00010428",  // ... and its small form
                                    u"\U0001D400x",
                                    u"\U0001D401",
                                    std::u16string(1, char16_t(0xD800)),  // lone surrogates
                                    std::u16string(1, char16_t(0xDC00)) + u"a",
                                    u"\u0130",
                                    u"i",
                                    u"\u00df",
                                    u"ss",
                                    u"~\u00e9"};
    for (const std::u16string& s : start)
        for (const std::u16string& x : tails)
            for (const std::u16string& y : tails)
            {
                const std::u16string a = s + x, b = s + y;
                ASSERT_EQ(compareNoCase(a.c_str(), b.c_str()), icuOrder(a, b))
                    << s.size() << " " << (x.empty() ? 0 : int(x[0])) << " " << (y.empty() ? 0 : int(y[0]));
            }
}

// Texts with collation ranks compare as their ranks do; names of letters,
// digits and common punctuation have them, so lookups by name take them.
TEST(WzPlatformText, CollationRanksCompareAsCompareNoCase)
{
    std::vector<std::u16string> texts = {u"", u"AcDbEntity", u"ACDBENTITY", u"AcDbEntityX", u"Layer 0", u"layer-0",
                                         u"LAYER_0", u"Layer.0", u"~", u"`", u"$x", u"x$", u"a", u"A", u"b", u"Z"};
    const std::u16string alphabet = u"aAbBzZ09_- .$|*~`^'\"\t\x01\u00e4\u0301\x7f";
    std::mt19937 random(20261231u);
    for (int i = 0; i < 400; ++i)
    {
        std::u16string s;
        for (int n = int(random() % 6); n > 0; --n) s += alphabet[random() % alphabet.size()];
        texts.push_back(s);
    }
    std::vector<std::string> ranks;
    for (const std::u16string& t : texts)
    {
        unsigned char buffer[16];
        const int n = noCaseRanks(t.c_str(), buffer, int(sizeof buffer));
        ranks.push_back(n < 0 ? std::string("-") : std::string(reinterpret_cast<const char*>(buffer), std::size_t(n)));
    }
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(ranks[i].size(), texts[i].size()) << i;
    int nPairs = 0;
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = 0; j < texts.size(); ++j)
        {
            if (ranks[i] == "-" || ranks[j] == "-") continue;
            const int r = ranks[i].compare(ranks[j]);
            ASSERT_EQ(r < 0 ? -1 : (r > 0 ? 1 : 0), compareNoCase(texts[i].c_str(), texts[j].c_str())) << i << " " << j;
            ++nPairs;
        }
    EXPECT_GT(nPairs, 10000);
    // What ICU alone orders has none, nor has a text longer than the room.
    unsigned char room[8] = {};
    for (const char16_t* s : {u"\x01", u"a\x7f", u"\u00e4", u"a\u0301", u"Layer\t", u"ABCDEFGHI"})
        EXPECT_EQ(noCaseRanks(s, room, 8), -1) << int(s[0]);
    EXPECT_EQ(noCaseRanks(u"ABCDEFGH", room, 8), 8);
    EXPECT_EQ(noCaseRanks(u"A", room, -1), -1);
    EXPECT_EQ(noCaseRanks(nullptr, room, 0), 0);
    EXPECT_EQ(noCaseRanks(u"", room, 0), 0);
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

// ASCII is mapped and classified without ICU: each unit of it, alone and
// between letters past ASCII (which ICU maps), answers what ICU answers.
TEST(WzPlatformText, AsciiCaseAndClassesAreIcus)
{
    for (char16_t c = 0; c < 0x80; ++c)
    {
        std::u16string upper = {u'\u00e0', c, u'\u0101'}, lower = {u'\u00c0', c, u'\u0100'};
        makeUpper(upper.data(), 3);
        makeLower(lower.data(), 3);
        EXPECT_EQ(upper, (std::u16string{u'\u00c0', char16_t(u_toupper(c)), u'\u0100'})) << int(c);
        EXPECT_EQ(lower, (std::u16string{u'\u00e0', char16_t(u_tolower(c)), u'\u0101'})) << int(c);
        EXPECT_EQ(isLetterOrDigit(c), u_isalnum(c) != 0) << int(c);
        EXPECT_EQ(isWideSpace(c), u_isUWhiteSpace(c) != 0) << int(c);
    }
}

// Kana, the ideographs and the Hangul syllables are mapped without ICU: every
// unit of the Basic Multilingual Plane outside the surrogates, mapped in one
// run each way, answers what ICU answers.
TEST(WzPlatformText, CaselessBlocksMapAsIcuDoes)
{
    std::u16string all;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF) all += char16_t(c);
    std::u16string upper = all, lower = all;
    makeUpper(upper.data(), static_cast<int>(upper.size()));
    makeLower(lower.data(), static_cast<int>(lower.size()));
    int wrong = 0;
    char16_t firstWrong = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        // A mapping to another length keeps the unit (see CaseMappingKeepsTheLength).
        const auto mapped = [&](UChar32 m) { return U16_LENGTH(m) == 1 ? char16_t(m) : all[i]; };
        if (upper[i] != mapped(u_toupper(all[i])) || lower[i] != mapped(u_tolower(all[i])))
            if (wrong++ == 0) firstWrong = all[i];
    }
    EXPECT_EQ(wrong, 0) << "first at U+" << std::hex << int(firstWrong);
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

TEST(WzPlatformText, LinesAreLaidOutForDisplayInVisualOrder)
{
    struct Case
    {
        const char16_t* logical;
        const char16_t* visual;
    } cases[] = {
        {u"", u""},
        {u"CLOSED 12", u"CLOSED 12"},
        // Hebrew runs are reversed inside a left-to-right line; numbers keep
        // their digits' order and join the run they follow.
        {u"\u05E9\u05DC\u05D5\u05DD", u"\u05DD\u05D5\u05DC\u05E9"},
        {u"abc \u05D0\u05D1 12", u"abc 12 \u05D1\u05D0"},
        {u"\u05D0 123 \u05D1", u"\u05D1 123 \u05D0"},
        // Brackets inside a right-to-left run are mirrored.
        {u"\u05D0(\u05D1)\u05D2", u"\u05D2(\u05D1)\u05D0"},
        // Arabic letters take their joining forms (seen initial, lam-alef
        // final as one ligature, meem isolated) and the word is reversed.
        {u"\u0633\u0644\u0627\u0645", u"\uFEE1\uFEFC\uFEB3"},
        // Directional marks are not drawn.
        {u"a\u200Fb", u"ab"},
    };
    for (const Case& c : cases)
    {
        const std::u16string in(c.logical);
        std::u16string out(u"stale");
        ASSERT_TRUE(wz::platform::layoutForDisplay(in.data(), int(in.size()), out));
        EXPECT_EQ(out, std::u16string(c.visual)) << in.size();
    }
    // Lone surrogates and a long line come back whole, in some order.
    std::u16string odd = std::u16string(1, char16_t(0xD800)) + u"\u05D0" + std::u16string(1, char16_t(0xDC00));
    odd += std::u16string(100000, u'\u05D1');
    std::u16string out;
    ASSERT_TRUE(wz::platform::layoutForDisplay(odd.data(), int(odd.size()), out));
    EXPECT_EQ(out.size(), odd.size());
    std::u16string none(u"x");
    EXPECT_FALSE(wz::platform::layoutForDisplay(nullptr, 3, none));
    EXPECT_TRUE(none.empty());
}

} // namespace wzplatformtexttest
