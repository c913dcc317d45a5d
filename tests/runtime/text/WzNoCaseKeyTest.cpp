#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/WzPlatformText.h"
#include "runtime/text/WzCodePage.h"
#include "runtime/text/WzNoCaseKey.h"
#include "runtime/text/WzString.h"

namespace wznocasekeytest {

// Texts that sit close together in the case-insensitive order, or where a
// byte-wise shortcut could part from the collation: case variants, a common
// start, prefixes of each other, spaces and punctuation (which the collation
// does not order as their codes do), control characters and other ignorable
// characters, letters past ASCII, combining marks, surrogates, the empty text.
std::vector<WzString> hostileTexts()
{
    const std::u16string parts[] = {u"",
                                    u"a",
                                    u"A",
                                    u"b",
                                    u"Z",
                                    u"0",
                                    u"9",
                                    u" ",
                                    u"  ",
                                    u"_",
                                    u"-",
                                    u".",
                                    u"'",
                                    u"~",
                                    u"`",
                                    u"^",
                                    u"|",
                                    u"$",
                                    u"*",
                                    u"\t",
                                    u"\x01",
                                    u"\x1f",
                                    u"\x7f",
                                    u"\u00ad",  // soft hyphen
                                    u"\u200b",  // zero width space
                                    u"\u00e4",
                                    u"\u00c4",
                                    u"a\u0301",
                                    u"\u00e1",
                                    u"\u0130",
                                    u"\u0131",
                                    u"i",
                                    u"\u00df",
                                    u"ss",
                                    u"\uff21",
                                    u"\U00010400",
                                    u"\U00010428",
                                    std::u16string(1, char16_t(0xD800)),
                                    u"Layer",
                                    u"LAYER",
                                    u"layer0",
                                    u"Lay",
                                    u"AcDbEntity",
                                    u"ACDBENTITY",
                                    u"AcDbEntityX",
                                    u"AcDb_Entity",
                                    u"AcDb Entity",
                                    u"AcDb-Entity",
                                    u"AcDbEntit\u00e9"};
    std::vector<WzString> out;
    for (const std::u16string& p : parts)
    {
        out.emplace_back(p.c_str(), int(p.size()));
        // The same part behind a common start and before a common end, and
        // behind a start that makes texts about as long as a key holds.
        const std::u16string behind = u"AcDb" + p, before = p + u"Door", longer = std::u16string(61, u'q') + p;
        out.emplace_back(behind.c_str(), int(behind.size()));
        out.emplace_back(before.c_str(), int(before.size()));
        out.emplace_back(longer.c_str(), int(longer.size()));
    }
    // Random names over an alphabet of the same troublemakers.
    const std::u16string alphabet = u"aAbBzZ09_- .$|~`^\t\x01\u00e4\u00c4\u0301\u00ad";
    std::mt19937 random(20261231u);
    for (int i = 0; i < 300; ++i)
    {
        std::u16string s;
        for (int n = int(random() % 7); n > 0; --n) s += alphabet[random() % alphabet.size()];
        out.emplace_back(s.c_str(), int(s.size()));
    }
    // Only the text before a zero unit counts; 8-bit text has no wide form
    // until it is read.
    out.emplace_back(u"Layer\0Z", 7);
    out.emplace_back(u"LAYER\0a", 7);
    out.emplace_back("LAYER_\xC4", kCodePageAnsi1252);
    out.emplace_back("layer_", kCodePageAnsi1252);
    return out;
}

int sign(int r)
{
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

TEST(WzNoCaseKey, ComparesAsCompareNoCaseForEveryPair)
{
    const std::vector<WzString> texts = hostileTexts();
    std::vector<WzNoCaseKey> keys;
    for (const WzString& t : texts) keys.emplace_back(t);
    const WzNoCaseKey unknown;
    int nUnequal = 0;
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = 0; j < texts.size(); ++j)
        {
            const int expected = sign(texts[i].compareNoCase(texts[j]));
            ASSERT_EQ(WzNoCaseKey::compare(texts[i], keys[i], texts[j], keys[j]), expected) << i << " " << j;
            // A key that knows nothing of its text answers the same.
            ASSERT_EQ(WzNoCaseKey::compare(texts[i], unknown, texts[j], keys[j]), expected) << i << " " << j;
            nUnequal += expected != 0;
        }
    // The set is not one class of equal texts.
    EXPECT_GT(nUnequal, int(texts.size() * texts.size() / 2));
}

} // namespace wznocasekeytest

namespace wznocasekeytest {

// A text for the generated pairs: mostly characters the byte-wise shortcut
// orders, now and then one it leaves to the collation (control characters,
// ignorable and combining characters, letters past ASCII, surrogates, a zero
// unit), with lengths gathered around the key's room.
std::u16string generatedText(std::mt19937& random)
{
    static const std::u16string onPath = u"aAbBcCiIsSzZ019 _-.,'~`^|$*()[]{}@#%&+=<>?!/\\:;\"";
    static const std::u16string offPath = {u'\x01', u'\t',    u'\x1f',  u'\x7f',  u'\u00ad', u'\u200b',
                                           u'\u00e4', u'\u00c4', u'\u0301', u'\u0130', u'\u0131', u'\u00df',
                                           u'\uff21', u'\xd800', u'\xdc00', u'\0'};
    const int lengths[] = {0, 1, 2, 3, 5, 8, 13, 60, 61, 62, 63, 64, 70};
    int n = lengths[random() % std::size(lengths)];
    if (random() % 2) n = int(random() % 9);
    std::u16string s;
    for (int i = 0; i < n; ++i)
    {
        if (random() % 23 == 0)
        {
            const char16_t c = offPath[random() % offPath.size()];
            s += c;
            if (c == u'\xd800' && random() % 2) s += u'\xdc00';  // a whole pair now and then
        }
        else
            s += onPath[random() % onPath.size()];
    }
    return s;
}

// The second text of a pair: close to the first (its case changed, cut,
// lengthened, one character replaced or put in) or another text altogether.
std::u16string companion(const std::u16string& a, std::mt19937& random)
{
    std::u16string b = a;
    const std::size_t at = a.empty() ? 0 : random() % a.size();
    switch (random() % 8)
    {
    case 0:
        for (char16_t& c : b)
            if (c < 0x80 && std::isalpha(int(c)) && random() % 2) c ^= 0x20;
        break;
    case 1: b.resize(at); break;
    case 2: b += generatedText(random).substr(0, 1 + random() % 3); break;
    case 3:
        if (!b.empty()) b[at] = generatedText(random).append(u"x")[0];
        break;
    case 4: b.insert(at, generatedText(random).substr(0, 1)); break;
    case 5: break;
    default: b = generatedText(random); break;
    }
    return b;
}

WzString asWzString(const std::u16string& s, std::mt19937& random)
{
    // Now and then the same text in 8-bit form, which has no wide form yet.
    bool bNarrow = random() % 8 == 0;
    for (char16_t c : s) bNarrow = bNarrow && c != 0 && c < 0x80;
    if (bNarrow) return WzString(std::string(s.begin(), s.end()).c_str(), kCodePageAnsi1252);
    return WzString(s.c_str(), int(s.size()));
}

TEST(WzNoCaseKey, ComparesAsCompareNoCaseForGeneratedPairs)
{
    std::mt19937 random(31122026u);
    const WzNoCaseKey unknown;
    int nRanked = 0, nMixed = 0, nUnequal = 0;
    for (int i = 0; i < 400000; ++i)
    {
        const std::u16string sa = generatedText(random), sb = companion(sa, random);
        const WzString a = asWzString(sa, random), b = asWzString(sb, random);
        const WzNoCaseKey ka(a), kb(b);
        const int expected = sign(a.compareNoCase(b));
        ASSERT_EQ(WzNoCaseKey::compare(a, ka, b, kb), expected) << i;
        ASSERT_EQ(WzNoCaseKey::compare(b, kb, a, ka), sign(b.compareNoCase(a))) << i;
        ASSERT_EQ(WzNoCaseKey::compare(a, unknown, b, kb), expected) << i;
        ASSERT_EQ(WzNoCaseKey::compare(a, ka, b, unknown), expected) << i;
        WzNoCaseKey kaCopy;
        kaCopy = ka;
        ASSERT_EQ(WzNoCaseKey::compare(a, kaCopy, b, kb), expected) << i;
        unsigned char ranks[64];
        const bool bRankedA = wz::platform::noCaseRanks(a.chars(), ranks, 62) >= 0;
        const bool bRankedB = wz::platform::noCaseRanks(b.chars(), ranks, 62) >= 0;
        nRanked += bRankedA && bRankedB;
        nMixed += bRankedA != bRankedB;
        nUnequal += expected != 0;
    }
    // Both kinds of pair are met often, and not only equal ones.
    EXPECT_GT(nRanked, 100000);
    EXPECT_GT(nMixed, 50000);
    EXPECT_GT(nUnequal, 100000);
}

} // namespace wznocasekeytest
