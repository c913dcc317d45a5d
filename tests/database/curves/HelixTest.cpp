// The helix entity: its parameters read from the drawings of every release
// and from DXF, checked against the stored curve (which must follow them),
// and carried unchanged through DWG and DXF filing.

#include <algorithm>
#include <cmath>

#include "../DwgObjectMap.h"
#include "fileio/DwgLoadFixture.h"
#include "CurveFixture.h"
#include "database/curves/WzDbHelix.h"
#include "database/curves/WzDbHelixImpl.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/surfaces/WzGePlane.h"
#include "support/WzTestSupport.h"

namespace helix_test
{
using wztest::drawingPath;

constexpr double kTwoPi = 6.283185307179586;

// Declared ahead of its body because expectDumpedHelix, just below, already calls it.
void expectCurveFollowsParameters(const WzDbHelix* p);

// The helix of the drawings Helix.dwg/.dxf as their dumps give it: axis
// through (2.25405, 13.3778, 0) along z, base radius 1.36885, top radius
// 6.82783, 3 turns of 1/3 each (1 high).
void expectDumpedHelix(const WzDbHelix* p)
{
    // The expected centre is rounded to six significant digits, so 13.3778 can be off by 5e-5.
    // That is why this tolerance is wider than those of the radii.
    EXPECT_NEAR(p->axisPoint().distanceTo(WzGePoint3d(2.25405, 13.3778, 0.0)), 0.0, 1e-4);
    EXPECT_NEAR((p->axisVector() - WzGeVector3d(0.0, 0.0, 1.0)).length(), 0.0, 1e-12);
    // The base radius is measured from the start point to the axis point. That works as long as
    // both lie at the same height on the axis.
    EXPECT_NEAR(p->startPoint().distanceTo(p->axisPoint()), 1.36885, 1e-5);
    EXPECT_NEAR(p->radius(), 6.82783, 1e-5);
    EXPECT_NEAR(p->turns(), 3.0, 1e-12);
    EXPECT_NEAR(p->turnHeight(), 1.0 / 3.0, 1e-12);
    expectCurveFollowsParameters(p);
}

// The curve climbs and widens with the angle swept about the axis, turning
// the way the handedness says.
void expectCurveFollowsParameters(const WzDbHelix* p)
{
    double t0 = 0, t1 = 0;
    // A failed ASSERT in this void helper leaves the helper alone. The calling test goes on with
    // its next statement.
    ASSERT_EQ(p->getStartParam(t0), eOk);
    ASSERT_EQ(p->getEndParam(t1), eOk);
    const WzGePoint3d b = p->axisPoint();
    // The radius at the start of the curve; radius() is the one reached after the last turn.
    const double d = p->startPoint().distanceTo(b);
    WzGePoint3d q;
    ASSERT_EQ(p->getPointAtParam(t0, q), eOk);
    EXPECT_LT(q.distanceTo(p->startPoint()), 1e-6);
    // Angles are taken in the world xy plane about b, and heights along world z. The helper
    // therefore suits helices whose axis points along +z and whose radius does not reach 0, where
    // the angle would be undefined.
    double swept = 0.0, last = std::atan2(q.y - b.y, q.x - b.x);
    // The steps must stay well under half a turn for the angle to be unwrapped correctly. With 3
    // turns evenly spread, 3000 steps are about 0.36 degrees apiece.
    const int n = 3000;
    for (int i = 1; i <= n; ++i)
    {
        ASSERT_EQ(p->getPointAtParam(t0 + (t1 - t0) * i / n, q), eOk);
        const double a = std::atan2(q.y - b.y, q.x - b.x);
        // std::remainder brings the difference into -pi to pi, so a step across the atan2 seam
        // counts as the small move it is: from 3.13 to -3.13 adds about 0.023, not -6.26.
        swept += std::remainder(a - last, kTwoPi);
        last = a;
        // The size of the angle drives radius and height alike for both hands; the sign is kept in
        // swept for the handedness check at the end.
        const double turned = std::fabs(swept);
        const double r = std::hypot(q.x - b.x, q.y - b.y);
        // The radius must grow linearly with the angle. For the dumped helix, half way through
        // (1.5 of 3 turns) it is (1.36885 + 6.82783) / 2 = 4.09834. The tolerance of one percent
        // of the larger radius leaves room for a spline that approximates the helix.
        ASSERT_NEAR(r, d + (p->radius() - d) * turned / (p->turns() * kTwoPi), 0.01 * std::max(p->radius(), d)) << i;
        ASSERT_NEAR(q.z - b.z, turned * p->turnHeight() / kTwoPi, 0.01) << i;
    }
    EXPECT_NEAR(std::fabs(swept), p->turns() * kTwoPi, 1e-3);
    // Seen from +z, a right-handed helix that climbs turns counterclockwise, which makes the
    // summed angle positive.
    EXPECT_EQ(swept > 0.0, p->isRightHanded());
}

// Adds nothing to the fixture; it gives the drawing tests a suite name of their own.
class HelixDrawingsTest : public DwgLoadFixture
{
};

TEST_F(HelixDrawingsTest, EveryReleaseAndTheDxfGiveTheDumpedHelix)
{
    for (const char* name : {"2000/Helix.dwg", "2004/Helix.dwg", "2007/Helix.dwg", "2010/Helix.dwg", "2013/Helix.dwg",
                             "2018/Helix.dwg", "2007/Helix.dxf"})
    {
        // Names the drawing in the message of a failure, including those reported from inside
        // expectDumpedHelix.
        SCOPED_TRACE(name);
        WzDbDatabasePtr pDb = read(drawingPath(name));
        ASSERT_TRUE(pDb);
        const std::vector<WzDbObjectPtr> entities = modelEntities(pDb.get());
        // Exactly one entity is required before entities[0] is used, so an additional or a lost
        // entity fails here.
        ASSERT_EQ(entities.size(), 1u);
        // The cast gives null if the entity was loaded as another class, for example as a plain
        // spline. The raw pointer is good while entities holds the object.
        const auto* pHelix = dynamic_cast<const WzDbHelix*>(entities[0].get());
        ASSERT_NE(pHelix, nullptr);
        expectDumpedHelix(pHelix);
        // The DXF twin says 290 1 and 280 1.
        EXPECT_TRUE(pHelix->isRightHanded());
        EXPECT_EQ(pHelix->constraint(), 1);
    }
}

// DWG and DXF filing carry every parameter behind the spline part.
TEST_F(HelixDrawingsTest, ParametersSurviveDwgAndDxfFiling)
{
    WzDbDatabasePtr pDb = read(drawingPath("2007/Helix.dwg"));
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectPtr> entities = modelEntities(pDb.get());
    ASSERT_EQ(entities.size(), 1u);
    const auto* pSource = dynamic_cast<const WzDbHelix*>(entities[0].get());
    ASSERT_NE(pSource, nullptr);
    // A helix of the drawing open for write, as DXF reading wants it.
    const auto resident = [&] {
        const WzDbHelixPtr pNew = WzDbHelix::createObject();
        // addObject supplies the id by which the helix is then opened. Every call leaves one more
        // helix in the model space of pDb; entities was collected earlier and does not list them.
        const WzDbObjectId id = pDb->addObject(pNew.get(), pDb->modelSpaceBlockId());
        return checkedCast<WzDbHelix>(id.openOrThrow(WzDb::kForWrite).get());
    };
    // Compares with the source helix itself at 1e-12, far tighter than the rounded dump values
    // allow. The control point count ties the spline part in as well.
    const auto same = [&](const WzDbHelix* p) {
        EXPECT_LT(p->axisPoint().distanceTo(pSource->axisPoint()), 1e-12);
        EXPECT_LT(p->startPoint().distanceTo(pSource->startPoint()), 1e-12);
        EXPECT_LT((p->axisVector() - pSource->axisVector()).length(), 1e-12);
        EXPECT_NEAR(p->radius(), pSource->radius(), 1e-12);
        EXPECT_NEAR(p->turns(), pSource->turns(), 1e-12);
        EXPECT_NEAR(p->turnHeight(), pSource->turnHeight(), 1e-12);
        EXPECT_EQ(p->isRightHanded(), pSource->isRightHanded());
        EXPECT_EQ(p->constraint(), pSource->constraint());
        EXPECT_EQ(p->numControlPoints(), pSource->numControlPoints());
    };
    for (const int version : {23, 27, 33})
    {
        SCOPED_TRACE(version);
        WzUInt8Array bytes;
        {
            // The writer lives in a block of its own, so it is closed and gone before the reader
            // opens the same bytes.
            common_data_test::KindDwgFiler w(WzDbFiler::CopyFiler, version, pDb.get());
            w.openWrite(bytes);
            pSource->writeDwgFields(&w);
            w.closeWrite();
        }
        // This copy is not added to the drawing, unlike the helices for DXF reading; the database
        // is known to the filer alone.
        const WzDbHelixPtr pCopy = WzDbHelix::createObject();
        {
            common_data_test::KindDwgFiler r(WzDbFiler::CopyFiler, version, pDb.get());
            r.openRead(bytes);
            ASSERT_EQ(pCopy->readDwgFields(&r), eOk);
        }
        same(pCopy.get());

        const std::string text = curve_test::CurveTest::writtenDxfText(pSource, version, false, pDb.get());
        EXPECT_NE(text.find("AcDbHelix"), std::string::npos);
        const WzDbHelixPtr pFromDxf = resident();
        ASSERT_EQ(curve_test::CurveTest::readDxfText(pFromDxf.get(), text, version, pDb.get()), eOk);
        same(pFromDxf.get());
        // After same() has compared the parameters, this also walks the curve that came out of the
        // DXF read.
        expectDumpedHelix(pFromDxf.get());

        // A parameter that is not a number is refused with a clear error.
        std::string hostile = text;
        // The search starts at the subclass marker because group 41 can also occur in the spline
        // part, where it holds weights. Without the marker both searches give npos, which the
        // ASSERT catches.
        const std::size_t code = hostile.find(" 41", hostile.find("AcDbHelix"));
        ASSERT_NE(code, std::string::npos);
        // In DXF text the value stands on the line after its code, so it begins one past the next
        // newline.
        const std::size_t value = hostile.find('\n', code) + 1;
        // Stopping at either \r or \n replaces the number and leaves the line ending alone: "
        // 41\n3.0\n" becomes " 41\nnan\n".
        hostile.replace(value, hostile.find_first_of("\r\n", value) - value, "nan");
        const WzDbHelixPtr pHostile = resident();
        WzResult hostileResult = eOk;
        const int thrown = wztest::thrownCode([&] {
            hostileResult = curve_test::CurveTest::readDxfText(pHostile.get(), hostile, version, pDb.get());
        });
        EXPECT_EQ(thrown, eBadDxfFile);
        // Still the initial value, since the exception left the lambda before the assignment. The
        // error arrives as a throw, not as a returned code.
        EXPECT_EQ(hostileResult, eOk);
    }
}

// Helices made from their parameters: the curve is rebuilt when the
// parameters are what it follows (as after any read).
class HelixRebuildTest : public curve_test::CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        // A static SetUpTestSuite hides the one of the base class, so the base has to be called by
        // name. It runs first, and the teardown undoes the steps in reverse order.
        CurveTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbHelix);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbHelix);
        CurveTest::TearDownTestSuite();
    }
    // Gives direct access to the stored fields, past the setters and past any const on p. The
    // static_cast checks nothing, so p must be a helix.
    static WzDbHelixImpl* rec(const WzDbHelix* p) { return static_cast<WzDbHelixImpl*>(WzDbObjectImpl::getImpl(p)); }
    // Axis z through the origin, starting at (d, 0, 0).
    WzDbHelixPtr helix(double d, double radius, double turns, double height, bool right)
    {
        WzDbHelixPtr p = make<WzDbHelix>();
        WzDbHelixImpl* r = rec(p.get());
        // Direct field writes do not touch the curve, which stays out of step until rebuildCurve
        // runs below. The axis point and vector keep the values of a new helix.
        r->m_startPoint = WzGePoint3d(d, 0.0, 0.0);
        r->m_radius = radius;
        r->m_turns = turns;
        r->m_turnHeight = height;
        // A plain assignment, so no earlier flag survives and right = false really gives a left
        // hand. It must come before rebuildCurve.
        r->m_helixFlags = (right ? WzDbHelixParameters::kRightHanded : 0u) | WzDbHelixParameters::kRebuildFromParameters;
        r->rebuildCurve();
        return p;
    }
};

TEST_F(HelixRebuildTest, TheCurveFollowsTheParametersEitherWay)
{
    // Covers a cylinder in both hands, a widening cone, a left-handed helix that descends, and a
    // quarter turn that narrows.
    const struct
    {
        double d, radius, turns, height;
        bool right;
    } cases[] = {{2.0, 2.0, 1.0, 3.0, true}, {2.0, 2.0, 1.0, 3.0, false}, {1.0, 4.0, 1.5, 0.5, true},
                 {0.5, 3.0, 3.0, -1.0, false}, {2.0, 0.5, 0.25, 2.0, true}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.d << " " << k.radius << " " << k.turns << " " << k.height << " " << k.right);
        WzDbHelixPtr p = helix(k.d, k.radius, k.turns, k.height, k.right);
        // The descending case is checked by its end point below: 3 turns of -1 end at z = -3.
        if (k.height > 0.0) expectCurveFollowsParameters(p.get());
        WzGePoint3d end;
        ASSERT_EQ(p->getEndPoint(end), eOk);
        // The end angle is signed by the hand. In the last case a quarter turn right gives pi / 2,
        // so the curve ends at (0, 0.5, 0.5).
        const double t1 = k.turns * kTwoPi * (k.right ? 1.0 : -1.0);
        EXPECT_LT(end.distanceTo(WzGePoint3d(k.radius * std::cos(t1), k.radius * std::sin(t1), k.turns * k.height)), 1e-6);
        // The fit data is gone: the curve is held as control points.
        EXPECT_EQ(rec(p.get())->m_curve.numFitPoints(), 0);
    }
}

TEST_F(HelixRebuildTest, TransformKeepsAHelixAndRefusesNonUniformScaling)
{
    WzDbHelixPtr p = helix(2.0, 2.0, 1.0, 3.0, true);
    const int controls = p->numControlPoints();
    WzGeMatrix3d stretch;
    stretch.setToScaling(WzGeScale3d(2.0, 1.0, 1.0));
    EXPECT_EQ(p->transformBy(stretch), eCannotTransformByNonUniformScaling);
    // A refused transform must leave the parameters as they were.
    EXPECT_EQ(p->radius(), 2.0);
    // Twice as big, moved: radii and the height of a turn double.
    WzGeMatrix3d grow;
    grow.setToScaling(2.0);
    // The product scales first and then moves: the start (2, 0, 0) goes to (4, 0, 0) and on to (5,
    // 2, 0). The other order would give (6, 4, 0).
    ASSERT_EQ(p->transformBy(WzGeMatrix3d::translation(WzGeVector3d(1.0, 2.0, 0.0)) * grow), eOk);
    EXPECT_NEAR(p->radius(), 4.0, 1e-12);
    EXPECT_NEAR(p->turnHeight(), 6.0, 1e-12);
    EXPECT_LT(p->startPoint().distanceTo(WzGePoint3d(5.0, 2.0, 0.0)), 1e-12);
    EXPECT_TRUE(p->isRightHanded());
    expectCurveFollowsParameters(p.get());
    EXPECT_EQ(p->numControlPoints(), controls);
    // A mirror makes it left-handed, still on its cylinder.
    ASSERT_EQ(p->transformBy(WzGeMatrix3d::mirroring(WzGePlane(WzGePoint3d(1.0, 0.0, 0.0), WzGeVector3d(1.0, 0.0, 0.0)))),
              eOk);
    // The mirror plane x = 1 holds the moved axis, so the axis stays where it is and still points
    // along +z. That is what lets the curve helper be used again.
    EXPECT_FALSE(p->isRightHanded());
    expectCurveFollowsParameters(p.get());
}

TEST_F(HelixRebuildTest, ReverseExplodeAndTheStoredKnotRange)
{
    // Two turns of height 1 from radius 1 to radius 3, so the curve ends at (3, 0, 2).
    WzDbHelixPtr p = helix(1.0, 3.0, 2.0, 1.0, true);
    WzGePoint3d end;
    ASSERT_EQ(p->getEndPoint(end), eOk);
    ASSERT_EQ(p->reverseCurve(), eOk);
    EXPECT_NEAR(p->radius(), 1.0, 1e-12);
    EXPECT_LT(p->startPoint().distanceTo(end), 1e-12);
    // The axis now begins at the old top, 2 turns x 1 high, and points down. The old base radius 1
    // has become the end radius.
    EXPECT_LT(p->axisPoint().distanceTo(WzGePoint3d(0.0, 0.0, 2.0)), 1e-12);
    EXPECT_LT((p->axisVector() - WzGeVector3d(0.0, 0.0, -1.0)).length(), 1e-12);
    // Running a helix backwards does not change its hand, because the axis is reversed along with
    // the curve.
    EXPECT_TRUE(p->isRightHanded());
    WzGePoint3d first;
    ASSERT_EQ(p->getStartPoint(first), eOk);
    // startPoint() is the stored parameter; this point is evaluated from the curve. Both must have
    // moved to the old end.
    EXPECT_LT(first.distanceTo(end), 1e-9);

    // Exploded: one plain spline of the same curve.
    WzArray<WzRxObjectPtr> pieces;
    ASSERT_EQ(p->explode(pieces), eOk);
    ASSERT_EQ(pieces.length(), 1u);
    const auto* pSpline = dynamic_cast<const WzDbSpline*>(pieces[0].get());
    ASSERT_NE(pSpline, nullptr);
    // A helix also passes the cast to WzDbSpline, so this second cast is needed to show that the
    // piece is a plain spline.
    EXPECT_EQ(dynamic_cast<const WzDbHelix*>(pSpline), nullptr);
    EXPECT_EQ(pSpline->numControlPoints(), p->numControlPoints());

    // A file's helix is rebuilt over the parameter range the file stored.
    WzDbHelixPtr stored = helix(2.0, 2.0, 1.0, 3.0, true);
    WzDbHelixImpl* r = rec(stored.get());
    // Stretches the knots to end at 10. The divisor is read again in each pass but changes only
    // when the last knot itself is set, so all knots get the same factor: one at half the range
    // becomes 5.
    for (int k = 0; k < r->m_curve.numKnots(); ++k)
        r->m_curve.setKnotAt(k, 10.0 * r->m_curve.knotAt(k) / r->m_curve.knotAt(r->m_curve.numKnots() - 1));
    const WzUInt8Array bytes = dwgBytes(stored.get(), WzDbFiler::FileFiler, 27);
    WzDbHelixPtr q = make<WzDbHelix>();
    ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, 27), eOk);
    // Values that no expected result has, so an output left unset would show.
    double t0 = -1.0, t1 = -1.0;
    ASSERT_EQ(q->getStartParam(t0), eOk);
    ASSERT_EQ(q->getEndParam(t1), eOk);
    EXPECT_NEAR(t0, 0.0, 1e-12);
    // The range 0 to 10 must come back from the file, although reading rebuilds the curve from the
    // parameters.
    EXPECT_NEAR(t1, 10.0, 1e-12);
    expectCurveFollowsParameters(q.get());
}

// A DXF save for releases 13 and 14 puts a plain spline of the helix's curve
// in its place, under its id and with its extended data; any other save keeps
// the helix.
TEST_F(HelixRebuildTest, DxfSaveForRelease13And14ReplacesTheHelixByItsSpline)
{
    struct Case
    {
        int format, version;
        bool replaced;
    };
    // Format 1 is replaced from 17 to 21, with 16 and 22 testing just outside both ends. Format 0
    // at 19 shows that the version alone is not enough.
    const Case cases[] = {{1, 17, true}, {1, 21, true}, {1, 16, false}, {1, 22, false}, {1, 33, false}, {0, 19, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.version);
        WzDbHelixPtr p = helix(1.0, 3.0, 2.0, 1.0, false);
        p->setColorIndex(5);
        // Taken before the save step, since this id is how the object that stands in the helix's
        // place is found afterwards.
        const WzDbObjectId id = p->objectId();
        const int points = p->numControlPoints();
        WzGePoint3d end;
        ASSERT_EQ(p->getEndPoint(end), eOk);
        static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p.get()))->decomposeForSave(p.get(), c.format, c.version);
        // Lets go of the old pointer before the id is opened again, so the checks look at what the
        // database holds now.
        p = nullptr;
        const WzDbObjectPtr pNow = id.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(dynamic_cast<const WzDbHelix*>(pNow.get()) == nullptr, c.replaced);
        const auto* pSpline = dynamic_cast<const WzDbSpline*>(pNow.get());
        // Holds in both outcomes, as a helix is a spline too; the checks below can therefore be
        // shared.
        ASSERT_NE(pSpline, nullptr);
        EXPECT_EQ(pSpline->numControlPoints(), points);
        EXPECT_EQ(pSpline->colorIndex(), 5);
        WzGePoint3d now;
        ASSERT_EQ(pSpline->getEndPoint(now), eOk);
        EXPECT_LT(now.distanceTo(end), 1e-12);
    }
}

TEST_F(HelixRebuildTest, TurnsPastAnyCurveAreRefused)
{
    // 1e300 lies beyond any integer count, while 1e7 would fit an int and must be refused all the
    // same.
    for (double turns : {1e300, 1e7})
    {
        WzDbHelixPtr p = make<WzDbHelix>();
        WzDbHelixImpl* r = rec(p.get());
        r->m_turns = turns;
        // Adds the flag to those a new helix has, where helix() replaces them all.
        r->m_helixFlags |= WzDbHelixParameters::kRebuildFromParameters;
        EXPECT_EQ(wztest::thrownCode([&] { r->rebuildCurve(); }), int(eAnArithmeticOverflow)) << turns;
    }
}

// SPLFRAME on draws the control frame after the curve; off, the curve alone.
TEST_F(HelixRebuildTest, TheControlFrameFollowsSplframe)
{
    WzDbHelixPtr p = helix(2.0, 2.0, 1.0, 3.0, true);
    for (bool frame : {false, true})
    {
        m_pDb->impl()->m_SPLFRAME = frame;
        // A new recorder in each pass, so the counts below do not add up over both settings.
        curve_test::RecordingWorldDraw wd;
        wd.ctx.pDb = m_pDb.get();
        ASSERT_TRUE(p->subWorldDraw(&wd));
        const auto& drawn = wd.geometry_.prims;
        ASSERT_EQ(drawn.size(), frame ? 2u : 1u) << frame;
        EXPECT_EQ(drawn[0].kind, "nurbs");
        if (!frame) continue;
        EXPECT_EQ(drawn[1].kind, "polyline");
        ASSERT_EQ(drawn[1].points.size(), std::size_t(p->numControlPoints()));
        // A spline clamped at its ends starts at its first control point, so the frame begins at
        // the start of the helix.
        EXPECT_LT(drawn[1].points.front().distanceTo(WzGePoint3d(2.0, 0.0, 0.0)), 1e-9);
    }
}
// Every helix field through every filer kind, away from its default (a
// left hand, constraint 2, releases 31 and 4), and a DXF read that refuses a
// number leaves the helix as it was.
TEST_F(HelixRebuildTest, HelixFieldsThroughEveryFilerKind)
{
    const FilerKindCase cases[] = {
        {"2007 file stream", Route::kDwg, 27},
        {"2018 file stream", Route::kDwg, 33},
        {"copy-kind stream", Route::kDwg, 33, WzDbFiler::CopyFiler},
        {"undo-kind stream", Route::kDwg, 27, WzDbFiler::UndoFiler},
        {"id-kind stream", Route::kDwg, 33, WzDbFiler::IdFiler},
        {"copy filer", Route::kCopyFiler, 33},
        {"2007 DXF", Route::kAsciiDxf, 27},
        {"2018 binary DXF", Route::kBinaryDxf, 33},
        {"2018 groups", Route::kGroups, 33},
        {"2018 bag", Route::kGroups, 33, WzDbFiler::BagFiler},
    };
    WzDbHelixPtr from = helix(1.0, 4.0, 1.5, 0.5, false);
    WzDbHelixImpl* f = rec(from.get());
    f->m_majorRelease = 31;
    f->m_maintenanceRelease = 4;
    f->m_constraint = 2;
    for (const FilerKindCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbHelixPtr to = make<WzDbHelix>();
        ASSERT_EQ(fileThrough(from.get(), to.get(), c), eOk);
        const WzDbHelixImpl* t = rec(to.get());
        EXPECT_EQ(t->m_majorRelease, 31);
        EXPECT_EQ(t->m_maintenanceRelease, 4);
        EXPECT_EQ(t->m_axisBasePoint, f->m_axisBasePoint);
        EXPECT_EQ(t->m_startPoint, f->m_startPoint);
        EXPECT_EQ(t->m_axisVector, f->m_axisVector);
        // 4, 1.5 and 0.5 are exact in binary and short in decimal, so equality can be asked even
        // after the ASCII route.
        EXPECT_EQ(t->m_radius, 4.0);
        EXPECT_EQ(t->m_turns, 1.5);
        EXPECT_EQ(t->m_turnHeight, 0.5);
        EXPECT_FALSE(to->isRightHanded());
        EXPECT_EQ(t->m_constraint, 2);
        EXPECT_TRUE(t->m_helixFlags & WzDbHelixParameters::kRebuildFromParameters);
    }

    // Writing takes the NaN without complaint; the refusal is expected from the reader.
    f->m_turns = std::nan("");
    WzDxfGroupFiler g;
    g.setDatabase(m_pDb.get());
    g.setFileVersion(33);
    from->writeDxfFields(&g);
    // Rewinds to the first group, since writing has left the position at the end.
    g.seek(0, 0);
    WzDbHelixPtr kept = helix(2.0, 2.0, 1.0, 3.0, true);
    EXPECT_EQ(kept->readDxfFields(&g), eObjectImproperlyRead);
    // The source has radius 4, 1.5 turns and a left hand, so any value taken over before the
    // refusal would show in these three checks.
    EXPECT_EQ(kept->radius(), 2.0);
    EXPECT_EQ(kept->turns(), 1.0);
    EXPECT_TRUE(kept->isRightHanded());
}
} // namespace helix_test

namespace helix_test
{
// A record cut after any group of its spline part is refused (a success
// there left a spline without points, which would not write again); cut
// anywhere, the helix still writes.
TEST_F(HelixRebuildTest, ADxfRecordCutAtEveryGroupIsRefusedOrWritesAgain)
{
    const WzDbHelixPtr from = helix(1.5, 3.0, 2.5, 0.75, false);
    WzDxfGroupFiler whole;
    whole.setDatabase(m_pDb.get());
    whole.setFileVersion(33);
    from->writeDxfFields(&whole);
    const std::uint32_t count = whole.groups().length();
    // Both start at count. If no AcDbSpline marker turns up, splineFrom stays there and the
    // assertion below fails.
    std::uint32_t splineFrom = count, helixFrom = count;
    for (std::uint32_t i = 0; i < count; ++i)
        if (whole.groups()[i]->typeCode() == 100)
        {
            // One past the marker, because a cut keeps the groups before it: with the marker at
            // index 5, a cut of 6 is the shortest that still holds it.
            if (whole.groups()[i]->stringValue() == WzString(u"AcDbSpline")) splineFrom = i + 1;
            if (whole.groups()[i]->stringValue() == WzString(u"AcDbHelix")) helixFrom = i;
        }
    ASSERT_LT(splineFrom, helixFrom);
    for (std::uint32_t cut = 1; cut < count; ++cut)
    {
        SCOPED_TRACE(cut);
        WzDxfGroupFiler shorter;
        shorter.setDatabase(m_pDb.get());
        shorter.setFileVersion(33);
        for (std::uint32_t i = 0; i < cut; ++i) shorter.append(whole.groups()[i]);
        WzDbHelixPtr to = make<WzDbHelix>();
        WzResult read = eOk;
        const WzResult thrown = thrownCode([&] { read = to->readDxfFields(&shorter); });
        // From the spline marker on, up to the last cut that lacks a spline group. At cut ==
        // helixFrom the spline part is complete, so refusal is not demanded there.
        if (cut >= splineFrom && cut < helixFrom)
        {
            // A refusal may be thrown or returned. A throw leaves read at eOk, so the thrown code
            // is looked at first.
            EXPECT_NE(thrown != eOk ? thrown : read, eOk);
        }
        WzDxfGroupFiler again;
        again.setDatabase(m_pDb.get());
        again.setFileVersion(33);
        // Runs after failed reads too: whatever a refused record left in the helix must still be
        // writable.
        EXPECT_EQ(thrownCode([&] { to->writeDxfFields(&again); }), eOk);
    }
}
} // namespace helix_test
