// Dimensions draw their stored block under the block transform, exactly as a
// block reference of that block placed the same way would; the transform
// against a composition written out by hand; every dimension of the real
// drawings reads completely.

#include "../blockref/BlockRefFixture.h"
#include "DimensionFixture.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "database/audit/WzDbAuditInfo.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/registry/WzDbDrawingSummary.h"
#include "database/symboltables/WzDbBlockTable.h"

namespace dimension_draw_test
{
using blockref_test::LogWorldDraw;

// What the block transform does to a block point, written out: turn about z,
// scale, move to the block position at the elevation, then into the plane of
// the normal by the arbitrary-axis rule.
WzGePoint3d placedByHand(const WzGeVector3d& normal, double bx, double by, double elevation, const double scale[3],
                         double rotation, const WzGePoint3d& p)
{
    // The turn comes before the scale, so an unequal scale stretches the already turned point.
    // With a quarter turn and scale (2, 3, 1), block point (1, 0, 0) becomes (0, 1, 0) and then
    // (0, 3, 0); scaling first would give (0, 2, 0).
    const double c = std::cos(rotation), s = std::sin(rotation);
    const double x = (c * p.x - s * p.y) * scale[0] + bx;
    const double y = (s * p.x + c * p.y) * scale[1] + by;
    const double z = p.z * scale[2] + elevation;
    // Callers may pass a normal of any length, so it is brought to unit length before the axis
    // choice below compares its components with 1/64.
    const WzGeVector3d n = normal / normal.length();
    // A normal within 1/64 of the z axis in both x and y takes its x axis from world y, otherwise
    // from world z. (0.01, -0.005, 1) falls in the first case, as 0.01 is below 0.015625; (1, 0,
    // 0) falls in the second and gets world y as its x axis.
    WzGeVector3d ax = (std::fabs(n.x) < 1.0 / 64.0 && std::fabs(n.y) < 1.0 / 64.0)
                          ? WzGeVector3d(0.0, 1.0, 0.0).crossProduct(n)
                          : WzGeVector3d(0.0, 0.0, 1.0).crossProduct(n);
    // The cross product of two unit vectors is shorter than one unless they are perpendicular, so
    // without this division a tilted plane would shrink the result.
    ax = ax / ax.length();
    WzGeVector3d ay = n.crossProduct(ax);
    ay = ay / ay.length();
    // For normal (1, 0, 0) the plane axes are world y and world z, so the block origin placed at
    // bx 5, by 6, elevation 7 ends at (7, 5, 6).
    const WzGeVector3d w = ax * x + ay * y + n * z;
    return WzGePoint3d(w.x, w.y, w.z);
}

// The cast is unchecked, so the object passed must be a dimension. Tests use the record to write
// fields directly and to read back what was stored.
WzDbDimensionImpl* dimRecord(const WzDbObject* p) { return static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p)); }

// The tolerance is relative to the size of the coordinates but never drops below 1e-9: a scale of
// 1e6 allows 1e-3, a scale of 1e3 allows 1e-6. A NaN coordinate makes the comparison false, so it
// counts as a mismatch.
bool samePoint(const WzGePoint3d& a, const WzGePoint3d& b, double scale)
{
    return a.distanceTo(b) <= 1e-9 * std::max(1.0, scale);
}

class DimensionDrawTest : public dimension_test::DimensionDrawingTest
{
protected:

    // An anonymous block of the block table holding one line.
    WzDbObjectId lineBlock(const WzGePoint3d& a, const WzGePoint3d& b)
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"*D"));
        WzDbObjectId id;
        {
            // The inner scope lets go of the table, which is open for write, before the line is
            // created and appended.
            WzDbObjectPtr pTable = m_pDb->blockTableId().openOrThrow(WzDb::kForWrite);
            id = checkedCast<WzDbBlockTable>(pTable.get())->add(pBlock.get());
        }
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(a);
        pLine->setEndPoint(b);
        pBlock->appendEntity(pLine.get());
        return id;
    }

    // A rotated dimension of model space, open for write, drawing the block.
    WzSmartPtr<WzDbRotatedDimension> newDimension(const WzDbObjectId& blockId)
    {
        // A null block id is accepted and gives a dimension with nothing to draw, which suits
        // tests that look at the transform or the audit alone.
        const WzSmartPtr<WzDbRotatedDimension> pDim = WzDbRotatedDimension::createObject();
        pDim->applyDatabaseDefaults(m_pDb.get());
        const WzDbObjectId id = m_pDb->addObject(pDim.get(), m_pDb->modelSpaceBlockId());
        (void)id;
        pDim->setDimBlockId(blockId);
        return pDim;
    }

};

// One row of the transform test. The normal need not be of unit length, and scale factors may be
// negative to mirror the block.
struct Placement
{
    const char* name;
    WzGeVector3d normal;
    double bx, by, elevation;
    double scale[3];
    double rotation;
};

TEST_F(DimensionDrawTest, BlockTransformIsTheCompositionOfPlaneMoveScaleAndTurn)
{
    // The rows reach both branches of the axis rule, a reversed normal with a mirrored y, unequal
    // scales, and large offsets combined with tiny scales and a tiny turn.
    const Placement cases[] = {
        {"identity", {0, 0, 1}, 0, 0, 0, {1, 1, 1}, 0.0},
        {"tilted plane", {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0}, 2.0, -1.5, 0.5, {1, 1, 1}, 0.0},
        {"tilted, moved, scaled, turned", {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0}, 2.0, -1.5, 0.5, {2, 3, 4}, 0.7},
        {"near the z axis", {0.01, -0.005, 1.0}, -7.0, 3.0, -2.0, {0.5, 0.5, 1}, -2.9},
        {"upside down", {0, 0, -1}, 4.0, 5.0, 6.0, {1, -1, 1}, 3.5},
        {"along x", {1, 0, 0}, 1e6, -1e6, 1e-3, {1e-4, 1e-4, 1e-4}, 1e-9},
    };
    const WzGePoint3d samples[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, -2.5, 1.25}, {-40, 17, -3}};
    // One dimension serves all the cases, so each pass must overwrite every placement field or
    // values would leak in from the case before.
    const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension(WzDbObjectId());
    for (const Placement& c : cases)
    {
        WzDbDimensionImpl* p = dimRecord(pDim.get());
        // The record receives the unit normal while placedByHand gets the raw one and normalizes
        // it itself; both therefore describe the same plane.
        p->m_normal = c.normal / c.normal.length();
        p->m_blockPosition = WzGePoint2d(c.bx, c.by);
        p->m_elevation = c.elevation;
        for (int i = 0; i < 3; ++i) p->m_blockScale[i] = c.scale[i];
        p->m_blockRotation = c.rotation;
        const WzGeMatrix3d m = pDim->blockTransform();
        // The compound transform has to agree with blockTransform, since both describe where the
        // block's contents land.
        WzGeMatrix3d compound;
        EXPECT_EQ(pDim->subGetCompoundObjectTransform(compound), eOk);
        EXPECT_TRUE(compound.isEqualTo(m)) << c.name;
        for (const WzGePoint3d& s : samples)
        {
            const WzGePoint3d want = placedByHand(c.normal, c.bx, c.by, c.elevation, c.scale, c.rotation, s);
            const WzGePoint3d got = WzGePoint3d(s).transformBy(m);
            // The scale of 1e6 matches the largest offset in the table and allows a distance of
            // 1e-3.
            EXPECT_TRUE(samePoint(got, want, 1e6)) << c.name << " (" << s.x << ", " << s.y << ", " << s.z << ")";
        }
    }
}

TEST_F(DimensionDrawTest, RotationsPastTheBoundOrNotFiniteCountAsNone)
{
    const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension(WzDbObjectId());
    WzDbDimensionImpl* p = dimRecord(pDim.get());
    // A position away from the origin keeps the reference matrix from being the identity, so the
    // test shows that a rejected angle drops the turn alone and leaves the move in place.
    p->m_blockPosition = WzGePoint2d(3.0, 4.0);
    p->m_blockRotation = 0.0;
    const WzGeMatrix3d unturned = pDim->blockTransform();
    // Both signs are tried because the bound applies to the magnitude. NaN and infinity must also
    // give the unturned matrix rather than spread through its entries.
    for (double rotation : {1e11, -1e11, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()})
    {
        p->m_blockRotation = rotation;
        EXPECT_TRUE(pDim->blockTransform().isEqualTo(unturned)) << rotation;
    }
    // Just inside the bound the turn is kept.
    p->m_blockRotation = 1e10;
    // No whole number other than zero is a multiple of a full turn, so an angle of 1e10 radians
    // must give a matrix different from the unturned one.
    EXPECT_FALSE(pDim->blockTransform().isEqualTo(unturned));
}

TEST_F(DimensionDrawTest, TheBlockIsOneNestedDrawPushedOnlyWhenPlaced)
{
    const WzDbObjectId block = lineBlock(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
    const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension(block);
    struct Case
    {
        const char* name;
        WzGePoint2d position;
        std::vector<std::string> calls;
    };
    // A block at the origin needs no transform on the stack, so the draw stands alone. A shift as
    // small as 1e-3 already counts as placed and must be wrapped in a push and a pop.
    const Case cases[] = {
        {"at the origin", WzGePoint2d(0, 0), {"draw"}},
        {"moved", WzGePoint2d(1e-3, 0), {"push", "draw", "pop"}},
    };
    for (const Case& c : cases)
    {
        dimRecord(pDim.get())->m_blockPosition = c.position;
        // A new log for each case keeps the calls of the previous draw out of the comparison.
        LogWorldDraw wd;
        wd.ctx.pDb = m_pDb.get();
        EXPECT_TRUE(pDim->worldDraw(&wd)) << c.name;
        EXPECT_EQ(wd.geometry_.calls, c.calls) << c.name;
        // This check stops the test before the next line indexes an empty list.
        ASSERT_EQ(wd.geometry_.drawnIds.size(), 1u) << c.name;
        EXPECT_EQ(wd.geometry_.drawnIds[0], block) << c.name;
        EXPECT_EQ(wd.geometry_.pushes, wd.geometry_.pops) << c.name;
    }

    // No block, or an id that names no block record: nothing, and done.
    const WzDbObjectId notABlock = m_pDb->layerZeroId();
    for (const WzDbObjectId& id : {WzDbObjectId(), notABlock})
    {
        pDim->setDimBlockId(id);
        LogWorldDraw wd;
        wd.ctx.pDb = m_pDb.get();
        EXPECT_TRUE(pDim->worldDraw(&wd));
        EXPECT_TRUE(wd.geometry_.calls.empty());
    }
}

TEST_F(DimensionDrawTest, AuditReportsAnglesPastTheBoundAndFixesThemWhenAsked)
{
    const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension(WzDbObjectId());
    // A style of the drawing: the style id audit finds nothing.
    pDim->setDimensionStyle(m_pDb->firstDimStyleId());
    // The fields are set again in each round, so the fixing round starts from the same two bad
    // angles and one good one as the reporting round.
    for (bool fix : {false, true})
    {
        WzDbDimensionImpl* p = dimRecord(pDim.get());
        p->m_blockRotation = 1e11;
        p->m_obliqueAngle = std::numeric_limits<double>::quiet_NaN();
        // An ordinary angle acts as the control: it must add nothing to the error count and keep
        // its value even when fixing.
        p->m_textRotation = 0.5;
        WzDbAuditInfo audit;
        audit.setFixErrors(fix);
        pDim->audit(&audit);
        // Errors are counted whether or not they are repaired; the fix count alone depends on the
        // setting.
        EXPECT_EQ(audit.errorCount(), 2) << fix;
        EXPECT_EQ(audit.fixCount(), fix ? 2 : 0) << fix;
        ASSERT_GE(audit.reportLines().size(), 2u) << fix;
        // The whole report is searched, so the test depends on the wording of the line but not on
        // its place among the others.
        bool rotationLine = false;
        for (const auto& line : audit.reportLines())
            rotationLine = rotationLine || wztest::narrow(line.value) == "Dimension block rotation (1e+11)";
        EXPECT_TRUE(rotationLine) << fix;
        EXPECT_EQ(p->m_blockRotation, fix ? 0.0 : 1e11) << fix;
        // NaN never compares equal to itself, so the stored value is tested with isnan: still NaN
        // when only reporting, a number once fixed.
        EXPECT_EQ(std::isnan(p->m_obliqueAngle), !fix) << fix;
        EXPECT_EQ(p->m_textRotation, 0.5) << fix;
    }
}

// --- real drawings: each dimension draws as a reference of its block ----------------------

struct DrawnList
{
    std::vector<curve_test::Primitive> prims;
    std::vector<std::vector<WzGePoint3d>> polygons;
};

DrawnList drawnBy(WzGiDrawable* pDrawable, WzDbDatabase* pDb)
{
    LogWorldDraw wd;
    wd.ctx.pDb = pDb;
    // Nested draws are sent back into the same log, so the block's contents are recorded as
    // primitives and polygons that can be compared, not just as the id of a drawn block.
    wd.geometry_.pRecurseInto = &wd;
    pDrawable->worldDraw(&wd);
    return {wd.geometry_.prims, wd.geometry_.polygons};
}

// Order matters: items are paired by index. Sizes are asserted before indexing, and a failed
// assertion leaves just this function, so the calling test goes on to the next dimension.
void expectSameList(const DrawnList& ours, const DrawnList& ref, const std::string& where)
{
    ASSERT_EQ(ours.prims.size(), ref.prims.size()) << where;
    ASSERT_EQ(ours.polygons.size(), ref.polygons.size()) << where;
    for (std::size_t i = 0; i < ours.prims.size(); ++i)
    {
        EXPECT_EQ(ours.prims[i].kind, ref.prims[i].kind) << where << " #" << i;
        ASSERT_EQ(ours.prims[i].points.size(), ref.prims[i].points.size()) << where << " #" << i;
        for (std::size_t k = 0; k < ours.prims[i].points.size(); ++k)
            EXPECT_TRUE(samePoint(ours.prims[i].points[k], ref.prims[i].points[k], 1e3)) << where << " #" << i;
        EXPECT_EQ(ours.prims[i].text, ref.prims[i].text) << where << " #" << i;
    }
    for (std::size_t i = 0; i < ours.polygons.size(); ++i)
    {
        ASSERT_EQ(ours.polygons[i].size(), ref.polygons[i].size()) << where;
        for (std::size_t k = 0; k < ours.polygons[i].size(); ++k)
            EXPECT_TRUE(samePoint(ours.polygons[i][k], ref.polygons[i][k], 1e3)) << where;
    }
}

TEST_F(DimensionDrawTest, OldDrawingsDrawEachDimensionAsAReferenceOfItsBlock)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testdata()) / "drawings";
    // The drawings are optional test data; without them the test is skipped rather than failed.
    if (!fs::exists(root)) GTEST_SKIP() << "no " << root;
    struct File
    {
        const char* path;
        std::size_t atLeast;
    };
    // Each number is the least count of dimensions expected in model space, so a reader that
    // silently loses them cannot let the comparison loop pass with nothing compared.
    const File files[] = {{"r2.6/dim.dwg", 5},        {"r2.6/entities.dwg", 1},     {"r9/entities.dwg", 1},
                          {"r10/entities.dwg", 1},    {"r11/entities-2d.dwg", 1},   {"r11/entities-3d.dwg", 1}};
    for (const File& f : files)
    {
        const WzDbDatabasePtr pDb = read((root / f.path).string());
        ASSERT_TRUE(pDb) << f.path;
        std::size_t dimensions = 0;
        for (const WzDbObjectPtr& pObject : modelEntities(pDb.get()))
        {
            auto* pDim = dynamic_cast<WzDbDimension*>(pObject.get());
            if (!pDim) continue;
            ++dimensions;
            const std::string where = std::string(f.path) + " " + wztest::narrow(pDim->objectId().handleRef().toHexString());
            ASSERT_FALSE(pDim->dimBlockId().isNull()) << where;
            const DrawnList ours = drawnBy(pDim, pDb.get());
            // Two empty lists would compare as equal, so the dimension must be shown to draw
            // something first.
            EXPECT_FALSE(ours.prims.empty() && ours.polygons.empty()) << where;

            // A reference of the same block, placed as the dimension places it.
            const WzDbDimensionImpl* p = dimRecord(pDim);
            const WzDbBlockReferencePtr pRef = WzDbBlockReference::createObject();
            pRef->setBlockTableRecord(pDim->dimBlockId());
            pRef->setNormal(p->m_normal);
            // The reference is given a world point, whereas the dimension stores a 2D position in
            // its own plane plus an elevation, hence the conversion.
            pRef->setPosition(p->blockPositionInWorld());
            pRef->setScaleFactors(WzGeScale3d(p->m_blockScale[0], p->m_blockScale[1], p->m_blockScale[2]));
            // The reference gets the same angle rule as the dimension: past 1e10 the turn is
            // dropped. Written this way round, the comparison is false for NaN, which then also
            // becomes 0.
            pRef->setRotation(std::fabs(p->m_blockRotation) <= 1e10 ? p->m_blockRotation : 0.0);
            expectSameList(ours, drawnBy(pRef.get(), pDb.get()), where);
        }
        EXPECT_GE(dimensions, f.atLeast) << f.path;
    }
}
} // namespace dimension_draw_test
