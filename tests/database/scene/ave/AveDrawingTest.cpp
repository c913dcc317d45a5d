// Legacy render lights in a drawing file: a hand-made DXF whose light
// blocks are named in either case, with a whole record, one with a month
// out of range and one cut inside its colour, read back through the DXF
// loader and collected as a layout set-up collects them.

#include "AveFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "database/scene/ave/WzAveLight.h"
#include "support/WzTestSupport.h"

namespace ave_test
{
namespace
{
// Writes one INSERT of the block at (x, 6, 7), followed by the first `keep` items of its light
// record. The name is built from x, so the light at 5 is called Lamp5.
std::string aveDxfLight(const char* block, double x, int month, std::size_t keep)
{
    std::ostringstream items;
    // An entry is a whole item, so a point with its three group codes is never split by the cut.
    // The two null entries, 3 and 15, stand for the name and the month.
    const char* const record[] = {"1001\nAVE_RENDER", "1002\n{", "1070\n1", nullptr, "1011\n1\n1021\n2\n1031\n3",
                                  "1041\n2.5", "1010\n1\n1020\n0.5\n1030\n0", "1002\n}", "1070\n1", "1070\n256",
                                  "1040\n30", "1040\n5", "1040\n3", "1002\n{", "1002\n{", nullptr, "1070\n2",
                                  "1070\n3", "1070\n4", "1040\n10", "1040\n20", "1002\n}", "1002\n{"};
    items << "0\nINSERT\n8\n0\n2\n" << block << "\n10\n" << x << "\n20\n6\n30\n7\n";
    // A `keep` beyond the 23 entries, such as 100, writes the whole record.
    for (std::size_t i = 0; i < std::size(record) && i < keep; ++i)
    {
        // These indexes must match the null entries of the array, since a null pointer cannot be
        // streamed as text.
        if (i == 3)
            items << "1000\nLamp" << x << "\n";
        else if (i == 15)
            items << "1070\n" << month << "\n";
        else
            items << record[i] << "\n";
    }
    return items.str();
}

std::string aveDxfDrawing()
{
    // The application name is declared in the APPID table ahead of the entities whose xdata uses
    // it.
    std::string text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n70\n1\n0\nAPPID\n2\nAVE_RENDER\n70\n0\n"
                       "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
    for (const char* block : {"OVERHEAD", "sh_spot"})
        text += std::string("0\nBLOCK\n8\n0\n2\n") + block + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + block +
                "\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n0\nENDBLK\n8\n0\n";
    text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    text += aveDxfLight("OVERHEAD", 5, 6, 100);
    text += aveDxfLight("sh_spot", 8, 13, 100);
    // Six items end with the intensity, so the colour at index 6 and the month after it are never
    // written.
    text += aveDxfLight("sh_spot", 9, 6, 6);
    return text + "0\nENDSEC\n0\nEOF\n";
}
} // namespace

class AveDrawingTest : public AveFixture
{
};

TEST_F(AveDrawingTest, LightsOfAHandMadeDxfAreCollected)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ave_drawing_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "lights.dxf";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(file) << aveDxfDrawing();
    const WzDbDatabasePtr pDb = read(file.string());
    // Removed ahead of the ASSERT, so a failed load leaves no folder behind.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(pDb);
    std::vector<WzRxObjectPtr> lights;
    m_pModule->legacyLights(pDb.get(), lights);
    ASSERT_EQ(lights.size(), 3u);
    struct Expected
    {
        const char* name;
        int kind;
        double x;
        int month;
        double intensity;
        double latitude;
    };
    // Lamp8 has month 13 and falls back to 9, yet its latitude of 10 is still read. Lamp9 was
    // given month 6, but the cut leaves both month and latitude at their defaults.
    const Expected expected[] = {{"Lamp5", 0, 5, 6, 2.5, 10}, {"Lamp8", 2, 8, 9, 2.5, 10}, {"Lamp9", 2, 9, 9, 2.5, 37.62}};
    for (std::size_t i = 0; i < lights.size(); ++i)
    {
        SCOPED_TRACE(i);
        const WzAveLightPtr p = checkedCast<WzAveLight>(lights[i].get());
        EXPECT_EQ(wztest::narrow(p->name()), expected[i].name);
        EXPECT_EQ(p->lightType(), expected[i].kind);
        EXPECT_TRUE(p->position().isEqualTo(WzGePoint3d(expected[i].x, 6, 7)));
        EXPECT_EQ(p->record().m_sunMonth, expected[i].month);
        EXPECT_EQ(p->intensity(), expected[i].intensity);
        EXPECT_EQ(p->record().m_latitude, expected[i].latitude);
        // The last record ends before its colour.
        EXPECT_EQ(p->color(), i == 2 ? 0xFFFFFFu : 0x7FFFu);
    }
}
} // namespace ave_test
