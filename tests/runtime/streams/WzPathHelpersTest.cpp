/*
 * Checks two path helpers on std::u16string and on the engine's WzString: one folds "\.\" and
 * "\..\" segments in place, the other writes the way from one directory to another into an output
 * string. The table tests check the returned flag and the text together, because the text is fixed
 * after a false return too: a partly folded path, or an untouched output.
 */
#include "runtime/streams/WzPathHelpers.h"
#include "runtime/text/WzString.h"

#include <gtest/gtest.h>

#include <string>

namespace path_helpers_test {

// Keeps one char for each UTF-16 unit, which is enough for the ASCII paths in the failure
// messages.
std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(WzPathHelpers, CollapseDotSegments)
{
    // clean is false when a "\..\" is left with no folder to remove. Folding done by then stays:
    // in C:\a\b\..\..\..\c the first two remove b and a, the third finds only the drive, and
    // C:\..\c remains.
    struct Case { std::u16string in; std::u16string out; bool clean; };
    const Case cases[] = {
        {u"D:\\jobs\\a\\..\\xref\\plan", u"D:\\jobs\\xref\\plan", true},
        {u"D:\\jobs\\a\\.\\b\\..\\..\\x", u"D:\\jobs\\x", true},
        {u"D:\\a\\.\\.\\.\\b", u"D:\\a\\b", true},
        {u"D:/jobs/a/../b", u"D:/jobs/b", true},
        {u"C:\\a\\b\\..\\..\\..\\c", u"C:\\..\\c", false},  // one level too many
        {u"\\..\\x", u"\\..\\x", false},                    // at the very start
        {u"..\\x", u"..\\x", true},                         // no "\..\" at all
        {u"a\\..\\b", u"a\\..\\b", false},                  // no folder before it
        {u"plain", u"plain", true},
        {u"", u"", true},
        {u"x\\..", u"x\\..", true},                         // needs a trailing separator
    };
    for (const Case& c : cases)
    {
        std::u16string path = c.in;
        EXPECT_EQ(collapseDotSegments(path), c.clean) << narrow(c.in);
        EXPECT_EQ(path, c.out) << narrow(c.in);
    }
}

TEST(WzPathHelpers, RelativeDirectory)
{
    // Leading components that both paths share are dropped. Each one left in from gives "..\", or
    // a single ".\" stands when none is left, and the rest of to follows: from C:\a\x\y to
    // C:\a\b\c, x and y are left, hence ..\..\b\c\.
    struct Case { std::u16string from, to; bool ok; std::u16string result; };
    const Case cases[] = {
        // The result names a directory: it always ends with a separator,
        // whether or not the to-directory has one.
        {u"C:\\a\\b", u"C:\\a\\b\\c", true, u".\\c\\"},
        {u"C:\\a\\b\\", u"C:\\a\\b\\c\\", true, u".\\c\\"},
        {u"C:\\a\\x\\", u"C:\\a\\b", true, u"..\\b\\"},
        {u"C:\\a\\x", u"C:\\a\\b", true, u"..\\b\\"},
        {u"C:\\a\\x\\y", u"C:\\a\\b\\c", true, u"..\\..\\b\\c\\"},
        {u"C:\\a\\b", u"C:\\a\\b", true, u".\\"},
        {u"C:\\a\\b", u"C:\\a\\b\\c\\d", true, u".\\c\\d\\"},
        {u"C:\\a\\b\\c", u"C:\\a\\b\\x\\c", true, u"..\\x\\c\\"},
        {u"C:\\a\\q", u"C:\\a\\b\\", true, u"..\\b\\"},  // one-letter last component
        {u"C:\\a\\b\\", u"C:\\a\\b", true, u".\\"},
        {u"C:\\a\\b", u"C:\\a\\b\\", true, u".\\"},
        {u"C:\\a\\b\\c", u"C:\\a\\b", true, u"..\\"},
        {u"C:\\a\\b\\c\\", u"C:\\a\\b\\", true, u"..\\"},
        {u"C:\\a\\x\\", u"C:\\a\\b\\", true, u"..\\b\\"},
        {u"C:\\a\\b", u"C:\\a\\b\\c\\d\\", true, u".\\c\\d\\"},
        {u"C:/a/x", u"C:/a/b", true, u"..\\b\\"},   // "/" separates too (native paths)
        {u"C:/a/x", u"C:/a/b/", true, u"..\\b/"},
        {u"C:\\a", u"D:\\a", false, u"untouched"},
        {u"C:\\A", u"c:\\a", false, u"untouched"},   // case-sensitive components
        {u"", u"C:\\a", false, u"untouched"},
        {u"C:\\a", u"", false, u"untouched"},
    };
    for (const Case& c : cases)
    {
        // The marker shows whether a refused call wrote to its output.
        std::u16string result = u"untouched";
        EXPECT_EQ(relativeDirectory(c.from, c.to, result), c.ok) << narrow(c.from) << " -> " << narrow(c.to);
        EXPECT_EQ(result, c.result) << narrow(c.from) << " -> " << narrow(c.to);
    }
}

TEST(WzPathHelpers, WorkOnEngineStrings)
{
    WzString path(u"D:\\jobs\\a\\..\\xref\\plan");
    EXPECT_TRUE(collapseDotSegments(path));
    EXPECT_TRUE(path == u"D:\\jobs\\xref\\plan");

    WzString rel(u"keep");
    EXPECT_TRUE(relativeDirectory(WzString(u"C:\\a\\x"), WzString(u"C:\\a\\b"), rel));
    EXPECT_TRUE(rel == u"..\\b\\");
    // The refused call must leave the text of the earlier one in rel.
    EXPECT_FALSE(relativeDirectory(WzString(), WzString(u"C:\\a"), rel));
    EXPECT_TRUE(rel == u"..\\b\\");
}

} // namespace path_helpers_test
