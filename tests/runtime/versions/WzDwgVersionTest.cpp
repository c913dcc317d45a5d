// The release table: every release text with the code the loaders test, the
// named ranges tiling the codes, and the since/before comparisons at the
// bounds of each range.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
// One named release with its first and last code, both included in the range.
struct DwgReleaseRow
{
    const char* name;
    int first;
    int last;
};

// Builds the rows by including the definition list with a macro that turns each entry into a name
// and two bounds. A release added to that list therefore appears here by itself, while the counts
// and texts in the tests must be extended by hand.
const std::vector<DwgReleaseRow>& dwgReleaseRows()
{
    static const std::vector<DwgReleaseRow> rows = {
#define WZ_DWG_RELEASE(name, first, last) {#name, first, last},
#include "runtime/versions/WzDwgVersions.def"
#undef WZ_DWG_RELEASE
    };
    return rows;
}
} // namespace

// Written out independently of the table: a slip in one row shows here.
TEST(DwgVersionTable, EveryReleaseTextHasItsCode)
{
    struct Case
    {
        const char* text;
        int code;
    };
    // The order matters, since entries are matched by index. Codes are not unique: the first three
    // texts share 0, and AC402b and AC1018 share 25.
    const Case cases[] = {
        {"AC1.2", 0},   {"AC1.40", 0},  {"AC1.50", 0},  {"AC2.10", 5},  {"AC2.21", 6},  {"AC2.22", 7},
        {"AC1001", 8},  {"AC1002", 9},  {"AC1003", 10}, {"AC1004", 11}, {"AC1005", 12}, {"AC1006", 13},
        {"AC1007", 14}, {"AC1008", 15}, {"AC1009", 16}, {"AC1010", 17}, {"AC1011", 18}, {"AC1012", 19},
        {"AC1013", 20}, {"AC1014", 21}, {"AC1500", 22}, {"AC1015", 23}, {"AC402b", 25}, {"AC1018", 25},
        {"AC701a", 26}, {"AC1021", 27}, {"AC1024", 29}, {"AC1027", 31}, {"AC1032", 33},
    };
    // The loop indexes both arrays, so it may run only if their sizes agree.
    ASSERT_EQ(std::size(kWzDwgVersionTexts), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_STREQ(kWzDwgVersionTexts[i].text, cases[i].text);
        EXPECT_EQ(dwgCode(kWzDwgVersionTexts[i].version), cases[i].code) << cases[i].text;
        EXPECT_EQ(dwgVersionFromString(cases[i].text), cases[i].code) << cases[i].text;
    }
    EXPECT_EQ(dwgVersionFromString("AC1016"), dwgCode(WzDwgVersion::Unknown));
    // Unknown lies above every release code, so a since comparison counts an unrecognised text as
    // newer than all releases.
    EXPECT_EQ(dwgCode(WzDwgVersion::Unknown), 32766);
}

// The ranges follow one another without gap or overlap from code 0 to the
// current release, each ends with the code its release writes, and every
// release text falls in exactly one.
TEST(DwgVersionTable, RangesTileTheCodes)
{
    const std::vector<DwgReleaseRow>& rows = dwgReleaseRows();
    // Must stop the test on failure: front() needs a row, and kLastTexts below has exactly eight
    // entries to match.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.front().first, 0);
    EXPECT_EQ(rows.back().last, dwgCode(WzDwgVersion::Current));
    const char* const kLastTexts[] = {"AC1009", "AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_LE(rows[i].first, rows[i].last) << rows[i].name;
        if (i > 0)
        {
            // For example, the first range ends at 16 with AC1009, so the next must start at 17.
            EXPECT_EQ(rows[i].first, rows[i - 1].last + 1) << rows[i].name;
        }
        EXPECT_EQ(dwgVersionFromString(kLastTexts[i]), rows[i].last) << rows[i].name;
    }
    for (const WzDwgVersionText& t : kWzDwgVersionTexts)
    {
        // Counting instead of stopping at the first match tells a gap (0) from an overlap (2 or
        // more).
        int within = 0;
        for (const DwgReleaseRow& r : rows)
            if (dwgCode(t.version) >= r.first && dwgCode(t.version) <= r.last) ++within;
        EXPECT_EQ(within, 1) << t.text;
    }
}

TEST(DwgVersionTable, SinceAndBeforeAtTheBounds)
{
    struct Case
    {
        int version;
        WzDwgVersion release;
        bool since;
    };
    // Most pairs straddle a boundary: 21 is the last code before R2000 and 22 its first. The
    // AC1005 pair does the same with the code of a single release inside a range, and -1 lies
    // before even the oldest range.
    const Case cases[] = {
        {16, WzDwgVersion::R13, false},   {17, WzDwgVersion::R13, true},    {21, WzDwgVersion::R2000, false},
        {22, WzDwgVersion::R2000, true},  {23, WzDwgVersion::R2004, false}, {24, WzDwgVersion::R2004, true},
        {25, WzDwgVersion::R2007, false}, {26, WzDwgVersion::R2007, true},  {27, WzDwgVersion::R2010, false},
        {28, WzDwgVersion::R2010, true},  {29, WzDwgVersion::R2013, false}, {30, WzDwgVersion::R2013, true},
        {31, WzDwgVersion::R2018, false}, {32, WzDwgVersion::R2018, true},  {33, WzDwgVersion::AC1032, true},
        {-1, WzDwgVersion::R12, false},   {0, WzDwgVersion::R12, true},     {32766, WzDwgVersion::Current, true},
        {11, WzDwgVersion::AC1005, false}, {12, WzDwgVersion::AC1005, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(since(c.version, c.release), c.since) << c.version << " " << dwgCode(c.release);
        // The two comparisons must be exact opposites, so no code is both or neither.
        EXPECT_EQ(before(c.version, c.release), !c.since) << c.version << " " << dwgCode(c.release);
    }
    static_assert(since(22, WzDwgVersion::R2000) && before(21 + 1, WzDwgVersion::R2004));
    // Equality compares the single code, not the range: 26 belongs to the same range as AC1021 but
    // is not equal to it.
    static_assert(27 == WzDwgVersion::AC1021 && !(26 == WzDwgVersion::AC1021));
}
