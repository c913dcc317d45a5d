#include <gtest/gtest.h>

#include <string>

#include "runtime/text/WzWildcard.h"
#include "runtime/text/WzString.h"

namespace wildcard_test
{
struct Case
{
    const char16_t* pattern;
    const char16_t* name;
    bool matches;
};

// Backquote written as ` in the tables.
const Case kCases[] = {
    // Empty pattern and lone star.
    {u"", u"", true},
    {u"", u"a", false},
    {u"*", u"", true},
    {u"*", u"anything at all", true},
    {u"**", u"x", true},
    // Literals, case and prefixes.
    {u"ab*", u"ABC", true},
    {u"ab*", u"ab", true},
    {u"ab*", u"a", false},
    {u"Layer1", u"LAYER1", true},
    {u"Layer1", u"Layer12", false},
    {u"Layer1", u"Layer", false},
    // Star followed by plain text: the name must end with it.
    {u"*DWG", u"plan.dwg", true},
    {u"*DWG", u"dwg.plan", false},
    {u"*DWG", u"wg", false},
    {u"*abc", u"abcabc", true},
    // Star followed by special characters: retried at later positions.
    {u"*#", u"abc7", true},
    {u"*#x", u"a1b2x", true},
    {u"*#x", u"a1b2", false},
    {u"a*b?d", u"axxbybcd", true},
    {u"a*b*c", u"abbbc", true},
    {u"a*b*c", u"acb", false},
    // Alternatives.
    {u"A,B", u"a", true},
    {u"A,B", u"b", true},
    {u"A,B", u"a,b", false},
    {u"A`,B", u"a,b", true},
    {u"A`,B", u"a", false},
    {u"A,", u"", true},
    {u",A", u"a", true},
    // Negation applies to one alternative only, by its single leading tilde.
    {u"~A*", u"bcd", true},
    {u"~A*", u"abc", false},
    {u"~A*", u"", true},
    {u"~~A", u"~a", false},
    {u"~~A", u"a", true},
    {u"~~A", u"~ab", true},
    {u"~A*,AB", u"ab", true},
    {u"~A*,AB", u"ac", false},
    {u"~", u"", false},
    {u"~", u"x", true},
    {u"a~b", u"A~B", true},
    // Digit, letter and other.
    {u"#@.", u"1a-", true},
    {u"#@.", u"1a2", false},
    {u"#@.", u"aa-", false},
    {u"#@.", u"1Z ", true},
    {u"@", u"\u00e9", false},
    {u".", u"\u00e9", true},
    {u".", u"\u4e2d", true},
    {u"#", u"\u0661", false},
    {u"?", u"\u4e2d", true},
    {u"?", u"", false},
    {u"??", u"a", false},
    // Escapes.
    {u"a`", u"a", false},
    {u"a`", u"a`", false},
    {u"`", u"", false},
    {u"`#", u"#", true},
    {u"`#", u"1", false},
    {u"a`**b", u"a*xb", true},
    {u"a`**b", u"a*b", true},
    {u"a`**b", u"axb", false},
    {u"a`***b", u"a*yyb", true},
    {u"``", u"`", true},
    {u"`[a]", u"[a]", true},
    // Character classes.
    {u"[~0-9]x", u"ax", true},
    {u"[~0-9]x", u"5x", false},
    {u"[~~0-9]x", u"5x", false},
    {u"[]]", u"]", true},
    {u"[]]", u"a", false},
    {u"[a-]", u"-", true},
    {u"[a-]", u"a", true},
    {u"[a-]", u"b", false},
    {u"[-a]", u"-", true},
    {u"[~-a]", u"-", false},
    {u"[~-a]", u"b", true},
    {u"[a-c]", u"B", true},
    {u"[A-C]", u"b", true},
    {u"[a-c]", u"d", false},
    {u"[a-ce-g]", u"f", true},
    {u"[a-ce-g]", u"d", false},
    {u"[abc", u"c", true},
    {u"[abc", u"cc", false},
    {u"[ab]c", u"bc", true},
    {u"[ab]*", u"b", true},
    {u"[*]", u"*", true},
    {u"[*]", u"x", false},
    {u"[?]", u"x", false},
};

TEST(Wildcard, PatternTable)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "pattern #" << (&c - kCases));
        EXPECT_EQ(matchWildcard(WzString(c.name), WzString(c.pattern)), c.matches);
    }
}

// Patterns that make a backtracking matcher take exponential time must still
// answer at once; this would not finish with naive recursion.
TEST(Wildcard, ManyStarsStayFast)
{
    std::u16string name(4000, u'a');
    std::u16string pattern;
    for (int i = 0; i < 40; ++i)
        pattern += u"*a";
    pattern += u"*b";
    EXPECT_FALSE(matchWildcard(WzString(name.c_str()), WzString(pattern.c_str())));
    name += u'b';
    EXPECT_TRUE(matchWildcard(WzString(name.c_str()), WzString(pattern.c_str())));
}
} // namespace wildcard_test
