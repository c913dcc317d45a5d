// The command "dwfIn" with scripted answers: its prompts, the properties its
// answers set, the sheet chosen, the background shown, and cancelling.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "database/registry/WzDbCommandContext.h"
#include "dwfimport/Dwf7ImportModule.h"
#include "dwfimport/DwfEventReactor.h"
#include "dwfimport/DwfImportCommand.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/host/WzEdUserIO.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "tests/dwfimport/DwfImportFixture.h"

namespace {

using HV_DWF_IMPORT::DwfImportCommand;

// Copies by stored length, so the result can be compared with u"" literals and doesn't depend on a
// terminating zero.
std::u16string commandText(const WzString& s) { return std::u16string(s.chars(), std::size_t(s.getLength())); }

// Handled in take(), which throws WzEdCancel, so a cancel leaves from whichever prompt reaches it
// and the prompt methods need no case of their own.
struct Cancel
{
};
// A keyword given to a numeric prompt.
struct Keyword
{
    // Zero-based position in the prompt's keyword list: in "Yes No" 1 is No, and in "All" 0 is
    // All.
    std::int32_t index;
};
// The prompt's default.
struct Default
{
};
using Answer = std::variant<Default, Cancel, Keyword, std::u16string, double, std::int32_t>;

// Answers the prompts in order and notes them; out of answers, the default.
class ScriptedUserIO final : public WzEdUserIO
{
public:
    explicit ScriptedUserIO(std::deque<Answer> answers) : m_answers(std::move(answers)) {}

    // An answer of another type, such as a number, falls through to the default. A script that is
    // one answer out of step therefore doesn't fail here; it shows up in the test's later
    // expectations.
    std::int32_t getKeyword(const WzString& prompt, const WzString& keywords, std::int32_t defaultIndex) override
    {
        // Noted before take(), which may throw, so a prompt that is cancelled still counts among
        // the prompts.
        note(prompt, u" [" + commandText(keywords) + u"]");
        const Answer a = take();
        if (const auto* k = std::get_if<Keyword>(&a)) return k->index;
        return defaultIndex;
    }
    std::int32_t getInt(const WzString& prompt, std::int32_t, std::int32_t defaultValue, const WzString& keywords) override
    {
        note(prompt, u" [" + commandText(keywords) + u"]");
        const Answer a = take();
        // The return value can carry just a number, so a keyword leaves as an exception and the
        // command has to catch it. Keyword{0} at the layout prompt arrives this way as "All".
        if (const auto* k = std::get_if<Keyword>(&a)) throw WzEdKeyword(k->index);
        if (const auto* n = std::get_if<std::int32_t>(&a)) return *n;
        return defaultValue;
    }
    // Takes a double and nothing else. Write 420.0 in a script, not 420: the latter is stored as
    // an integer and the prompt would return its default.
    double getReal(const WzString& prompt, std::int32_t, double defaultValue) override
    {
        note(prompt, u"");
        const Answer a = take();
        if (const auto* d = std::get_if<double>(&a)) return *d;
        return defaultValue;
    }
    WzString getString(const WzString& prompt, std::int32_t, const WzString& defaultValue, const WzString&) override
    {
        note(prompt, u"");
        const Answer a = take();
        if (const auto* s = std::get_if<std::u16string>(&a)) return WzString(s->c_str());
        return defaultValue;
    }
    // Has no use for a default path: any answer but a string gives an empty path, which the
    // command takes as no file chosen. Caption, extension and filter go into the note so that a
    // test can check them with the prompt.
    WzString getFilePath(const WzString& prompt, std::int32_t, const WzString& caption, const WzString& extension,
                         const WzString&, const WzString& filter, const WzString&) override
    {
        note(prompt, u" {" + commandText(caption) + u"|" + commandText(extension) + u"|" + commandText(filter) + u"}");
        const Answer a = take();
        if (const auto* s = std::get_if<std::u16string>(&a)) return WzString(s->c_str());
        return WzString();
    }
    void putString(const WzString& text) override { shown.push_back(commandText(text)); }

    std::vector<std::u16string> prompts;
    std::vector<std::u16string> shown;

private:
    void note(const WzString& prompt, const std::u16string& extra) { prompts.push_back(commandText(prompt) + extra); }
    // Removes the answer before it looks for a cancel, so after a cancel the next prompt would get
    // the following answer. An exhausted script yields Default for every further prompt, which
    // lets a test leave off trailing answers.
    Answer take()
    {
        if (m_answers.empty()) return Default{};
        Answer a = m_answers.front();
        m_answers.pop_front();
        if (std::holds_alternative<Cancel>(a)) throw WzEdCancel();
        return a;
    }
    std::deque<Answer> m_answers;
};

// Keeps plain pointers and owns neither object; the database and the user I/O must outlive it, as
// they do in run().
class ScriptedContext : public WzDbCommandContext
{
public:
    ScriptedContext(WzDbDatabase* pDb, WzEdUserIO* pIO) : m_pDb(pDb), m_pIO(pIO) {}
    WzDbDatabase* database() const override { return m_pDb; }
    WzEdUserIO* userIO() const override { return m_pIO; }

private:
    WzDbDatabase* m_pDb;
    WzEdUserIO* m_pIO;
};

// Lets the linker find the import module by name inside the test program. The pair of nulls closes
// the table.
const WzStaticModuleEntry kDwfTestModules[] = {
    {HV_DWF_IMPORT::kDwfImportModuleName, &wzDwfImportModuleEntry},
    {nullptr, nullptr},
};

// Gives each test a file on disk for the command to open and a reader that answers with a package
// of three sheets. The import module can be loaded because its entry stands in the static module
// map for the length of the test.
class DwfImportCommandTest : public DwfImportTest
{
protected:
    void SetUp() override
    {
        DwfImportTest::SetUp();
        // Kept so that TearDown can put back the map that was in force before.
        m_pSavedMap = staticModuleMap();
        setStaticModuleMap(kDwfTestModules);
        // The test's name in the folder name keeps the tests of one run from sharing files.
        m_folder = std::filesystem::temp_directory_path() /
                   ("dwfin-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        m_path = (m_folder / "sheets.dwf").string();
        // The header alone is enough: it marks the file as a package, and the sheets come from
        // m_reader. The unnamed stream is closed at the end of the statement, so the bytes are on
        // disk before a command opens the file.
        std::ofstream(m_path, std::ios::binary) << "(DWF V06.00)PK";
        // The order of the sheets gives their numbers, counted from zero: A is 0, B is 1 and C is
        // 2.
        auto sheet = [](const char16_t* id, const char16_t* name) {
            dwftest::DwfSheetBuilder s(id);
            s.layoutName(name).resource(DwfKit::kRoleGraphics2d,
                                        dwftest::W2dEventsBuilder().polyline({{0, 0}, {10, 10}}).build());
            return s;
        };
        m_reader.setPackage(dwftest::DwfPackageBuilder()
                                .sheet(sheet(u"1", u"A"))
                                .sheet(sheet(u"2", u"B"))
                                .sheet(sheet(u"3", u"C")));
    }
    void TearDown() override
    {
        // The module goes first, while the map that names it is still set and the engine still
        // runs. The result is not looked at, since a test may have unloaded the module already.
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker())
            pLinker->unloadModule(WzString(HV_DWF_IMPORT::kDwfImportModuleName));
        setStaticModuleMap(m_pSavedMap);
        // With an error code remove_all doesn't throw for a folder it can't delete, so the base
        // TearDown still runs.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        DwfImportTest::TearDown();
    }

    // Runs the command with the answers on a new drawing.
    WzDbDatabasePtr run(ScriptedUserIO& io)
    {
        // The returned pointer keeps the drawing after the context and the command are gone. An
        // exception from execute() passes straight to the test, and then there is no drawing to
        // look at.
        WzDbDatabasePtr db = newDatabase();
        WzStaticRxObject<ScriptedContext> context(db.get(), &io);
        WzStaticRxObject<DwfImportCommand> command;
        command.execute(&context);
        return db;
    }

    // Widens character by character, which holds for ASCII paths.
    std::u16string path() const { return std::u16string(m_path.begin(), m_path.end()); }

    const WzStaticModuleEntry* m_pSavedMap = nullptr;
    std::filesystem::path m_folder;
    std::string m_path;
    dwftest::DwfTestReader m_reader;
};

TEST_F(DwfImportCommandTest, NoFileMeansNothingIsAskedOrLoaded)
{
    // An empty path and a cancel at the first prompt end alike: one prompt, no message, and no
    // exception out of run(). A cancel at a later prompt does throw.
    for (const Answer& first : {Answer(std::u16string()), Answer(Cancel{})})
    {
        ScriptedUserIO io({first});
        const WzDbDatabasePtr db = run(io);
        EXPECT_EQ(io.prompts.size(), 1u);
        EXPECT_TRUE(io.shown.empty());
        EXPECT_EQ(m_reader.packageOpens, 0);
        EXPECT_EQ(layoutNames(db.get()), (std::vector<std::u16string>{u"Layout1", u"Layout2", u"Model"}));
    }
}

TEST_F(DwfImportCommandTest, DefaultsAndAllImportEverySheetAndShowTheBackground)
{
    // One answer per prompt in the order asked: path, password, width, height, colour indices,
    // layout, 3D model. Keyword{0} at the layout prompt is "All".
    ScriptedUserIO io({path(), Default{}, Default{}, Default{}, Default{}, Keyword{0}, Default{}});
    const WzDbDatabasePtr db = run(io);
    const std::vector<std::u16string> expected = {
        u"Enter file name: {Dwf file to load|dwf|Design Web Format (*.dwf)|*.dwf|DWF 2d sheet (*.w2d)|*.w2d|DWFx "
        u"(*.dwfx)|*.dwfx||}",
        u"password <>:",
        u"Paper width <297>:",
        u"Paper height <210>:",
        u"Preserve color indices [Yes/No] <Yes>: [Yes No]",
        u"Select layout to import <All>: [All]",
        u"Import 3d DWF (HSF) model? [Yes/No] <No>: [Yes No]",
    };
    EXPECT_EQ(io.prompts, expected);
    EXPECT_EQ(m_reader.packageOpens, 1);
    EXPECT_EQ(layoutNames(db.get()),
              (std::vector<std::u16string>{u"A", u"B", u"C", u"Layout1", u"Layout2", u"Model"}));
    // The value is written in hexadecimal; the sheets name no paper of their own, so it is white.
    EXPECT_EQ(io.shown, (std::vector<std::u16string>{u"Background = ffffff"}));
}

TEST_F(DwfImportCommandTest, ANumberChoosesThatSheet)
{
    // Sheets count from zero, so 2 is the third one, C.
    ScriptedUserIO io({path(), std::u16string(), 420.0, 297.0, Keyword{1}, std::int32_t(2), Keyword{1}});
    const WzDbDatabasePtr db = run(io);
    EXPECT_EQ(layoutNames(db.get()), (std::vector<std::u16string>{u"C", u"Layout1", u"Layout2", u"Model"}));
}

TEST_F(DwfImportCommandTest, AFailedImportIsShownWithItsReason)
{
    // There are three sheets, so 7 selects none. The script stops one answer short, and the 3D
    // prompt takes its default.
    ScriptedUserIO io({path(), std::u16string(), Default{}, Default{}, Default{}, std::int32_t(7)});
    run(io);
    ASSERT_EQ(io.shown.size(), 2u);
    EXPECT_EQ(io.shown[0], u"DWF import failed: the DWF package has no sheet 7");
    // Eight digits, not six: this is -1 as 32 bits. The import failed before a sheet could set a
    // paper colour, yet the line is still shown after the reason.
    EXPECT_EQ(io.shown[1], u"Background = ffffffff");
}

TEST_F(DwfImportCommandTest, LaterCancelAndOtherContextsPassToTheCaller)
{
    // The cancel comes at the paper width. No package has been opened by then, because the import
    // runs after the last prompt.
    ScriptedUserIO io({path(), std::u16string(), Cancel{}});
    EXPECT_THROW(run(io), WzEdCancel);
    EXPECT_EQ(m_reader.packageOpens, 0);

    // A context of the base class has no drawing to offer, and the command must refuse it with an
    // error code instead of using it.
    WzStaticRxObject<WzEdCommandContext> plain;
    WzStaticRxObject<DwfImportCommand> command;
    try
    {
        command.execute(&plain);
        ADD_FAILURE() << "a context without a drawing was taken";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotThatKindOfClass);
    }
}

TEST_F(DwfImportCommandTest, TheModuleRegistersItsCommandWhileLoaded)
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    ASSERT_TRUE(pLinker);
    const WzEdCommandStackPtr stack = registeredCommands();
    ASSERT_TRUE(stack);
    // Without this check, finding the command later would not prove that loading the module
    // registered it.
    EXPECT_TRUE(stack->lookupCommand(WzString(u"dwfIn"), WzEdCommandStack::kGlobalNames, WzString(u"IMPORTS")).isNull());
    {
        // This pointer and the one to the command are released at the end of the block, before the
        // module is asked to unload.
        const WzRxModulePtr module = pLinker->loadModule(WzString(HV_DWF_IMPORT::kDwfImportModuleName), false);
        ASSERT_TRUE(module);
        const WzEdCommandPtr found =
            stack->lookupCommand(WzString(u"dwfIn"), WzEdCommandStack::kGlobalNames, WzString(u"IMPORTS"));
        ASSERT_TRUE(found);
        // The stack must hold the module's own command object, so the addresses are compared, not
        // the names.
        EXPECT_EQ(found.get(), &static_cast<HV_DWF_IMPORT::Dwf7ImportModule*>(module.get())->command());
        EXPECT_EQ(commandText(found->localName()), u"dwfIn");
        EXPECT_EQ(found->flags(), 0u);
    }
    EXPECT_TRUE(pLinker->unloadModule(WzString(HV_DWF_IMPORT::kDwfImportModuleName)));
    EXPECT_TRUE(stack->lookupCommand(WzString(u"dwfIn"), WzEdCommandStack::kGlobalNames, WzString(u"IMPORTS")).isNull());
}

TEST_F(DwfImportCommandTest, TheModuleStaysLoadedWhileADrawingsReactorLives)
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    ASSERT_TRUE(pLinker);
    ASSERT_TRUE(pLinker->loadModule(WzString(HV_DWF_IMPORT::kDwfImportModuleName), false));
    WzDbDatabasePtr first = newDatabase();
    WzDbDatabasePtr second = newDatabase();
    // Each drawing's reactor holds a lock on the module. Had the repeated call for the first
    // drawing taken another, the last unload below could fail.
    ASSERT_TRUE(HV_DWF_IMPORT::DwfEventReactor::reactorFor(first.get()));
    ASSERT_TRUE(HV_DWF_IMPORT::DwfEventReactor::reactorFor(second.get()));
    // The same reactor again: no second lock.
    ASSERT_TRUE(HV_DWF_IMPORT::DwfEventReactor::reactorFor(first.get()));
    EXPECT_FALSE(pLinker->unloadModule(WzString(HV_DWF_IMPORT::kDwfImportModuleName)));
    // Letting the drawing go ends its reactor and frees one lock; the second drawing's lock still
    // refuses the unload.
    first = nullptr;
    EXPECT_FALSE(pLinker->unloadModule(WzString(HV_DWF_IMPORT::kDwfImportModuleName)));
    second = nullptr;
    EXPECT_TRUE(pLinker->unloadModule(WzString(HV_DWF_IMPORT::kDwfImportModuleName)));
}

} // namespace
