// WIPEOUTFRAME after a read: files before 2013 keep the setting only in the
// wipeout variables object of their named objects, so the read takes it from
// there (frames shown when there is none); newer files keep their header's.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DwgLoadFixture.h"
#include "database/objects/WzDbWipeoutVariables.h"

namespace
{
class WipeoutFrameLoadTest : public DwgLoadFixture
{
protected:
    // A copy of a test DXF whose wipeout variables object holds `frame`, or
    // that has no such object (its record renamed to an unknown class).
    std::string variant(const std::string& name, int frame, bool dropObject)
    {
        std::string text = wztest::readTestFileString(testdata() + "/drawings/" + name);
        // The object's subclass marker (the class section names the class too).
        const std::size_t marker = text.find("100\r\nAcDbWipeoutVariables");
        EXPECT_NE(marker, std::string::npos);
        const std::size_t group = text.find(" 70", marker);
        const std::size_t valueStart = text.find('\n', group) + 1;
        const std::size_t valueEnd = text.find('\n', valueStart);
        text.replace(valueStart, valueEnd - valueStart, "     " + std::to_string(frame) + "\r");
        if (dropObject)
        {
            const std::size_t record = text.rfind("  0\r\nWIPEOUTVARIABLES", marker);
            EXPECT_NE(record, std::string::npos);
            text.replace(record + 5, 16, "WZUNKNOWNOBJECTX");
        }
        namespace fs = std::filesystem;
        const fs::path folder = fs::temp_directory_path() / ("wz-wipeoutframe-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const fs::path path = folder / (std::to_string(frame) + (dropObject ? "-none-" : "-") + name);
        std::ofstream(path, std::ios::binary) << text;
        m_folder = folder;
        return path.string();
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
        DwgLoadFixture::TearDown();
    }
    std::filesystem::path m_folder;
};

TEST_F(WipeoutFrameLoadTest, OlderFilesTakeTheSettingOfTheirWipeoutVariables)
{
    struct Case
    {
        const char* drawing;
        int frame;
        bool dropObject;
        int expected;
    };
    const Case cases[] = {
        {"example_2000.dxf", 0, false, 0}, {"example_2000.dxf", 1, false, 1}, {"example_2010.dxf", 0, false, 0},
        {"example_r14.dxf", 0, false, 0},  {"example_2000.dxf", 0, true, 1},
        // 2013 and later: the header's own value (1 by default) stands.
        {"example_2013.dxf", 0, false, 1}, {"example_2018.dxf", 0, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.drawing) + " " + std::to_string(c.frame) + (c.dropObject ? " none" : ""));
        const WzDbDatabasePtr pDb = read(variant(c.drawing, c.frame, c.dropObject));
        ASSERT_TRUE(pDb);
        EXPECT_EQ(pDb->getWIPEOUTFRAME(), c.expected);
        const WzDbWipeoutVariablesPtr pVars =
            WzDbWipeoutVariables::openWipeoutVariables(pDb.get(), WzDb::kForRead);
        EXPECT_EQ(bool(pVars), !c.dropObject);
        if (pVars)
        {
            EXPECT_EQ(pVars->displayFrame(), c.frame == 1);
        }
    }
}

TEST_F(WipeoutFrameLoadTest, RealDrawingsShowFramesAsTheirObjectsSay)
{
    struct Case
    {
        const char* drawing;
        bool objectFrame;
        int header;
    };
    // gh109_1 (2013) hides frames in its object while its header, which
    // holds the variable itself from 2013 on, keeps them shown; its variable
    // dictionary holds 0 as well, and the dictionary's values reach the
    // header after the read. Each DWG agrees with its DXF twin.
    const Case cases[] = {
        {"example_2000.dwg", true, 1},  {"example_2007.dwg", true, 1},    {"example_2010.dwg", true, 1},
        {"example_2013.dwg", true, 1},  {"example_2018.dwg", true, 1},    {"2013/gh109_1.dwg", false, 0},
        {"2013/gh109_1.dxf", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.drawing);
        const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + c.drawing);
        ASSERT_TRUE(pDb);
        const WzDbWipeoutVariablesPtr pVars =
            WzDbWipeoutVariables::openWipeoutVariables(pDb.get(), WzDb::kForRead);
        ASSERT_TRUE(pVars);
        EXPECT_EQ(pVars->displayFrame(), c.objectFrame);
        EXPECT_EQ(pDb->getWIPEOUTFRAME(), c.header);
    }
}
} // namespace
