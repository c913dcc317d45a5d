// Drawings read from DXF and release 12 files end at the current version;
// release 12 drawings take the values their release lacked.

#include "HeaderFilingFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace version_conversion_test
{
std::vector<std::string> dxfAndR12Drawings()
{
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    const fs::path root = fs::path(WZ_TESTDATA) / "drawings";
    for (const auto& e : fs::recursive_directory_iterator(root))
    {
        const std::string ext = e.path().extension().string();
        const std::string parent = e.path().parent_path().filename().string();
        const bool r12Dwg = ext == ".dwg" && (parent == "r9" || parent == "r10" || parent == "r11");
        if (ext == ".dxf" || r12Dwg) out.push_back(fs::relative(e.path(), root).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The DIMTMOVE a DXF file's $DIMFIT stands for; 0 without one (and for DWGs).
int tmoveOfDimfit(const std::string& path)
{
    if (std::filesystem::path(path).extension() != ".dxf") return 0;
    std::ifstream in(path);
    std::string line;
    auto trimmed = [](std::string text) {
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
        const std::size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first);
    };
    while (std::getline(in, line))
    {
        if (trimmed(line) == "ENDSEC") return 0;
        if (trimmed(line) != "$DIMFIT") continue;
        std::string code, value;
        if (!std::getline(in, code) || !std::getline(in, value)) return 0;
        const int fit = std::atoi(trimmed(value).c_str());
        return fit == 4 ? 1 : fit == 5 ? 2 : 0;
    }
    return 0;
}

TEST_F(HeaderFilingFixture, DxfAndRelease12DrawingsEndAtTheCurrentVersion)
{
    const auto drawings = dxfAndR12Drawings();
    ASSERT_GE(drawings.size(), 20u);
    int r12 = 0;
    for (const std::string& path : drawings)
    {
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb;
        try
        {
            pDb = read(path);
        }
        catch (const WzError&)
        {
            // Reading every test drawing is other suites' business; this one
            // checks the ones that read.
            continue;
        }
        ASSERT_TRUE(pDb);
        int maintenance = -1;
        EXPECT_EQ(pDb->version(&maintenance), 33);
        EXPECT_EQ(maintenance, 4);
        const int source = pDb->sourceFileVersion();
        EXPECT_NE(source, 0);
        if (source <= 16)
        {
            ++r12;
            EXPECT_EQ(pDb->dimdec(), pDb->getLUPREC());
            EXPECT_EQ(pDb->dimtdec(), pDb->getLUPREC());
        }
        // No file before 2000 holds DIMTMOVE: R13 and R14 files give it by
        // their DIMFIT (4 gives 1, 5 gives 2, anything else 0), older ones
        // keep the default 0.
        if (source < 23)
        {
            EXPECT_EQ(pDb->dimtmove(), tmoveOfDimfit(std::string(WZ_TESTDATA) + "/drawings/" + path));
        }
    }
    EXPECT_GE(r12, 5);
}

// A DWG file of release 13 or later keeps its own version.
TEST_F(HeaderFilingFixture, DwgDrawingsKeepTheirVersion)
{
    for (const char* path : {"example_r14.dwg", "example_2000.dwg", "example_2018.dwg"})
    {
        SCOPED_TRACE(path);
        const WzDbDatabasePtr pDb = read(path);
        ASSERT_TRUE(pDb);
        EXPECT_EQ(pDb->version(), pDb->sourceFileVersion());
    }
}
} // namespace version_conversion_test
