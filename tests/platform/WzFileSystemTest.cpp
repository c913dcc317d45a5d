/*
 * Checks file lookup, path resolution, text conversion, profile reading and font folder discovery,
 * for the most part against what the system, ICU or fontconfig itself answers. Tests that need
 * files build a throwaway tree through one fixture. The fontconfig tests run in two halves: the
 * configuration is read as text and its roots are walked into a folder tree, then fontconfig loads
 * the same configuration and what it lists must be found in that tree. Several tests change
 * process-wide state such as environment variables and must put it back before they end, since
 * later tests run in the same process.
 */
#include "platform/WzFileSystem.h"
#include "platform/WzFontconfigFolders.h"
#include "platform/WzProfileSettings.h"
#include "platform/WzRealPathCache.h"
#include "platform/gdiplus/WzGdiPlusSession.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <tuple>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces AddressSanitizer through __has_feature. The test is nested because a
// preprocessor that lacks __has_feature could not parse its call in the same condition that asks
// whether it exists.
#define WZ_FS_TEST_LSAN 1
#endif
#endif
#if !defined(WZ_FS_TEST_LSAN) && defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ instead; the check for an earlier definition keeps the macro
// from being defined twice where a compiler offers both.
#define WZ_FS_TEST_LSAN 1
#endif
#ifdef WZ_FS_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace fs = std::filesystem;

namespace platform_fs_test {
namespace {
// fontconfig keeps a little of some configurations it parses (empty or
// ambiguous folder names, files that do not parse) after the configuration
// is destroyed: its leaks are not the engine's to report.
struct FontconfigLeaksIgnored
{
#ifdef WZ_FS_TEST_LSAN
    // Allocations made between the two calls are left out of the leak report, so an object of this
    // type has to live across the fontconfig calls it covers.
    FontconfigLeaksIgnored() { __lsan_disable(); }
    ~FontconfigLeaksIgnored() { __lsan_enable(); }
#endif
    // A copy would call __lsan_enable a second time for a single __lsan_disable, so the guard
    // cannot be copied.
    FontconfigLeaksIgnored(const FontconfigLeaksIgnored&) = delete;
    FontconfigLeaksIgnored& operator=(const FontconfigLeaksIgnored&) = delete;
#ifndef WZ_FS_TEST_LSAN
    // Declaring the copy constructor, even as deleted, suppresses the implicit default
    // constructor, so builds without the leak checker have to ask for it.
    FontconfigLeaksIgnored() = default;
#endif
};
} // namespace

// Gives each test a fresh folder of its own, whose absolute path without a trailing slash is in
// root. Tests build names by adding "/" and a relative path to it.
class TempTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/wzfsXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    // remove_all deletes symbolic links themselves and does not follow them. That matters here:
    // one test places a link to "/" in its tree.
    void TearDown() override { fs::remove_all(root); }
    // Creates the missing parent folders and replaces the contents of a file that is already
    // there. The stream is a temporary, destroyed at the end of its statement, so the text is
    // written out before the caller goes on to read the file.
    void touch(const std::string& rel, const std::string& text = "x")
    {
        fs::create_directories((fs::path(root) / rel).parent_path());
        std::ofstream(fs::path(root) / rel) << text;
    }
    std::string root;
};

TEST_F(TempTree, FindsFilesWithoutRegardToCase)
{
    touch("Fonts/RomanS.SHX");
    touch("Fonts/sub/Txt.shx");
    // A folder with a font file's name: matching the name alone must not be enough to be found.
    fs::create_directories(fs::path(root) / "Fonts/dir.shx");

    struct Case { const char* rel; std::string expected; };
    // A found file comes back with the spelling it has on disk, not the one asked for. Names with
    // "..", "." or an empty part give nothing, even where the system would resolve them to an
    // existing file: "fonts//romans.shx" fails though "fonts/romans.shx" succeeds.
    const Case cases[] = {
        {"Fonts/RomanS.SHX", root + "/Fonts/RomanS.SHX"},
        {"fonts/romans.shx", root + "/Fonts/RomanS.SHX"},
        {"FONTS/SUB/TXT.SHX", root + "/Fonts/sub/Txt.shx"},
        {"fonts/dir.shx", ""},        // a folder is not a file
        {"fonts/missing.shx", ""},
        {"fonts/../Fonts/RomanS.SHX", ""},
        {"fonts/./romans.shx", ""},
        {"fonts//romans.shx", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wz::platform::findRegularFileNoCase(root, c.rel), c.expected) << c.rel;
}

// One cache asked over a tree of folders, files and links of every kind
// answers each path as the system's resolution does, asked first or again,
// in either order.
TEST_F(TempTree, RealPathCacheAnswersAsRealPath)
{
    touch("a/b/file.ttf");
    touch("a/c/other.ttf");
    fs::create_directories(fs::path(root) / "a/empty");
    const fs::path r(root);
    fs::create_symlink(r / "a/b/file.ttf", r / "a/abs.ttf");             // absolute, to a file
    fs::create_symlink("../c/other.ttf", r / "a/b/up.ttf");              // relative, through ".."
    fs::create_symlink("b", r / "a/linkdir");                             // to a folder
    fs::create_symlink("up.ttf", r / "a/b/chain.ttf");                    // a link to a link
    fs::create_symlink("loop2", r / "a/loop1");                           // a loop
    fs::create_symlink("loop1", r / "a/loop2");
    fs::create_symlink("missing.ttf", r / "a/dangling.ttf");
    fs::create_symlink("/", r / "a/toroot");
    fs::create_symlink(".", r / "a/self");
    fs::create_symlink(r / "a/linkdir/", r / "a/slashdir");              // a target ending in "/"

    // Besides plain hits, these ask for names below a file, below a loop and below a missing
    // folder, and for paths with "..", "." and doubled or trailing slashes. Prefixes shared
    // between entries let one answer depend on what an earlier one left in the cache.
    const std::vector<std::string> rels = {
        "a/b/file.ttf", "a/abs.ttf", "a/b/up.ttf", "a/linkdir/up.ttf", "a/linkdir/chain.ttf", "a/linkdir",
        "a/loop1", "a/loop1/x", "a/dangling.ttf", "a/toroot", "a/toroot/tmp", "a/self/b/file.ttf", "a/self",
        "a/slashdir/file.ttf", "a/b/file.ttf/x", "a/missing/x.ttf", "a/b/../c/other.ttf", "a/b/./file.ttf",
        "a//b/file.ttf", "a/b/", "a/b/.", "a/b/..", "a/empty", "a", "",
    };
    std::vector<std::string> paths;
    for (const std::string& rel : rels)
        paths.push_back(rel.empty() ? root : root + "/" + rel);
    paths.push_back("/");
    paths.push_back("/tmp");
    paths.push_back("relative/name");
    // The length is given because a plain literal would end at the NUL. The string holds four
    // characters, while a C call handed its pointer would see only "/a".
    paths.push_back(std::string("/a\0b", 4));
    paths.push_back("");
    for (int round = 0; round < 2; ++round)
    {
        // Each round starts with an empty cache, so the first pass fills it and the second is
        // asked of a filled one. Round 1 runs through the list backwards, so that longer paths can
        // be asked before their prefixes.
        wz::platform::WzRealPathCache cache;
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < paths.size(); ++i)
            {
                const std::string& p = paths[round == 0 ? i : paths.size() - 1 - i];
                // Starts true so that a call which leaves the flag untouched is caught: for a path
                // that does not resolve, real is empty and the check below fails.
                bool regular = true;
                const std::string real = cache.realPath(p, &regular);
                EXPECT_EQ(real, wz::platform::realPath(p)) << p << " round " << round << " pass " << pass;
                // Said regular only of a regular file.
                if (regular)
                {
                    // The status is taken without following links, as a resolved path must not end
                    // in one. This checks one direction only; a regular file reported as not
                    // regular passes here and is caught by the loop at the end of the test.
                    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real))) << p;
                }
            }
    }
    // A file in a folder, and one reached through links, are seen to be files.
    wz::platform::WzRealPathCache cache;
    for (const char* rel : {"a/b/file.ttf", "a/abs.ttf", "a/linkdir/chain.ttf"})
    {
        // Starts false here, the opposite of the loop above, so the cache has to set it.
        bool regular = false;
        EXPECT_FALSE(cache.realPath(root + "/" + rel, &regular).empty()) << rel;
        EXPECT_TRUE(regular) << rel;
    }
}

TEST_F(TempTree, CaseTwinsResolveToTheSmallestName)
{
    touch("a/ROMANS.shx");
    touch("a/romans.shx");
    // Neither file has exactly this spelling. "ROMANS.shx" wins because 'O' (0x4F) sorts before
    // 'o' (0x6F), which makes the choice independent of the order in which the folder is read.
    EXPECT_EQ(wz::platform::findRegularFileNoCase(root, "a/Romans.SHX"), root + "/a/ROMANS.shx");
    // An exact match comes before the smallest name: "ROMANS.shx" sorts first here too but is not
    // taken.
    EXPECT_EQ(wz::platform::findRegularFileNoCase(root, "a/romans.shx"), root + "/a/romans.shx");
}

TEST_F(TempTree, OnlyReadableRegularFilesCount)
{
    touch("f.txt");
    EXPECT_TRUE(wz::platform::isReadableRegularFile(root + "/f.txt"));
    EXPECT_FALSE(wz::platform::isReadableRegularFile(root));
    // Readable, but a character device and not a regular file.
    EXPECT_FALSE(wz::platform::isReadableRegularFile("/dev/null"));
    EXPECT_FALSE(wz::platform::isReadableRegularFile(root + "/none"));
    EXPECT_FALSE(wz::platform::isReadableRegularFile(""));
}

TEST_F(TempTree, ProfileSettingsFile)
{
    // Keys match without regard to case, spaces around values are trimmed, empty items between
    // semicolons are dropped and the carriage return before a line end is not part of the value.
    // Comments, unknown keys and lines without "=" are passed over without spoiling the rest.
    touch("profile.ini",
          "# host settings\n"
          "FontPaths = /opt/fonts; /usr/local/fonts ;;\n"
          "supportpaths=/srv/support\r\n"
          "; comment\n"
          "Unknown=/x\n"
          "no equals sign\n");
    const auto s = wz::platform::readProfileSettings(root + "/profile.ini");
    EXPECT_EQ(s.fontFolders, (std::vector<std::string>{"/opt/fonts", "/usr/local/fonts"}));
    EXPECT_EQ(s.supportFolders, (std::vector<std::string>{"/srv/support"}));

    const auto none = wz::platform::readProfileSettings(root + "/missing.ini");
    EXPECT_TRUE(none.fontFolders.empty());
    EXPECT_TRUE(none.supportFolders.empty());

    // The valid first line is 13 bytes, so the file has 70013. No folder comes back, which shows
    // that a file too large is refused as a whole and not read up to a limit.
    touch("big.ini", "FontPaths=/a\n" + std::string(70000, '#'));
    EXPECT_TRUE(wz::platform::readProfileSettings(root + "/big.ini").fontFolders.empty());
}

TEST(WzFileSystem, TextConversionsAndFolding)
{
    // One, two and four UTF-8 bytes become one, one and two UTF-16 units: the last character lies
    // past U+FFFF and needs a surrogate pair.
    EXPECT_EQ(wz::platform::utf8ToUtf16("A\xC3\xA9\xF0\x9F\x98\x80"), u"A\u00E9\U0001F600");
    EXPECT_EQ(wz::platform::utf16ToUtf8(u"A\u00E9\U0001F600"), "A\xC3\xA9\xF0\x9F\x98\x80");
    // 0xFF cannot occur in UTF-8; it becomes one replacement character and does not make the
    // conversion fail or shorten the text.
    EXPECT_EQ(wz::platform::utf8ToUtf16("\xFF"), u"\uFFFD");
    EXPECT_TRUE(wz::platform::equalNoCase("\xC3\x89T\xC3\xA9.SHX", "\xC3\xA9t\xC3\x89.shx"));
    EXPECT_FALSE(wz::platform::equalNoCase("a.shx", "a.shy"));
    // ASCII folds without ICU, as ICU folds it: each unit against the one
    // that differs from it in the case bit ('@' and '`', '[' and '{' too).
    for (int c = 1; c < 0x80; ++c)
    {
        // Flipping bit 0x20 pairs 'A' (0x41) with 'a' (0x61), which fold alike, and '@' (0x40)
        // with '`' (0x60), which do not. For the space (0x20) the partner is NUL, so the strings
        // are built from a character list that keeps it.
        const int other = c ^ 0x20;
        EXPECT_EQ(wz::platform::equalNoCase(std::string{'x', char(c)}, std::string{'x', char(other)}),
                  u_foldCase(c, U_FOLD_CASE_DEFAULT) == u_foldCase(other, U_FOLD_CASE_DEFAULT))
            << int(c);
    }
}

TEST(WzFileSystem, SystemFolders)
{
    const std::string tmp = wz::platform::temporaryFolder();
    ASSERT_FALSE(tmp.empty());
    EXPECT_TRUE(wz::platform::isDirectory(tmp));
    // Callers can add "/" and a name without doubling the slash; only the root folder itself may
    // end in one.
    EXPECT_TRUE(tmp == "/" || tmp.back() != '/');
    EXPECT_TRUE(wz::platform::isDirectory(wz::platform::moduleFolder()));
    for (const std::string& dir : wz::platform::systemFontFolders())
        EXPECT_FALSE(dir.empty());
}

// The standard font folders are walked as fontconfig walks its folders:
// roots in order, then the folders below, breadth first and by name; each
// real folder once, so links to a folder seen or up the tree end the walk.
TEST_F(TempTree, FontFolderTreeIsBreadthFirstByNameAndEachFolderOnce)
{
    for (const char* dir : {"a/z", "a/b/c", "a/B", "second/x", "third"})
        fs::create_directories(fs::path(root) / dir);
    touch("a/file.ttf");
    // This link leads back up to a root, so a walk that did not remember real folders would go
    // round it without end.
    fs::create_directory_symlink(fs::path(root) / "a", fs::path(root) / "a/b/c/up");
    // The target lies below none of the roots, so it is reached through the link alone and is
    // listed under the link's name.
    fs::create_directory_symlink(fs::path(root) / "third", fs::path(root) / "second/link");
    fs::create_symlink(fs::path(root) / "a/file.ttf", fs::path(root) / "a/filelink");
    // The missing folder, the empty name and the plain file yield nothing and do not stop the
    // walk.
    const std::vector<std::string> found = wz::platform::fontFolderTree(
        {root + "/missing", root + "/a", "", root + "/second", root + "/a/b", root + "/a/file.ttf"});
    // a/b is a root of its own: it comes with the roots, not again below a.
    const std::vector<std::string> expected = {
        root + "/a",           root + "/second",   root + "/a/b",  root + "/a/B", root + "/a/z",
        root + "/second/link", root + "/second/x", root + "/a/b/c",
    };
    // The three roots come first, then the children of a (B, z), of second (link, x) and of a/b
    // (c). "B" stands before "z" by byte value, and a/b/c/up is absent because it is a again.
    EXPECT_EQ(found, expected);

    // Deep chains stop at 16 levels.
    std::string deep = root + "/deep";
    // This makes 21 nested folders counting "deep" itself. The walk returns 16, so the starting
    // folder counts as the first level and 15 below it are reached.
    for (int i = 0; i < 20; ++i)
        deep += "/d";
    fs::create_directories(deep);
    EXPECT_EQ(wz::platform::fontFolderTree({root + "/deep"}).size(), 16u);
}

// What is below a folder whose entries cannot be read (here: no file
// descriptor is left to read them with) is not known, though fontconfig may
// know it from its cache: the walk does not say it is complete.
TEST_F(TempTree, FontFolderTreeIsNotCompleteWhereAFolderCannotBeRead)
{
    // In this style the child process runs the test again from its start, so it has been through
    // SetUp and owns a second temporary tree.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::create_directories(fs::path(root) / "a/b");
    const auto check = [&] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // With a soft limit of zero no new descriptor can be opened, while those already open stay
        // usable. The hard limit is left as it is, so the soft one can be raised again without
        // privileges.
        limit.rlim_cur = 0;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        // Starts true, so the walk itself has to clear it.
        bool complete = true;
        const std::vector<std::string> found = wz::platform::fontFolderTree({root + "/a"}, &complete);
        // Descriptors are needed again before the tree can be removed, since deleting folders
        // means opening them to read their entries.
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        TearDown(); // the child's own tree
        // The folder itself must still be listed, though its content is unknown. _Exit ends the
        // child at once without running the fixture's own clean-up, which is why TearDown is
        // called by hand above.
        std::_Exit(!complete && found == std::vector<std::string>{root + "/a"} ? 0 : 1);
    };
    // The limit is lowered only in the child, so the tests that follow in this process keep their
    // descriptors.
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

// The folders read from the configuration's text hold every folder
// fontconfig itself lists for the same configuration.
TEST(WzFontconfigFolders, TheSystemsConfigurationGivesEveryFolderFontconfigLists)
{
    // These variables can point fontconfig to another file, folder or root, and the comparison
    // needs the system's configuration.
    if (std::getenv("FONTCONFIG_FILE") || std::getenv("FONTCONFIG_PATH") || std::getenv("FONTCONFIG_SYSROOT"))
        GTEST_SKIP() << "the environment moves the configuration";
    std::vector<std::string> roots;
    ASSERT_TRUE(wz::platform::readFontconfigFolders(roots));
    bool complete = false;
    const std::vector<std::string> folders = wz::platform::fontFolderTree(roots, &complete);
    // If the walk were incomplete, a folder missing from it would say nothing about the roots that
    // were read.
    EXPECT_TRUE(complete);
    std::set<std::string> reached;
    // Both sides are compared by resolved path, as the same folder may be named through different
    // links.
    for (const std::string& folder : folders)
        reached.insert(wz::platform::realPath(folder));
    // The fonts are loaded as well, so that fontconfig scans its folders and lists those it finds
    // below the configured ones. The configuration belongs to the caller and does not become the
    // current one.
    FcConfig* config = FcInitLoadConfigAndFonts();
    ASSERT_NE(config, nullptr);
    FcStrList* list = FcConfigGetFontDirs(config);
    ASSERT_NE(list, nullptr);
    // The strings belong to the configuration and are not freed here.
    while (FcChar8* dir = FcStrListNext(list))
    {
        const std::string real = wz::platform::realPath(reinterpret_cast<const char*>(dir));
        if (!real.empty())
        {
            // Containment is checked in one direction only: the walk may hold more folders than
            // fontconfig lists, but must not miss one.
            EXPECT_EQ(reached.count(real), 1u) << dir;
        }
    }
    FcStrListDone(list);
    FcConfigDestroy(config);
}

// Made-up configurations read both ways: where the text reading answers, its
// folders hold every folder fontconfig lists; where it cannot tell, it says
// so. fontconfig here reads the same main file with the same home.
TEST_F(TempTree, FontconfigFoldersHoldWhatFontconfigListsOrFail)
{
    // "conf/~/tilde-rel" has a folder literally named "~", so that a tilde after a prefix can be
    // told apart from the home folder.
    for (const char* dir : {"home/.fonts/sub", "home/.local/share/fonts/x", "abs/deep/er", "conf/fonts-rel",
                            "cwd", "home/.config/fontconfig/conf.d", "commented", "avail/fonts-rel", "deep/y",
                            "b", "conf/linked.d", "many.d", "conf/abs-rel", "conf/~/tilde-rel"})
        fs::create_directories(fs::path(root) / dir);
    // A file of an included folder that is a link to a file elsewhere; a
    // link before a "..".
    touch("avail/50-rel.conf", "<fontconfig><dir prefix=\"relative\">fonts-rel</dir></fontconfig>");
    // conf/linked.d has no fonts-rel of its own while avail has one, so it matters whether the
    // relative name is taken from the link's folder or from that of the file behind it.
    fs::create_symlink(fs::path(root) / "avail/50-rel.conf", fs::path(root) / "conf/linked.d/50-rel.conf");
    // For the system, link/.. is deep, which has no b. Dropping the two names as text gives the
    // root's b, which exists. The two readings of "link/../b" therefore differ.
    fs::create_directory_symlink(fs::path(root) / "deep/y", fs::path(root) / "link");
    // More files in a folder than are read, most of them links to one file
    // (each file is read once).
    touch("one.conf", "<fontconfig/>");
    // The loop includes 1000 and so makes 1001 links, all leading to the same file.
    for (int i = 0; i <= 1000; ++i)
        fs::create_symlink(fs::path(root) / "one.conf", fs::path(root) / ("many.d/1-" + std::to_string(i) + ".conf"));
    touch("home/.config/fontconfig/conf.d/10-user.conf",
          "<fontconfig><dir>" + root + "/abs/deep</dir></fontconfig>");
    touch("conf/conf.d/20-b.conf", "<fontconfig><dir prefix=\"relative\">../fonts-rel</dir></fontconfig>");
    // Taken from this file's own folder, "../conf.d" is that folder again, so a reader that
    // followed includes without remembering them would not come to an end. ignore_missing makes a
    // failed lookup no error.
    touch("conf/conf.d/10-a.conf", "<fontconfig>\n<include ignore_missing=\"yes\">../conf.d</include></fontconfig>");
    touch("conf/other.conf", "<fontconfig><dir>" + root + "/abs</dir></fontconfig>");
    struct Case
    {
        const char* what;
        std::string body;
        // False means the reader must refuse rather than return a list that may lack a folder.
        bool answers;
    };
    const std::string head = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n";
    // The refused cases are those where a folder could be missed. "ab&#115;", for one, spells
    // "abs" once the entity is decoded, so taking the raw text would name a folder that does not
    // exist. The reset case is answered because extra folders are allowed: fontconfig forgets the
    // first one, and the reader may keep it.
    const Case cases[] = {
        {"absolute, home and xdg folders",
         "<fontconfig><dir>" + root + "/abs</dir>\n<dir>~/.fonts</dir><dir prefix=\"xdg\">fonts</dir>"
         "<description>a &amp; b</description></fontconfig>",
         true},
        {"includes of a folder, a file and the xdg configuration",
         "<fontconfig><include>" + root + "/conf/conf.d</include><include>conf.d</include>"
         "<include>" + root + "/conf/other.conf</include>"
         "<include prefix=\"xdg\" ignore_missing=\"yes\">fontconfig/conf.d</include>"
         "<include ignore_missing=\"yes\">missing.conf</include></fontconfig>",
         true},
        {"comments, processing instructions, quoted \">\" and spaces",
         "<fontconfig><!-- <dir>" + root + "/commented</dir> --><?pi x?>"
         "<match target=\"pattern\"><test name=\"x\" compare=\"eq\"><string>a>b</string></test></match>"
         "<dir salt='s' >\n  " + root + "/abs\n</dir><remap-dir as-path=\"/x\">" + root + "/cwd</remap-dir>"
         "<dir/></fontconfig>",
         true},
        {"a reset of the folders (fontconfig lists the last only)",
         "<fontconfig><dir>" + root + "/abs</dir><reset-dirs/><dir>~/.fonts</dir></fontconfig>", true},
        {"an entity in a folder's name", "<fontconfig><dir>" + root + "/ab&#115;</dir></fontconfig>", false},
        {"a CDATA section", "<fontconfig><dir><![CDATA[" + root + "/abs]]></dir></fontconfig>", false},
        {"an unknown prefix", "<fontconfig><dir prefix=\"other\">fonts</dir></fontconfig>", false},
        {"a tag that does not end", "<fontconfig><dir prefix=\"xdg\"", false},
        {"a folder relative to a file reached by a link",
         "<fontconfig><include>" + root + "/conf/linked.d</include></fontconfig>", true},
        {"a \"..\" after a link", "<fontconfig><dir>" + root + "/link/../b</dir></fontconfig>", true},
        {"more files in an included folder than are read",
         "<fontconfig><include>" + root + "/many.d</include></fontconfig>", false},
        {"a prefix before a name that starts with \"/\" or \"~\"",
         "<fontconfig><dir prefix=\"relative\">/abs-rel</dir><dir prefix=\"relative\">~/tilde-rel</dir>"
         "<dir prefix=\"xdg\">~/fonts</dir></fontconfig>",
         true},
        {"a home's folders", "<fontconfig><dir>~/.fonts</dir><dir prefix=\"xdg\">fonts</dir></fontconfig>", true},
    };
    // An empty home puts the home's folders at the root.
    for (const std::string& home : {root + "/home", std::string()})
    {
        SCOPED_TRACE("home \"" + home + "\"");
        for (const Case& c : cases)
        {
            const std::string mainFile = root + "/conf/fonts.conf";
            // A cache folder of its own keeps fontconfig from asking for one.
            std::string body = c.body;
            // "<fontconfig>" is 12 characters long, so index 12 is just behind the opening tag.
            // The test for a body that starts with it keeps the insertion from landing elsewhere.
            if (body.rfind("<fontconfig>", 0) == 0)
                body.insert(12, "<cachedir>" + root + "/cache</cachedir>");
            touch("conf/fonts.conf", head + body + "\n");
            std::vector<std::string> roots;
            const auto variable = [](const char* name) {
                const char* value = std::getenv(name);
                return std::string(value ? value : "");
            };
            // Both readers must see the same environment. The home given here becomes HOME below,
            // the two XDG lists are passed on because the process keeps them, and XDG_DATA_HOME
            // and XDG_CONFIG_HOME, which are not passed on, are unset before fontconfig runs.
            const wz::platform::WzFontconfigEnvironment environment{home, "", variable("XDG_DATA_DIRS"), "",
                                                                    variable("XDG_CONFIG_DIRS")};
            const bool answered = wz::platform::readFontconfigFolders(mainFile, environment, roots);
            EXPECT_EQ(answered, c.answers) << c.what;
            if (!answered)
            {
                // A refusal must not leave a partial list behind that a caller could take for the
                // answer.
                EXPECT_TRUE(roots.empty()) << c.what;
                continue;
            }
            bool complete = false;
            std::set<std::string> reached;
            for (const std::string& folder : wz::platform::fontFolderTree(roots, &complete))
                reached.insert(wz::platform::realPath(folder));
            EXPECT_TRUE(complete) << c.what;

            const char* const savedHome = std::getenv("HOME");
            // The value is copied because setenv may invalidate the pointer getenv returned. From
            // here on the pointer itself only tells whether the variable was set.
            const std::string keptHome = savedHome ? savedHome : "";
            const char* const savedDataHome = std::getenv("XDG_DATA_HOME");
            const char* const savedConfigHome = std::getenv("XDG_CONFIG_HOME");
            const std::string keptDataHome = savedDataHome ? savedDataHome : "";
            const std::string keptConfigHome = savedConfigHome ? savedConfigHome : "";
            ::setenv("HOME", home.c_str(), 1);
            ::unsetenv("XDG_DATA_HOME");
            ::unsetenv("XDG_CONFIG_HOME");
            // Lives to the end of this turn of the loop, so it covers parsing, building and
            // destroying the configuration.
            [[maybe_unused]] const FontconfigLeaksIgnored ignored;
            // Starts from an empty configuration, so the folders listed come from the main file
            // and its includes alone, not from the system's setup.
            FcConfig* config = FcConfigCreate();
            ASSERT_NE(config, nullptr);
            EXPECT_TRUE(FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(mainFile.c_str()), FcFalse))
                << c.what;
            // Scans the configured folders, which adds those below them to the list; without it
            // only the folders named in the files would be compared.
            FcConfigBuildFonts(config);
            std::size_t listed = 0;
            if (FcStrList* list = FcConfigGetFontDirs(config))
            {
                while (FcChar8* dir = FcStrListNext(list))
                {
                    const std::string real = wz::platform::realPath(reinterpret_cast<const char*>(dir));
                    ++listed;
                    if (real.empty())
                    {
                        // Not there (yet): named among the folders as it is.
                        const std::string named(reinterpret_cast<const char*>(dir));
                        EXPECT_TRUE(std::find(roots.begin(), roots.end(), named) != roots.end())
                            << c.what << ": " << dir;
                        continue;
                    }
                    EXPECT_EQ(reached.count(real), 1u) << c.what << ": " << dir;
                }
                FcStrListDone(list);
            }
            FcConfigDestroy(config);
            // Without this, a configuration for which fontconfig listed nothing would pass with no
            // comparison made.
            EXPECT_GT(listed, 0u) << c.what;
            for (const auto& [name, saved, kept] : {std::tuple{"HOME", savedHome, keptHome},
                                                     std::tuple{"XDG_DATA_HOME", savedDataHome, keptDataHome},
                                                     std::tuple{"XDG_CONFIG_HOME", savedConfigHome, keptConfigHome}})
            {
                // A variable that was unset is unset again and not set to an empty string, since
                // programs may treat the two differently.
                if (saved)
                    ::setenv(name, kept.c_str(), 1);
                else
                    ::unsetenv(name);
            }
        }
    }
}

// A main file fontconfig cannot parse makes it take its fallback
// configuration, which includes the user's own: its folders are there too.
TEST_F(TempTree, FontconfigFoldersHoldTheFallbacksWhereTheMainFileDoesNotParse)
{
    fs::create_directories(fs::path(root) / "main");
    fs::create_directories(fs::path(root) / "user");
    touch("home/.config/fontconfig/fonts.conf", "<fontconfig><dir>" + root + "/user</dir></fontconfig>");
    const std::string mainFile = root + "/fonts.conf";
    // The closing tag does not match the opening one, so the file is not well-formed XML. The
    // error comes after a complete dir element, so a parser meets a folder before it meets the
    // fault.
    touch("fonts.conf", "<fontconfig><cachedir>" + root + "/cache</cachedir><dir>" + root + "/main</dir></other>\n");
    const std::string home = root + "/home";
    std::vector<std::string> roots;
    // The broken file does not count as a refusal: the reader has to answer, with the fallback's
    // folders among its roots.
    ASSERT_TRUE(wz::platform::readFontconfigFolders(mainFile, {home, "", "", "", ""}, roots));
    std::set<std::string> reached;
    for (const std::string& folder : wz::platform::fontFolderTree(roots))
        reached.insert(wz::platform::realPath(folder));

    // The optional keeps "unset" apart from "set but empty", and the values are copies that
    // outlast the changes to the environment.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : {"HOME", "FONTCONFIG_FILE", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS",
                             "XDG_CONFIG_DIRS", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(name);
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("FONTCONFIG_FILE", mainFile.c_str(), 1);
    // Declared outside the block so that the leak guard ends right after the load while the
    // configuration stays in use.
    FcConfig* config = nullptr;
    {
        [[maybe_unused]] const FontconfigLeaksIgnored ignored;
        config = FcInitLoadConfig();
    }
    // The environment is restored before the assertion below, which returns from the test on
    // failure and would otherwise leave the changed variables to later tests.
    for (const auto& [name, value] : saved)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ASSERT_NE(config, nullptr);
    bool user = false;
    if (FcStrList* list = FcConfigGetFontDirs(config))
    {
        while (FcChar8* dir = FcStrListNext(list))
        {
            const std::string named(reinterpret_cast<const char*>(dir));
            const std::string real = wz::platform::realPath(named);
            user = user || real == wz::platform::realPath(root + "/user");
            // A folder that does not exist has no resolved path and is never met by the walk, so
            // it is looked up by name among the roots instead.
            EXPECT_TRUE(real.empty() ? std::find(roots.begin(), roots.end(), named) != roots.end()
                                     : reached.count(real) == 1)
                << named;
        }
        FcStrListDone(list);
    }
    FcConfigDestroy(config);
    // Shows that the fallback was really taken. If fontconfig had kept to the broken file, the
    // loop above could pass without testing anything about the user's folders.
    EXPECT_TRUE(user) << "fontconfig took its fallback configuration";
}

// GDI+ starts without loading fontconfig's configuration: the two
// questions it asks then are answered by the program itself.
TEST(WzFileSystem, GdiplusStartUpQuestionsBindToTheProgram)
{
    // A function of the program's own, as an address dladdr takes.
    Dl_info own{};
    std::string (*const ownFunction)() = &wz::platform::temporaryFolder;
    void* ownAddress = nullptr;
    // A function pointer has no guaranteed conversion to void*, so its bytes are copied, which
    // needs both to be the same size.
    static_assert(sizeof ownAddress == sizeof ownFunction);
    std::memcpy(&ownAddress, &ownFunction, sizeof ownAddress);
    ASSERT_NE(::dladdr(ownAddress, &own), 0);
    for (const char* name : {"FcInit", "FcConfigFilename"})
    {
        // RTLD_DEFAULT searches in the usual order of the loaded objects, so it finds the
        // definition that comes first for shared libraries as well.
        void* const p = ::dlsym(RTLD_DEFAULT, name);
        ASSERT_NE(p, nullptr) << name;
        Dl_info found{};
        ASSERT_NE(::dladdr(p, &found), 0) << name;
        // dladdr names the object that holds an address. Equal names mean the symbol lies in the
        // same one as the platform code and not in the fontconfig library.
        EXPECT_STREQ(found.dli_fname, own.dli_fname) << name;
    }
}

// The program's answer for the configuration's file is fontconfig's own,
// whatever is asked and whatever the environment says.
TEST(WzFileSystem, ConfigurationFileNamesAnswerAsFontconfigDoes)
{
    using Filename = FcChar8* (*)(const FcChar8*);
    Filename real = nullptr;
    // RTLD_NEXT skips the object that makes the call and finds the next definition, which is
    // fontconfig's own behind the program's function of the same name.
    void* const p = ::dlsym(RTLD_NEXT, "FcConfigFilename");
    ASSERT_NE(p, nullptr);
    std::memcpy(&real, &p, sizeof real);
    // Returns nothing for a null answer, which keeps "no such file" apart from an empty name. The
    // string belongs to the caller and is released with FcStrFree once copied.
    const auto answer = [](Filename f, const char* url) -> std::optional<std::string> {
        FcChar8* name = f(reinterpret_cast<const FcChar8*>(url));
        if (!name) return std::nullopt;
        std::string out(reinterpret_cast<const char*>(name));
        FcStrFree(name);
        return out;
    };
    const auto check = [&](const char* what) {
        // A null or empty name, a bare name that may exist, one that does not and an absolute path
        // each have to give the same answer from both functions.
        for (const char* url : {static_cast<const char*>(nullptr), "", "fonts.conf", "no-such-file.conf",
                                "/no/such/folder/fonts.conf"})
            EXPECT_EQ(answer(&FcConfigFilename, url), answer(real, url))
                << what << ": " << (url ? url : "(null)");
    };
    check("plain environment");
    // Each variable is tried alone: it is set to a path that does not exist, checked and restored
    // before the next one is changed.
    for (const char* variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"})
    {
        const char* const saved = std::getenv(variable);
        // Copied before setenv, which may invalidate the pointer; the pointer is then used only to
        // choose between restoring and unsetting.
        const std::string kept = saved ? saved : "";
        ASSERT_EQ(::setenv(variable, "/no/such/folder/other.conf", 1), 0);
        check(variable);
        if (saved)
            ::setenv(variable, kept.c_str(), 1);
        else
            ::unsetenv(variable);
    }
    // fontconfig's own answers loaded its configuration for the process;
    // GDI+ would end it when it ends, and nothing else here runs it.
    if (wz::gdiplus::liveSessions() == 0)
        FcFini();
}

} // namespace platform_fs_test
