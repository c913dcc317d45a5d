#include "runtime/streams/WzFileSearch.h"
#include "platform/WzFileSystem.h"
#include "platform/WzFontconfigFolders.h"
#include "runtime/text/WzString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace file_search_test {

// A folder tree with a support folder, two "ACAD" folders, the drawing's
// folder and a font folder; each case lists the files present and the one
// that must be found.
class FileSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/wzsearchXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* dir : {"support", "acad1", "acad2", "jobs/a", "jobs/xref", "fonts"})
            fs::create_directories(fs::path(root) / dir);
        const char* old = std::getenv("ACAD");
        hadAcad = old != nullptr;
        if (old)
            oldAcad = old;
        ::setenv("ACAD", (root + "/acad1;;" + root + "/acad2/").c_str(), 1);
        drawing = WzString(wz::platform::utf8ToUtf16(root + "/jobs/a/main.dwg").c_str());
        fontFolders = {root + "/fonts"};
    }
    void TearDown() override
    {
        if (hadAcad)
            ::setenv("ACAD", oldAcad.c_str(), 1);
        else
            ::unsetenv("ACAD");
        fs::remove_all(root);
    }
    void touch(const std::string& rel)
    {
        fs::create_directories((fs::path(root) / rel).parent_path());
        std::ofstream(fs::path(root) / rel) << "x";
    }
    std::string find(const char16_t* name, int hint, bool withDatabase)
    {
        WzFileSearchContext context;
        context.hasDatabase = withDatabase;
        context.pDrawingFileName = withDatabase ? &drawing : nullptr;
        context.supportFolders = {root + "/support"};
        context.pFontFolders = &fontFolders;
        context.fontFolders = hostFontFolders;
        const WzString found = findFileDefault(WzString(name), hint, context);
        const std::string path = wz::platform::utf16ToUtf8(std::u16string(found.chars(), found.getLength()));
        if (path.empty())
            return "";
        EXPECT_EQ(path.rfind(root + "/", 0), 0u) << path;
        return path.substr(root.size() + 1);
    }

    std::string root;
    WzString drawing;
    std::vector<std::string> fontFolders;
    std::vector<std::string> hostFontFolders;
    bool hadAcad = false;
    std::string oldAcad;
};

struct Case
{
    const char* what;
    std::vector<std::string> files;
    const char16_t* name;
    int hint;
    bool withDatabase;
    const char* expected;
};

TEST_F(FileSearchTest, OrderByHintAndExtension)
{
    const Case cases[] = {
        // Hint 2 adds ".shx"; support folder, then the ACAD folders in order, then the drawing's folder.
        {"shx order 1", {"support/romans.shx", "acad1/romans.shx", "acad2/romans.shx", "jobs/a/romans.shx"},
         u"romans", 2, true, "support/romans.shx"},
        {"shx order 2", {"acad1/romans.shx", "acad2/romans.shx", "jobs/a/romans.shx"}, u"romans", 2, true,
         "acad1/romans.shx"},
        {"shx order 3", {"acad2/romans.shx", "jobs/a/romans.shx"}, u"romans", 2, true, "acad2/romans.shx"},
        {"shx order 4", {"jobs/a/romans.shx"}, u"romans", 2, true, "jobs/a/romans.shx"},
        {"shx never in font folders", {"fonts/romans.shx", "fonts/romans.shx.ttf"}, u"romans", 2, true, ""},
        {"only three-letter extensions", {"acad1/font.ab.shx"}, u"font.ab", 2, false, "acad1/font.ab.shx"},
        // Hint 3 adds ".ttf"; never the drawing's folder; then the font folders.
        {"ttf skips drawing folder", {"jobs/a/arial.ttf", "fonts/arial.ttf"}, u"arial", 3, true,
         "fonts/arial.ttf"},
        {"ttf in acad first", {"acad2/arial.ttf", "fonts/arial.ttf"}, u"arial", 3, true, "acad2/arial.ttf"},
        // Hint 1: ACAD, drawing folder, then the font folders with ".ttf" added.
        {"hint 1 drawing folder", {"jobs/a/isocp.shx", "fonts/isocp.shx.ttf"}, u"isocp.shx", 1, true,
         "jobs/a/isocp.shx"},
        {"hint 1 font folder", {"fonts/isocp.shx.ttf"}, u"isocp.shx", 1, true, "fonts/isocp.shx.ttf"},
        {"hint 1 truetype name", {"jobs/a/times.ttf", "fonts/times.ttf"}, u"times.ttf", 1, true,
         "fonts/times.ttf"},
        {"hint 1 no extension", {"acad1/txt.shx"}, u"txt", 1, false, "acad1/txt.shx"},
        // Drawing-relative hints: support folder, then the drawing's folder; never ACAD.
        {"xref with .dwg", {"jobs/a/plan.dwg"}, u"plan", 5, true, "jobs/a/plan.dwg"},
        {"xref subfolder", {"jobs/a/sub/plan.dwg"}, u"sub\\plan", 5, true, "jobs/a/sub/plan.dwg"},
        {"xref not in acad", {"acad1/plan.dwg"}, u"plan", 5, true, ""},
        {"image in drawing folder", {"jobs/a/pic.png"}, u"pic.png", 4, true, "jobs/a/pic.png"},
        {"image without database", {"jobs/a/pic.png"}, u"pic.png", 4, false, ""},
        {"plot style in support", {"support/mono.ctb"}, u"mono.ctb", 0, false, "support/mono.ctb"},
        {"plot style not in acad", {"acad1/mono.ctb"}, u"mono.ctb", 0, false, ""},
        {"slashes become separators", {"support/sub/mono.ctb"}, u"sub/mono.ctb", 0, false,
         "support/sub/mono.ctb"},
        // Mixed case on disk and in the drawing.
        {"mixed case", {"acad1/RomanS.SHX"}, u"ROMANS", 2, false, "acad1/RomanS.SHX"},
        {"mixed case folders", {"jobs/a/Sub/Plan.DWG"}, u"SUB\\plan", 5, true, "jobs/a/Sub/Plan.DWG"},
    };
    for (const Case& c : cases)
    {
        for (const std::string& f : c.files)
            touch(f);
        EXPECT_EQ(find(c.name, c.hint, c.withDatabase), c.expected) << c.what;
        for (const std::string& f : c.files)
            fs::remove(fs::path(root) / f);
    }
}

TEST_F(FileSearchTest, NamesThatLeaveTheirFolderAreNotOpenedAsGiven)
{
    touch("jobs/xref/plan.dwg");
    touch("secret.dwg");
    // "..", absolute, drive and network names: only the bare name is looked for.
    EXPECT_EQ(find(u"..\\xref\\plan", 5, true), "");
    EXPECT_EQ(find(u"..\\..\\secret.dwg", 5, true), "");
    const std::u16string absolute = wz::platform::utf8ToUtf16(root + "/secret.dwg");
    EXPECT_EQ(find(absolute.c_str(), 0, false), "");
    EXPECT_EQ(find(absolute.c_str(), 4, true), "");
    EXPECT_EQ(find(u"\\\\server\\share\\secret.dwg", 4, true), "");
    EXPECT_EQ(find(u"C:secret.dwg", 0, false), "");
    touch("jobs/a/plan.dwg");
    EXPECT_EQ(find(u"..\\xref\\plan", 5, true), "jobs/a/plan.dwg");
    EXPECT_EQ(find(u"D:\\elsewhere\\plan.dwg", 5, true), "jobs/a/plan.dwg");
}

TEST_F(FileSearchTest, OnlyRegularFilesAreFound)
{
    fs::create_directories(fs::path(root) / "acad1/romans.shx");
    EXPECT_EQ(find(u"romans", 2, false), "");
    fs::create_symlink("/dev/null", fs::path(root) / "support/null.ctb");
    EXPECT_EQ(find(u"null.ctb", 0, false), "");
    EXPECT_EQ(find(u"", 0, false), "");
    EXPECT_EQ(find(u"..", 0, false), "");
}

TEST_F(FileSearchTest, HostFontFoldersComeFirstForFontsOnly)
{
    hostFontFolders = {root + "/host1", root + "/host2"};
    const Case cases[] = {
        {"shx before support", {"host2/romans.shx", "support/romans.shx"}, u"romans", 2, true, "host2/romans.shx"},
        {"folders in order", {"host1/romans.shx", "host2/romans.shx"}, u"romans", 2, false, "host1/romans.shx"},
        {"hint 1 adds .shx", {"host1/txt.shx", "acad1/txt.shx"}, u"txt", 1, true, "host1/txt.shx"},
        {"hint 1 truetype form", {"host2/isocp.shx.ttf"}, u"isocp.shx", 1, false, "host2/isocp.shx.ttf"},
        {"hint 3", {"host2/arial.ttf", "fonts/arial.ttf"}, u"arial", 3, false, "host2/arial.ttf"},
        {"pattern hint", {"host1/hatch.pat"}, u"hatch.pat", 6, false, "host1/hatch.pat"},
        {"not for images", {"host1/pic.png"}, u"pic.png", 4, true, ""},
        {"not for plot styles", {"host1/mono.ctb"}, u"mono.ctb", 0, false, ""},
        {"not the shx form for hint 2", {"host1/romans.shx.ttf"}, u"romans", 2, false, ""},
    };
    for (const Case& c : cases)
    {
        for (const std::string& f : c.files)
            touch(f);
        EXPECT_EQ(find(c.name, c.hint, c.withDatabase), c.expected) << c.what;
        for (const std::string& f : c.files)
            fs::remove(fs::path(root) / f);
    }
}

TEST_F(FileSearchTest, SymbolicLinksThatLeaveTheFoldersAreNotFollowed)
{
    touch("outside/secret.png");
    touch("outside/dir/plan.dwg");
    touch("jobs/a/real.png");
    const fs::path r(root);
    // A link to a file and a link to a folder, both leading out of the drawing's folder.
    fs::create_symlink(r / "outside/secret.png", r / "jobs/a/evil.png");
    fs::create_directories(r / "jobs/a/xr");
    fs::create_directory_symlink(r / "outside/dir", r / "jobs/a/sub");
    fs::create_symlink("/etc/passwd", r / "support/passwd.ctb");
    fs::create_directory_symlink("/etc", r / "support/etc");
    EXPECT_EQ(find(u"evil.png", 4, true), "");
    EXPECT_EQ(find(u"sub\\plan", 5, true), "");
    EXPECT_EQ(find(u"passwd.ctb", 0, false), "");
    EXPECT_EQ(find(u"etc\\passwd", 0, false), "");
    // Relative links that escape by "..", also to a font folder.
    fs::create_symlink("../../outside/secret.png", r / "jobs/a/rel.png");
    EXPECT_EQ(find(u"rel.png", 4, true), "");
    fs::create_symlink("../outside/secret.png", r / "fonts/romans.ttf");
    EXPECT_EQ(find(u"romans", 3, false), "");
    // A link that stays inside its folder is followed.
    fs::create_symlink("real.png", r / "jobs/a/alias.png");
    EXPECT_EQ(find(u"alias.png", 4, true), "jobs/a/alias.png");
    fs::create_directory_symlink("xr", r / "jobs/a/xlink");
    touch("jobs/a/xr/plan.dwg");
    EXPECT_EQ(find(u"xlink\\plan", 5, true), "jobs/a/xlink/plan.dwg");
}

// A name with an unpaired surrogate names no file: it must not find the file
// whose name holds the replacement character that the path form would put there.
TEST_F(FileSearchTest, NamesWithUnpairedSurrogatesFindNothing)
{
    touch("support/a\xEF\xBF\xBD.ctb");
    touch("jobs/a/b\xEF\xBF\xBD.png");
    EXPECT_EQ(find(u"a\uFFFD.ctb", 0, false), "support/a\xEF\xBF\xBD.ctb");
    const char16_t high[] = {u'a', 0xD800, u'.', u'c', u't', u'b', 0};
    const char16_t low[] = {u'a', 0xDC00, u'.', u'c', u't', u'b', 0};
    const char16_t inFolder[] = {u's', 0xDBFF, u'\\', u'b', 0xDFFF, u'.', u'p', u'n', u'g', 0};
    EXPECT_EQ(find(high, 0, false), "");
    EXPECT_EQ(find(low, 0, false), "");
    EXPECT_EQ(find(inFolder, 4, true), "");
}

// What counts is where a link ends: inside any folder the search may look in
// (as font packages link their files between font folders, often through a
// folder of alternatives that is not one), not only the folder it sits in.
TEST_F(FileSearchTest, LinksBetweenTheSearchFoldersAreFollowed)
{
    const fs::path r(root);
    fontFolders = {root + "/fonts", root + "/fonts/truetype"};
    touch("fonts/opentype/ipag.ttf");
    fs::create_directories(r / "fonts/truetype");
    fs::create_directories(r / "alt");
    fs::create_symlink("../fonts/opentype/ipag.ttf", r / "alt/gothic.ttf");
    fs::create_symlink(r / "alt/gothic.ttf", r / "fonts/truetype/gothic.ttf");
    EXPECT_EQ(find(u"gothic", 3, false), "fonts/truetype/gothic.ttf");
    // A drawing's folder linking to a file of a support folder and to an "ACAD" folder.
    touch("support/logo.png");
    touch("acad1/plan.dwg");
    fs::create_symlink("../../support/logo.png", r / "jobs/a/brand.png");
    fs::create_directory_symlink(r / "acad1", r / "jobs/a/lib");
    EXPECT_EQ(find(u"brand.png", 4, true), "jobs/a/brand.png");
    EXPECT_EQ(find(u"lib\\plan", 5, true), "jobs/a/lib/plan.dwg");
    // A chain that passes through a search folder but ends outside them all is not.
    touch("outside/secret.png");
    fs::create_symlink(r / "outside/secret.png", r / "support/relay.png");
    fs::create_symlink("../../support/relay.png", r / "jobs/a/relay.png");
    EXPECT_EQ(find(u"relay.png", 4, true), "");
    // Nor does a loop or a dangling link count.
    fs::create_symlink("loop2.png", r / "jobs/a/loop1.png");
    fs::create_symlink("loop1.png", r / "jobs/a/loop2.png");
    fs::create_symlink("gone.png", r / "jobs/a/dangling.png");
    EXPECT_EQ(find(u"loop1.png", 4, true), "");
    EXPECT_EQ(find(u"dangling.png", 4, true), "");
    // The program's folder is searched for shape-binary fonts only: no link
    // of another folder may lead there.
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), r / "jobs/a/program.png");
    EXPECT_EQ(find(u"program.png", 4, true), "");
    // A search folder that is itself a link counts by where it leads.
    fs::create_directory_symlink(r / "jobs/a", r / "jobs/alias");
    drawing = WzString(wz::platform::utf8ToUtf16(root + "/jobs/alias/main.dwg").c_str());
    EXPECT_EQ(find(u"brand.png", 4, true), "jobs/alias/brand.png");
    EXPECT_EQ(find(u"relay.png", 4, true), "");
}

// Without folders of its own the search looks for a shape font's name (with
// ".ttf" after it) in the system's font folders only when their bound, read
// without fontconfig's configuration, holds a file of the name: the answer
// is the same, and the configuration is loaded only then. The user's data
// folder is one of the folders of the system's configuration. Run in a
// fresh process: the folder lists are read once per process.
TEST_F(FileSearchTest, ShapeFontNamesLoadTheFontFoldersOnlyWhereAFileOfTheNameIsThere)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    touch("xdg/fonts/sub/romans.shx.ttf");
    touch("xdg/fonts/face.ttf");
    const auto lookUp = [&](const char16_t* name) {
        WzFileSearchContext context;
        const WzString found = findFileDefault(WzString(name), kFontFile, context);
        return wz::platform::utf16ToUtf8(std::u16string(found.chars(), found.getLength()));
    };
    const auto check = [&]() {
        ::setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
        for (const char* moved : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
            ::unsetenv(moved);
        // A configuration the text reading cannot tell has nothing to show.
        if (!wz::platform::systemFontFolderBound())
        {
            TearDown(); // the child's own tree
            std::_Exit(0);
        }
        bool ok = lookUp(u"txt").empty() && !wz::platform::systemFontFoldersLoaded();
        const std::string romans = lookUp(u"romans");
        ok = ok && wz::platform::systemFontFoldersLoaded();
        const std::vector<std::string>& system = wz::platform::systemFontFolders();
        const bool listed = std::find(system.begin(), system.end(), root + "/xdg/fonts/sub") != system.end();
        ok = ok && romans == (listed ? root + "/xdg/fonts/sub/romans.shx.ttf" : "");
        ok = ok && lookUp(u"FACE.TTF") == (listed ? root + "/xdg/fonts/face.ttf" : "");
        TearDown();
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

// fontconfig lists a configured folder that is not there, and the search
// looks in it each time: a file put there once the folders were read (a
// user's font folder made while the program runs) is found as before.
TEST_F(FileSearchTest, AFontFolderMadeAfterTheFoldersWereReadIsSearched)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto lookUp = [&](const char16_t* name) {
        WzFileSearchContext context;
        const WzString found = findFileDefault(WzString(name), kFontFile, context);
        return wz::platform::utf16ToUtf8(std::u16string(found.chars(), found.getLength()));
    };
    const auto check = [&]() {
        ::setenv("XDG_DATA_HOME", (root + "/later").c_str(), 1);
        for (const char* moved : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
            ::unsetenv(moved);
        if (!wz::platform::systemFontFolderBound())
        {
            TearDown(); // the child's own tree
            std::_Exit(0);
        }
        bool ok = lookUp(u"later").empty();
        touch("later/fonts/later.shx.ttf");
        const std::vector<std::string>& system = wz::platform::systemFontFolders();
        const bool listed = std::find(system.begin(), system.end(), root + "/later/fonts") != system.end();
        ok = ok && lookUp(u"later") == (listed ? root + "/later/fonts/later.shx.ttf" : "");
        TearDown();
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

} // namespace file_search_test
