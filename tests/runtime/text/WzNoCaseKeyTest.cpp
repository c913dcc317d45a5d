#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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
