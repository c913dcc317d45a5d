/*
 * Tests the host services as a drawing program would use them: settings, substitute fonts,
 * progress texts, product texts, and reading and finding files. Printed text is caught by a
 * console hook and drawing files are handled by fakes behind the host hooks; both are
 * process-wide, so the fixture resets them before and after each test. For files, readFile() opens
 * a stream and gives it to the reader hook, whose fake database keeps the bytes and the stream's
 * name. The file name hook hands that name back, and the lookups derive the drawing's folder and
 * history file from it.
 */
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/host/WzDbLibraryInfo.h"

#include "platform/WzFileSystem.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzStreamBuf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "support/WzTestSupport.h"

namespace fs = std::filesystem;

namespace host_services_test {
using wztest::narrow;
using wztest::thrownCode;

// Global because the console hook is a plain function and has no object to write to. SetUp empties
// it, so a test sees only its own lines.
std::vector<std::string> g_printed;
void capturePrint(const char16_t*, const char16_t* pszText)
{
    g_printed.push_back(narrow(WzString(pszText)));
}

class HostServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_printed.clear();
        setPrintConsoleHook(&capturePrint);
        // A default hook table has no loaders, which is the state the tests for missing services
        // depend on.
        setHostAppHooks(WzHostAppHooks());
    }
    void TearDown() override
    {
        setPrintConsoleHook(nullptr);
        setHostAppHooks(WzHostAppHooks());
    }
    WzStaticRxObject<HvHostAppServices> services;
};

TEST_F(HostServicesTest, SystemVariableDefaults)
{
    EXPECT_TRUE(services.getFONTALT() == u"simplex.shx");
    EXPECT_EQ(services.getOSMODE(), 37);
    EXPECT_EQ(services.getLWDISPSCALE(), 0.55);
    EXPECT_EQ(services.getGRIPCOLOR(), 160);
    EXPECT_EQ(services.getMAXHATCHDENSITY(), 1000000);
    EXPECT_EQ(services.getTEXTALIGNMODEMODE(), 9);
    EXPECT_EQ(services.getAcisProxyMode(), 1);
    EXPECT_TRUE(services.getRestoreHatchFromBlkRef());
    EXPECT_EQ(services.getMtMode(), 1);
    EXPECT_EQ(services.getVerticalApplicationsMode(), -1);
    EXPECT_FALSE(services.getPersistentUndoMode());
    // Zero is a value like any other and must not bring the default back.
    services.setOSMODE(0);
    EXPECT_EQ(services.getOSMODE(), 0);
}

TEST_F(HostServicesTest, SubstituteFonts)
{
    struct Case { const char16_t* name; int kind; const char16_t* answer; };
    // "GDT.SHX" and "gdt" get the same answer, so neither case nor extension matters. That font
    // has no substitute as kind 1 but gets one as kind 2, while kinds 3 and 4 get none here even
    // for an ordinary name.
    const Case cases[] = {
        {u"GDT.SHX", 1, u""}, {u"gdt", 1, u""}, {u"gdt", 2, u"simplex.shx"},
        {u"romans", 3, u""}, {u"romans", 4, u""}, {u"romans", 1, u"simplex.shx"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(services.substituteFont(WzString(c.name), c.kind) == c.answer) << narrow(WzString(c.name));
    services.setFONTALT(WzString(u"txt.shx"));
    EXPECT_TRUE(services.substituteFont(WzString(u"romans"), 1) == u"txt.shx");
    // Mapping a name is separate from substituting it: the alternate font just set does not show
    // up here.
    EXPECT_TRUE(services.mappedFontName(WzString(u"romans"), 1).isEmpty());
}

TEST_F(HostServicesTest, ThumbnailSizes)
{
    struct Case { std::int16_t value; int size; };
    // The size is looked up, not calculated. Values outside the table, -1 included, get the size
    // of 8, which is 2560.
    const Case cases[] = {{0, 64}, {3, 512}, {5, 1440}, {8, 2560}, {9, 2560}, {-1, 2560}};
    for (const Case& c : cases)
    {
        services.setTHUMBSIZE(c.value);
        int w = 0, h = 0;
        services.thumbnailSize(w, h);
        EXPECT_EQ(w, c.size) << c.value;
        EXPECT_EQ(h, c.size) << c.value;
    }
}

TEST_F(HostServicesTest, ProgressMeterTexts)
{
    WzDbHostAppProgressMeter* meter = services.newProgressMeter();
    meter->start(WzString(u"Loading"));
    meter->setLimit(200);
    // Each step is 0.5% of 200, and only every second one prints: steps 2, 4 and 6 give 1.00%,
    // 2.00% and 3.00%.
    for (int i = 0; i < 6; ++i)
        meter->meterProgress();
    meter->stop();
    const std::vector<std::string> expected = {
        "------- Started Loading\n", "Meter Limit: 200\n", "Progress: 1.00%\n",
        "Progress: 2.00%\n", "Progress: 3.00%\n", "------- Stopped\n",
    };
    EXPECT_EQ(g_printed, expected);

    // With a limit of 1000 the prints fall at counts 7, 14, 22 and 29.
    g_printed.clear();
    // Setting a limit starts the count again. The first print comes at step 7 as 0.70%, which is 7
    // of 1000 without the six earlier steps.
    meter->setLimit(1000);
    std::vector<int> printedAt;
    for (int i = 1; i <= 30; ++i)
    {
        // A print shows only as a longer list, so comparing sizes around the call tells which step
        // caused it.
        const std::size_t before = g_printed.size();
        meter->meterProgress();
        if (g_printed.size() != before)
            printedAt.push_back(i);
    }
    EXPECT_EQ(printedAt, (std::vector<int>{7, 14, 22, 29}));
    // Entry 0 is the line setLimit() printed; the first progress line follows it.
    EXPECT_EQ(g_printed[1], "Progress: 0.70%\n");

    // A zero limit prints nothing; quiet prints nothing but still counts.
    g_printed.clear();
    meter->setLimit(0);
    meter->meterProgress();
    // The single line is from setLimit(). The step adds none, since a percentage of zero has no
    // meaning.
    EXPECT_EQ(g_printed.size(), 1u);
    services.setMeterQuiet(true);
    meter->setLimit(10);
    for (int i = 0; i < 5; ++i)
        meter->meterProgress();
    // Still the one line from before: quiet also silences the line setLimit() would print.
    EXPECT_EQ(g_printed.size(), 1u);
    EXPECT_EQ(services.meterCount(), 5);
}

TEST_F(HostServicesTest, VersionCodes)
{
    struct Case { const char* text; int code; };
    // The whole text has to match: a trailing blank, a missing digit, empty text and null all give
    // 32766. The code 0 is a real answer, for "AC1.2", so it must not be read as "unknown". Two
    // texts may share a code, as "AC402b" and "AC1018" do.
    const Case cases[] = {
        {"AC1015", 23}, {"AC402b", 25}, {"AC1018", 25}, {"AC1.2", 0}, {"AC1009", 16}, {"AC1032", 33},
        {"AC1015 ", 32766}, {"AC101", 32766}, {"", 32766}, {nullptr, 32766},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dwgVersionFromString(c.text), c.code) << (c.text ? c.text : "null");
}

TEST_F(HostServicesTest, MissingServicesGiveQuietAnswers)
{
    WzRxObjectPtr builder;
    // Missing services answer in different ways: some return a code, null or empty text, while the
    // two managers and createDatabase() throw 255. Callers have to handle each accordingly.
    EXPECT_EQ(services.createBrepBuilder(builder, 0), 10);
    EXPECT_FALSE(builder);
    WzString password(u"unchanged");
    EXPECT_FALSE(services.getPassword(WzString(u"a.dwg"), password));
    // A refused request leaves the caller's text alone, so the return value alone tells whether
    // there is a password.
    EXPECT_TRUE(password == u"unchanged");
    EXPECT_EQ(thrownCode([&] { services.layoutManager(); }), 255);
    EXPECT_EQ(thrownCode([&] { services.hatchPatternManager(); }), 255);
    EXPECT_EQ(thrownCode([&] { services.createDatabase(); }), 255);
    EXPECT_EQ(services.plotSettingsValidator(), nullptr);
    EXPECT_EQ(services.runPendingReaderOperation(nullptr), 5);
    EXPECT_FALSE(services.loadStyleFonts(nullptr, nullptr));
    EXPECT_TRUE(services.fontForCharacter(nullptr, U'x', nullptr).isEmpty());
    EXPECT_TRUE(services.unsupportedName() == u"*unsupported*");
    services.warning(WzString(u"dropped"));
    services.warning(eInvalidInput, nullptr);
    // The console hook is installed, so an empty list means that both warnings were dropped and
    // not printed elsewhere.
    EXPECT_TRUE(g_printed.empty());
}

TEST_F(HostServicesTest, ProductAndReleaseTextsComeFromTheLibraryInfo)
{
    const WzDbLibraryInfo& info = WzDbLibraryInfo::instance();
    EXPECT_EQ(&info, &WzDbLibraryInfo::instance());
    EXPECT_TRUE(info.versionString() == u"4.03");
    EXPECT_FALSE(info.product().isEmpty());
    EXPECT_FALSE(info.companyName().isEmpty());
    EXPECT_TRUE(services.product() == info.product());
    EXPECT_TRUE(services.program() == info.product());
    EXPECT_TRUE(services.companyName() == info.companyName());
    EXPECT_TRUE(services.releaseVersion() == u"4.03");
    EXPECT_TRUE(services.versionString() == u"4.03");
    EXPECT_EQ(services.releaseMajorVersion(), 4);
    // The part after the dot is read as a number, so "03" gives 3.
    EXPECT_EQ(services.releaseMinorVersion(), 3);
}

TEST_F(HostServicesTest, TempPathEndsWithSeparator)
{
    const std::string temp = narrow(services.tempPath());
    ASSERT_FALSE(temp.empty());
    // With the separator in place a caller can append a file name directly.
    EXPECT_EQ(temp.back(), '/');
    EXPECT_TRUE(wz::platform::isDirectory(temp));
}


// The file loaders do not exist yet: fake ones stand behind the hooks.
struct FakeDatabase : public WzRxObject
{
    std::string bytes;
    WzString fileName;
    bool recovered = false;
};

// Takes the whole stream in one read and keeps its source name, from which fakeFileName() later
// answers. The result carries a single reference, held by the returned pointer.
WzRxObjectPtr fakeRead(WzDbHostAppServices*, WzStreamBuf* pStream, int, bool, const WzString&)
{
    WzSmartPtr<WzRxObject> db = WzRxObjectImpl<FakeDatabase>::createObject();
    auto* fake = static_cast<FakeDatabase*>(db.get());
    const auto size = static_cast<std::uint32_t>(pStream->size());
    fake->bytes.resize(size);
    pStream->readBytes(fake->bytes.data(), size);
    fake->fileName = pStream->sourceName();
    return db;
}

// Reads like fakeRead() and then sets the mark, so a test can tell which of the two hooks was
// used.
WzRxObjectPtr fakeRecover(WzDbHostAppServices* s, WzStreamBuf* pStream, WzRxObject*, const WzString& pw)
{
    WzRxObjectPtr db = fakeRead(s, pStream, 0, false, pw);
    static_cast<FakeDatabase*>(db.get())->recovered = true;
    return db;
}

WzRxObjectPtr throwingRead(WzDbHostAppServices*, WzStreamBuf*, int, bool, const WzString&)
{
    throw WzError(eDwgFileIsEncrypted);
}

// Whether the object is a database is reported apart from the name, so a database without a name
// is not mistaken for another object. A null object fails the cast and counts as no database.
WzString fakeFileName(WzRxObject* pObject, bool* pIsDatabase)
{
    auto* fake = dynamic_cast<FakeDatabase*>(pObject);
    *pIsDatabase = fake != nullptr;
    return fake ? fake->fileName : WzString();
}

class HostServicesFilesTest : public HostServicesTest
{
protected:
    void SetUp() override
    {
        // The base part comes first so that the hooks are reset before the runtime starts;
        // TearDown goes the other way round.
        HostServicesTest::SetUp();
        // An array and not a pointer to a literal, because mkdtemp() writes the name it chose over
        // the X characters.
        char pattern[] = "/tmp/wzhostXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_TRUE(rxInitialize(&system));
    }
    void TearDown() override
    {
        rxUninitialize();
        fs::remove_all(root);
        HostServicesTest::TearDown();
    }
    WzString path(const std::string& rel) const
    {
        return WzString(wz::platform::utf8ToUtf16(root + "/" + rel).c_str());
    }
    void write(const std::string& rel, const std::string& text)
    {
        fs::create_directories((fs::path(root) / rel).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the test goes on.
        std::ofstream(fs::path(root) / rel, std::ios::binary) << text;
    }
    std::string root;
    WzStaticRxObject<RxSystemServicesImpl> system;
};

TEST_F(HostServicesFilesTest, ReadFileGoesThroughTheStreamToTheReader)
{
    write("jobs/a/main.dwg", "AC1015 drawing bytes");
    // The file exists, so this error comes from the missing reader hook.
    EXPECT_EQ(thrownCode([&] { services.readFile(path("jobs/a/main.dwg")); }), 255);

    WzHostAppHooks hooks;
    hooks.readFileFromStream = &fakeRead;
    hooks.recoverFile = &fakeRecover;
    hooks.databaseFileName = &fakeFileName;
    setHostAppHooks(hooks);

    WzRxObjectPtr db = services.readFile(path("jobs/a/main.dwg"));
    ASSERT_TRUE(db);
    EXPECT_EQ(static_cast<FakeDatabase*>(db.get())->bytes, "AC1015 drawing bytes");
    // The services hand the database over and keep no reference of their own.
    EXPECT_EQ(db->referenceCount(), 1u);

    // A missing file fails in the system services, a refused drawing in the reader.
    EXPECT_EQ(thrownCode([&] { services.readFile(path("missing.dwg")); }), 48);
    hooks.readFileFromStream = &throwingRead;
    setHostAppHooks(hooks);
    EXPECT_EQ(thrownCode([&] { services.readFile(path("jobs/a/main.dwg")); }), 306);

    // The host's fallback: open the file itself and recover it.
    WzSmartPtr<WzStreamBuf> stream =
        system.createFile(path("jobs/a/main.dwg"), kWzFileRead, kWzShareDenyNone, kWzOpenExisting);
    WzRxObjectPtr recovered = services.recoverFile(stream.get());
    EXPECT_TRUE(static_cast<FakeDatabase*>(recovered.get())->recovered);
}

TEST_F(HostServicesFilesTest, FindFileUsesTheDrawingsFolderAndSupportFolders)
{
    WzHostAppHooks hooks;
    hooks.readFileFromStream = &fakeRead;
    hooks.databaseFileName = &fakeFileName;
    setHostAppHooks(hooks);

    write("jobs/a/main.dwg", "x");
    write("jobs/a/Pic.PNG", "x");
    write("support/mono.ctb", "x");
    services.setSupportFolders({root + "/support"});
    WzRxObjectPtr db = services.readFile(path("jobs/a/main.dwg"));

    // The name is matched without regard to case, and the answer has the spelling on disk:
    // "pic.png" finds "Pic.PNG". It lies only in the drawing's folder, so without a database the
    // next lookup finds nothing.
    EXPECT_EQ(narrow(services.findFile(WzString(u"pic.png"), db.get(), 4)), root + "/jobs/a/Pic.PNG");
    EXPECT_TRUE(services.findFile(WzString(u"pic.png"), nullptr, 4).isEmpty());
    // An object that is not a database counts as none.
    WzStaticRxObject<RxSystemServicesImpl> notADatabase;
    EXPECT_TRUE(services.findFile(WzString(u"pic.png"), &notADatabase, 4).isEmpty());
    // The Windows folder part is dropped and the bare name "MONO.ctb" is looked for in the support
    // folder, again ignoring case.
    EXPECT_EQ(narrow(services.findFile(WzString(u"C:\\plot\\MONO.ctb"), nullptr, 0)), root + "/support/mono.ctb");
}

// The settings file's "FontPaths" folders are where fonts are looked for
// first; this font is nowhere else.
TEST_F(HostServicesFilesTest, FontsAreFoundThroughTheFontPathsSetting)
{
    write("cadfonts/Romans.SHX", "x");
    write("cadfonts/ttf/WzTestSans.ttf", "x");
    write("elsewhere/romans.shx", "x");
    // The list holds a folder that does not exist and has blanks around an entry; neither may stop
    // the later folders from being searched.
    write("profile.ini", "SupportPaths=" + root + "/elsewhere\nFontPaths=" + root + "/missing; " + root +
                             "/cadfonts ;" + root + "/cadfonts/ttf\n");
    const char* old = std::getenv("WZ_PROFILE");
    const std::string saved = old ? old : "";
    ::setenv("WZ_PROFILE", (root + "/profile.ini").c_str(), 1);
    // Reads the profile while it is constructed, so the variable is needed only for this line and
    // is put back at once. The fixture's own services were built earlier and know nothing of it.
    WzStaticRxObject<HvHostAppServices> configured;
    if (old)
        ::setenv("WZ_PROFILE", saved.c_str(), 1);
    else
        ::unsetenv("WZ_PROFILE");

    // Before the support folder (which holds a romans.shx as well).
    EXPECT_EQ(narrow(configured.findFile(WzString(u"romans"), nullptr, 2)), root + "/cadfonts/Romans.SHX");
    EXPECT_EQ(narrow(configured.findFile(WzString(u"romans.shx"), nullptr, 1)), root + "/cadfonts/Romans.SHX");
    // Kind 3 adds the TrueType extension to a bare name, as kind 2 does with ".shx" for "romans".
    EXPECT_EQ(narrow(configured.findFile(WzString(u"wztestsans"), nullptr, 3)), root + "/cadfonts/ttf/WzTestSans.ttf");
    // Only fonts: other kinds of file are not looked for there.
    EXPECT_TRUE(configured.findFile(WzString(u"WzTestSans.ttf"), nullptr, 0).isEmpty());
    // The services without the setting do not find the font.
    services.setSupportFolders({});
    EXPECT_TRUE(services.findFile(WzString(u"wztestsans"), nullptr, 3).isEmpty());
}

TEST_F(HostServicesFilesTest, HistoryStreamNeedsTheFile)
{
    WzHostAppHooks hooks;
    hooks.readFileFromStream = &fakeRead;
    hooks.databaseFileName = &fakeFileName;
    setHostAppHooks(hooks);
    write("a.dwg", "x");
    WzRxObjectPtr db = services.readFile(path("a.dwg"));
    // The drawing itself is there, but its history is looked for under the drawing's full name
    // plus ".history", and that file has not been written yet.
    EXPECT_FALSE(services.openHistoryStream(db.get()));
    write("a.dwg.history", "history");
    WzSmartPtr<WzStreamBuf> history = services.openHistoryStream(db.get());
    ASSERT_TRUE(history);
    EXPECT_EQ(history->size(), 7u);
    // A history that is a pipe is no history (and opening it must not wait for a writer).
    write("b.dwg", "x");
    // Opening a pipe for reading normally blocks until something opens it for writing, so the kind
    // of file has to be checked first or this test would hang.
    ASSERT_EQ(::mkfifo((root + "/b.dwg.history").c_str(), 0600), 0);
    WzRxObjectPtr other = services.readFile(path("b.dwg"));
    EXPECT_FALSE(services.openHistoryStream(other.get()));
}

} // namespace host_services_test
