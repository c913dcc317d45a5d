// Point and ellipse: the point's display modes and sizes in both drawings,
// its transform and filing; the ellipse's angles and parameters, set rules,
// transforms, DWG and DXF records with their range rules, and audit.

#include "CurveFixture.h"

#include "database/audit/WzDbAuditInfo.h"
#include "database/registry/WzDbDatabaseImpl.h"

namespace curve_test
{
// --- point ------------------------------------------------------------------------------------

class PointDrawTest : public CurveTest
{
protected:
    // Each drawing test gets its point here. Its symbol is not a property of the point: the tests
    // choose it through setModes, on the database.
    WzDbPointPtr point(const WzGePoint3d& at)
    {
        WzDbPointPtr p = make<WzDbPoint>();
        p->setPosition(at);
        return p;
    }
    // The mode and size are written straight into the database's implementation object, so they
    // hold for the whole drawing. A test sets them before it draws, and a later call changes how
    // an existing point is drawn next.
    void setModes(int mode, double size)
    {
        m_pDb->impl()->m_PDMODE = std::int16_t(mode);
        m_pDb->impl()->m_PDSIZE = size;
    }
};

// worldDraw answers true when the point is finished and false when viewportDraw still has to draw
// a symbol. Mode 0 is finished with one dot, modes 1 and -3 are finished with nothing drawn, and
// 2, 35 and 66 are left to the viewport.
TEST_F(PointDrawTest, WorldDrawingByMode)
{
    const WzGePoint3d at(2.0, -3.0, 1.0);
    struct Case
    {
        int mode;
        bool answer;
        std::size_t prims;
    } cases[] = {{0, true, 1}, {1, true, 0}, {-3, true, 0}, {2, false, 0}, {35, false, 0}, {66, false, 0}};
    for (const Case& c : cases)
    {
        setModes(c.mode, 0.0);
        WzDbPointPtr p = point(at);
        RecordingWorldDraw wd;
        EXPECT_EQ(p->worldDraw(&wd), c.answer) << c.mode;
        ASSERT_EQ(wd.geometry_.prims.size(), c.prims) << c.mode;
        // The lineweight is set to 0 in every case, even where no primitive follows.
        EXPECT_EQ(wd.traits.lineweight, 0);
        if (c.prims)
        {
            // The dot is a primitive of zero length, with both its points at the position.
            EXPECT_EQ(wd.geometry_.prims[0].points[0], at);
            EXPECT_EQ(wd.geometry_.prims[0].points[1], at);
        }
    }
}

// A size of 0 makes the symbol follow the view: 5 out of a height of 200 is 2.5 percent. The
// circle comes first with half the size as its radius, then the two strokes of the cross.
TEST_F(PointDrawTest, ViewportSymbolSizedByTheView)
{
    // PDMODE 35 (circle and cross), PDSIZE 0, a view 200 high: size 5.
    setModes(35, 0.0);
    WzDbPointPtr p = point(WzGePoint3d(10.0, 20.0, 0.0));
    RecordingViewportDraw vd;
    vd.ctx.pDb = m_pDb.get();
    vd.view.height = 200.0;
    p->viewportDraw(&vd);
    const auto& prims = vd.geometry_.prims;
    ASSERT_EQ(prims.size(), 3u);
    EXPECT_EQ(prims[0].kind, "circle");
    EXPECT_NEAR(prims[0].radius, 2.5, 1e-12);
    EXPECT_TRUE(near3(prims[0].points[0], WzGePoint3d(10.0, 20.0, 0.0)));
    // The cross reaches twice as far as the circle. Each end lies r = 3.5355 away in x and in y,
    // which is r times the square root of 2, or 5, from the centre.
    const double r = 5.0 * std::sqrt(2.0) / 2.0;
    EXPECT_TRUE(near3(prims[1].points[0], WzGePoint3d(10.0 - r, 20.0 - r, 0.0)));
    EXPECT_TRUE(near3(prims[1].points[1], WzGePoint3d(10.0 + r, 20.0 + r, 0.0)));
    EXPECT_NEAR(prims[2].points[0].distanceTo(WzGePoint3d(10.0, 20.0, 0.0)), 5.0, 1e-12);
    // One push matched by one pop shows that viewportDraw leaves the transform stack as it found
    // it.
    EXPECT_EQ(vd.geometry_.pushes, 1);
    EXPECT_EQ(vd.geometry_.pops, 1);
    EXPECT_TRUE(vd.traits.linetypeSet);
}

// A positive size is used as it stands, so this test sets no view height. Mode 66 draws the square
// first and then the two strokes of the plus.
TEST_F(PointDrawTest, SquareAndPlusOfAFixedSizeTurnedByTheAngle)
{
    setModes(66, 4.0);
    WzDbPointPtr p = point(WzGePoint3d(0.0, 0.0, 0.0));
    p->setEcsRotation(kPi / 2.0);
    RecordingViewportDraw vd;
    vd.ctx.pDb = m_pDb.get();
    p->viewportDraw(&vd);
    const auto& prims = vd.geometry_.prims;
    ASSERT_EQ(prims.size(), 3u);
    // The square is a closed outline, so its first corner is counted again as the fifth point.
    ASSERT_EQ(prims[0].points.size(), 5u);
    // Lengths do not change with the angle. The side equals the size, 4, while a plus stroke is
    // twice the size, 8, and so sticks out of the square by 2 at each end.
    EXPECT_NEAR(prims[0].points[0].distanceTo(prims[0].points[1]), 4.0, 1e-12);
    EXPECT_NEAR(prims[1].points[0].distanceTo(prims[1].points[1]), 8.0, 1e-12);
    // Mode 4 (tick) with the angle pi/2 points along +x.
    setModes(4, 2.0);
    RecordingViewportDraw tick;
    tick.ctx.pDb = m_pDb.get();
    p->viewportDraw(&tick);
    ASSERT_EQ(tick.geometry_.prims.size(), 1u);
    // The tick is half the size long, so size 2 ends 1 away from the point.
    EXPECT_TRUE(near3(tick.geometry_.prims[0].points[1], WzGePoint3d(1.0, 0.0, 0.0), 1e-12));
}

// Mode 3 would normally be left to the viewport, but on this layer worldDraw finishes the point
// itself with one dot.
TEST_F(PointDrawTest, DefpointsLayerDrawsADot)
{
    const WzDbObjectId defpoints = addLayer(u"Defpoints");
    setModes(3, 0.0);
    WzDbPointPtr p = point(WzGePoint3d(1.0, 1.0, 1.0));
    p->setLayer(defpoints);
    RecordingWorldDraw wd;
    EXPECT_TRUE(p->worldDraw(&wd));
    ASSERT_EQ(wd.geometry_.prims.size(), 1u);
    EXPECT_EQ(wd.traits.layerSets, 0);  // standard display, not plotting
    // Only the plotting flag changes between the two calls, and with it set the point's own layer
    // is handed to the traits.
    wd.ctx.plotting = true;
    p->worldDraw(&wd);
    EXPECT_EQ(wd.traits.layer, defpoints);
    // The attribute step draws it on layer 0.
    WzStaticRxObject<RecordingTraits> traits;
    p->setAttributes(&traits);
    EXPECT_EQ(traits.layer, m_pDb->layerZeroId());
}

// A turn of 0.5 about z both moves the position around the origin and adds to the stored angle,
// 0.3 + 0.5 = 0.8.
TEST_F(CurveTest, PointTransformTurnsItsAxis)
{
    WzDbPointPtr p = make<WzDbPoint>();
    p->setPosition(WzGePoint3d(1.0, 0.0, 0.0));
    p->setEcsRotation(0.3);
    ASSERT_EQ(p->transformBy(WzGeMatrix3d::rotation(0.5, WzGeVector3d(0.0, 0.0, 1.0))), eOk);
    EXPECT_NEAR(p->ecsRotation(), 0.8, 1e-14);
    EXPECT_TRUE(near3(p->position(), WzGePoint3d(std::cos(0.5), std::sin(0.5), 0.0), 1e-15));
    // Point DWG round trip in every version form.
    p->setThickness(2.0);
    // Thickness and normal get values other than the usual defaults, so a field lost in the round
    // trip would show up.
    p->setNormal(WzGeVector3d(0.0, 1.0, 0.0));
    for (int version : {19, 23, 33})
    {
        WzDbPointPtr q = make<WzDbPoint>();
        ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::FileFiler, version), WzDbFiler::FileFiler, version),
                  eOk);
        EXPECT_EQ(q->position(), p->position());
        EXPECT_EQ(q->ecsRotation(), p->ecsRotation());
        EXPECT_EQ(q->thickness(), 2.0);
        EXPECT_EQ(q->normal(), WzGeVector3d(0.0, 1.0, 0.0));
    }
    WzDbPointPtr r = make<WzDbPoint>();
    // The record has no group 30. The elevation in group 38 supplies z = 5, and the 90 in group 50
    // is in degrees, so it is read as pi/2.
    ASSERT_EQ(readDxf(r.get(), "8\n0\n10\n1\n20\n2\n38\n5\n50\n90\n", 12), eOk);
    EXPECT_EQ(r->position(), WzGePoint3d(1.0, 2.0, 5.0));
    EXPECT_NEAR(r->ecsRotation(), kPi / 2.0, 1e-14);
}

// --- ellipse ------------------------------------------------------------------------------------

TEST_F(CurveTest, EllipseParametersAndArea)
{
    // With a major axis of 2 and a ratio of 0.5 the minor radius is 1. Parameter pi/2 is therefore
    // the tip of the minor axis, and the area is pi * 2 * 1.
    WzDbEllipsePtr p = make<WzDbEllipse>();
    p->set(WzGePoint3d(0.0, 0.0, 0.0), WzGeVector3d(0.0, 0.0, 1.0), WzGeVector3d(2.0, 0.0, 0.0), 0.5);
    WzGePoint3d at;
    ASSERT_EQ(p->getPointAtParam(kPi / 2.0, at), eOk);
    EXPECT_TRUE(near3(at, WzGePoint3d(0.0, 1.0, 0.0), 1e-15));
    EXPECT_EQ(p->startAngle(), 0.0);
    EXPECT_NEAR(p->endAngle(), 2.0 * kPi, 1e-15);
    double area = 0.0;
    ASSERT_EQ(p->getArea(area), eOk);
    EXPECT_NEAR(area, 2.0 * kPi, 1e-12);
    EXPECT_TRUE(p->isClosed());
    // Start angle pi/4 with ratio 0.5: parameter atan2(1, 0.5).
    p->set(WzGePoint3d(0.0, 0.0, 0.0), WzGeVector3d(0.0, 0.0, 1.0), WzGeVector3d(2.0, 0.0, 0.0), 0.5, kPi / 4.0,
           kPi);
    double s = 0.0;
    p->getStartParam(s);
    EXPECT_NEAR(s, std::atan2(1.0, 0.5), 1e-14);
    EXPECT_NEAR(p->startAngle(), kPi / 4.0, 1e-14);
    EXPECT_FALSE(p->isClosed());
    // The polar angle of the start point is the start angle.
    p->getStartPoint(at);
    EXPECT_NEAR(std::atan2(at.y, at.x), kPi / 4.0, 1e-14);
    double t = 0.0;
    ASSERT_EQ(p->getParamAtPoint(at, t), eOk);
    EXPECT_NEAR(t, s, 1e-9);
    // The point lies on the full ellipse at parameter 0, but this arc runs from about 1.107 to pi.
    EXPECT_EQ(p->getParamAtPoint(WzGePoint3d(2.0, 0.0, 0.0), t), eInvalidInput);  // outside the arc
    // Distances: the quarter from pi/2 to pi of an ellipse (a = 2, b = 1).
    double dPi2 = 0.0, dPi = 0.0, back = 0.0;
    // Distances count from the start of the arc, so the difference of the two cancels the stretch
    // before pi/2 and leaves one quarter.
    ASSERT_EQ(p->getDistAtParam(kPi / 2.0, dPi2), eOk);
    ASSERT_EQ(p->getDistAtParam(kPi, dPi), eOk);
    EXPECT_NEAR(dPi - dPi2, 2.4221120551, 1e-8);  // complete elliptic integral, quarter
    ASSERT_EQ(p->getParamAtDist(dPi2, back), eOk);
    EXPECT_NEAR(back, kPi / 2.0, 1e-6);
    // Equal angles give the full ellipse.
    p->set(WzGePoint3d(0.0, 0.0, 0.0), WzGeVector3d(0.0, 0.0, 1.0), WzGeVector3d(2.0, 0.0, 0.0), 0.5, 1.0, 1.0);
    EXPECT_TRUE(p->isClosed());
}

TEST_F(CurveTest, EllipseSetRefusesBadDefinitions)
{
    // The first three cases break the ratio: above 1, too close to 0, and NaN, which fails every
    // ordinary comparison and so needs a check that catches it. The others have a major axis or a
    // normal that is too short, or a normal not perpendicular to the major axis (dot product 0.4).
    WzDbEllipsePtr p = make<WzDbEllipse>();
    const WzGeVector3d n(0.0, 0.0, 1.0), m(3.0, 4.0, 0.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        WzGeVector3d normal, major;
        double ratio;
    } cases[] = {{n, m, 1.01}, {n, m, 1e-7}, {n, m, nan}, {n, WzGeVector3d(1e-7, 0.0, 0.0), 0.5},
                 {WzGeVector3d(0.0, 0.0, 1e-7), m, 0.5}, {WzGeVector3d(0.0, 0.1, 1.0), m, 0.5}};
    for (const Case& c : cases)
        EXPECT_EQ(thrownCode([&] { p->set(WzGePoint3d(), c.normal, c.major, c.ratio); }), eInvalidInput);
    EXPECT_NEAR(p->radiusRatio(), 1.0, 1e-15);  // unchanged: the unit circle
}

TEST_F(CurveTest, EllipseDwgRangeRuleErasesOutsideRecovery)
{
    // The fields must be written in the order they are read: centre, major axis, normal, ratio,
    // start and end. The last two are parameters, not angles, which is why 0.5 and 2.0 come back
    // exactly.
    const auto record = [&](double ratio) {
        return handMade(WzDbFiler::FileFiler, 23, [&](KindDwgFiler& w) {
            w.writePoint3d(WzGePoint3d(1.0, 2.0, 3.0));
            w.writeVector3d(WzGeVector3d(0.0, 4.0, 0.0));
            w.writeVector3d(WzGeVector3d(0.0, 0.0, 1.0));
            w.writeDouble(ratio);
            w.writeDouble(0.5);
            w.writeDouble(2.0);
        });
    };
    WzDbEllipsePtr p = make<WzDbEllipse>();
    ASSERT_EQ(readDwg(p.get(), record(0.25), WzDbFiler::FileFiler, 23), eOk);
    EXPECT_TRUE(near3(p->majorAxis(), WzGeVector3d(0.0, 4.0, 0.0)));
    EXPECT_NEAR(p->radiusRatio(), 0.25, 1e-15);
    // The minor axis is derived as normal x major axis x ratio: (0,0,1) x (0,4,0) is (-4,0,0), and
    // a quarter of that is (-1,0,0).
    EXPECT_TRUE(near3(p->minorAxis(), WzGeVector3d(-1.0, 0.0, 0.0)));
    double s = 0.0, e = 0.0;
    p->getStartParam(s);
    p->getEndParam(e);
    EXPECT_EQ(s, 0.5);
    EXPECT_EQ(e, 2.0);
    WzDbEllipsePtr q = make<WzDbEllipse>();
    // The id is taken before the read, because the failed read erases the object and the id is
    // then asked for its state.
    const WzDbObjectId qId = q->objectId();
    EXPECT_EQ(readDwg(q.get(), record(2.0), WzDbFiler::FileFiler, 23), eObjectImproperlyRead);
    EXPECT_TRUE(qId.isErased());
    // Round trips of every kind keep the definition.
    for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
    {
        WzDbEllipsePtr r = make<WzDbEllipse>();
        ASSERT_EQ(readDwg(r.get(), dwgBytes(p.get(), kind, 27), kind, 27), eOk);
        EXPECT_TRUE(near3(r->majorAxis(), p->majorAxis()));
        EXPECT_EQ(r->radiusRatio(), p->radiusRatio());
    }
}

TEST_F(CurveTest, EllipseDxfNegativeRatioAndRange)
{
    // A negative ratio is made positive by reversing the normal, which keeps the minor axis at
    // (0,-1,0) and so the direction of travel along the arc.
    WzDbEllipsePtr p = make<WzDbEllipse>();
    ASSERT_EQ(readDxf(p.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbEllipse\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n"
                               "40\n-0.5\n41\n0\n42\n1\n"),
              eOk);
    EXPECT_NEAR(p->radiusRatio(), 0.5, 1e-15);
    EXPECT_TRUE(near3(p->normal(), WzGeVector3d(0.0, 0.0, -1.0)));
    // A ratio of 2 makes the DXF read throw, where the DWG read returns an error status.
    WzDbEllipsePtr q = make<WzDbEllipse>();
    EXPECT_EQ(thrownCode([&] {
                  readDxf(q.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbEllipse\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n"
                                   "40\n2\n");
              }),
              eInvalidInput);
    const std::string out = writtenDxf(p.get());
    ASSERT_EQ(groupValues(out, 40).size(), 1u);
    EXPECT_EQ(groupValues(out, 210).size(), 1u);
    EXPECT_TRUE(groupValues(writtenDxf(p.get(), 16), 40).empty());
}

TEST_F(CurveTest, EllipseTransformKeepsPrincipalAxes)
{
    WzDbEllipsePtr p = make<WzDbEllipse>();
    // The shear takes the axes (2,0,0) and (0,1,0) to (2,0,0) and (1,1,0), which are no longer
    // perpendicular. New axes must be found: radii of about 2.288 and 0.874, a ratio of about
    // 0.382.
    p->set(WzGePoint3d(1.0, 1.0, 0.0), WzGeVector3d(0.0, 0.0, 1.0), WzGeVector3d(2.0, 0.0, 0.0), 0.5);
    // A shear: the axes of the image are perpendicular again.
    WzGeMatrix3d shear;
    shear(0, 1) = 1.0;
    ASSERT_EQ(p->transformBy(shear), eOk);
    EXPECT_NEAR(p->majorAxis().dotProduct(p->minorAxis()), 0.0, 1e-9);
    EXPECT_LE(p->radiusRatio(), 1.0 + 1e-10);
    // Area is kept by a shear: pi a b.
    double area = 0.0;
    ASSERT_EQ(p->getArea(area), eOk);
    EXPECT_NEAR(area, 2.0 * kPi, 1e-9);
    // A matrix taking both axes to zero throws 5.
    WzGeMatrix3d zero;
    zero(0, 0) = zero(1, 1) = zero(2, 2) = 0.0;
    EXPECT_EQ(thrownCode([&] { p->transformBy(zero); }), eInvalidInput);
    // The ellipse can still be drawn after the refused transform, as a single elliptical arc.
    RecordingWorldDraw wd;
    EXPECT_TRUE(p->worldDraw(&wd));
    ASSERT_EQ(wd.geometry_.prims.size(), 1u);
    EXPECT_EQ(wd.geometry_.prims[0].kind, "ellipArc");
    EXPECT_EQ(wd.geometry_.prims[0].arcType, 0);
}

TEST_F(CurveTest, EllipseAuditFindsZeroRadiusAndDegenerateSweep)
{
    WzDbEllipsePtr p = make<WzDbEllipse>();
    const WzDbObjectId id = p->objectId();
    // The implementation's arc is changed directly, since set would refuse such a ratio. The major
    // radius is still 1, so a minor radius of 3 gives the ratio 3.
    auto* pImpl = static_cast<WzDbEllipseImpl*>(WzDbObjectImpl::getImpl(p.get()));
    pImpl->m_arc.setMinorRadius(3.0);  // ratio 3
    pImpl->m_arc.setAngles(1.0, 1.0 + 1e-8);
    WzDbAuditInfo audit;
    audit.setFixErrors(true);
    p->audit(&audit);
    // The ratio and the sweep of 1e-8 are counted as separate errors, and with fixing on the
    // ellipse ends up erased.
    EXPECT_EQ(audit.errorCount(), 2);
    EXPECT_TRUE(id.isErased());
}
} // namespace curve_test
