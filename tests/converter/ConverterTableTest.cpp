// A table converts as the block it stores: in the image of 2000/TS1 the
// table's outer border lies where the zoom to the drawing's extents puts it,
// and the table's own extents count among those extents.

#include <algorithm>
#include <cmath>

#include "converter/CConverter.h"
#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "database/table/WzDbTable.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
constexpr int kTableImageWidth = 800;
constexpr int kTableImageHeight = 600;

TEST(ConverterTableTest, TheTablesBorderIsDrawnWhereTheZoomPutsIt)
{
    const std::string drawing = testdata("drawings/2000/TS1.dwg");
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    CConverter& impl = static_cast<CConverter&>(*c);
    ASSERT_EQ(c->put_InputFile(u16(drawing)), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);

    WzGeExtents3d table;
    WzGePoint3d lo, hi;
    {
        WzSmartPtr<WzDbDatabase> pDb = impl.readOrRecover(u16(drawing));
        ASSERT_TRUE(pDb);
        const WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(0x236)).open(WzDb::kForRead);
        const auto* pTable = dynamic_cast<const WzDbTable*>(pObject.get());
        ASSERT_NE(pTable, nullptr);
        ASSERT_EQ(pTable->getGeomExtents(table), eOk);
        // The extents the zoom fits: those of the "*Active" view.
        const WzDbObjectPtr pViewports = pDb->viewportTableId().openOrThrow();
        const WzDbObjectPtr pRecord = checkedCast<WzDbViewportTable>(pViewports.get())->activeRecordId().openOrThrow();
        const WzSmartPtr<WzAbstractViewPE> pe = checkedAbstractViewOf(pRecord.get());
        WzGeBoundBlock3d extents;
        ASSERT_TRUE(pe->extentsWithViewports(pRecord.get(), extents, false, true, nullptr));
        extents.getMinMaxPoints(lo, hi);
        // The extents are in the view's eye coordinates: TS1 is seen from
        // above without twist, so eye and world axes agree up to a shift.
        const WzGeMatrix3d eyeToWorld = pe->eyeToWorld(pRecord.get());
        WzGeVector3d x = WzGeVector3d::kXAxis, y = WzGeVector3d::kYAxis;
        ASSERT_TRUE(x.transformBy(eyeToWorld).isEqualTo(WzGeVector3d::kXAxis));
        ASSERT_TRUE(y.transformBy(eyeToWorld).isEqualTo(WzGeVector3d::kYAxis));
        table.transformBy(eyeToWorld.inverse());
    }
    // The table counts among the drawing's extents.
    EXPECT_LE(lo.x, table.minPoint().x + 1e-9);
    EXPECT_LE(lo.y, table.minPoint().y + 1e-9);
    EXPECT_GE(hi.x, table.maxPoint().x - 1e-9);
    EXPECT_GE(hi.y, table.maxPoint().y - 1e-9);

    const std::string out = scratch.file("table");
    ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(out + ".png");
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image.width, kTableImageWidth);
    const double w = (hi.x - lo.x) * 1.02, h = (hi.y - lo.y) * 1.02;
    const double scale = std::min(kTableImageWidth / w, kTableImageHeight / h);
    const double cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2;
    const auto px = [&](double x) { return kTableImageWidth / 2.0 + (x - cx) * scale; };
    const auto py = [&](double y) { return kTableImageHeight / 2.0 - (y - cy) * scale; };
    // Along the top and bottom border, away from the corners, a drawn pixel
    // within one of the line.
    const auto drawnNear = [&](double x, double y) {
        const int ix = int(std::floor(px(x))), iy = int(std::floor(py(y)));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int x = ix + dx, y = iy + dy;
                if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height)) continue;
                if (image.at(x, y) != 0xFF000000u) return true;
            }
        return false;
    };
    int found = 0, probes = 0;
    for (double t = 0.05; t < 0.96; t += 0.05, probes += 2)
    {
        const double x = table.minPoint().x + t * (table.maxPoint().x - table.minPoint().x);
        found += drawnNear(x, table.maxPoint().y);
        found += drawnNear(x, table.minPoint().y);
    }
    EXPECT_EQ(found, probes);
}
} // namespace
