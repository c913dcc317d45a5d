// DWF input through the client: this build reads no DWF package or W2D
// stream, so a file of each known kind fails its load with that reason, and a
// file whose header is of no known kind fails with what the header is.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "converter/CConverter.h"
#include "tests/converter/ConverterFixture.h"
#include "tests/support/DwfPackageBuilder.h"

using namespace convtest;

namespace
{
struct DwfRun
{
    int status = -1;
    std::string out, err;
};

std::string dwfReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DwfRun dwfRunClient(const ScratchFolder& scratch, const std::string& args)
{
    const std::string out = scratch.file("stdout.txt"), err = scratch.file("stderr.txt");
    const std::string command = std::string("'") + WZ_CONVERT_EXE + "' " + args + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    DwfRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = dwfReadText(out);
    run.err = dwfReadText(err);
    return run;
}

TEST(ConverterDwfInputTest, EveryHeaderKindFailsItsLoadWithItsReason)
{
    ScratchFolder scratch;
    const std::string kMissing = "DWF reading needs the DWF toolkit, which this build does not have";
    const std::string kNoKind = "the file is no DWF, DWFx or W2D file (its first twelve bytes are of no known kind)";
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"package.dwf", "(DWF V06.00)PK\x03\x04 rest of a package", kMissing},
        {"old.DWF", "(DWF V00.55)(W2D V00.55)", kMissing},
        {"stream.dwf", "(W2D V06.00)", kMissing},
        {"zip.dwf", std::string("PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00", 12), kMissing},
        {"oldstream.dwf", "(W2D V05.00)", "the file is a W2D stream of version 5.00, older than the 6.00 this import reads"},
        {"damaged.dwf", "(DWF V06,00)PK", kNoKind},
        {"short.dwf", "(DWF V06.0", kNoKind},
        {"empty.dwf", "", kNoKind},
    };
    for (const Case& k : cases)
    {
        const std::string path = scratch.file(k.name);
        std::ofstream(path, std::ios::binary) << k.bytes;
        const DwfRun run = dwfRunClient(scratch, "'" + path + "' -o '" + scratch.file("img") + "' --format png");
        EXPECT_EQ(run.status, 1) << k.name << "\nstderr: " << run.err;
        EXPECT_NE(run.err.find("Load file " + path + " failure!"), std::string::npos) << k.name << "\n" << run.err;
        EXPECT_NE(run.err.find("(" + k.reason + ")"), std::string::npos) << k.name << "\nstderr: " << run.err;
        EXPECT_TRUE(run.out.empty()) << k.name << "\nstdout: " << run.out;
        EXPECT_FALSE(std::filesystem::exists(scratch.file("img.png"))) << k.name;
    }
}
TEST(ConverterDwfInputTest, PackageSheetsAreListedAsViewsAndConvert)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("sheets.dwf");
    std::ofstream(path, std::ios::binary) << "(DWF V06.00)PK";
    dwftest::DwfTestReader reader;
    auto sheet = [](const char16_t* id, const char16_t* name) {
        dwftest::DwfSheetBuilder s(id);
        s.layoutName(name)
            .paper(420.0, 297.0, DwfKit::DwfKitPaper::kMillimeters, 0xFFFFFF)
            .resource(DwfKit::kRoleGraphics2d, dwftest::W2dEventsBuilder().polyline({{0, 0}, {800, 600}}).build());
        return s;
    };
    reader.setPackage(dwftest::DwfPackageBuilder().sheet(sheet(u"1", u"Plan")).sheet(sheet(u"2", u"Elevation")));
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_EQ(reader.packageOpens, 1);
    std::vector<std::u16string> names;
    for (std::int32_t i = 1; i <= viewCount(*c); ++i)
    {
        std::optional<std::u16string> name;
        c->get_ViewName(i, &name);
        names.push_back(name.value_or(u"<null>"));
    }
    // The sheets' layouts beside those every new drawing has.
    EXPECT_NE(std::find(names.begin(), names.end(), u"Plan"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"Elevation"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"Model"), names.end());
    const ConvView view = std::u16string(u"Plan");
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    EXPECT_EQ(c->Convert(u16(scratch.file("plan")), &view), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_TRUE(std::filesystem::exists(scratch.file("plan.png")));
}
} // namespace
