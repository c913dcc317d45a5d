#include "platform/WzFileSystem.h"
#include "platform/WzProfileSettings.h"
#include "platform/gdiplus/WzGdiPlusSession.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform_fs_test {

class TempTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/wzfsXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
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
    fs::create_directories(fs::path(root) / "Fonts/dir.shx");

    struct Case { const char* rel; std::string expected; };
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

TEST_F(TempTree, CaseTwinsResolveToTheSmallestName)
{
    touch("a/ROMANS.shx");
    touch("a/romans.shx");
    EXPECT_EQ(wz::platform::findRegularFileNoCase(root, "a/Romans.SHX"), root + "/a/ROMANS.shx");
    EXPECT_EQ(wz::platform::findRegularFileNoCase(root, "a/romans.shx"), root + "/a/romans.shx");
}

TEST_F(TempTree, OnlyReadableRegularFilesCount)
{
    touch("f.txt");
    EXPECT_TRUE(wz::platform::isReadableRegularFile(root + "/f.txt"));
    EXPECT_FALSE(wz::platform::isReadableRegularFile(root));
    EXPECT_FALSE(wz::platform::isReadableRegularFile("/dev/null"));
    EXPECT_FALSE(wz::platform::isReadableRegularFile(root + "/none"));
    EXPECT_FALSE(wz::platform::isReadableRegularFile(""));
}

TEST_F(TempTree, ProfileSettingsFile)
{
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

    touch("big.ini", "FontPaths=/a\n" + std::string(70000, '#'));
    EXPECT_TRUE(wz::platform::readProfileSettings(root + "/big.ini").fontFolders.empty());
}

TEST(WzFileSystem, TextConversionsAndFolding)
{
    EXPECT_EQ(wz::platform::utf8ToUtf16("A\xC3\xA9\xF0\x9F\x98\x80"), u"A\u00E9\U0001F600");
    EXPECT_EQ(wz::platform::utf16ToUtf8(u"A\u00E9\U0001F600"), "A\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(wz::platform::utf8ToUtf16("\xFF"), u"\uFFFD");
    EXPECT_TRUE(wz::platform::equalNoCase("\xC3\x89T\xC3\xA9.SHX", "\xC3\xA9t\xC3\x89.shx"));
    EXPECT_FALSE(wz::platform::equalNoCase("a.shx", "a.shy"));
}

TEST(WzFileSystem, SystemFolders)
{
    const std::string tmp = wz::platform::temporaryFolder();
    ASSERT_FALSE(tmp.empty());
    EXPECT_TRUE(wz::platform::isDirectory(tmp));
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
    fs::create_directory_symlink(fs::path(root) / "a", fs::path(root) / "a/b/c/up");
    fs::create_directory_symlink(fs::path(root) / "third", fs::path(root) / "second/link");
    fs::create_symlink(fs::path(root) / "a/file.ttf", fs::path(root) / "a/filelink");
    const std::vector<std::string> found = wz::platform::fontFolderTree(
        {root + "/missing", root + "/a", "", root + "/second", root + "/a/b", root + "/a/file.ttf"});
    // a/b is a root of its own: it comes with the roots, not again below a.
    const std::vector<std::string> expected = {
        root + "/a",           root + "/second",   root + "/a/b",  root + "/a/B", root + "/a/z",
        root + "/second/link", root + "/second/x", root + "/a/b/c",
    };
    EXPECT_EQ(found, expected);

    // Deep chains stop at 16 levels.
    std::string deep = root + "/deep";
    for (int i = 0; i < 20; ++i)
        deep += "/d";
    fs::create_directories(deep);
    EXPECT_EQ(wz::platform::fontFolderTree({root + "/deep"}).size(), 16u);
}

// GDI+ starts without loading fontconfig's configuration: the two
// questions it asks then are answered by the program itself.
TEST(WzFileSystem, GdiplusStartUpQuestionsBindToTheProgram)
{
    // A function of the program's own, as an address dladdr takes.
    Dl_info own{};
    std::string (*const ownFunction)() = &wz::platform::temporaryFolder;
    void* ownAddress = nullptr;
    static_assert(sizeof ownAddress == sizeof ownFunction);
    std::memcpy(&ownAddress, &ownFunction, sizeof ownAddress);
    ASSERT_NE(::dladdr(ownAddress, &own), 0);
    for (const char* name : {"FcInit", "FcConfigFilename"})
    {
        void* const p = ::dlsym(RTLD_DEFAULT, name);
        ASSERT_NE(p, nullptr) << name;
        Dl_info found{};
        ASSERT_NE(::dladdr(p, &found), 0) << name;
        EXPECT_STREQ(found.dli_fname, own.dli_fname) << name;
    }
}

// The program's answer for the configuration's file is fontconfig's own,
// whatever is asked and whatever the environment says.
TEST(WzFileSystem, ConfigurationFileNamesAnswerAsFontconfigDoes)
{
    using Filename = FcChar8* (*)(const FcChar8*);
    Filename real = nullptr;
    void* const p = ::dlsym(RTLD_NEXT, "FcConfigFilename");
    ASSERT_NE(p, nullptr);
    std::memcpy(&real, &p, sizeof real);
    const auto answer = [](Filename f, const char* url) -> std::optional<std::string> {
        FcChar8* name = f(reinterpret_cast<const FcChar8*>(url));
        if (!name) return std::nullopt;
        std::string out(reinterpret_cast<const char*>(name));
        FcStrFree(name);
        return out;
    };
    const auto check = [&](const char* what) {
        for (const char* url : {static_cast<const char*>(nullptr), "", "fonts.conf", "no-such-file.conf",
                                "/no/such/folder/fonts.conf"})
            EXPECT_EQ(answer(&FcConfigFilename, url), answer(real, url))
                << what << ": " << (url ? url : "(null)");
    };
    check("plain environment");
    for (const char* variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"})
    {
        const char* const saved = std::getenv(variable);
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
