// Per-scale data of leaders and feature control frames: the leader's vertex
// path with its index rules, the frame's transformation, both file forms,
// the copy from the entities and the context extensions that make them.

#include <gtest/gtest.h>

#include <cmath>

#include "PerClassDataFixture.h"
#include "database/annotation/WzDbFcfObjectContextData.h"
#include "database/annotation/WzDbLeaderObjectContextData.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/leaders/WzDbFcf.h"
#include "database/leaders/WzDbFcfImpl.h"
#include "database/leaders/WzDbLeader.h"
#include "database/leaders/WzDbLeaderImpl.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/values/WzResBuf.h"

namespace leader_fcf_context_data_test
{
using wztest::thrownCode;

using LeaderFcfContextDataTest = per_class_data_test::PerClassDataTest;

// An empty path reports failure in two ways: lastVertex returns an error code, while
// removeLastVertex throws. The index checks further down throw a different code from
// removeLastVertex, so callers can't treat the two alike.
TEST_F(LeaderFcfContextDataTest, LeaderPathIndexRules)
{
    const WzDbLeaderObjectContextDataPtr p = WzDbLeaderObjectContextData::createInstance();
    EXPECT_EQ(p->numVertices(), 0);
    // The odd starting value shows that a failed lastVertex leaves its output argument untouched.
    WzGePoint3d last(9.0, 9.0, 9.0);
    EXPECT_EQ(p->lastVertex(last), eInvalidInput);
    EXPECT_TRUE(last.isEqualTo(WzGePoint3d(9.0, 9.0, 9.0)));
    EXPECT_EQ(thrownCode([&] { p->removeLastVertex(); }), eInvalidIndex);

    // Appends (0, 0, 0.5), (1, 2, 0.5) and (2, 4, 0.5). Removing the last one leaves (1, 2, 0.5)
    // as the end of the path, which is what lastVertex must then give.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(p->appendVertex(WzGePoint3d(i, 2.0 * i, 0.5)));
    p->removeLastVertex();
    EXPECT_EQ(p->numVertices(), 2);
    EXPECT_EQ(p->lastVertex(last), eOk);
    EXPECT_TRUE(last.isEqualTo(WzGePoint3d(1.0, 2.0, 0.5)));
    // With two vertices left the valid indices are 0 and 1, so 2 is the first one past the end and
    // -1 the first one below the start. Reading and writing must both refuse them, and writing at
    // 2 must not append.
    for (int bad : {2, -1})
    {
        EXPECT_EQ(thrownCode([&] { p->vertexAt(bad); }), eInvalidInput) << bad;
        EXPECT_EQ(thrownCode([&] { p->setVertexAt(bad, WzGePoint3d::kOrigin); }), eInvalidInput) << bad;
    }
    p->clearVertices();
    EXPECT_EQ(p->numVertices(), 0);
}

TEST_F(LeaderFcfContextDataTest, LeaderDataFileFormsAndCopies)
{
    const WzSmartPtr<WzDbLeader> pLeader = resident<WzDbLeader>();
    // A reference into the leader's own record, not a copy: every later check through g sees the
    // leader's state at that moment.
    WzDbLeaderGeometry& g = static_cast<WzDbLeaderImpl*>(WzDbObjectImpl::getImpl(pLeader.get()))->m_geometry;
    g.m_vertices.append(WzGePoint3d(1.0, 1.0, 0.0));
    g.m_vertices.append(WzGePoint3d(4.0, 5.0, 0.0));
    g.m_vertices.append(WzGePoint3d(6.0, 5.0, 0.0));
    // Each vector has its own nonzero value, so a field dropped or swapped while copying or filing
    // shows up below.
    g.m_horizontalDirection = WzGeVector3d(0.6, 0.8, 0.0);
    g.m_blockOffset = WzGeVector3d(0.0, 0.0, 1.5);
    g.m_annotationOffset = WzGeVector3d(-0.25, 0.5, 0.0);
    g.m_hookLineSameDirection = true;

    const WzDbLeaderObjectContextDataPtr p = WzDbLeaderObjectContextData::createInstance();
    p->copyContentsFrom(pLeader.get());
    p->setContext(scale(u"1:4").get());
    // Writing the data's path leaves the leader's own as it was.
    p->setVertexAt(1, WzGePoint3d(-7.0, 0.0, 0.0));
    EXPECT_TRUE(g.m_vertices[1].isEqualTo(WzGePoint3d(4.0, 5.0, 0.0)));

    // Both forms file the same edited data and must meet the same checks. Vertex 1 is the telling
    // one: it has to come back as (-7, 0, 0), the data's value, not the leader's (4, 5, 0).
    for (int form = 0; form < 2; ++form)
    {
        SCOPED_TRACE(form == 0 ? "DWG" : "DXF");
        const WzDbLeaderObjectContextDataPtr pBack = form == 0 ? dwgRoundTrip(p.get()) : dxfRoundTrip(p.get());
        // Stops the test on a wrong count, since vertexAt throws for an index outside the path.
        ASSERT_EQ(pBack->numVertices(), 3);
        EXPECT_TRUE(pBack->vertexAt(1).isEqualTo(WzGePoint3d(-7.0, 0.0, 0.0)));
        EXPECT_TRUE(pBack->vertexAt(2).isEqualTo(WzGePoint3d(6.0, 5.0, 0.0)));
        EXPECT_TRUE(pBack->horizontalDirection().isEqualTo(WzGeVector3d(0.6, 0.8, 0.0)));
        EXPECT_TRUE(pBack->blockOffset().isEqualTo(WzGeVector3d(0.0, 0.0, 1.5)));
        EXPECT_TRUE(pBack->annotationOffset().isEqualTo(WzGeVector3d(-0.25, 0.5, 0.0)));
        EXPECT_TRUE(pBack->hookLineSameDirection());
        EXPECT_EQ(pBack->scaleId(), scale(u"1:4")->contextId());
    }

    // DXF: the count only reserves; the vertices read are what counts.
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    // The qualified call skips the virtual override and writes just the base class's groups, so
    // the leader part can be put together by hand behind them: a count of 3 followed by only two
    // points.
    p->WzDbAnnotScaleObjectContextData::writeDxfFields(&f);
    f.append(WzResBuf::newInt16Buffer(70, 3));
    f.append(WzResBuf::newPointBuffer(10, 1.0, 0.0, 0.0));
    f.append(WzResBuf::newPointBuffer(10, 2.0, 0.0, 0.0));
    f.rewind();
    const WzDbLeaderObjectContextDataPtr pTwo = WzDbLeaderObjectContextData::createInstance();
    ASSERT_EQ(pTwo->readDxfFields(&f), eOk);
    EXPECT_EQ(pTwo->numVertices(), 2);
    // No group for this flag was appended, so it must read as false.
    EXPECT_FALSE(pTwo->hookLineSameDirection());

    // The leader takes a scale's data back when that becomes its default.
    static_cast<WzDbLeaderImpl*>(WzDbObjectImpl::getImpl(pLeader.get()))->applyContextData(pLeader.get(), p.get(), nullptr);
    // Vertex 1 was still (4, 5, 0) when checked after the copy; now the data's edited point has
    // reached the leader itself.
    EXPECT_TRUE(g.m_vertices[1].isEqualTo(WzGePoint3d(-7.0, 0.0, 0.0)));
}

TEST_F(LeaderFcfContextDataTest, FrameDataTransformsAndFiles)
{
    const WzDbFcfObjectContextDataPtr p = WzDbFcfObjectContextData::createInstance();
    // A new record has a zero-length direction, not a default axis, until a setter, a copy or a
    // read fills it.
    EXPECT_TRUE(p->direction().isEqualTo(WzGeVector3d(0.0, 0.0, 0.0)));
    const WzGePoint3d at(2.0, -1.0, 3.0);
    const WzGeVector3d dir(0.6, 0.8, 0.0);
    // One transformation with the location and direction it must give when starting from at and
    // dir.
    struct Case
    {
        const char* what;
        WzGeMatrix3d m;
        WzGePoint3d location;
        WzGeVector3d direction;
    };
    // Mirroring in x = 1 takes x = 2 to 2 * 1 - 2 = 0 and keeps y and z. A truly mirrored
    // direction would be (-0.6, 0.8, 0), so the expected (-0.6, -0.8, 0) tells the two rules
    // apart.
    const WzGeMatrix3d mirror = WzGeMatrix3d::mirroring(WzGePlane(WzGePoint3d(1.0, 0.0, 0.0), WzGeVector3d::kXAxis));
    // The right-hand factor acts first: the turn takes (2, -1, 3) to (1, 2, 3), then the shift
    // gives (6, 2, 3). In the other order the point would end at (1, 7, 3).
    const WzGeMatrix3d turn =
        WzGeMatrix3d::translation(WzGeVector3d(5.0, 0.0, 0.0)) * WzGeMatrix3d::rotation(text_entity_test::kEntityPi / 2.0, WzGeVector3d::kZAxis);
    const Case cases[] = {
        // A mirror in x = 1: the point is mirrored, the direction negated
        // whole (not mirrored).
        {"mirror", mirror, WzGePoint3d(0.0, -1.0, 3.0), WzGeVector3d(-0.6, -0.8, 0.0)},
        // A quarter turn and a shift: both turn, only the point shifts.
        {"turn", turn, WzGePoint3d(6.0, 2.0, 3.0), WzGeVector3d(-0.8, 0.6, 0.0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // transformBy changes the record in place, so both values are set again for each case;
        // otherwise the second case would start from the mirrored result.
        p->setLocation(at);
        p->setDirection(dir);
        p->transformBy(c.m);
        // The quarter turn goes through floating-point sine and cosine, so the results are
        // compared within a small tolerance.
        EXPECT_TRUE(p->location().isEqualTo(c.location, WzGeTolerance(1e-12, 1e-12)));
        EXPECT_TRUE(p->direction().isEqualTo(c.direction, WzGeTolerance(1e-12, 1e-12)));
    }

    const WzSmartPtr<WzDbFcf> pFrame = resident<WzDbFcf>();
    auto* f = static_cast<WzDbFcfImpl*>(WzDbObjectImpl::getImpl(pFrame.get()));
    f->m_location = WzGePoint3d(7.0, 8.0, 9.0);
    f->m_direction = WzGeVector3d(0.0, 1.0, 0.0);
    // The record still holds the result of the last transformation, so the copy has to replace
    // both location and direction for the checks below to pass.
    p->copyContentsFrom(pFrame.get());
    p->setContext(scale(u"1:2").get());
    for (int form = 0; form < 2; ++form)
    {
        SCOPED_TRACE(form == 0 ? "DWG" : "DXF");
        const WzDbFcfObjectContextDataPtr pBack = form == 0 ? dwgRoundTrip(p.get()) : dxfRoundTrip(p.get());
        EXPECT_TRUE(pBack->location().isEqualTo(WzGePoint3d(7.0, 8.0, 9.0)));
        EXPECT_TRUE(pBack->direction().isEqualTo(WzGeVector3d(0.0, 1.0, 0.0)));
        EXPECT_EQ(pBack->scaleId(), scale(u"1:2")->contextId());
    }
}

// Both entities go through the same steps; only the class of data their extension creates may
// differ.
TEST_F(LeaderFcfContextDataTest, ExtensionsMakeTheirOwnData)
{
    struct Case
    {
        const char* what;
        WzDbObjectPtr object;
        const WzRxClass* made;
    };
    const Case cases[] = {
        {"leader", WzDbObjectPtr(resident<WzDbLeader>().get()), WzDbLeaderObjectContextData::desc()},
        {"frame", WzDbObjectPtr(resident<WzDbFcf>().get()), WzDbFcfObjectContextData::desc()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(c.object.get());
        ASSERT_TRUE(tryCast<WzDbObjectContextPE>(pInterface.get()));
        ASSERT_EQ(pInterface->addContext(c.object.get(), scale(u"1:2").get()), eOk);
        // Adding a scale that is already present succeeds but adds nothing: three calls with 1:2,
        // 1:2 and 1:8 leave two entries.
        ASSERT_EQ(pInterface->addContext(c.object.get(), scale(u"1:2").get()), eOk);
        ASSERT_EQ(pInterface->addContext(c.object.get(), scale(u"1:8").get()), eOk);
        const WzDbContextDataList* pList =
            wzContextDataSet(c.object.get())->findCollection(WzString(kWzAnnotationScalesCollection));
        ASSERT_EQ(pList->size(), 2u);
        // Comparing class descriptors demands the exact class, so data of a base or derived class
        // would fail.
        for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(pList->entry(i).m_pData->dynamicClass(), c.made);
        // The first scale added becomes the default, and adding 1:8 later doesn't take that over.
        EXPECT_TRUE(pList->entry(0).m_pData->isDefault());
        EXPECT_FALSE(pList->entry(1).m_pData->isDefault());
    }
}
} // namespace leader_fcf_context_data_test
