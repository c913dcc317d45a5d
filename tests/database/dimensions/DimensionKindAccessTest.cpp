// The kinds' accessors: the points annotative dimensions keep per annotation
// scale (which scale answers, which copy a setter changes), plain setters,
// the jog height and the move of every kind's points to another elevation.

#include <cmath>
#include <functional>

#include "../annotation/PerClassDataFixture.h"

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "runtime/errors/WzError.h"

namespace dimension_kind_access_test
{
::testing::AssertionResult samePoint(const WzGePoint3d& a, const WzGePoint3d& b)
{
    // Coordinates are compared bit for value with no tolerance, because the tests that use this
    // store and copy points without arithmetic. A NaN coordinate would never match, and 0.0 equals
    // -0.0.
    if (a.x == b.x && a.y == b.y && a.z == b.z) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}
// A macro rather than a function, so a failure is reported at the line of the calling check; the
// text with both points comes from samePoint.
#define EXPECT_PT(a, b) EXPECT_TRUE(samePoint((a), (b)))

class DimensionKindAccessTest : public per_class_data_test::PerClassDataTest
{
protected:
    // Data for 1:1 (the default) and 1:2 of class Ctx, copied from the dimension.
    template <class Ctx> std::vector<WzSmartPtr<Ctx>> makeAnnotative(WzDbDimension* p)
    {
        // The order is part of the contract: data[0] belongs to 1:1 and data[1] to 1:2, and
        // checkScalePoints indexes them that way.
        std::vector<WzSmartPtr<Ctx>> data;
        for (const char16_t* name : {u"1:1", u"1:2"})
        {
            const WzSmartPtr<Ctx> pData = Ctx::createInstance();
            // Each copy takes the points the dimension has at this moment, so a caller sets its
            // starting point before calling makeAnnotative. Later changes reach a copy through the
            // dimension's setters.
            pData->copyContentsFrom(p);
            pData->setContext(scale(name).get());
            // The third character tells the scales apart: u"1:1"[2] is '1', so that data become
            // the default, while u"1:2"[2] is '2' and gives false. Another scale ending up with
            // '1' in that place would also be marked default.
            pData->setIsDefault(name[2] == u'1');
            WzDbContextDataSet* pSet = wzContextDataSet(p);
            const WzString collection(kWzAnnotationScalesCollection);
            // The first pass creates the list and the second finds it, so both scales' data end up
            // in one collection.
            if (!pSet->findCollection(collection))
                pSet->addCollection(std::make_unique<WzDbContextDataList>(collection));
            pSet->findCollection(collection)->add(pData.get());
            // The returned pointers refer to the very objects added to the list, not to clones,
            // which lets a test see which copy a setter changed.
            data.push_back(pData);
        }
        return data;
    }
    static WzDbDimensionImpl* rec(const WzDbDimension* p)
    {
        // Gives writable access to the record's fields even from a const dimension, past the
        // getters and setters that choose between scales. A test can thus read or alter the record
        // alone.
        return static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p));
    }

    // One per-scale point: the dimension's getter and setter, the record's
    // field, the context's getter, and whether the default scale's data
    // answer the getter (else the record does).
    template <class Dim, class Ctx> struct ScalePoint
    {
        const char* name;
        std::function<WzGePoint3d(const Dim&)> get;
        std::function<void(Dim&, const WzGePoint3d&)> set;
        // Returns a reference because checkScalePoints also writes through it, to make the record
        // differ from the default data.
        std::function<WzGePoint3d&(WzDbDimensionImpl&)> field;
        std::function<WzGePoint3d(const Ctx&)> contextPoint;
        bool defaultScaleAnswers;
    };

    // Runs each row on a fresh dimension through three states: equal copies, a change at 1:2, then
    // a change at 1:1. The current scale is left at 1:2 afterwards, so the next row starts there;
    // its first set still lands in the record, since that dimension has no scale data yet.
    template <class Dim, class Ctx> void checkScalePoints(const std::vector<ScalePoint<Dim, Ctx>>& rows)
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE(row.name);
            const WzSmartPtr<Dim> p = resident<Dim>();
            const WzGePoint3d stored(1, 2, 3);
            // Must come before makeAnnotative: the record and both copies then all start at (1, 2,
            // 3), and each later difference has one known cause.
            row.set(*p, stored);
            const auto data = makeAnnotative<Ctx>(p.get());
            EXPECT_PT(row.contextPoint(*data[1]), stored);  // the copy into the data agrees with the getter

            setCurrentScale(u"1:2");
            const WzGePoint3d own(-4, 0.5, 7);
            // At a scale other than the default the setter may touch that scale's data alone:
            // data[1] becomes (-4, 0.5, 7), while the record and data[0] keep (1, 2, 3).
            row.set(*p, own);
            EXPECT_PT(row.get(*p), own);
            EXPECT_PT(row.field(*rec(p.get())), stored);
            EXPECT_PT(row.contextPoint(*data[1]), own);
            EXPECT_PT(row.contextPoint(*data[0]), stored);

            // The default scale: the record and the default data change together.
            setCurrentScale(u"1:1");
            EXPECT_PT(row.get(*p), stored);
            const WzGePoint3d shared(9, -9, 0);
            row.set(*p, shared);
            EXPECT_PT(row.field(*rec(p.get())), shared);
            EXPECT_PT(row.contextPoint(*data[0]), shared);
            EXPECT_PT(row.contextPoint(*data[1]), own);
            // Which copy answers at the default scale once they differ.
            const WzGePoint3d recordOnly(0.25, 0.125, -1);
            // Written past the setter, which would have kept the two in step. The record now holds
            // (0.25, 0.125, -1) and data[0] still (9, -9, 0), so the value the getter returns
            // shows which one it reads.
            row.field(*rec(p.get())) = recordOnly;
            EXPECT_PT(row.get(*p), row.defaultScaleAnswers ? shared : recordOnly);
            setCurrentScale(u"1:2");
            // The 1:2 data answer as before, whatever happened to the record and the default data.
            EXPECT_PT(row.get(*p), own);
        }
    }
};

// Impl is deduced from the member pointer and is the class that declares the field, which may be a
// base of the record's real class. The cast is unchecked, so the record must be of that class or
// derived from it.
template <class Impl> WzGePoint3d& pointOf(WzDbDimensionImpl& d, WzGePoint3d Impl::*member)
{
    return static_cast<Impl&>(d).*member;
}

// In all these kinds the record answers at the default scale, hence false in each row. They differ
// in where the point is stored: the definition point, or an arc point field of their own.
TEST_F(DimensionKindAccessTest, PerScalePointsOfTheLinearAndAngularKinds)
{
    using Rot = WzDbRotatedDimension;
    using Ali = WzDbAlignedDimension;
    using Three = WzDb3PointAngularDimension;
    using Two = WzDb2LineAngularDimension;
    using Arc = WzDbArcDimension;
    using AliCtx = WzDbAlignedDimensionObjectContextData;
    using AngCtx = WzDbAngularDimensionObjectContextData;
    // The lambda needs its explicit reference return type. Without it the point would be returned
    // by value, which could not be turned into the reference-returning function the row holds.
    checkScalePoints<Rot, AliCtx>({{"rotated dimLinePoint", &Rot::dimLinePoint, &Rot::setDimLinePoint,
                                    [](WzDbDimensionImpl& d) -> WzGePoint3d& { return d.m_definitionPoint; },
                                    &AliCtx::dimLinePoint, false}});
    checkScalePoints<Ali, AliCtx>({{"aligned dimLinePoint", &Ali::dimLinePoint, &Ali::setDimLinePoint,
                                    [](WzDbDimensionImpl& d) -> WzGePoint3d& { return d.m_definitionPoint; },
                                    &AliCtx::dimLinePoint, false}});
    checkScalePoints<Three, AngCtx>({{"3-point arcPoint", &Three::arcPoint, &Three::setArcPoint,
                                      [](WzDbDimensionImpl& d) -> WzGePoint3d& { return d.m_definitionPoint; },
                                      &AngCtx::arcPoint, false}});
    checkScalePoints<Two, AngCtx>(
        {{"2-line arcPoint", &Two::arcPoint, &Two::setArcPoint,
          [](WzDbDimensionImpl& d) -> WzGePoint3d& { return pointOf(d, &WzDb2LineAngularDimensionImpl::m_arcPoint); },
          &AngCtx::arcPoint, false}});
    checkScalePoints<Arc, AngCtx>(
        {{"arc length arcPoint", &Arc::arcPoint, &Arc::setArcPoint,
          [](WzDbDimensionImpl& d) -> WzGePoint3d& { return pointOf(d, &WzDbArcDimensionImpl::m_arcPoint); },
          &AngCtx::arcPoint, false}});
}

// Here the kinds disagree on who answers at 1:1: for the radial, jogged and ordinate kinds the
// default scale's data do, for the diametric kind the record does.
TEST_F(DimensionKindAccessTest, PerScalePointsOfTheRadialAndOrdinateKinds)
{
    using Rad = WzDbRadialDimension;
    using Dia = WzDbDiametricDimension;
    using Large = WzDbRadialDimensionLarge;
    using Ord = WzDbOrdinateDimension;
    using RadCtx = WzDbRadialDimensionObjectContextData;
    using DiaCtx = WzDbDiametricDimensionObjectContextData;
    using LargeCtx = WzDbRadialDimensionLargeObjectContextData;
    using OrdCtx = WzDbOrdinateDimensionObjectContextData;
    checkScalePoints<Rad, RadCtx>(
        {{"radial chordPoint", &Rad::chordPoint, &Rad::setChordPoint,
          [](WzDbDimensionImpl& d) -> WzGePoint3d& { return pointOf(d, &WzDbRadialDimensionImpl::m_chordPoint); },
          &RadCtx::chordPoint, true}});
    // The diametric data's first point is the definition point (far chord point).
    checkScalePoints<Dia, DiaCtx>(
        {{"diametric chordPoint", &Dia::chordPoint, &Dia::setChordPoint,
          [](WzDbDimensionImpl& d) -> WzGePoint3d& { return pointOf(d, &WzDbRadialDimensionImpl::m_chordPoint); },
          &DiaCtx::farChordPoint, false},
         {"diametric farChordPoint", &Dia::farChordPoint, &Dia::setFarChordPoint,
          [](WzDbDimensionImpl& d) -> WzGePoint3d& { return d.m_definitionPoint; }, &DiaCtx::chordPoint, false}});
    // All three points of the jogged kind live in fields of its own record and are checked one by
    // one, each on a new dimension.
    checkScalePoints<Large, LargeCtx>(
        {{"jogged chordPoint", &Large::chordPoint, &Large::setChordPoint,
          [](WzDbDimensionImpl& d) -> WzGePoint3d& { return pointOf(d, &WzDbRadialDimensionLargeImpl::m_chordPoint); },
          &LargeCtx::chordPoint, true},
         {"jogged centerOverride", &Large::centerOverride, &Large::setCenterOverride,
          [](WzDbDimensionImpl& d) -> WzGePoint3d& {
              return pointOf(d, &WzDbRadialDimensionLargeImpl::m_centerOverride);
          },
          &LargeCtx::overrideCenter, true},
         {"jogged jogPoint", &Large::jogPoint, &Large::setJogPoint,
          [](WzDbDimensionImpl& d) -> WzGePoint3d& { return pointOf(d, &WzDbRadialDimensionLargeImpl::m_jogPoint); },
          &LargeCtx::jogPoint, true}});
    // The ordinate origin is stored as the record's definition point and is called the defining
    // point in the scale data; the leader end has a field of its own.
    checkScalePoints<Ord, OrdCtx>(
        {{"ordinate origin", &Ord::origin, &Ord::setOrigin,
          [](WzDbDimensionImpl& d) -> WzGePoint3d& { return d.m_definitionPoint; }, &OrdCtx::definingPoint, true},
         {"ordinate leaderEndPoint", &Ord::leaderEndPoint, &Ord::setLeaderEndPoint,
          [](WzDbDimensionImpl& d) -> WzGePoint3d& {
              return pointOf(d, &WzDbOrdinateDimensionImpl::m_leaderEndPoint);
          },
          &OrdCtx::leaderEndPoint, true}});
}

TEST_F(DimensionKindAccessTest, DataOfAnotherKindAreRefusedAndAPlainDimensionUsesItsFields)
{
    const WzSmartPtr<WzDbRotatedDimension> p = resident<WzDbRotatedDimension>();
    // Radial data are put on a rotated dimension, so the lookup at 1:2 finds data, but of a class
    // that has no dimension line point.
    makeAnnotative<WzDbRadialDimensionObjectContextData>(p.get());
    setCurrentScale(u"1:2");
    // Wrong data raise an error instead of letting the getter fall back silently to the record.
    EXPECT_THROW(p->dimLinePoint(), WzError_NotThatKindOfClass);
    EXPECT_THROW(p->setDimLinePoint(WzGePoint3d(1, 1, 1)), WzError_NotThatKindOfClass);
    // The refused setter must not have written the record before throwing: the definition point is
    // still the default one, not (1, 1, 1).
    EXPECT_PT(rec(p.get())->m_definitionPoint, WzGePoint3d());

    const WzSmartPtr<WzDbArcDimension> pArc = resident<WzDbArcDimension>();
    pArc->setArcPoint(WzGePoint3d(2, 3, 4));
    EXPECT_PT(pArc->arcPoint(), WzGePoint3d(2, 3, 4));
    // Without scale data, setting the arc point also writes the definition point, so a change to
    // the setter has to keep both in step.
    EXPECT_PT(rec(pArc.get())->m_definitionPoint, WzGePoint3d(2, 3, 4));

    const WzSmartPtr<WzDbOrdinateDimension> pOrd = resident<WzDbOrdinateDimension>();
    pOrd->useXAxis();
    EXPECT_TRUE(pOrd->isUsingXAxis());
    pOrd->useYAxis();
    EXPECT_FALSE(pOrd->isUsingXAxis());
}

// Covers the three cases of the lookup: no style, a real style, and an id that opens as something
// else.
TEST_F(DimensionKindAccessTest, JogHeightFallsBackToTheStyleThenOneAndAHalf)
{
    const WzSmartPtr<WzDbAlignedDimension> p = resident<WzDbAlignedDimension>();
    EXPECT_EQ(p->jogSymbolHeight(), 1.5);  // no style
    p->setDimensionStyle(m_pDb->firstDimStyleId());
    {
        // The style is opened for read inside its own scope, so the pointer is released before the
        // dimension's style id is changed below.
        const WzSmartPtr<WzDbDimStyleTableRecord> pStyle =
            checkedCast<WzDbDimStyleTableRecord>(m_pDb->firstDimStyleId().openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(p->jogSymbolHeight(), pStyle->jogHeightFactor());
    }
    // An id naming something else than a style.
    rec(p.get())->m_dimStyleId = m_pDb->modelSpaceBlockId();
    // An id of a block record gives the same 1.5 as no style at all; the getter does not throw.
    EXPECT_EQ(p->jogSymbolHeight(), 1.5);
}

// Object z of a point in the plane of unit normal n is p . n; the in-plane
// part p - (p . n) n stays.
void expectAtElevation(const WzGePoint3d& moved, const WzGePoint3d& before, const WzGeVector3d& n, double z,
                       const char* what)
{
    SCOPED_TRACE(what);
    // Points become vectors from the origin, so that their dot product with n is the elevation.
    const WzGeVector3d m = moved - WzGePoint3d(), b = before - WzGePoint3d();
    EXPECT_NEAR(m.dotProduct(n), z, 1e-12);
    // Removing the part along n from both leaves what must not change. With n = (1/3, 2/3, 2/3),
    // the point (1, -2, 3) has elevation 1; moving it to -2.5 adds -3.5 n and gives (-1/6, -13/3,
    // 2/3), with the same in-plane part. The tolerance covers rounding in these products.
    const WzGeVector3d inPlaneMoved = m - n * m.dotProduct(n), inPlaneBefore = b - n * b.dotProduct(n);
    EXPECT_NEAR((inPlaneMoved - inPlaneBefore).length(), 0.0, 1e-12);
}

TEST_F(DimensionKindAccessTest, SetElevationMovesTheKindsOwnPointsInTheirPlane)
{
    // Unit length, as 1/9 + 4/9 + 4/9 = 1, which expectAtElevation relies on. Being tilted, it
    // makes a move along plain z fail the check.
    const WzGeVector3d n(1.0 / 3, 2.0 / 3, 2.0 / 3);
    const double z = -2.5;
    const WzGePoint3d a(1, -2, 3), b(-4, 5, 0.5), c(7, 0.25, -6), d(0.5, 0.5, 9);

    const WzSmartPtr<WzDbRotatedDimension> pRot = resident<WzDbRotatedDimension>();
    auto* rRot = static_cast<WzDbRotatedDimensionImpl*>(rec(pRot.get()));
    rRot->m_normal = n;
    rRot->m_definitionPoint = a;
    rRot->m_extLine1Origin = b;
    rRot->m_extLine2Origin = c;
    pRot->setElevation(z);
    // Compared exactly: the elevation read back has to be the one set, without rounding error.
    EXPECT_EQ(pRot->elevation(), z);
    expectAtElevation(rRot->m_definitionPoint, a, n, z, "rotated definition point");
    expectAtElevation(rRot->m_extLine1Origin, b, n, z, "rotated origin 1");
    expectAtElevation(rRot->m_extLine2Origin, c, n, z, "rotated origin 2");

    const WzSmartPtr<WzDbOrdinateDimension> pOrd = resident<WzDbOrdinateDimension>();
    auto* rOrd = static_cast<WzDbOrdinateDimensionImpl*>(rec(pOrd.get()));
    // The normal is left at its default here, and the expected points change in z alone: (-4, 5,
    // 0.5) becomes (-4, 5, 4).
    rOrd->m_featurePoint = b;
    rOrd->m_leaderEndPoint = c;
    pOrd->setElevation(4);
    EXPECT_PT(rOrd->m_featurePoint, WzGePoint3d(b.x, b.y, 4));
    EXPECT_PT(rOrd->m_leaderEndPoint, WzGePoint3d(c.x, c.y, 4));

    // The 2-line kind moves its lines' three stored points, not its arc point.
    const WzSmartPtr<WzDb2LineAngularDimension> pTwo = resident<WzDb2LineAngularDimension>();
    auto* rTwo = static_cast<WzDb2LineAngularDimensionImpl*>(rec(pTwo.get()));
    rTwo->m_normal = n;
    rTwo->m_extLine1Origin = a;
    rTwo->m_extLine2Origin = b;
    rTwo->m_angleVertex = c;
    // Given a value of its own so that an unwanted move would show; it is compared exactly after
    // the call.
    rTwo->m_arcPoint = d;
    pTwo->setElevation(z);
    expectAtElevation(rTwo->m_extLine1Origin, a, n, z, "2-line line 1 start");
    expectAtElevation(rTwo->m_extLine2Origin, b, n, z, "2-line line 1 end");
    expectAtElevation(rTwo->m_angleVertex, c, n, z, "2-line line 2 start");
    EXPECT_PT(rTwo->m_arcPoint, d);

    const WzSmartPtr<WzDbDiametricDimension> pDia = resident<WzDbDiametricDimension>();
    auto* rDia = static_cast<WzDbDiametricDimensionImpl*>(rec(pDia.get()));
    rDia->m_chordPoint = a;
    pDia->setElevation(1);
    EXPECT_PT(rDia->m_chordPoint, WzGePoint3d(a.x, a.y, 1));

    // Arc length and jogged radial points keep their z.
    const WzSmartPtr<WzDbArcDimension> pArc = resident<WzDbArcDimension>();
    auto* rArc = static_cast<WzDbArcDimensionImpl*>(rec(pArc.get()));
    // The centre starts at z = -6, so moving it to elevation 1 could not go unnoticed.
    rArc->m_arcCenter = c;
    pArc->setElevation(1);
    EXPECT_PT(rArc->m_arcCenter, c);
    const WzSmartPtr<WzDbRadialDimensionLarge> pLarge = resident<WzDbRadialDimensionLarge>();
    auto* rLarge = static_cast<WzDbRadialDimensionLargeImpl*>(rec(pLarge.get()));
    rLarge->m_jogPoint = c;
    pLarge->setElevation(1);
    EXPECT_PT(rLarge->m_jogPoint, c);

    // Not a number, or infinite: refused, nothing moves.
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)})
    {
        // Relies on pRot still being at -2.5 from the first part of this test. After each refusal
        // both the reported elevation and a stored point are checked, which would reveal a partly
        // applied move.
        EXPECT_THROW(pRot->setElevation(bad), WzError);
        EXPECT_EQ(pRot->elevation(), z);
        expectAtElevation(rRot->m_extLine1Origin, b, n, z, "after a refused elevation");
    }
}
} // namespace dimension_kind_access_test

namespace dimension_kind_access_test
{
// A recompute protocol that only says it is there.
class StubRecomputePE : public WzDbDimensionRecomputePE
{
public:
    // The bodies stay empty because the test compares the stub's address and calls none of these
    // methods.
    void updateMeasurement(WzDbDimension*) const override {}
    void rebuildDimBlock(WzDbDimension*, WzDbDimensionObjectContextData*) const override {}
    void formatMeasurement(WzDbDimension*, WzString&, double, const WzString&) const override {}
    WzDimRecomputor* createRecomputor() const override { return nullptr; }
};

TEST_F(DimensionKindAccessTest, RecomputeProtocolIsRegisteredAndFoundOnTheKindsOwnClassOnly)
{
    const WzRxClass* pClass = WzDbDimensionRecomputePE::desc();
    ASSERT_NE(pClass, nullptr);
    EXPECT_EQ(pClass->className(), WzString(u"WzDbDimensionRecomputePE"));
    EXPECT_EQ(pClass->parentClass(), WzRxObject::desc());

    const WzSmartPtr<WzDbRotatedDimension> pRot = WzDbRotatedDimension::createObject();
    const WzSmartPtr<WzDbAlignedDimension> pAli = WzDbAlignedDimension::createObject();
    // Taken before the stub is registered, to show that the lookup gives an empty pointer when the
    // class has no such extension.
    EXPECT_FALSE(dimensionRecomputePE(pRot.get()));  // no module
    // Lives on the stack, so its registration has to be undone before the test returns; the class
    // descriptor outlives it.
    WzStaticRxObject<StubRecomputePE> stub;
    // Registering hands back the extension that was there before, which is kept so it can be
    // restored.
    const WzRxObjectPtr previous = WzDbRotatedDimension::desc()->addProtocolExtension(pClass, &stub);
    // Both lookups are stored as plain bools while the stub is registered, and checked after the
    // earlier state is back.
    const bool rotatedFinds = dimensionRecomputePE(pRot.get()).get() == &stub;
    const bool alignedFinds = static_cast<bool>(dimensionRecomputePE(pAli.get()));
    // Puts the earlier extension back, so that later tests in the same process do not find a
    // pointer to a destroyed stub.
    WzDbRotatedDimension::desc()->addProtocolExtension(pClass, previous.get());
    EXPECT_TRUE(rotatedFinds);
    // An extension added to the rotated kind's class must not be found through the aligned kind.
    EXPECT_FALSE(alignedFinds);
    // A null dimension is accepted and yields an empty pointer.
    EXPECT_FALSE(dimensionRecomputePE(nullptr));
}
} // namespace dimension_kind_access_test
