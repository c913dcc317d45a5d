// The hatch extension the graphics system reads boundaries and fill kinds
// through: attached to hatches once the engine runs, answers for a null
// hatch, bad indexes and loop kinds, and objects of other classes.

#include <gtest/gtest.h>

#include "database/curves/WzDbLine.h"
#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "runtime/WzError.h"
#include "runtime/WzRxDictionary.h"
#include "support/WzTestSupport.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace base_hatch_pe_test
{
using wztest::thrownCode;

class BaseHatchPETest : public DbContextEngineTest
{
protected:
    static WzDbHatchImpl* rec(const WzDbHatch* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }
    // An edge loop (type 1) and a polyline loop with bulges (type 2 | 16).
    static WzSmartPtr<WzDbHatch> twoLoopHatch()
    {
        WzSmartPtr<WzDbHatch> p = WzDbHatch::createObject();
        std::vector<WzDbHatchLoop> loops(2);
        loops[0].m_loopType = 1;
        loops[0].m_hasGeometry = true;
        loops[1].m_loopType = WzDbHatchLoop::kPolyline | 16;
        loops[1].m_hasGeometry = true;
        for (const WzGePoint2d& v : {WzGePoint2d(0.5, -1.0), WzGePoint2d(3.0, 2.5), WzGePoint2d(-4.0, 7.0)})
            loops[1].m_vertices.append(v);
        for (const double b : {0.0, -0.4, 1.0}) loops[1].m_bulges.append(b);
        rec(p.get())->m_loops = loops;
        rec(p.get())->m_hatchStyle = 1;
        rec(p.get())->m_solidFill = 1;
        return p;
    }
};

TEST_F(BaseHatchPETest, HatchesCarryTheExtensionAndAnswerTheirLoops)
{
    const WzSmartPtr<WzDbHatch> pHatch = twoLoopHatch();
    const WzSmartPtr<WzDbBaseHatchPE> pe = tryCast<WzDbBaseHatchPE>(pHatch.get());
    ASSERT_TRUE(pe);
    EXPECT_EQ(pe.get(), wzHatchBasePE());
    EXPECT_EQ(pe->dynamicClass(), WzDbBaseHatchPE::desc());
    EXPECT_EQ(rxClassDictionary()->getAt(WzString(u"WzDbBaseHatchPE")).get(), WzDbBaseHatchPE::desc());

    EXPECT_TRUE(pe->isHatch(pHatch.get()));
    EXPECT_EQ(pe->numLoops(pHatch.get()), 2);
    EXPECT_EQ(pe->loopTypeAt(pHatch.get(), 0), 1);
    EXPECT_EQ(pe->loopTypeAt(pHatch.get(), 1), 18);
    EXPECT_EQ(pe->hatchStyle(pHatch.get()), 1);
    EXPECT_TRUE(pe->isSolidFill(pHatch.get()));
    EXPECT_FALSE(pe->isGradient(pHatch.get()));

    WzArray<WzGePoint2d> vertices;
    WzArray<double> bulges;
    pe->polylineLoopAt(pHatch.get(), 1, vertices, bulges);
    ASSERT_EQ(vertices.length(), 3u);
    ASSERT_EQ(bulges.length(), 3u);
    EXPECT_EQ(vertices[2].x, -4.0);
    EXPECT_EQ(vertices[2].y, 7.0);
    EXPECT_EQ(bulges[1], -0.4);

    // Indexes at and past the count, and below zero; a loop of edges is no
    // polyline.
    for (const int index : {2, -1, 1000})
    {
        EXPECT_EQ(thrownCode([&] { pe->loopTypeAt(pHatch.get(), index); }), eInvalidIndex) << index;
        EXPECT_EQ(thrownCode([&] { pe->polylineLoopAt(pHatch.get(), index, vertices, bulges); }), eInvalidIndex);
    }
    EXPECT_EQ(thrownCode([&] { pe->polylineLoopAt(pHatch.get(), 0, vertices, bulges); }), eNotApplicable);
}

TEST_F(BaseHatchPETest, NullHatchesAnswerNothingOtherClassesAreRefused)
{
    const WzDbBaseHatchPE* pe = static_cast<const WzDbBaseHatchPE*>(wzHatchBasePE());
    EXPECT_EQ(pe->numLoops(nullptr), 0);
    EXPECT_EQ(pe->loopTypeAt(nullptr, 5), 0);
    EXPECT_EQ(pe->hatchStyle(nullptr), 0);
    EXPECT_FALSE(pe->isGradient(nullptr));
    EXPECT_FALSE(pe->isSolidFill(nullptr));
    EXPECT_FALSE(pe->isHatch(nullptr));
    WzArray<WzGePoint2d> vertices;
    WzArray<double> bulges;
    pe->polylineLoopAt(nullptr, 0, vertices, bulges);
    EXPECT_EQ(vertices.length(), 0u);

    // A line is refused rather than answered false, and does not carry the
    // extension at all.
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    EXPECT_FALSE(tryCast<WzDbBaseHatchPE>(pLine.get()));
    EXPECT_EQ(thrownCode([&] { pe->isHatch(pLine.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { pe->numLoops(pLine.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { pe->isSolidFill(pLine.get()); }), eNotThatKindOfClass);
}

TEST_F(BaseHatchPETest, AClosedHatchIsRefused)
{
    // (Asking a closed hatch once ended the process: the refusal came while
    // a reference to it was still held, and giving that back failed too.)
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    WzDbObjectId id;
    {
        const WzSmartPtr<WzDbHatch> p = twoLoopHatch();
        id = db->addObject(p.get());
    }
    const WzDbHatch* pClosed = static_cast<const WzDbHatch*>(id.openOrThrow().get());
    const WzDbBaseHatchPE* pe = static_cast<const WzDbBaseHatchPE*>(wzHatchBasePE());
    EXPECT_EQ(thrownCode([&] { pe->numLoops(pClosed); }), eNotOpenedForRead);
    EXPECT_EQ(thrownCode([&] { pe->hatchStyle(pClosed); }), eNotOpenedForRead);
    EXPECT_EQ(thrownCode([&] { pe->isSolidFill(pClosed); }), eNotOpenedForRead);
    // Still whole afterwards.
    const WzDbObjectPtr pOpen = id.openOrThrow();
    EXPECT_EQ(pe->numLoops(pOpen.get()), 2);
    EXPECT_EQ(pOpen->referenceCount(), 2u);
}
} // namespace base_hatch_pe_test
