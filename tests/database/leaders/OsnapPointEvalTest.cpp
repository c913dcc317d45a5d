// Evaluating object-snap point references: through a scaled block
// reference, by mode on lines and arcs, unsupported modes, erased entities,
// and query modes without a snap extension.

#include "../dimrecompute/DimRebuildFixture.h"

#include <cmath>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/leaders/WzDbOsnapPointEval.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGeScale3d.h"

namespace osnap_eval_test
{
class OsnapPointEvalTest : public dim_rebuild_test::DimRebuildFixture
{
protected:
    // The owner is a parameter so that the same helper fills a block definition, reached through a
    // reference, or model space, where the line is named directly.
    WzDbObjectId lineIn(const WzDbObjectId& block, const WzGePoint3d& a, const WzGePoint3d& b)
    {
        const auto p = WzDbLine::createObject();
        p->setStartPoint(a);
        p->setEndPoint(b);
        return m_pDb->addObject(p.get(), block);
    }
    // Ids go into the path in the order given, the block reference before the entity inside it. An
    // empty list gives an empty path, and param matters just to cases that read a curve parameter,
    // such as the near mode below.
    static WzDbOsnapPointRef refTo(std::initializer_list<WzDbObjectId> ids, int mode, double param = 0.0)
    {
        WzDbOsnapPointRef ref;
        ref.osnapMode = mode;
        for (const WzDbObjectId& id : ids) ref.mainPath.ids.append(id);
        ref.geomParam = param;
        return ref;
    }
};

TEST_F(OsnapPointEvalTest, AMidpointThroughAScaledBlockReference)
{
    WzDbObjectId block;
    {
        const auto pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"B"));
        // The base point is not the origin, so a transform that left out its subtraction would
        // show: the mid point (3,2) would land on (10,20) + 2 x (3,2) = (16,24) instead of
        // (14,22).
        pBlock->setOrigin({1, 1, 0});
        const WzDbObjectPtr pTable = m_pDb->blockTableId().open(WzDb::kForWrite);
        block = checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
    }
    const WzDbObjectId line = lineIn(block, {1, 1, 0}, {5, 3, 0});
    WzDbObjectId reference;
    {
        const auto p = WzDbBlockReference::createObject();
        p->setBlockTableRecord(block);
        p->setPosition({10, 20, 0});
        p->setScaleFactors(WzGeScale3d(2.0));
        reference = m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
    }
    WzGePoint3d out;
    ASSERT_EQ(evaluatePoint(refTo({reference, line}, WzDbOsnapPointRef::kMid), out), eOk);
    // Position + 2 x (mid point - base point) = (10,20) + 2 x ((3,2) - (1,1)).
    EXPECT_TRUE(out.isEqualTo({14, 22, 0})) << out.x << " " << out.y;
}

TEST_F(OsnapPointEvalTest, ModesOnLinesAndArcs)
{
    const WzDbObjectId line = lineIn(m_pDb->modelSpaceBlockId(), {0, 0, 0}, {8, 4, 0});
    WzDbObjectId arc;
    {
        const auto p = WzDbArc::createObject();
        p->setCenter({1, 1, 0});
        p->setRadius(2.0);
        p->setStartAngle(0.0);
        // Kept apart from the parameter of the arc case below. At angle 3.0 the arc ends near
        // (-0.98, 1.28), while the parameter pi/2 gives (1 + 2 x 0, 1 + 2 x 1) = (1,3).
        p->setEndAngle(3.0);
        arc = m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
    }
    // The point is compared just for rows that expect eOk; the refused rows leave it empty. An
    // empty path gives the same code as an erased entity, not an input error of its own.
    const struct
    {
        const char* name;
        WzDbOsnapPointRef ref;
        WzResult code;
        WzGePoint3d point;
    } cases[] = {
        {"near, a quarter of the line", refTo({line}, WzDbOsnapPointRef::kNear, 0.25), eOk, {2, 1, 0}},
        {"end of the line", refTo({line}, WzDbOsnapPointRef::kEnd), eOk, {8, 4, 0}},
        {"start of the line", refTo({line}, WzDbOsnapPointRef::kStart), eOk, {0, 0, 0}},
        // On an arc the end mode takes the parameter, not the arc's end.
        {"end on an arc", refTo({arc}, WzDbOsnapPointRef::kEnd, 1.5707963267948966), eOk, {1, 3, 0}},
        {"parallel", refTo({line}, WzDbOsnapPointRef::kPara), eNotImplementedYet, {}},
        {"mode 0", refTo({line}, 0), eNotImplementedYet, {}},
        {"mode 14", refTo({line}, 14), eNotImplementedYet, {}},
        {"empty path", refTo({}, WzDbOsnapPointRef::kEnd), eObjectWasErased, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts at a point no row expects, so an evaluation that answered eOk without writing its
        // result would fail the comparison.
        WzGePoint3d out(-7, -7, -7);
        EXPECT_EQ(evaluatePoint(c.ref, out), c.code);
        if (c.code == eOk)
        {
            EXPECT_TRUE(out.isEqualTo(c.point)) << out.x << " " << out.y;
        }
    }
    // The arc itself keeps its end angle.
    const WzDbObjectPtr pArc = arc.open(WzDb::kForRead);
    EXPECT_EQ(checkedCast<WzDbArc>(pArc.get())->endAngle(), 3.0);
}

TEST_F(OsnapPointEvalTest, AnErasedEntityGives88)
{
    const WzDbObjectId line = lineIn(m_pDb->modelSpaceBlockId(), {0, 0, 0}, {1, 0, 0});
    {
        // The inner block ends the write access to the line before the evaluation gets to it.
        const WzDbObjectPtr p = line.open(WzDb::kForWrite);
        p->erase();
    }
    WzGePoint3d out;
    EXPECT_EQ(evaluatePoint(refTo({line}, WzDbOsnapPointRef::kEnd), out), eObjectWasErased);
}
} // namespace osnap_eval_test
