// Hatch patterns: the text reader, the built-in library tables, the pattern
// manager with its file search, the pattern lines a hatch makes from its
// definition, and the pattern and loop editing.

#include "../annotation/PerClassDataFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchEdgeCurves.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/hatch/WzHatchPatternManager.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzStringBuf.h"

namespace hatch_pattern_test
{
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;

constexpr double kPatPi = std::numbers::pi;

// The reader works on a text buffer over a stream, so the string is wrapped in two layers. The
// result holds the patterns in the order of their headers; text without a leading header gives an
// empty array.
WzArray<WzHatchPatternText> patternsOfText(const std::string& text)
{
    // newFlatMemStream is given a writable pointer, which the const argument cannot supply.
    // Declared before the stream and the text buffer, the copy is also destroyed after both, so
    // its bytes stay valid as long as either can read them.
    std::string copy = text;
    const WzFlatMemStreamPtr pStream = newFlatMemStream(copy.data(), copy.size());
    const WzStringBufPtr pText = WzStringBuf::createObject();
    pText->setStream(pStream.get());
    WzArray<WzHatchPatternText> out;
    wzReadHatchPatternText(*pText, out);
    return out;
}

// An independent reading of a file's first pattern: the numbers of each
// data line up to the first line of four numbers or fewer.
std::vector<std::vector<double>> firstPatternRows(const std::string& path)
{
    // A file that cannot be opened gives no rows, since the first getline fails; the caller then
    // sees a wrong count, not an exception.
    std::ifstream in(path);
    std::string line;
    std::vector<std::vector<double>> rows;
    bool inPattern = false;
    while (std::getline(in, line))
    {
        // getline cuts at LF only, so a CR LF file read untranslated leaves a CR at the end.
        // Without this an empty line would hold one character and get past the next check.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '*')
        {
            if (inPattern) break;
            inPattern = true;
            continue;
        }
        std::vector<double> numbers;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ','))
        {
            // An empty or blank field ends the line's numbers, so "0,0,0,0,1, " still gives five.
            if (field.find_first_not_of(" \t") == std::string::npos) break;
            // std::stod takes the leading number and ignores the rest of the field, so ".125 ;
            // note" gives 0.125. A field that starts with other text throws std::invalid_argument,
            // so the files read here must have no comment lines of their own in the part that is
            // scanned.
            numbers.push_back(std::stod(field));
        }
        // A pattern line needs five numbers: angle in degrees, base point x and y, offset x and y.
        // What follows them are dashes, so a row of seven numbers has two dashes.
        if (numbers.size() <= 4) break;
        rows.push_back(numbers);
    }
    return rows;
}

// Host services whose file search looks in one folder only, and counts.
class FolderServices : public HvHostAppServices
{
public:
    // The name is joined to the folder as it stands, so the caller has to supply the extension.
    // The search is counted and its hint kept before the file is looked for; a failed search
    // therefore counts too, which the tests of repeated lookups rely on. Not found is an empty
    // string.
    WzString findFile(const WzString& fileName, WzRxObject*, int hint) override
    {
        ++m_searches;
        m_lastHint = hint;
        const std::string path = m_folder + "/" + wztest::narrow(fileName);
        if (m_folder.empty() || !std::filesystem::is_regular_file(path)) return WzString();
        return WzString(path.c_str(), kCodePageUtf8);
    }
    // While this is empty no search finds anything.
    std::string m_folder;
    int m_searches = 0;
    int m_lastHint = -1;
};

// Fixture with its own pattern manager, whose file search goes to m_folder instead of the services
// of the base fixture. Google Test makes a new fixture for each test, so the search count starts
// at zero and no pattern read by one test is known to the next.
class HatchPatternTest : public PerClassDataTest
{
protected:
    void SetUp() override
    {
        PerClassDataTest::SetUp();
        m_folder.m_folder = testdata() + "/patterns";
        // The temporary returned by pseudoConstructor lives to the end of this full expression, so
        // the object is still there when m_pManager takes it.
        m_pManager = WzHatchPatternManagerPtr(checkedCast<WzHatchPatternManager>(
            WzHatchPatternManager::pseudoConstructor().get()));
        m_pManager->setServices(&m_folder);
    }
    void TearDown() override
    {
        // The manager goes first, while the services it was given and the base fixture's data
        // still exist.
        m_pManager = nullptr;
        PerClassDataTest::TearDown();
    }
    static std::string testdata() { return std::string(WZ_TESTDATA); }
    // The cast is unchecked: p must be a hatch. The pointer belongs to the hatch and is good only
    // while that lives.
    static WzDbHatchImpl* rec(const WzDbHatch* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }

    // Declared before m_pManager, so it is destroyed after it; the manager was handed this
    // object's address.
    WzStaticRxObject<FolderServices> m_folder;
    WzHatchPatternManagerPtr m_pManager;
};

TEST(HatchPatternTextTest, DataLinesEndPatternsAndHeaders)
{
    struct Case
    {
        const char* text;
        // The expected patterns in file order, each with its name and its number of lines.
        std::vector<std::pair<std::string, std::size_t>> patterns;
    };
    // In the "nan" case P keeps one line, because the second has no number at all and ends the
    // pattern. Q's only line has three numbers before "inf", too few, so Q has none. R's line has
    // its five numbers before 1e999 and stays. In the UTF-8 case the "*" also ends the last hex
    // escape; a letter from A to F right after it would be taken into the escape.
    const Case cases[] = {
        // Comments, blank lines and description lines without "," go.
        {"; a comment\n\n*NET, grid\n0, 0,0, 0,.125 ; five numbers\n90, 0,0, 0,.125\n", {{"NET", 2}}},
        // A data line of four numbers ends the pattern; the next line must
        // be a header, else the scan ends.
        {"*A\n0,0,0,0,1\n0,0,0,1\n*B\n45,0,0,0,1\n", {{"A", 1}, {"B", 1}}},
        {"*A\n0,0,0,0,1\n0,0,0,1\n45,0,0,0,1\n*B\n45,0,0,0,1\n", {{"A", 1}}},
        // "nan" and "inf" are no numbers: the line is short.
        {"*P\n0,0,0,0,1\nnan,0,0,0,1\n*Q\n0,0,0,inf,1\n*R\n0,0,0,0,1,1e999\n", {{"P", 1}, {"Q", 0}, {"R", 1}}},
        // A field that is no number stops the numbers of its line.
        {"*D\n0,0,0,0,1,0.5,x,-0.5\n", {{"D", 1}}},
        // A header without lines, CR LF line ends, a UTF-8 mark.
        {"\xEF\xBB\xBF*E\r\n*F\r\n0,0,0,0,1\r\n", {{"E", 0}, {"F", 1}}},
        // No header first: nothing.
        {"0,0,0,0,1\n*G\n0,0,0,0,1\n", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const WzArray<WzHatchPatternText> got = patternsOfText(c.text);
        // Fatal, because the loop below uses the index of one list in the other.
        ASSERT_EQ(got.length(), c.patterns.size());
        for (std::uint32_t i = 0; i < got.length(); ++i)
        {
            EXPECT_EQ(wztest::narrow(got[i].name), c.patterns[i].first);
            EXPECT_EQ(got[i].lines.length(), c.patterns[i].second);
        }
    }
    // The dashes of the line with the comment-free text: R keeps its 0 line
    // of one dash cut at 1e999 (not finite).
    const WzArray<WzHatchPatternText> p = patternsOfText("*R\n30,1,2,3,4,0.5,-0.25,1e999\n");
    ASSERT_EQ(p.length(), 1u);
    ASSERT_EQ(p[0].lines.length(), 1u);
    EXPECT_NEAR(p[0].lines[0].angle, kPatPi / 6.0, 1e-15);
    EXPECT_TRUE(p[0].lines[0].basePoint.isEqualTo(WzGePoint2d(1.0, 2.0)));
    // The reader keeps the offset as written, here (3, 4), and does not turn it by the line's 30
    // degrees. Turning happens only when a hatch places the lines.
    EXPECT_TRUE(p[0].lines[0].offset.isEqualTo(WzGeVector2d(3.0, 4.0)));
    ASSERT_EQ(p[0].lines[0].dashes.length(), 2u);
    EXPECT_EQ(p[0].lines[0].dashes[1], -0.25);
}

TEST(HatchPatternTextTest, PatternsPastTheLimitsAreRefused)
{
    std::string many = "*MANY\n";
    // With "<=" the loop runs one time more than the limit, so this is the smallest pattern that
    // has to be refused.
    for (std::uint32_t i = 0; i <= kMaxHatchPatternLines; ++i) many += "0,0,0,0,1\n";
    std::string dashes = "*DASHES\n0,0,0,0,1";
    for (std::uint32_t i = 0; i <= kMaxHatchPatternDashes; ++i) dashes += ",1";
    // The dash text still lacks its line end; without it "*OK" would become part of the last field
    // and not a header.
    for (const std::string& text : {many, dashes + "\n"})
    {
        const WzArray<WzHatchPatternText> got = patternsOfText(text + "*OK\n0,0,0,0,1\n");
        ASSERT_EQ(got.length(), 2u);
        // A refused pattern keeps its place and loses all its lines, even where a single line had
        // too many dashes. The reader then goes on, so the pattern after it is read as usual.
        EXPECT_TRUE(got[0].refused);
        EXPECT_TRUE(got[0].lines.isEmpty());
        EXPECT_FALSE(got[1].refused);
    }
}

// The built-in tables: 69 imperial and 80 metric patterns in the library's
// order, the fixed rows, the metric rows 25.4 times the imperial ones where
// they have no values of their own; and they say what the .pat sources say.
TEST(HatchBuiltInPatternsTest, TablesHoldTheLibrary)
{
    WzArray<WzHatchPatternText> imperial, metric;
    wzReadBuiltInHatchPatterns(false, imperial);
    wzReadBuiltInHatchPatterns(true, metric);
    ASSERT_EQ(imperial.length(), 69u);
    ASSERT_EQ(metric.length(), 80u);
    EXPECT_EQ(wztest::narrow(imperial[0].name), "ACAD_ISO02W100");
    EXPECT_EQ(wztest::narrow(imperial[14].name), "ANGLE");
    EXPECT_EQ(wztest::narrow(imperial[68].name), "ZIGZAG");
    EXPECT_EQ(wztest::narrow(metric[54].name), "JIS_LC_20");
    EXPECT_EQ(wztest::narrow(metric[64].name), "JIS_WOOD");
    EXPECT_EQ(wztest::narrow(metric[65].name), "LINE");
    // Compares names exactly, case included. The pointer leads into the table passed in, so that
    // table must not change while it is used. The return type is spelled out because the two
    // returns differ in type.
    const auto find = [](const WzArray<WzHatchPatternText>& t, const char* name) -> const WzHatchPatternText* {
        for (const WzHatchPatternText& p : t)
            if (wztest::narrow(p.name) == name) return &p;
        return nullptr;
    };
    struct Row
    {
        const char* name;
        std::vector<double> degrees;
        double across;
        std::vector<double> dashes;
        // Factor from the imperial to the metric lengths: 1.0 where both tables hold the same
        // values.
        double metricFactor;
    };
    // For ANGLE the metric table must give 0.275 * 25.4 = 6.985 across and dashes of 5.08 and
    // -1.905. The loop below expects base x and offset x of zero, so only patterns of that kind
    // fit here.
    const Row rows[] = {
        {"ANSI31", {45}, 0.125, {}, 25.4},          {"LINE", {0}, 0.125, {}, 25.4},
        {"NET", {0, 90}, 0.125, {}, 25.4},          {"ANGLE", {0, 90}, 0.275, {0.2, -0.075}, 25.4},
        {"ACAD_ISO02W100", {0}, 5, {12, -3}, 1.0}, {"SOLID", {45}, 0.125, {}, 1.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const WzHatchPatternText* pI = find(imperial, row.name);
        const WzHatchPatternText* pM = find(metric, row.name);
        ASSERT_TRUE(pI && pM);
        ASSERT_EQ(pI->lines.length(), row.degrees.size());
        ASSERT_EQ(pM->lines.length(), row.degrees.size());
        for (std::size_t i = 0; i < row.degrees.size(); ++i)
        {
            for (const auto& [p, f] : {std::pair(pI, 1.0), std::pair(pM, row.metricFactor)})
            {
                const WzHatchPatternLine& l = p->lines[std::uint32_t(i)];
                // Angles are the same in both tables; only lengths take the factor f.
                EXPECT_NEAR(l.angle, row.degrees[i] * kPatPi / 180.0, 1e-15);
                EXPECT_EQ(l.basePoint.x, 0.0);
                EXPECT_EQ(l.offset.x, 0.0);
                EXPECT_NEAR(l.offset.y, row.across * f, 1e-12);
                ASSERT_EQ(l.dashes.length(), row.dashes.size());
                for (std::size_t k = 0; k < row.dashes.size(); ++k)
                    EXPECT_NEAR(l.dashes[std::uint32_t(k)], row.dashes[k] * f, 1e-12);
            }
        }
    }
    // Every metric row without values of its own is 25.4 times the
    // imperial one.
    const std::vector<std::string> own = {"ANSI34", "AR-BRELM", "AR-CONC", "DOLMIT",
                                          "ESCHER", "GRAVEL",   "SACNCR",  "SWAMP"};
    int scaled = 0;
    for (const WzHatchPatternText& p : imperial)
    {
        const std::string name = wztest::narrow(p.name);
        // rfind with position 0 can match only at the start, so this is a prefix test. These
        // patterns have metric values that are not the imperial ones times 25.4.
        if (name.rfind("ACAD_ISO", 0) == 0 || name == "SOLID" ||
            std::find(own.begin(), own.end(), name) != own.end())
            continue;
        const WzHatchPatternText* pM = find(metric, name.c_str());
        ASSERT_TRUE(pM) << name;
        ASSERT_EQ(pM->lines.length(), p.lines.length()) << name;
        for (std::uint32_t i = 0; i < p.lines.length(); ++i)
        {
            EXPECT_EQ(pM->lines[i].angle, p.lines[i].angle) << name;
            EXPECT_NEAR(pM->lines[i].offset.y, p.lines[i].offset.y * 25.4, 1e-9) << name;
            EXPECT_NEAR(pM->lines[i].basePoint.x, p.lines[i].basePoint.x * 25.4, 1e-9) << name;
        }
        ++scaled;
    }
    // Of 69 patterns, 14 ISO ones (index 0 to 13, before ANGLE), SOLID and the 8 in own are left
    // out: 69 - 14 - 1 - 8 = 46. The count shows that the loop did compare them; it has to change
    // along with the table or the list.
    EXPECT_EQ(scaled, 46);
    // The imperial table says what its source says.
    // The project's folder holds the shared data at ../shared/testdata.
    std::string project = WZ_TESTDATA_DIR;
    // Only the length of the tail is used, so the path must end in exactly this text with no slash
    // after it: "/p/../shared/testdata" becomes "/p".
    project.resize(project.size() - std::string("/../shared/testdata").size());
    std::ifstream source(project + "/database/hatch/patterns/imperial.pat");
    EXPECT_TRUE(source.good()) << project;
    if (source)
    {
        std::stringstream text;
        text << source.rdbuf();
        const WzArray<WzHatchPatternText> parsed = patternsOfText(text.str());
        ASSERT_EQ(parsed.length(), imperial.length());
        for (std::uint32_t i = 0; i < parsed.length(); ++i)
        {
            EXPECT_EQ(wztest::narrow(parsed[i].name), wztest::narrow(imperial[i].name));
            ASSERT_EQ(parsed[i].lines.length(), imperial[i].lines.length());
            for (std::uint32_t k = 0; k < parsed[i].lines.length(); ++k)
                EXPECT_NEAR(parsed[i].lines[k].angle, imperial[i].lines[k].angle, 1e-15);
        }
    }
}

// Each shared pattern file gives, by its name, the lines of its text.
TEST_F(HatchPatternTest, FilesGiveTheLinesOfTheirText)
{
    int files = 0;
    // The iterator's order is unspecified, so no check in the loop may depend on which file came
    // before; the trace names the one that failed.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.m_folder))
    {
        if (entry.path().extension() != ".pat") continue;
        const std::string stem = entry.path().stem().string();
        if (stem == "ALL") continue;
        SCOPED_TRACE(stem);
        WzArray<WzHatchPatternLine> lines;
        // The file's stem is also the name of the pattern asked for, so a file must hold a pattern
        // named like itself to load here.
        ASSERT_EQ(m_pManager->loadPattern(2, WzString(stem.c_str(), kCodePageUtf8), 0, lines), eOk);
        EXPECT_EQ(m_folder.m_lastHint, 6);
        const auto rows = firstPatternRows(entry.path().string());
        ASSERT_EQ(lines.length(), rows.size());
        for (std::uint32_t i = 0; i < lines.length(); ++i)
        {
            EXPECT_NEAR(lines[i].angle, rows[i][0] * kPatPi / 180.0, 1e-12);
            // Lengths are compared exactly because they are kept as read; the angle went from
            // degrees to radians and needs a tolerance.
            EXPECT_EQ(lines[i].basePoint.x, rows[i][1]);
            EXPECT_EQ(lines[i].offset.y, rows[i][4]);
            EXPECT_EQ(lines[i].dashes.length(), rows[i].size() - 5);
        }
        ++files;
    }
    // The count guards against an empty loop; a pattern file added to the shared folder changes
    // it.
    EXPECT_EQ(files, 4);
    // "ALL.pat" holds four patterns, none of them named ALL.
    std::ifstream all(m_folder.m_folder + "/ALL.pat");
    std::stringstream text;
    text << all.rdbuf();
    EXPECT_EQ(patternsOfText(text.str()).length(), 4u);
    WzArray<WzHatchPatternLine> lines;
    // The file is found but has no pattern of its own name, which gives a different error from a
    // missing file.
    EXPECT_EQ(m_pManager->loadPattern(2, WzString(u"ALL"), 0, lines), eBadNameForHatchPattern);
    // The names kept are the custom ones.
    WzArray<WzString> names;
    ASSERT_EQ(m_pManager->patternNames(2, 0, names), eOk);
    // Four names came from the four files in the loop, so the failed request for ALL has added no
    // further name.
    EXPECT_EQ(names.length(), 4u);
}

TEST_F(HatchPatternTest, LibraryFallsBackOnTheBuiltInTablesOnce)
{
    WzArray<WzString> names;
    // Listing names reads nothing by itself: the library is empty until a first loadPattern fills
    // it.
    ASSERT_EQ(m_pManager->patternNames(1, 0, names), eOk);
    EXPECT_TRUE(names.isEmpty());
    WzArray<WzHatchPatternLine> lines;
    ASSERT_EQ(m_pManager->loadPattern(1, WzString(u"ANSI31"), 0, lines), eOk);
    ASSERT_EQ(lines.length(), 1u);
    EXPECT_EQ(lines[0].offset.y, 0.125);
    // One search for the imperial library file, which the folder does not have; the built-in table
    // then takes its place.
    const int searches = m_folder.m_searches;
    EXPECT_EQ(searches, 1);
    // Names are found without regard to case, here from the table already loaded and with no new
    // search.
    ASSERT_EQ(m_pManager->loadPattern(1, WzString(u"ansi31"), 0, lines), eOk);
    EXPECT_EQ(lines[0].offset.y, 0.125);
    // The third argument picks the metric library, which is loaded apart from the imperial one:
    // 0.125 * 25.4 = 3.175.
    ASSERT_EQ(m_pManager->loadPattern(1, WzString(u"ANSI31"), 1, lines), eOk);
    EXPECT_NEAR(lines[0].offset.y, 3.175, 1e-12);
    EXPECT_EQ(m_pManager->loadPattern(1, WzString(u"NOSUCH"), 0, lines), eBadNameForHatchPattern);
    // One search for each of the two libraries. Neither the lower-case name nor the unknown one
    // caused another.
    EXPECT_EQ(m_folder.m_searches, 2);
    ASSERT_EQ(m_pManager->patternNames(1, 0, names), eOk);
    EXPECT_EQ(names.length(), 69u);
    // Library patterns do not show up among the custom ones.
    ASSERT_EQ(m_pManager->patternNames(2, 0, names), eOk);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(m_pManager->loadPattern(0, WzString(u"ANSI31"), 0, lines), eInvalidInput);
    // Type 0 is refused by both calls, but loadPattern returns the code while appendPattern throws
    // it.
    EXPECT_EQ(thrownCode([&] { m_pManager->appendPattern(0, WzString(u"X"), lines, 0); }), eInvalidInput);
    m_pManager->clear();
    ASSERT_EQ(m_pManager->patternNames(1, 0, names), eOk);
    EXPECT_TRUE(names.isEmpty());
}

// Missing custom files give 57 and are searched once; names that are not
// bare file names are never searched.
TEST_F(HatchPatternTest, MissingAndPathLikeNamesGive57)
{
    WzArray<WzHatchPatternLine> lines;
    EXPECT_EQ(m_pManager->loadPattern(2, WzString(u"MISSING"), 0, lines), eFileNotFound);
    // The failed lookup is remembered without regard to case, so the count stays at one.
    EXPECT_EQ(m_pManager->loadPattern(2, WzString(u"missing"), 0, lines), eFileNotFound);
    EXPECT_EQ(m_folder.m_searches, 1);
    for (const char16_t* name : {u"../HSHP21E0", u"sub/HSHP21E0", u"sub\\HSHP21E0", u"C:HSHP21E0", u"\\\\.\\PIPE", u"",
                                 u".."})
    {
        EXPECT_EQ(m_pManager->loadPattern(2, WzString(name), 0, lines), eFileNotFound)
            << wztest::narrow(WzString(name));
    }
    // A failed search would give the same error code, so it is this unchanged count that shows no
    // search was made.
    EXPECT_EQ(m_folder.m_searches, 1);
    // Lower case finds the upper-case file's pattern once it is read.
    ASSERT_EQ(m_pManager->loadPattern(2, WzString(u"HSHP21E0"), 0, lines), eOk);
    EXPECT_EQ(m_pManager->loadPattern(2, WzString(u"hshp21e0"), 0, lines), eOk);
}

// The host services make one manager and hand it themselves as finder.
TEST_F(HatchPatternTest, HostServicesMakeTheManager)
{
    WzRxObject* p = m_services.hatchPatternManager();
    ASSERT_TRUE(dynamic_cast<WzHatchPatternManager*>(p));
    // The second call has to return the same object, so patterns already read are not read again
    // by a new manager.
    EXPECT_EQ(p, m_services.hatchPatternManager());
}

TEST_F(HatchPatternTest, PlacedLinesOfUserDefinedAndPredefinedPatterns)
{
    // Spacing 2, angle 0, double: two lines, the second turned a quarter.
    const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    // Spacing and doubling are set first, because setPattern makes the lines from the values the
    // hatch has at that moment.
    p->setPatternSpace(2.0);
    p->setPatternDouble(true);
    p->setPattern(WzDbHatch::kUserDefined, WzString(u"_USER"));
    const WzDbHatchImpl& r = *rec(p.get());
    ASSERT_EQ(r.m_patternLines.size(), 2u);
    EXPECT_EQ(r.m_patternLines[0].angle, 0.0);
    EXPECT_TRUE(r.m_patternLines[0].offset.isEqualTo(WzGeVector2d(0.0, 2.0)));
    EXPECT_NEAR(r.m_patternLines[1].angle, kPatPi / 2.0, 1e-15);
    // The offset (0, 2) turns a quarter with its line and becomes (-2, 0).
    EXPECT_TRUE(r.m_patternLines[1].offset.isEqualTo(WzGeVector2d(-2.0, 0.0)));

    // ANSI31 at scale 2 and 30 degrees from the built-in table (no file).
    const WzSmartPtr<WzDbHatch> q = resident<WzDbHatch>();
    q->setPatternScale(2.0);
    q->setPatternAngle(kPatPi / 6.0);
    // The part after the comma is the hatch style and not part of the name: "ANSI31" is stored and
    // "_I" gives kIgnore.
    q->setPattern(WzDbHatch::kPreDefined, WzString(u"ANSI31,_I"));
    const WzDbHatchImpl& s = *rec(q.get());
    EXPECT_EQ(wztest::narrow(s.m_patternName), "ANSI31");
    EXPECT_EQ(s.m_hatchStyle, WzDbHatchImpl::kIgnore);
    ASSERT_EQ(s.m_patternLines.size(), 1u);
    // The pattern's own 45 degrees plus the hatch's 30 make 75, so the offset of length 0.25 comes
    // to about (-0.241, 0.065).
    const double a = kPatPi / 4.0 + kPatPi / 6.0;
    EXPECT_NEAR(s.m_patternLines[0].angle, a, 1e-15);
    // The offset across the line, 0.125 times 2, turned with the line.
    EXPECT_NEAR(s.m_patternLines[0].offset.x, -0.25 * std::sin(a), 1e-15);
    EXPECT_NEAR(s.m_patternLines[0].offset.y, 0.25 * std::cos(a), 1e-15);
    double angle = 0, bx = 0, by = 0, ox = 0, oy = 0;
    WzArray<double> dashes;
    // Gives the placed line, already scaled and turned, not the row of the pattern table.
    q->getPatternDefinitionAt(0, angle, bx, by, ox, oy, dashes);
    EXPECT_NEAR(angle, a, 1e-15);
    EXPECT_EQ(thrownCode([&] { q->getPatternDefinitionAt(1, angle, bx, by, ox, oy, dashes); }), eInvalidIndex);

    // An unknown name keeps the name and no lines: 304.
    EXPECT_EQ(thrownCode([&] { q->setPattern(WzDbHatch::kPreDefined, WzString(u"NOSUCH")); }),
              eBadNameForHatchPattern);
    EXPECT_EQ(wztest::narrow(q->patternName()), "NOSUCH");
    // The throw does not bring back the former pattern: the ANSI31 line is gone as well.
    EXPECT_TRUE(rec(q.get())->m_patternLines.empty());
}

TEST_F(HatchPatternTest, PatternSettersRefuseWhatDoesNotApply)
{
    const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    EXPECT_EQ(thrownCode([&] { p->setPattern(WzDbHatch::kUserDefined, WzString(u"SOLID")); }), eInvalidInput);
    // The solid name is recognised in lower case and with a leading underscore, and is accepted
    // only as a predefined pattern.
    EXPECT_EQ(thrownCode([&] { p->setPattern(WzDbHatch::kCustomDefined, WzString(u"_solid")); }), eInvalidInput);
    p->setPattern(WzDbHatch::kPreDefined, WzString(u"solid"));
    EXPECT_TRUE(p->isSolidFill());
    // On a solid fill, scale and angle do not apply, while spacing and doubling are invalid input;
    // callers that tell the codes apart depend on this.
    EXPECT_EQ(thrownCode([&] { p->setPatternScale(2.0); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { p->setPatternAngle(1.0); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { p->setPatternSpace(2.0); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p->setPatternDouble(true); }), eInvalidInput);
    double angle = 0, bx = 0, by = 0, ox = 0, oy = 0;
    WzArray<double> dashes;
    EXPECT_EQ(thrownCode([&] { p->getPatternDefinitionAt(0, angle, bx, by, ox, oy, dashes); }), eNotApplicable);
    // The same scale again does not open the hatch for write.
    WzSmartPtr<WzDbHatch> q = resident<WzDbHatch>();
    const WzDbObjectId id = q->objectId();
    // Let go of the first pointer, so that the hatch is reached only through the one opened for
    // read below.
    q = nullptr;
    {
        WzDbObjectPtr pRead = id.open(WzDb::kForRead);
        auto* pHatch = static_cast<WzDbHatch*>(pRead.get());
        // 1.0 is the scale a new hatch has, so the setter returns before it asks for write access;
        // 3.0 is a change and fails.
        EXPECT_EQ(thrownCode([&] { pHatch->setPatternScale(1.0); }), eOk);
        EXPECT_EQ(thrownCode([&] { pHatch->setPatternScale(3.0); }), eNotOpenedForWrite);
    }
}

TEST_F(HatchPatternTest, LoopEditing)
{
    const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    WzArray<WzGePoint2d> square;
    for (const auto& [x, y] : {std::pair(0.0, 0.0), {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}, {0.0, 0.0}})
        square.append(WzGePoint2d(x, y));
    const WzArray<double> noBulges;
    // The overload that takes vertices demands the polyline flag.
    EXPECT_EQ(thrownCode([&] { p->appendLoop(1, square, noBulges); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { p->appendLoop(WzDbHatchLoop::kPolyline, WzArray<WzGePoint2d>(), noBulges); }),
              eInvalidIndex);
    // With no loops at all the code is eNotApplicable; once there are loops, an index out of range
    // gives eInvalidIndex, as below.
    EXPECT_EQ(thrownCode([&] { p->removeLoopAt(0); }), eNotApplicable);
    p->appendLoop(WzDbHatchLoop::kPolyline | WzDbHatchLoop::kExternal, square, noBulges);
    ASSERT_EQ(p->numLoops(), 1u);
    // Five points went in; the last repeats the first and is dropped, so a closed polyline is
    // stored without its double end.
    EXPECT_EQ(p->getLoopAt(0).m_vertices.length(), 4u);
    EXPECT_EQ(p->loopTypeAt(0), WzDbHatchLoop::kPolyline | WzDbHatchLoop::kExternal);
    EXPECT_EQ(thrownCode([&] { p->loopTypeAt(1); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { p->insertLoopAt(2, WzDbHatchLoop::kPolyline, square, noBulges); }), eInvalidIndex);
    // Inserting at 0 moves the external loop to index 1, the one removed at the end.
    p->insertLoopAt(0, WzDbHatchLoop::kPolyline, square, noBulges);
    EXPECT_EQ(p->loopTypeAt(0), WzDbHatchLoop::kPolyline);
    std::vector<WzDbHatchEdge> edges(1);
    // The overload that takes edges is the counterpart: it refuses the polyline flag.
    EXPECT_EQ(thrownCode([&] { p->appendLoop(WzDbHatchLoop::kPolyline, edges); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { p->removeLoopAt(2); }), eInvalidIndex);
    p->removeLoopAt(1);
    EXPECT_EQ(p->numLoops(), 1u);
}

// Leaves the edge's type at its default, which the chain tests use as a straight line.
WzDbHatchEdge chainLine(double x0, double y0, double x1, double y1)
{
    WzDbHatchEdge e;
    e.m_start = WzGePoint2d(x0, y0);
    e.m_end = WzGePoint2d(x1, y1);
    return e;
}

TEST(HatchLoopChainTest, EdgesAreOrderedAndTurned)
{
    // A->B, C->B, C->A becomes A->B, B->C, C->A.
    WzDbHatchLoop loop;
    loop.m_hasGeometry = true;
    // With A = (0, 0), B = (10, 0) and C = (3, 7), only the second edge runs the wrong way and has
    // to swap its ends.
    loop.m_edges = {chainLine(0, 0, 10, 0), chainLine(3, 7, 10, 0), chainLine(3, 7, 0, 0)};
    loop.closeChain();
    ASSERT_EQ(loop.m_edges.size(), 3u);
    EXPECT_TRUE(loop.m_edges[1].m_start.isEqualTo(WzGePoint2d(10, 0)));
    EXPECT_TRUE(loop.m_edges[1].m_end.isEqualTo(WzGePoint2d(3, 7)));
    EXPECT_TRUE(loop.m_edges[2].m_end.isEqualTo(WzGePoint2d(0, 0)));
    // Edges out of order, one a clockwise arc that has to turn round.
    WzDbHatchLoop arcs;
    arcs.m_hasGeometry = true;
    WzDbHatchEdge arc;
    arc.m_type = WzDbHatchEdge::kCircularArc;
    // For an arc this is the centre: radius 5 around (5, 0) puts angle 0 at (10, 0) and angle pi
    // at (0, 0).
    arc.m_start = WzGePoint2d(5, 0);
    arc.m_radius = 5;
    arc.m_startAngle = 0;
    arc.m_endAngle = kPatPi;
    arc.m_ccw = true;   // from (10, 0) over the top to (0, 0)
    arcs.m_edges = {chainLine(0, 0, 10, 0), arc};
    // Now the arc starts at (0, 0), where the line starts too, so closeChain has to turn it back
    // to follow the line's end at (10, 0).
    arcs.m_edges[1].reverse();
    arcs.closeChain();
    // An arc does not store its end points in m_start and m_end, so they are taken from the curve.
    // They are computed from angles, hence the tolerance of 1e-9.
    const WzGeCurve2d c = wzHatchEdgeCurve(arcs.m_edges[1]);
    WzGePoint2d s, e;
    ASSERT_TRUE(c.hasStartPoint(s) && c.hasEndPoint(e));
    EXPECT_TRUE(s.isEqualTo(WzGePoint2d(10, 0), WzGeTolerance(1e-9, 1e-9)));
    EXPECT_TRUE(e.isEqualTo(WzGePoint2d(0, 0), WzGeTolerance(1e-9, 1e-9)));
    // A gap beyond the tolerance, and an empty loop.
    WzDbHatchLoop gap;
    gap.m_edges = {chainLine(0, 0, 10, 0), chainLine(10, 0, 0, 0.001)};
    EXPECT_EQ(thrownCode([&] { gap.closeChain(); }), eInvalidInput);
    WzDbHatchLoop empty;
    // A loop without edges is refused with the same code as a gap.
    EXPECT_EQ(thrownCode([&] { empty.closeChain(); }), eInvalidInput);
    // The tolerance of a box 100 by 50.
    WzDbHatchLoop box;
    box.m_edges = {chainLine(0, 0, 100, 0), chainLine(100, 0, 100, 50)};
    // The tolerance grows with the extents of the edges: 1.5e-4 is a millionth of 100 + 50. The
    // chain need not be closed for it, as these two edges show.
    EXPECT_NEAR(box.chainTolerance(), 1.5e-4, 1e-18);
}
} // namespace hatch_pattern_test
