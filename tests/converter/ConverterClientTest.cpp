// The command-line client as a user meets it, run as a separate process: the
// exit status and messages of each command line, the output names it
// refuses, the fonts it finds beside a drawing given by a relative path, its
// warnings, and file names that are not UTF-8.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "converter/CConverter.h"
#include "tests/converter/ConverterFixture.h"
#include "tests/support/WzTestSupport.h"

using namespace convtest;

namespace
{
namespace fs = std::filesystem;

const std::string kClientSample = std::string(WZ_SOURCE_DIR) + "/samples/sample-plan.dxf";

std::string clientReadFile(const std::string& path)
{
    return wztest::readTestFileString(path);
}

// The text between single quotes, safe for the shell.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char ch : text)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

struct ClientRun
{
    int status = -1;
    std::string out, err;
};

// Runs the client with the arguments (already quoted as needed) in a folder;
// its streams are caught in files of the scratch folder.
ClientRun runInFolder(const ScratchFolder& scratch, const std::string& folder, const std::string& args)
{
    const std::string out = scratch.file("client-stdout.txt"), err = scratch.file("client-stderr.txt");
    const std::string command = "cd " + quoted(folder) + " && " + quoted(WZ_CONVERT_EXE) + " " + args + " >" +
                                quoted(out) + " 2>" + quoted(err);
    const int raw = std::system(command.c_str());
    ClientRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = clientReadFile(out);
    run.err = clientReadFile(err);
    fs::remove(out);
    fs::remove(err);
    return run;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Names of the folder's entries, sorted.
std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ConverterClientTest, CommandLinesGiveTheirExitStatusAndMessage)
{
    ScratchFolder scratch;
    const std::string dir = scratch.path().string();
    fs::copy_file(kClientSample, scratch.file("-dash.dxf"));
    fs::create_directory(scratch.file("odir"));
    const std::string s = quoted(kClientSample);
    // A block that inserts itself: the audit removes the inner reference, and
    // the conversion says that it repaired the drawing.
    const std::string selfInsert = scratch.file("self-insert.dxf");
    std::ofstream(selfInsert, std::ios::binary)
        << wztest::dxfGroups("0 SECTION|2 BLOCKS|0 BLOCK|8 0|2 B|70 0|10 0|20 0|30 0|0 LINE|8 0|10 0|20 0|30 0|"
                             "11 1|21 1|31 0|0 INSERT|8 0|2 B|10 2|20 0|30 0|0 ENDBLK|8 0|0 ENDSEC|"
                             "0 SECTION|2 ENTITIES|0 INSERT|8 0|2 B|10 0|20 0|30 0|0 ENDSEC|0 EOF");
    enum Stream
    {
        kOut,
        kErr
    };
    struct Case
    {
        std::string args;
        int status;
        Stream stream;
        std::string text;
        const char* image;  // written by the run, or null: none may be
    };
    const Case cases[] = {
        // Help and the version, wherever they stand; nothing is converted.
        {"--help", 0, kOut, "Exit status: 0 done, 1", nullptr},
        {s + " -o img --width abc -h", 0, kOut, "usage: wzconvert", nullptr},
        {"--version", 0, kOut, "wzconvert: Wz drawing engine", nullptr},
        {"--help", 0, kOut, "without --dpi the next three options do nothing", nullptr},
        // Usage errors: stderr and status 2.
        {"", 2, kErr, "no input drawing given", nullptr},
        {s, 2, kErr, "no output file given (-o OUTPUT)", nullptr},
        {s + " -o img --width abc", 2, kErr, "--width: 'abc' is not a whole number in 1..32767", nullptr},
        {s + " -o img --width 0", 2, kErr, "--width: '0' is not a whole number in 1..32767", nullptr},
        {s + " -o img --height=32768", 2, kErr, "--height: '32768' is not a whole number in 1..32767", nullptr},
        {s + " -o img --width=", 2, kErr, "--width: '' is not a whole number in 1..32767", nullptr},
        {s + " -o img --width 20000 --height 20000", 2, kErr, "at most 268435456 pixels", nullptr},
        {s + " -o img --pen-width 256=3", 2, kErr, "--pen-width INDEX: '256' is not a whole number in 0..255", nullptr},
        {s + " -o img --pen-width 7=51", 2, kErr, "--pen-width WIDTH: '51' is not a whole number in 0..50", nullptr},
        {s + " -o img --pen-width 7=-1", 2, kErr, "--pen-width WIDTH: '-1' is not a whole number in 0..50", nullptr},
        {s + " -o img --pen-width 3", 2, kErr, "--pen-width: '3' is not INDEX=WIDTH", nullptr},
        {s + " -o img --rotate 99", 2, kErr, "--rotate: '99' is not a whole number in 0..15", nullptr},
        {s + " -o img --rotate -1", 2, kErr, "--rotate: '-1' is not a whole number in 0..15", nullptr},
        {s + " -o img --quality 101", 2, kErr, "--quality: '101' is not a whole number in 0..100", nullptr},
        {s + " -o img --dpi 0", 2, kErr, "--dpi: '0' is not a whole number in 1..10000", nullptr},
        {s + " -o img --background 256", 2, kErr, "--background: '256' is not a whole number in 0..255", nullptr},
        {s + " -o img --width-mm -3", 2, kErr, "--width-mm: '-3' is not a number above 0", nullptr},
        {s + " -o img --format webp", 2, kErr, "--format: 'webp' is not one of", nullptr},
        {s + " -o img --zoom sideways", 2, kErr, "--zoom: 'sideways' is not extents or layout", nullptr},
        {s + " -o img --font-path " + quoted(scratch.file("no-such-folder")), 2, kErr, "is not a folder", nullptr},
        {s + " -o img --font-path " + s, 2, kErr, "is not a folder", nullptr},
        {s + " -o a -o b", 2, kErr, "the output is given twice ('a', 'b')", nullptr},
        {s + " --output=a -o b", 2, kErr, "the output is given twice ('a', 'b')", nullptr},
        {s + " -o img --list-views", 2, kErr, "-o does not go with it", nullptr},
        {s + " --list-views=yes", 2, kErr, "option '--list-views' takes no value", nullptr},
        {s + " -o img --bogus", 2, kErr, "unknown option '--bogus'", nullptr},
        {s + " " + s + " -o img", 2, kErr, "more than one input file", nullptr},
        {"--info " + s + " -o img", 2, kErr, "--info takes one file and no other options", nullptr},
        {s + " -o", 2, kErr, "-o needs a value", nullptr},
        // Conversions: the written name on stdout.
        {s + " --output=img --format=PNG", 0, kOut, "img.png\n", "img.png"},
        {s + " -o tif1 --format Tif", 0, kOut, "tif1.tif\n", "tif1.tif"},
        {s + " -o jpg1 --format JPG --zoom Layout", 0, kOut, "jpg1.jpg\n", "jpg1.jpg"},
        {"-o dash --format png -- -dash.dxf", 0, kOut, "dash.png\n", "dash.png"},
        {s + " -o warn --format png --exclude-layer NoSuchLayer", 0, kErr,
         "wzconvert: warning: No layer is named \"NoSuchLayer\": nothing is excluded for it.\n", "warn.png"},
        {quoted(selfInsert) + " -o self --format png", 0, kErr,
         "wzconvert: warning: 1 error(s) of the drawing were repaired by the audit\n", "self.png"},
        // Failures: stderr and status 1, with the engine's reason.
        {quoted(scratch.file("missing.dwg")) + " -o img", 1, kErr, "is not existence!", nullptr},
        {quoted(dir) + " -o img", 1, kErr, "failure! (it is a folder)", nullptr},
        {s + " -o odir/", 1, kErr, "names no file, only a folder!", nullptr},
        {s + " -o odir/.png --format png", 1, kErr, "names no file, only a folder!", nullptr},
        {s + " -o " + quoted(scratch.file("no/such/dir/img")), 1, kErr, "Output Path not Found!", nullptr},
        {quoted(testdata("drawings/r2.10/entities.dwg")) + " -o img", 1, kErr,
         "failure! (error 318: Unsupported early .dwg file version)", nullptr},
    };
    for (const Case& k : cases)
    {
        const std::vector<std::string> before = entries(scratch.path());
        const ClientRun run = runInFolder(scratch, dir, k.args);
        EXPECT_EQ(run.status, k.status) << k.args << "\nstdout: " << run.out << "\nstderr: " << run.err;
        const std::string& stream = k.stream == kOut ? run.out : run.err;
        EXPECT_NE(stream.find(k.text), std::string::npos)
            << k.args << "\nwanted: " << k.text << "\nstdout: " << run.out << "\nstderr: " << run.err;
        if (k.status != 0)
        {
            EXPECT_EQ(run.out, "") << k.args;
        }
        if (k.status == 0)
        {
            // A success says nothing on stderr but warnings.
            std::istringstream lines(run.err);
            for (std::string line; std::getline(lines, line);)
                EXPECT_EQ(line.rfind("wzconvert: warning: ", 0), 0u) << k.args << "\n" << line;
        }
        std::vector<std::string> after = entries(scratch.path());
        if (k.image)
        {
            const auto it = std::find(after.begin(), after.end(), k.image);
            EXPECT_NE(it, after.end()) << k.args;
            if (it != after.end()) after.erase(it);
        }
        EXPECT_EQ(after, before) << k.args;
    }
    EXPECT_TRUE(fs::is_empty(scratch.file("odir")));
}

// Refusals of Convert itself: a name that names no file, and an output that
// is the input drawing, leave every file as it was.
TEST(ConverterClientTest, ConvertRefusesOutputNamesThatNameNoFileOrTheInput)
{
    ScratchFolder scratch;
    const std::string input = scratch.file("plan.dxf");
    fs::copy_file(kClientSample, input);
    fs::create_directory(scratch.file("odir"));
    fs::create_symlink(input, scratch.file("link.png"));
    fs::create_hard_link(input, scratch.file("hard.png"));
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(input)), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    struct Case
    {
        std::string name;
        std::string prompt;
    };
    const std::string odir = scratch.file("odir");
    const Case cases[] = {
        {"", "The output file name is empty!"},
        {odir + "/", "The output file name " + odir + "/ names no file, only a folder!"},
        {odir + "/.png", "The output file name " + odir + "/.png names no file, only a folder!"},
        {odir + "/.", "The output file name " + odir + "/. names no file, only a folder!"},
        {odir + "/..", "The output file name " + odir + "/.. names no file, only a folder!"},
        {scratch.file("link"), "The output file " + scratch.file("link.png") + " is the input drawing!"},
        {scratch.file("hard.gif"), "The output file " + scratch.file("hard.png") + " is the input drawing!"},
    };
    const std::string original = clientReadFile(input);
    const std::vector<std::string> before = entries(scratch.path());
    for (const Case& k : cases)
    {
        EXPECT_EQ(c->Convert(u16(k.name), nullptr), ConvResult::kException) << k.name;
        EXPECT_EQ(u8(prompt(*c)), k.prompt);
        EXPECT_EQ(entries(scratch.path()), before) << k.name;
        EXPECT_TRUE(fs::is_empty(odir)) << k.name;
    }
    EXPECT_EQ(clientReadFile(input), original);
    // A sound name still converts after the refusals.
    ASSERT_EQ(c->Convert(u16(scratch.file("plan")), nullptr), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_TRUE(fs::is_regular_file(scratch.file("plan.png")));
    EXPECT_EQ(clientReadFile(input), original);
}

// The sample's one text style names the font "txt", which no folder holds:
// the client says so once. A txt.shx beside the drawing is found however the
// drawing's path is written.
TEST(ConverterClientTest, FontsBesideTheDrawingAreFoundWhateverItsPathAndMissingOnesAreWarnedOnce)
{
    ScratchFolder scratch;
    const std::string bare = scratch.file("bare"), withFont = scratch.file("with-font");
    fs::create_directories(bare);
    fs::create_directories(withFont + "/sub");
    fs::copy_file(kClientSample, bare + "/plan.dxf");
    fs::copy_file(kClientSample, withFont + "/sub/plan.dxf");
    fs::copy_file(testdata("fonts/test_shape.shx"), withFont + "/sub/txt.shx");
    const std::string warning = "wzconvert: warning: Substituting font \"txt\" by default font.\n";

    const ClientRun missing = runInFolder(scratch, bare, "plan.dxf -o img --format png");
    ASSERT_EQ(missing.status, 0) << missing.err;
    EXPECT_EQ(occurrences(missing.err, "warning:"), 1u) << missing.err;
    EXPECT_EQ(occurrences(missing.err, warning), 1u) << missing.err;

    struct Case
    {
        std::string folder;
        std::string path;
    };
    const Case cases[] = {
        {withFont + "/sub", "plan.dxf"},
        {withFont + "/sub", "./plan.dxf"},
        {withFont, "sub/plan.dxf"},
        {withFont, "./sub/../sub/plan.dxf"},
        {withFont + "/sub", quoted(withFont + "/sub/plan.dxf")},
    };
    for (const Case& k : cases)
    {
        const ClientRun run = runInFolder(scratch, k.folder, k.path + " -o " + quoted(scratch.file("img")) + " --format png");
        EXPECT_EQ(run.status, 0) << k.path << "\n" << run.err;
        EXPECT_EQ(run.err.find("Substituting font"), std::string::npos) << k.folder << " " << k.path << "\n" << run.err;
    }
}

// Names are bytes: a drawing whose name is not UTF-8 is listed and converted,
// and an image is saved under such a name.
TEST(ConverterClientTest, DrawingNamesThatAreNotUtf8KeepTheirBytes)
{
    ScratchFolder scratch;
    const std::string input = "pl\xE4n-\xC3.dxf";  // Latin-1 a-umlaut, a lone lead byte: no UTF-8
    fs::copy_file(kClientSample, scratch.path() / input);
    const ClientRun list = runInFolder(scratch, scratch.path().string(), quoted(input) + " --list-views");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("ViewName 2 Layout1"), std::string::npos) << list.out;
    const ClientRun run =
        runInFolder(scratch, scratch.path().string(), quoted(input) + " -o img --format png --view Layout1");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "img.png\n");
    EXPECT_EQ(decodeImage(scratch.file("img.png"), false).width, 800u);
    // An output of such a name is written, and printed, under its very bytes.
    const std::string output = "b\xFC\xFFro-\xC3";
    const ClientRun named = runInFolder(scratch, scratch.path().string(),
                                        quoted(input) + " -o " + quoted(output) + " --format png");
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, output + ".png\n");
    ASSERT_TRUE(fs::is_regular_file(scratch.path() / (output + ".png")));
    fs::copy_file(scratch.path() / (output + ".png"), scratch.file("plain.png"));
    EXPECT_EQ(decodeImage(scratch.file("plain.png"), false).width, 800u);
    // A missing file of such a name is named by its bytes.
    const ClientRun missing = runInFolder(scratch, scratch.path().string(), "'gone-\xFF.dxf' -o img");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("The file gone-\xFF.dxf is not existence!"), std::string::npos) << missing.err;
}

class ConverterScratchFolderTest : public ::testing::TestWithParam<int>
{
};

// Parameterised tests have a '/' in their names: their scratch folders are
// still one level below the temporary folder, and go entirely.
// The drawing library and the libraries it brings are loaded only by a run
// that draws: help, a listing of views and a failed read do without them.
// Help, which reads nothing, loads none of the libraries of text, fonts and
// image files either; and the questions the drawing library asks fontconfig
// at its start are answered by the client, which does not link fontconfig.
TEST(ConverterClientTest, OnlyARunThatDrawsLoadsTheDrawingLibrary)
{
    ScratchFolder scratch;
    const struct
    {
        std::string args;
        int status;
        bool draws;
        bool readsNothing;
    } runs[] = {
        {"--help", 0, false, true},
        {quoted(kClientSample) + " --list-views", 0, false, false},
        {quoted(scratch.file("none.dxf")) + " -o " + quoted(scratch.file("none")) + " --format png", 1, false, false},
        {quoted(kClientSample) + " -o " + quoted(scratch.file("plan")) + " --format png", 0, true, false},
    };
    const char* const kLoadedWhenUsed[] = {"libicuuc", "libicui18n", "libfontconfig", "libfreetype", "libpng16",
                                           "libjpeg"};
    for (const auto& r : runs)
    {
        // The loader's own account of what it opens (and of what it binds,
        // for the run that draws) goes to the error stream.
        ::setenv("LD_DEBUG", r.draws ? "libs,bindings" : "libs", 1);
        const ClientRun run = runInFolder(scratch, scratch.path().string(), r.args);
        ::unsetenv("LD_DEBUG");
        SCOPED_TRACE(r.args);
        EXPECT_EQ(run.status, r.status);
        EXPECT_EQ(run.err.find("libgdiplus") != std::string::npos, r.draws);
        // The sample's names are all ASCII, which is ordered without a
        // collator: no run opens ICU's collation library.
        EXPECT_EQ(run.err.find("libicui18n"), std::string::npos);
        if (r.readsNothing)
        {
            for (const char* library : kLoadedWhenUsed)
                EXPECT_EQ(run.err.find(library), std::string::npos) << library;
        }
        if (r.draws)
        {
            for (const char* symbol : {"FcInit", "FcConfigFilename"})
            {
                // "binding file .../libgdiplus.so.0 [0] to .../wzconvert [0]: normal symbol `FcInit'"
                const std::string bound = std::string("wzconvert [0]: normal symbol `") + symbol + "'";
                bool fromGdiplus = false;
                for (std::size_t at = run.err.find(bound); at != std::string::npos && !fromGdiplus;
                     at = run.err.find(bound, at + 1))
                {
                    const std::size_t line = run.err.rfind('\n', at);
                    fromGdiplus = run.err.find("libgdiplus", line == std::string::npos ? 0 : line) < at;
                }
                EXPECT_TRUE(fromGdiplus) << symbol;
            }
        }
    }
    EXPECT_TRUE(fs::is_regular_file(scratch.file("plan.png")));
}

TEST_P(ConverterScratchFolderTest, LeavesNothingBehind)
{
    fs::path made;
    {
        ScratchFolder scratch;
        made = scratch.path();
        fs::create_directories(scratch.path() / "a" / "b");
        std::ofstream(scratch.file("a/b/file.txt")) << "x";
    }
    EXPECT_EQ(made.parent_path(), fs::temp_directory_path());
    EXPECT_FALSE(fs::exists(made));
}

INSTANTIATE_TEST_SUITE_P(Names, ConverterScratchFolderTest, ::testing::Values(1, 2));
} // namespace

// The TrueType text of the shared drawings draws in the free faces standing
// in for the ones they name (Arial keeps its widths in Liberation Sans; the
// Hebrew FrankRuehl draws in DejaVu Sans), each stand-in said once.
TEST(ConverterClientTest, TrueTypeTextDrawsInTheStandInFaces)
{
    struct Case
    {
        const char* drawing;
        const char* warning;
    };
    const Case cases[] = {
        {"drawings/2000/Text.dwg", "Substituting font \"Arial\" by font \"Liberation Sans\""},
        {"drawings/2007/Text.dxf", "Substituting font \"Arial\" by font \"Liberation Sans\""},
        {"drawings/2018/Text.dwg", "Substituting font \"Arial\" by font \"Liberation Sans\""},
        {"drawings/2000/Leader.dwg", "Substituting font \"Arial\" by font \"Liberation Sans\""},
        {"drawings/2018/Leader.dwg", "Substituting font \"Arial\" by font \"Liberation Sans\""},
        {"drawings/2018/LiveSection1.dwg", "Substituting font \"Arial\" by font \"Liberation Sans\""},
        {"drawings/2010/gh209_1.dwg", "Substituting font \"FrankRuehl\" by font \"DejaVu Sans\""},
    };
    ScratchFolder scratch;
    for (const Case& k : cases)
    {
        const ClientRun run =
            runInFolder(scratch, scratch.path().string(),
                        quoted(testdata(k.drawing)) + " -o " + quoted(scratch.file("img")) + " --format png");
        ASSERT_EQ(run.status, 0) << k.drawing << "\n" << run.err;
        EXPECT_EQ(occurrences(run.err, k.warning), 1u) << k.drawing << "\n" << run.err;
        // The font path names the file that drew.
        EXPECT_NE(run.err.find("(font path: \"/"), std::string::npos) << k.drawing << "\n" << run.err;
        EXPECT_EQ(run.err.find("\"Arial\" by default font"), std::string::npos) << k.drawing << "\n" << run.err;
    }
}

// An object whose constructor calls its own pure virtual function, through a
// pointer the compiler cannot see through (outside an unnamed namespace: the
// compiler would know every override and drop the call).
namespace client_pure_call
{
struct PureCaller
{
    PureCaller();
    virtual ~PureCaller() = default;
    virtual void step() = 0;
};
PureCaller* volatile g_pPureCaller = nullptr;
PureCaller::PureCaller()
{
    g_pPureCaller = this;
    g_pPureCaller->step();
}
struct PureCallerDone : PureCaller
{
    void step() override {}
};
}  // namespace client_pure_call

// The client's own handler of a pure virtual call says so and ends the
// process through the terminate handler, as the C++ library's does.
TEST(ConverterClientTest, APureVirtualCallEndsAsTheLibrarysDoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH({ client_pure_call::PureCallerDone done; }, "pure virtual method called\nterminate called without an active exception");
}
