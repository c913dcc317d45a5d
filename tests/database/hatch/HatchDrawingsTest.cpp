// Hatches of real drawings: each one evaluates and draws inside its loops,
// survives a mending audit, and the listed areas come out.

#include "fileio/DwgLoadFixture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "database/audit/WzDbAuditInfo.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "geometry/base/WzGeExtents2d.h"
#include "gi/WzGiDummyDraw.h"

namespace hatch_drawings_test
{
// Points in the hatch plane as drawn (model transforms are not applied).
class PlaneGeometry : public WzGiDummyWorldGeometry
{
public:
    // Vertices from polylines and shell outlines land in one list, since the bounds check treats
    // both alike.
    std::vector<WzGePoint3d> points;
    std::size_t dashes = 0, shells = 0;
    // Output calls that are not overridden here fall to the dummy base and are neither counted nor
    // checked, so only dashes and shells prove that a hatch drew.
    void polyline(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, std::int64_t) override
    {
        ++dashes;
        points.insert(points.end(), p, p + n);
    }
    void shell(std::uint32_t nv, const WzGePoint3d* pv, std::uint32_t, const std::int32_t*, const WzGiEdgeData*,
               const WzGiFaceData*, const WzGiVertexData*) override
    {
        ++shells;
        points.insert(points.end(), pv, pv + nv);
    }
};

// Drawing context that lives on the stack of the test loop. Its accessors are const but hand out
// writable members, hence the mutable fields, and the reference counting does nothing because the
// scope owns the object.
class PlaneDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    double deviation(std::int32_t, const WzGePoint3d&) const override { return dev; }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    double dev = 0.0;
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    mutable WzStaticRxObject<PlaneGeometry> geometry_;
    class Context : public WzGiContext
    {
    public:
        WzDbDatabase* database() const override { return pDb; }
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t referenceCount() const override { return 1; }
        WzDbDatabase* pDb = nullptr;
    } ctx;
};

TEST_F(DwgLoadFixture, HatchesOfRealDrawingsDrawInsideTheirLoops)
{
    const std::string root = testdata() + "/drawings/";
    struct Case
    {
        const char* file;
        std::vector<std::pair<std::uint64_t, double>> areas; // handle, listed area
    };
    const Case cases[] = {
        {"2013/gh109_1.dwg", {}},
        {"2000/TS1.dwg", {{0x250, 10.3098}, {0x24E, 7.2388}}},
        {"2004/HatchG.dwg", {}},
        {"2018/Dynblocks.dwg", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        WzDbDatabasePtr pDb = read(root + c.file);
        ASSERT_TRUE(pDb);
        const auto hatches = objectsByHandle(pDb.get(), [](WzDbObject* p) { return dynamic_cast<WzDbHatch*>(p); });
        // Without this check a drawing that yields no hatch would pass, as the final comparison
        // would then be 0 against 0.
        ASSERT_FALSE(hatches.empty());
        std::size_t drawn = 0;
        for (const auto& [handle, pObject] : hatches)
        {
            SCOPED_TRACE(handle);
            auto* pHatch = static_cast<WzDbHatch*>(pObject.get());
            const auto& r = *static_cast<const WzDbHatchImpl*>(WzDbObjectImpl::getImpl(pHatch));
            const WzGeExtents2d box = r.loopExtents();
            ASSERT_TRUE(box.isValidExtents());
            // The slack scales with the loops: a box of 30 by 20 gives 1e-4 * 50 + 1e-9, about
            // 0.005. The added 1e-9 keeps it above zero for a tiny box.
            const double grow = 1e-4 * (box.maxPoint().x - box.minPoint().x + box.maxPoint().y - box.minPoint().y) + 1e-9;
            PlaneDraw draw;
            draw.ctx.pDb = pDb.get();
            // The deviation handed to the hatch is a hundred times the slack, about 0.5 for a box
            // of 30 by 20, so it is about one percent of width plus height.
            draw.dev = grow * 100;
            pHatch->subWorldDraw(&draw);
            const PlaneGeometry& g = draw.geometry_;
            // Adds one for a hatch with at least one dash or shell, however many it has, so that
            // the sum can equal the number of hatches after the loop.
            drawn += (g.dashes + g.shells) > 0;
            for (const WzGePoint3d& p : g.points)
            {
                // A failed ASSERT leaves the whole test function, so the first stray point also
                // ends the run for the remaining drawings.
                ASSERT_TRUE(p.x >= box.minPoint().x - grow && p.x <= box.maxPoint().x + grow &&
                            p.y >= box.minPoint().y - grow && p.y <= box.maxPoint().y + grow)
                    << p.x << " " << p.y;
                EXPECT_EQ(p.z, 0.0);
            }
            // Only TS1.dwg lists areas. The limit of 5e-5 is half a unit in the fourth decimal,
            // the precision the areas are listed with.
            for (const auto& [h, area] : c.areas)
                if (h == handle)
                {
                    double measured = 0;
                    EXPECT_EQ(pHatch->getArea(measured), eOk);
                    EXPECT_NEAR(measured, area, 5e-5);
                }
            // A mending audit keeps every hatch of these drawings.
            ASSERT_EQ(pHatch->upgradeOpen(), eOk);
            // The audit comes last in the loop body, so drawing and area are judged on the hatch
            // as it was read, before a fix can change it.
            WzDbAuditInfo audit;
            audit.setFixErrors(true);
            pHatch->audit(&audit);
            EXPECT_FALSE(pHatch->objectId().isErased());
        }
        EXPECT_EQ(drawn, hatches.size());
    }
}
} // namespace hatch_drawings_test
