// Viewports of R13 and R14 drawings keep their view in the "MVIEW" extended
// data: the viewport read from the DWG holds, field by field, what the DXF
// twin's view data says, and so does the viewport read from the DXF.

#include "fileio/DwgLoadFixture.h"
#include "../DwgObjectMap.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/layouts/WzDbViewport.h"

namespace viewport_view_data_twins_test
{
// The values of the "MVIEW" group of the record with the given handle, in
// order, from its data version to the hidden-line plot flag (the frozen
// layer names are not included).
std::vector<double> mviewValues(const std::vector<std::pair<int, std::string>>& pairs, std::size_t record)
{
    std::vector<double> out;
    std::size_t j = record + 1;
    while (j < pairs.size() && pairs[j].first != 0 && !(pairs[j].first == 1000 && pairs[j].second == "MVIEW")) ++j;
    if (j >= pairs.size() || pairs[j].first != 1000) return out;
    for (j += 2; j < pairs.size() && pairs[j].first != 1002; ++j) out.push_back(std::stod(pairs[j].second));
    return out;
}

TEST_F(DwgLoadFixture, OlderViewportsHoldTheViewDataOfTheirTwins)
{
    int checked = 0;
    for (const char* name : {"example_r13", "example_r14"})
    {
        const std::string base = testdata() + "/drawings/" + name;
        const auto& pairs = wztest::readDxfPairs(base + ".dxf");
        for (const char* ext : {".dwg", ".dxf"})
        {
            SCOPED_TRACE(std::string(name) + ext);
            WzDbDatabasePtr pDb = sharedRead(base + ext);
            ASSERT_TRUE(pDb);
            for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
            {
                if (pairs[i].first != 0 || pairs[i].second != "VIEWPORT") continue;
                const std::string handle = pairs[i + 1].second;
                SCOPED_TRACE(handle);
                const std::vector<double> v = mviewValues(pairs, i);
                // Version, target (3), direction (3), twist, height, centre
                // (2), lens, clips (2), six words, snap plane, snap angle,
                // snap base (2), snap (2), grid (2), hidden-line plot.
                ASSERT_EQ(v.size(), 30u);
                const WzDbObjectPtr pObject =
                    pDb->getObjectId(false, WzDbHandle(std::stoull(handle, nullptr, 16))).openOrThrow(WzDb::kForRead);
                const auto* p = dynamic_cast<const WzDbViewport*>(pObject.get());
                ASSERT_TRUE(p);
                const auto near = [](double got, double want, const char* what) {
                    EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))) << what;
                };
                near(p->viewTarget().x, v[1], "target x");
                near(p->viewTarget().y, v[2], "target y");
                near(p->viewTarget().z, v[3], "target z");
                near(p->viewDirection().x, v[4], "direction x");
                near(p->viewDirection().y, v[5], "direction y");
                near(p->viewDirection().z, v[6], "direction z");
                near(p->twistAngle(), v[7], "twist");
                near(p->viewHeight(), v[8], "view height");
                near(p->viewCenter().x, v[9], "view centre x");
                near(p->viewCenter().y, v[10], "view centre y");
                near(p->lensLength(), v[11], "lens length");
                near(p->frontClipDistance(), v[12], "front clip");
                near(p->backClipDistance(), v[13], "back clip");
                const std::uint32_t flags = p->statusFlags();
                EXPECT_EQ(flags & 0x1F, std::uint32_t(v[14]) & 0x1F);
                EXPECT_EQ(double(p->circleSides()), v[15]);
                EXPECT_EQ((flags & 0x80) != 0, v[16] != 0);
                EXPECT_EQ((flags & 0x20) != 0, (int(v[17]) & 1) != 0);
                EXPECT_EQ((flags & 0x40) != 0, (int(v[17]) & 2) != 0);
                EXPECT_EQ((flags & 0x100) != 0, v[18] != 0);
                EXPECT_EQ((flags & 0x200) != 0, v[19] != 0);
                EXPECT_EQ((flags & 0x400) != 0, v[20] != 0);
                EXPECT_EQ(double(p->snapIsoPair()), v[21]);
                near(p->snapAngle(), v[22], "snap angle");
                near(p->snapBasePoint().x, v[23], "snap base x");
                near(p->snapBasePoint().y, v[24], "snap base y");
                near(p->snapIncrement().x, v[25], "snap x");
                near(p->snapIncrement().y, v[26], "snap y");
                near(p->gridIncrement().x, v[27], "grid x");
                near(p->gridIncrement().y, v[28], "grid y");
                EXPECT_EQ((flags & 0x800) != 0, v[29] != 0);
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 4);
}
} // namespace viewport_view_data_twins_test
