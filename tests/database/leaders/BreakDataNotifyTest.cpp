// Break data as a reactor of the objects it watches: an erased object takes
// the first reference naming it, a break data left without references leaves
// its annotation (and an emptied extension dictionary goes), a changed
// object marks the annotation modified (a multileader then breaks again at
// the new crossing), two dimensions breaking each other are a cycle that
// ends, and a dimension's transform carries its static breaks along.

#include "../dimrecompute/DimRebuildFixture.h"

#include "database/curves/WzDbLine.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/leaders/WzDbBreakData.h"
#include "database/leaders/WzDbBreakDataWatcherPE.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "geometry/base/WzGeMatrix3d.h"

namespace breakdata_notify_test
{
// Counts the change notices of one annotation, so a test can tell whether the break data's watcher
// marked it modified and how often. It is added as a transient reactor by address and lives on the
// test's stack, so each test must take it off the object again before its scope ends.
class ModifyCounter : public WzDbObjectReactor
{
public:
    void onModify(const WzDbObject*) override { ++count; }
    int count = 0;
};

// The cast is unchecked: it relies on wzBreakDataWatcher() being the protocol extension class
// itself. Tests use it to call modified() directly with arguments of their choice, where touch()
// can only bring about the notices the database sends by itself.
WzDbBreakDataWatcherPE* g_watcher() { return static_cast<WzDbBreakDataWatcherPE*>(wzBreakDataWatcher()); }

class BreakDataNotifyTest : public dim_rebuild_test::DimRebuildFixture
{
protected:
    // Hands back only the id. The helpers below drop their own pointer on return, so the object is
    // no longer held open when a test opens it for write.
    WzDbObjectId inModel(WzDbEntity* p) { return m_pDb->addObject(p, m_pDb->modelSpaceBlockId()); }
    // A segment two units long across the x axis at (x, 0). That makes it cross a leader line
    // drawn along the axis; for the dimensions below it is merely an object to watch.
    WzDbObjectId lineAt(double x)
    {
        const auto p = WzDbLine::createObject();
        p->setStartPoint({x, -1, 0});
        p->setEndPoint({x, 1, 0});
        return inModel(p.get());
    }
    // Origins at (0, 0) and (10, 0) with the dimension line through y = 5. The lines of lineAt()
    // end at y = 1 and stay clear of that dimension line, so the dimension tests depend on notices
    // and not on real crossings.
    WzDbObjectId dimension()
    {
        const auto p = WzDbRotatedDimension::createObject();
        p->setExtLine1Origin({0, 0, 0});
        p->setExtLine2Origin({10, 0, 0});
        p->setDimLinePoint({5, 5, 0});
        return inModel(p.get());
    }
    // Only the path is set, with one id in it. Type and points keep their defaults, and the
    // transform test relies on that when it expects point 1 still at the origin.
    static WzDbBreakPointRefPtr crossing(const WzDbObjectId& id)
    {
        const auto pRef = WzDbBreakPointRef::createObject();
        WzDbRefPath path;
        path.ids.append(id);
        pRef->setRefPath(path);
        return pRef;
    }
    // Break data of the annotation naming the objects, a persistent reactor
    // of each of them.
    WzDbObjectId attach(const WzDbObjectId& annotation, const std::vector<WzDbObjectId>& watched,
                        const std::vector<WzDbBreakPointRefPtr>& extra = {})
    {
        // References of watched objects come first and the extra ones after them, so with one
        // watched object an extra reference sits at index 1. A duplicate in the list, such as {l,
        // m, l}, gives two references naming l.
        const auto pData = WzDbBreakData::createObject();
        WzArray<WzDbBreakPointRefPtr> refs;
        for (const WzDbObjectId& id : watched) refs.append(crossing(id));
        for (const WzDbBreakPointRefPtr& p : extra) refs.append(p);
        pData->setBreakPointRefs(refs);
        WzDbObjectId dataId;
        {
            const WzDbObjectPtr pAnnotation = annotation.open(WzDb::kForWrite);
            pAnnotation->ensureExtensionDictionary();
            const WzDbObjectPtr pDict = pAnnotation->extensionDictionary().open(WzDb::kForWrite);
            // The data gets its id only here, on entering the dictionary, and the reactors below
            // need that id. The key is the one breakDataOf() looks under.
            dataId = checkedCast<WzDbDictionary>(pDict.get())->setAt(WzString(u"ACAD_BREAKDATA"), pData.get());
            pData->setDimensionId(annotation);
        }
        // The annotation and its dictionary are out of scope by now, so they are closed before the
        // watched objects are opened for write. Without the reactor a reference would still name
        // the object, but the break data would hear nothing of its changes.
        for (const WzDbObjectId& id : watched)
        {
            const WzDbObjectPtr p = id.open(WzDb::kForWrite);
            p->addPersistentReactor(dataId);
        }
        return dataId;
    }
    static std::uint32_t refCount(const WzDbObjectId& dataId)
    {
        const WzDbObjectPtr p = dataId.open(WzDb::kForRead);
        return checkedCast<WzDbBreakData>(p.get())->breakPointRefs().length();
    }
    static std::int32_t guardOf(const WzDbObjectId& dataId)
    {
        const WzDbObjectPtr p = dataId.open(WzDb::kForRead);
        return checkedCast<WzDbBreakData>(p.get())->cycleGuard();
    }
    // The ASSERT macros need a function returning void, and a failure leaves this helper but not
    // the calling test. The third argument of openObject lets an erased object open as well, which
    // taking back an erasure (erasing = false) needs.
    static void erase(const WzDbObjectId& id, bool erasing = true)
    {
        WzDbObjectPtr p;
        ASSERT_EQ(id.openObject(p, WzDb::kForWrite, true), eOk);
        ASSERT_EQ(p->erase(erasing), eOk);
    }
    // Marks the object modified without changing a value, so whatever follows comes from the
    // notice alone. The pointer is gone on return, and the caller can check the outcome straight
    // away.
    static void touch(const WzDbObjectId& id)
    {
        const WzDbObjectPtr p = id.open(WzDb::kForWrite);
        p->requireWriteOpen(true, true);
    }
};

// With references {l, m, l}, erasing l removes index 0 only and leaves {m, l}: one erasure costs
// one reference, even where a later one names the same object.
TEST_F(BreakDataNotifyTest, ErasingAWatchedObjectDropsTheFirstReferenceNamingIt)
{
    const WzDbObjectId l = lineAt(3), m = lineAt(7), dim = dimension();
    const WzDbObjectId data = attach(dim, {l, m, l});
    erase(l);
    ASSERT_EQ(refCount(data), 2u);
    {
        const WzDbObjectPtr p = data.open(WzDb::kForRead);
        const auto refs = checkedCast<WzDbBreakData>(p.get())->breakPointRefs();
        EXPECT_EQ(refs[0]->refPath().ids[0], m);
        EXPECT_EQ(refs[1]->refPath().ids[0], l);
    }
    // Two references are left, so the break data must still hang on its annotation.
    const WzDbObjectPtr pDim = dim.open(WzDb::kForRead);
    EXPECT_TRUE(breakDataOf(pDim.get()));
}

TEST_F(BreakDataNotifyTest, ABreakDataLeftWithoutReferencesLeavesItsAnnotation)
{
    // Each pass makes its own line and dimension. In the first the break data is the dictionary's
    // sole entry, in the second a neighbour shares the dictionary and has to keep it alive.
    for (const bool otherEntry : {false, true})
    {
        SCOPED_TRACE(otherEntry);
        const WzDbObjectId l = lineAt(3), dim = dimension();
        attach(dim, {l});
        if (otherEntry)
        {
            const WzDbObjectPtr pDim = dim.open(WzDb::kForRead);
            const WzDbObjectPtr pDict = pDim->extensionDictionary().open(WzDb::kForWrite);
            const auto pOther = WzDbDictionary::createObject();
            checkedCast<WzDbDictionary>(pDict.get())->setAt(WzString(u"OTHER"), pOther.get());
        }
        erase(l);
        const WzDbObjectPtr pDim = dim.open(WzDb::kForRead);
        EXPECT_FALSE(breakDataOf(pDim.get()));
        // With otherEntry false the dictionary has become empty and its id must be null (true ==
        // !false); with it true the id must stay.
        EXPECT_EQ(pDim->extensionDictionaryId().isNull(), !otherEntry);
    }
}

TEST_F(BreakDataNotifyTest, AChangedWatchedObjectMarksTheAnnotationModified)
{
    const WzDbObjectId l = lineAt(3), dim = dimension();
    attach(dim, {l});
    WzStaticRxObject<ModifyCounter> counter;
    {
        // Read access is enough to add a transient reactor, and opening for read does not itself
        // count as a change of the dimension.
        const WzDbObjectPtr pDim = dim.open(WzDb::kForRead);
        pDim->addReactor(&counter);
    }
    touch(l);
    EXPECT_EQ(counter.count, 1);
    // The annotation's own change is none of the watcher's business.
    {
        // The pointer from dim.open() is a temporary that ends with this statement. The dimension
        // is therefore closed again before the next line opens it for write.
        const WzDbObjectPtr pData = breakDataOf(dim.open(WzDb::kForRead).get());
        const WzDbObjectPtr pDim = dim.open(WzDb::kForWrite);
        EXPECT_NO_THROW(g_watcher()->modified(const_cast<WzDbObject*>(pData.get()), pDim.get()));
    }
    // A break data without its annotation listens to nothing.
    {
        const WzDbObjectPtr pData = breakDataOf(dim.open(WzDb::kForRead).get());
        const WzDbObjectPtr pWrite = pData->objectId().open(WzDb::kForWrite);
        checkedCast<WzDbBreakData>(pWrite.get())->setDimensionId(WzDbObjectId());
    }
    // The line still has the break data as its reactor, but the null annotation id leaves nothing
    // to mark. The count checked below must stay at the 1 of the first touch.
    touch(l);
    {
        const WzDbObjectPtr pDim = dim.open(WzDb::kForRead);
        pDim->removeReactor(&counter);
    }
    EXPECT_EQ(counter.count, 1);
    const WzDbObjectPtr pLine = l.open(WzDb::kForWrite);
    // The first argument has to be a break data; a line in its place is refused with an exception.
    EXPECT_THROW(g_watcher()->modified(pLine.get(), pLine.get()), WzError);
}

TEST_F(BreakDataNotifyTest, AMultileaderBreaksAgainWhereAMovedLineNowCrossesIt)
{
    WzDbObjectId style;
    {
        const auto pStyle = WzDbMLeaderStyle::createObject();
        // The gap is centred on the crossing, half the break size to each side: a crossing at x =
        // 2.5 with size 1.0 opens the gap at 2.0.
        pStyle->setBreakSize(1.0);
        style = m_pDb->addObject(pStyle.get());
    }
    WzDbObjectId leaderId;
    {
        const auto p = WzDbMLeader::createObject();
        leaderId = inModel(p.get());
        // The leader is built straight in its implementation record: one root connected at (10, 0,
        // 0) and one line starting at the origin, which gives a horizontal run for the vertical
        // lines to cross.
        auto* m = static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p.get()));
        m->m_styleId = style;
        m->m_doglegLength = 2.0;
        WzMLeaderRoot& root = appendRoot(m->m_defaultContext.m_leaderRoots);
        root.m_connectionPoint = WzGePoint3d(10.0, 0.0, 0.0);
        root.m_doglegDirection = WzGeVector3d::kXAxis;
        root.m_landingDistance = 2.0;
        WzMLeaderLine& line = appendLeaderLine(root.m_leaderLines);
        line.m_rootIndex = root.m_index;
        line.m_vertices.append(WzGePoint3d(0.0, 0.0, 0.0));
    }
    const WzDbObjectId l = lineAt(2.5);
    attach(leaderId, {l});
    // Without a break this returns (-1, -1, -1), a point no check expects. A missing gap then
    // fails the comparison instead of indexing an empty array.
    const auto gapStart = [&] {
        const WzDbObjectPtr p = leaderId.open(WzDb::kForRead);
        const auto* m = static_cast<const WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p.get()));
        const WzMLeaderLine& line = m->m_defaultContext.m_leaderRoots[0].m_leaderLines[0];
        return line.m_breaks.isEmpty() || line.m_breaks[0].m_startPoints.isEmpty()
                   ? WzGePoint3d(-1, -1, -1)
                   : line.m_breaks[0].m_startPoints[0];
    };
    touch(leaderId);
    EXPECT_TRUE(gapStart().isEqualTo({2.0, 0, 0}));
    {
        // From here on the leader itself is not touched, so a gap moved to 7.0 (7.5 less half of
        // 1.0) can only come from the line's notice. The block closes the line before the gap is
        // read.
        const WzDbObjectPtr pLine = l.open(WzDb::kForWrite);
        const WzSmartPtr<WzDbLine> pL = checkedCast<WzDbLine>(pLine.get());
        pL->setStartPoint({7.5, -1, 0});
        pL->setEndPoint({7.5, 1, 0});
    }
    EXPECT_TRUE(gapStart().isEqualTo({7.0, 0, 0}));
}

TEST_F(BreakDataNotifyTest, DimensionsBreakingEachOtherAreACycleThatEnds)
{
    const WzDbObjectId a = dimension(), b = dimension();
    // Only b's break data hears of a.
    const WzDbObjectId dataOfB = attach(b, {a});
    {
        // Built by hand because attach() would also make this data a reactor of b. The references
        // form a circle, while notices run in one direction, from a to b's break data.
        const auto pData = WzDbBreakData::createObject();
        WzArray<WzDbBreakPointRefPtr> refs;
        refs.append(crossing(b));
        pData->setBreakPointRefs(refs);
        const WzDbObjectPtr pA = a.open(WzDb::kForWrite);
        pA->ensureExtensionDictionary();
        const WzDbObjectPtr pDict = pA->extensionDictionary().open(WzDb::kForWrite);
        checkedCast<WzDbDictionary>(pDict.get())->setAt(WzString(u"ACAD_BREAKDATA"), pData.get());
        pData->setDimensionId(a);
    }
    {
        const WzDbObjectPtr pA = a.open(WzDb::kForRead);
        WzDbObjectIdArray visited;
        // The walk goes from a through its break data to b, and through b's break data back to a.
        // The visited list is the walk's own record and starts empty.
        EXPECT_TRUE(hasBreakCycle(pA.get(), visited));
    }
    WzStaticRxObject<ModifyCounter> counter;
    {
        const WzDbObjectPtr pB = b.open(WzDb::kForRead);
        pB->addReactor(&counter);
    }
    // Giving a its break data was a change of a that b's break data heard:
    // the cycle is found. The next notice from a dimension is swallowed and
    // clears the guard; the one after finds the cycle again and marks b.
    EXPECT_EQ(guardOf(dataOfB), 1);
    touch(a);
    EXPECT_EQ(guardOf(dataOfB), 0);
    // The swallowed notice must leave b unmarked, so the counter is still 0 here and reaches 1
    // with the second touch.
    EXPECT_EQ(counter.count, 0);
    touch(a);
    EXPECT_EQ(guardOf(dataOfB), 1);
    EXPECT_EQ(counter.count, 1);
    {
        const WzDbObjectPtr pB = b.open(WzDb::kForRead);
        pB->removeReactor(&counter);
    }
    // With each break data hearing of the other dimension the notices end.
    {
        // Now the notices can run round the circle too: a change of a reaches b's data, and a
        // change of b reaches a's data.
        const WzDbObjectPtr pA = a.open(WzDb::kForRead);
        const WzDbObjectId dataOfA = breakDataOf(pA.get())->objectId();
        const WzDbObjectPtr pB = b.open(WzDb::kForWrite);
        pB->addPersistentReactor(dataOfA);
    }
    touch(a);
    touch(b);
    // There is no value to compare. The test passes when both touches return, since notices
    // without an end would never get here.
    SUCCEED();
}

TEST_F(BreakDataNotifyTest, AReferenceThatDoesNotOpenIsReportedNotThrownFromANotice)
{
    const WzDbObjectId a = dimension(), gone = lineAt(1);
    const WzDbObjectId b = dimension();
    attach(b, {a});
    {
        // The line does not get this data as a reactor, which attach() would have added. Otherwise
        // erasing it would drop the reference, and nothing would be left that fails to open.
        const auto pData = WzDbBreakData::createObject();
        WzArray<WzDbBreakPointRefPtr> refs;
        refs.append(crossing(gone));
        pData->setBreakPointRefs(refs);
        const WzDbObjectPtr pA = a.open(WzDb::kForWrite);
        pA->ensureExtensionDictionary();
        const WzDbObjectPtr pDict = pA->extensionDictionary().open(WzDb::kForWrite);
        checkedCast<WzDbDictionary>(pDict.get())->setAt(WzString(u"ACAD_BREAKDATA"), pData.get());
        pData->setDimensionId(a);
    }
    erase(gone);
    {
        const WzDbObjectPtr pA = a.open(WzDb::kForRead);
        WzDbObjectIdArray visited;
        // Called directly, the walk throws at the erased line. The touch below reaches the same
        // walk through a notice, where the error must end as one recorded code.
        EXPECT_THROW(hasBreakCycle(pA.get(), visited), WzError);
    }
    m_recording.codes.clear();
    EXPECT_NO_THROW(touch(a));
    EXPECT_EQ(m_recording.codes.size(), 1u);
}

TEST_F(BreakDataNotifyTest, ADimensionsTransformCarriesItsStaticBreaks)
{
    const WzDbObjectId dim = dimension(), l = lineAt(3);
    const auto pStatic = WzDbBreakPointRef::createObject();
    pStatic->setBreakType(WzDbBreakPointRef::kStatic);
    pStatic->setPoint1({2, 5, 0});
    pStatic->setPoint2({3, 5, 0});
    const WzDbObjectId data = attach(dim, {l}, {pStatic});
    // The right-hand factor acts first: a quarter turn about z, then a shift by 10 in x. Point (2,
    // 5) turns to (-5, 2) and lands on (5, 2); (3, 5) lands on (5, 3).
    const WzGeMatrix3d xform =
        WzGeMatrix3d::translation({10, 0, 0}) * WzGeMatrix3d::rotation(1.5707963267948966, WzGeVector3d::kZAxis);
    {
        const WzDbObjectPtr pDim = dim.open(WzDb::kForWrite);
        ASSERT_EQ(checkedCast<WzDbEntity>(pDim.get())->transformBy(xform), eOk);
    }
    const WzDbObjectPtr p = data.open(WzDb::kForRead);
    const auto refs = checkedCast<WzDbBreakData>(p.get())->breakPointRefs();
    EXPECT_TRUE(refs[1]->point1().isEqualTo({5, 2, 0}));
    EXPECT_TRUE(refs[1]->point2().isEqualTo({5, 3, 0}));
    // The crossing reference is left alone: carried along, its origin point would have ended at
    // (10, 0, 0).
    EXPECT_TRUE(refs[0]->point1().isEqualTo({0, 0, 0}));
}
TEST_F(BreakDataNotifyTest, AChainOfBreakDataEndsAtTheNestingCapAndIsReported)
{
    // Each line is the annotation of a break data watching the line before
    // it: a change of the first marks the next, whose close marks the next.
    // A file can chain any number of them; the notices stop at the cap.
    const int n = kMaxBreakNoticeDepth + 40;
    std::vector<WzDbObjectId> lines;
    for (int i = 0; i <= n; ++i) lines.push_back(lineAt(i));
    for (int i = 0; i < n; ++i) attach(lines[std::size_t(i) + 1], {lines[std::size_t(i)]});
    WzStaticRxObject<ModifyCounter> reached, beyond;
    const auto listen = [&](std::size_t i, ModifyCounter* pCounter, bool on) {
        const WzDbObjectPtr p = lines[i].open(WzDb::kForRead);
        if (on)
            p->addReactor(pCounter);
        else
            p->removeReactor(pCounter);
    };
    // The two counters sit on either side of the cap: the line at index kMaxBreakNoticeDepth is
    // the last to be marked, and the one after it must hear nothing.
    listen(kMaxBreakNoticeDepth, &reached, true);
    listen(kMaxBreakNoticeDepth + 1, &beyond, true);
    m_recording.codes.clear();
    touch(lines[0]);
    listen(kMaxBreakNoticeDepth, &reached, false);
    listen(kMaxBreakNoticeDepth + 1, &beyond, false);
    EXPECT_EQ(reached.count, 1);
    EXPECT_EQ(beyond.count, 0);
    // The stop is reported once, although 40 more links lie beyond the cap.
    ASSERT_EQ(m_recording.codes.size(), 1u);
    EXPECT_EQ(m_recording.codes[0], eOutOfRange);
    // Two objects each the annotation of a break data watching the other.
    const WzDbObjectId a = lineAt(-1), b = lineAt(-2);
    attach(a, {b});
    attach(b, {a});
    m_recording.codes.clear();
    touch(a);
    touch(b);
    // An empty recording shows that the mutual pair ends by itself: had it run on to the cap,
    // eOutOfRange would have been recorded as above.
    EXPECT_TRUE(m_recording.codes.empty());
}
} // namespace breakdata_notify_test
