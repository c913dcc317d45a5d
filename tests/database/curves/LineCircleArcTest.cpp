// Line, circle and arc: the curve operations against closed forms, the
// planar part, transforms and copies, DWG records of every version form and
// filer kind, DXF and R12 groups, hostile values, and what each draws.

#include "CurveFixture.h"

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/surfaces/WzGePlane.h"

namespace curve_test
{
// --- line ------------------------------------------------------------------------------------------

TEST_F(CurveTest, LineParametersAreDistancesAlongTheSegment)
{
    // An arbitrary direction: (3, 4, 12) has length 13.
    WzDbLinePtr p = make<WzDbLine>();
    p->setStartPoint(WzGePoint3d(1.0, -2.0, 0.5));
    p->setEndPoint(WzGePoint3d(4.0, 2.0, 12.5));
    double end = 0.0;
    ASSERT_EQ(p->getEndParam(end), eOk);
    // The squares 9 + 16 + 144 add up to 169, so the length is 13 and the end parameter with it.
    EXPECT_DOUBLE_EQ(end, 13.0);
    WzGePoint3d at;
    EXPECT_EQ(p->getPointAtParam(6.5, at), eOk);
    EXPECT_TRUE(near3(at, WzGePoint3d(2.5, 0.0, 6.5)));
    // Beyond the end: the extrapolated point with 5.
    EXPECT_EQ(p->getPointAtParam(26.0, at), eInvalidInput);
    // Parameter 26 is twice the length, so the point is the start plus 2 x (3, 4, 12). The output
    // is filled in even though the call reports an error.
    EXPECT_TRUE(near3(at, WzGePoint3d(7.0, 6.0, 24.5)));
    double t = 0.0;
    // The point overshoots the end by 1e-11, which is within tolerance. The answer is then exactly
    // the end parameter, hence the plain equality.
    EXPECT_EQ(p->getParamAtPoint(WzGePoint3d(4.0 + 1e-11, 2.0, 12.5), t), eOk);
    EXPECT_EQ(t, 13.0);  // clamped
    EXPECT_EQ(p->getParamAtPoint(WzGePoint3d(1.0, -1.0, 0.5), t), eInvalidInput);  // off the line
    double d = 0.0;
    EXPECT_EQ(p->getDistAtPoint(WzGePoint3d(2.5, 0.0, 6.5), d), eOk);
    EXPECT_NEAR(d, 6.5, 1e-12);
    WzGeVector3d v;
    EXPECT_EQ(p->getFirstDeriv(3.0, v), eOk);
    // The derivative is the whole vector from start to end, of length 13, and not a unit vector.
    EXPECT_TRUE(near3(v, WzGeVector3d(3.0, 4.0, 12.0)));
    EXPECT_FALSE(p->isClosed());
    // q refers to the same line as p, so both reversals act on p. The second one restores it for
    // the offset call below.
    WzDbLinePtr q = p;
    ASSERT_EQ(q->reverseCurve(), eOk);
    ASSERT_EQ(q->reverseCurve(), eOk);
    EXPECT_TRUE(near3(q->startPoint(), WzGePoint3d(1.0, -2.0, 0.5)));
    WzArray<WzRxObjectPtr> offsets;
    EXPECT_EQ(p->getOffsetCurves(1.0, offsets), eNotImplementedYet);
}

TEST_F(CurveTest, DegenerateLineAnswersDegenerateGeometry)
{
    WzDbLinePtr p = make<WzDbLine>();
    p->setStartPoint(WzGePoint3d(2.0, 2.0, 2.0));
    p->setEndPoint(WzGePoint3d(2.0, 2.0, 2.0));
    WzGePoint3d at;
    double t = 0.0;
    // Parameter 0 lies within the range of any line, so the error comes from the missing direction
    // and not from the parameter.
    EXPECT_EQ(p->getPointAtParam(0.0, at), eDegenerateGeometry);
    EXPECT_EQ(p->getParamAtPoint(at, t), eDegenerateGeometry);
    WzGeCurve3d* pCurve = nullptr;
    // A different code from the two calls above, and the output pointer must stay null so that a
    // caller has nothing to free.
    EXPECT_EQ(p->getGeCurve(pCurve), eInvalidInput);
    EXPECT_EQ(pCurve, nullptr);
    EXPECT_TRUE(p->isClosed() == false);
}

TEST_F(CurveTest, LineGeCurveRoundTripAndWrongKind)
{
    WzDbLinePtr p = make<WzDbLine>();
    p->setStartPoint(WzGePoint3d(0.0, 0.0, 0.0));
    p->setEndPoint(WzGePoint3d(0.0, 3.0, 4.0));
    WzGeCurve3d* pCurve = nullptr;
    ASSERT_EQ(p->getGeCurve(pCurve), eOk);
    // The caller owns the curve that getGeCurve returns. Taking it over at once frees it even if a
    // later ASSERT leaves the test.
    std::unique_ptr<WzGeCurve3d> owned(pCurve);
    EXPECT_TRUE(near3(static_cast<WzGeLineSeg3d*>(pCurve)->endPoint(), WzGePoint3d(0.0, 3.0, 4.0)));
    WzDbLinePtr q = make<WzDbLine>();
    ASSERT_EQ(q->setFromGeCurve(*pCurve), eOk);
    EXPECT_TRUE(near3(q->endPoint(), WzGePoint3d(0.0, 3.0, 4.0)));
    // The segment runs along (0, 0.6, 0.8). A new line's normal (0, 0, 1) would give 0.8 here, so
    // a perpendicular one must have been chosen.
    EXPECT_NEAR(q->normal().dotProduct(WzGeVector3d(0.0, 0.6, 0.8)), 0.0, 1e-12);
    // An arc cannot become a line; the kind of the given curve is checked.
    EXPECT_EQ(q->setFromGeCurve(WzGeCircArc3d(WzGePoint3d(), WzGeVector3d(0.0, 0.0, 1.0), 1.0)), eWrongObjectType);
}

TEST_F(CurveTest, ArcFromAGeometryArcWithTheOppositeNormalKeepsItsPoints)
{
    // Arcs about -n given with n: the arc runs the other way round about n,
    // through the same points, whatever its reference direction.
    struct Case
    {
        WzGeVector3d normal, refVec;
        double start, end;
    };
    // The cases take the world axes, a turned reference direction, a tilted plane with an arc of 3
    // radians, and a normal that is almost but not quite z.
    const Case cases[] = {{{0, 0, 1}, {1, 0, 0}, 0.2, 1.4},
                          {{0, 0, 1}, {0.6, -0.8, 0}, 0.0, 2.5},
                          {{1.0 / 3, 2.0 / 3, 2.0 / 3}, {2.0 / 3, 1.0 / 3, -2.0 / 3}, 1.0, 4.0},
                          {{0.001, 0, 1}, {0, 1, 0}, 3.0, 3.5}};
    for (const Case& c : cases)
    {
        const WzGeVector3d n = c.normal / c.normal.length();
        // Removes the part of refVec that lies along n. The four cases are perpendicular already;
        // the step keeps a new case valid that is not.
        WzGeVector3d ref = c.refVec - n * c.refVec.dotProduct(n);
        ref = ref / ref.length();
        const WzGeCircArc3d geArc(WzGePoint3d(1, -2, 3), -n, ref, 2.5, c.start, c.end);
        WzDbArcPtr p = make<WzDbArc>();
        // The second argument asks for the normal n, although the geometry arc turns about -n.
        ASSERT_EQ(p->setFromGeCurve(geArc, &n), eOk);
        EXPECT_TRUE(p->normal().isEqualTo(n));
        WzGePoint3d s, e, mid;
        ASSERT_EQ(p->getStartPoint(s), eOk);
        ASSERT_EQ(p->getEndPoint(e), eOk);
        // An arc runs counterclockwise about its normal, so seen about n the ends change places.
        EXPECT_TRUE(near3(s, geArc.endPoint()));
        EXPECT_TRUE(near3(e, geArc.startPoint()));
        double a = 0.0, b = 0.0;
        ASSERT_EQ(p->getStartParam(a), eOk);
        ASSERT_EQ(p->getEndParam(b), eOk);
        // The ends alone would also fit the other part of the circle. The middle point tells the
        // two arcs apart.
        ASSERT_EQ(p->getPointAtParam((a + b) / 2.0, mid), eOk);
        EXPECT_TRUE(near3(mid, geArc.evalPoint((c.start + c.end) / 2.0)));
    }
}

TEST_F(CurveTest, PlanarPartNormalAndThicknessUnderTransforms)
{
    WzDbLinePtr p = make<WzDbLine>();
    // A vector this short has no usable direction. The setter throws, and the old normal must
    // still be there.
    EXPECT_EQ(thrownCode([&] { p->setNormal(WzGeVector3d(0.0, 0.0, 1e-12)); }), eInvalidInput);
    EXPECT_EQ(p->normal(), WzGeVector3d(0.0, 0.0, 1.0));
    p->setNormal(WzGeVector3d(0.0, 0.0, 2.0));
    EXPECT_EQ(p->normal(), WzGeVector3d(0.0, 0.0, 1.0));
    p->setThickness(1.5);
    WzGeMatrix3d scale;
    scale.setToScaling(2.0);
    ASSERT_EQ(p->transformBy(scale), eOk);
    // The thickness follows the scale along the normal: 1.5 x 2 = 3.
    EXPECT_DOUBLE_EQ(p->thickness(), 3.0);
    EXPECT_NEAR(p->normal().length(), 1.0, 1e-15);
    // A matrix that flattens z: the normal stays, the thickness becomes 0.
    WzGeMatrix3d flatten;
    // A new matrix is the identity, so clearing this one element is enough to flatten z.
    flatten(2, 2) = 0.0;
    ASSERT_EQ(p->transformBy(flatten), eOk);
    // The matrix takes (0, 0, 1) to the zero vector, which offers no new direction; the thickness
    // becomes 3 x 0 = 0.
    EXPECT_EQ(p->normal(), WzGeVector3d(0.0, 0.0, 1.0));
    EXPECT_EQ(p->thickness(), 0.0);
}

TEST_F(CurveTest, LineExtentsIncludeTheThicknessSweep)
{
    WzDbLinePtr p = make<WzDbLine>();
    p->setStartPoint(WzGePoint3d(-1.0, 2.0, 0.0));
    p->setEndPoint(WzGePoint3d(3.0, -4.0, 1.0));
    // The sweep goes down along the normal (0, 0, 1). The ends at z 0 and 1 gain copies at -2 and
    // -1, so the box runs from -2 to 1.
    p->setThickness(-2.0);
    WzGeExtents3d ext;
    ASSERT_EQ(p->getGeomExtents(ext), eOk);
    EXPECT_TRUE(near3(ext.minPoint(), WzGePoint3d(-1.0, -4.0, -2.0)));
    EXPECT_TRUE(near3(ext.maxPoint(), WzGePoint3d(3.0, 2.0, 1.0)));
}

// The version forms of the DWG line: the compact form of file filers from
// version 22 on, the plain one for older versions and every other kind.
TEST_F(CurveTest, LineDwgRecordsRoundTripInEveryForm)
{
    // Versions 19 and 21 take the plain form, the file filers from 23 on the compact one. The last
    // two have high versions and still use the plain form because of their kind.
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
    } cases[] = {{WzDbFiler::FileFiler, 19}, {WzDbFiler::FileFiler, 21}, {WzDbFiler::FileFiler, 23},
                 {WzDbFiler::FileFiler, 27}, {WzDbFiler::FileFiler, 33}, {WzDbFiler::CopyFiler, 23},
                 {WzDbFiler::UndoFiler, 33}};
    for (const Case& c : cases)
    {
        WzDbLinePtr p = make<WzDbLine>();
        p->setStartPoint(WzGePoint3d(1.25, -7.0, 3.0));
        // The x equals that of the start, while y and z differ. The compact form thus meets both
        // an end value equal to its default and others that are not.
        p->setEndPoint(WzGePoint3d(1.25, 9.5, -3.0));
        p->setThickness(0.75);
        // Thickness and normal are both away from their defaults, so they have to be written out
        // in full.
        p->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
        WzDbLinePtr q = make<WzDbLine>();
        ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), c.kind, c.version), c.kind, c.version), eOk) << c.version;
        EXPECT_EQ(q->startPoint(), p->startPoint()) << c.version;
        EXPECT_EQ(q->endPoint(), p->endPoint());
        EXPECT_EQ(q->thickness(), 0.75);
        EXPECT_TRUE(near3(q->normal(), WzGeVector3d(0.0, 0.6, 0.8), 1e-15));
    }
}

TEST_F(CurveTest, CompactLineWritesDefaultsAsTwoBits)
{
    WzDbLinePtr p = make<WzDbLine>();
    p->setStartPoint(WzGePoint3d(1.0, 2.0, 0.0));
    p->setEndPoint(WzGePoint3d(1.0, 5.0, 0.0));
    const WzUInt8Array written = dwgBytes(p.get(), WzDbFiler::FileFiler, 23);
    const WzUInt8Array expected = handMade(WzDbFiler::FileFiler, 23, [](KindDwgFiler& w) {
        w.writeBool(true);  // both z are 0
        // The compact form goes axis by axis, start before end, so that the end coordinate can be
        // written with the start as its default.
        w.writeRawDouble(1.0);
        w.writeDoubleWithDefault(1.0, 1.0);  // the default: two bits
        w.writeRawDouble(2.0);
        // 5 differs from its default 2, so this one takes more than the two bits.
        w.writeDoubleWithDefault(5.0, 2.0);
        w.writeBool(true);  // thickness 0
        w.writeBool(true);  // extrusion (0, 0, 1)
    });
    EXPECT_EQ(written, expected);
}

TEST_F(CurveTest, HostileLineRecordsGiveFiniteLinesOrImproperlyRead)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The bit stream reads a NaN raw double as 0: the line stays finite.
    const WzUInt8Array withNan = handMade(WzDbFiler::FileFiler, 23, [&](KindDwgFiler& w) {
        w.writeBool(true);
        w.writeRawDouble(nan);
        // The default is 0 and not NaN because the reader uses the start x it has just read, and
        // that arrives as 0.
        w.writeDoubleWithDefault(1.0, 0.0);
        w.writeRawDouble(2.0);
        w.writeDoubleWithDefault(5.0, 2.0);
        w.writeBool(true);
        w.writeBool(true);
    });
    WzDbLinePtr q = make<WzDbLine>();
    ASSERT_EQ(readDwg(q.get(), withNan, WzDbFiler::FileFiler, 23), eOk);
    EXPECT_EQ(q->startPoint(), WzGePoint3d(0.0, 2.0, 0.0));
    // A record cut short: 83, the line unchanged.
    const WzUInt8Array cut = handMade(WzDbFiler::FileFiler, 23, [](KindDwgFiler& w) {
        // The false bit announces z values, but the record ends after a single double.
        w.writeBool(false);
        w.writeRawDouble(1.0);
    });
    EXPECT_EQ(thrownCode([&] { readDwg(q.get(), cut, WzDbFiler::FileFiler, 23); }), eObjectImproperlyRead);
    // The point from the previous read is still there; the 1.0 that could be read from the short
    // record was not stored.
    EXPECT_EQ(q->startPoint(), WzGePoint3d(0.0, 2.0, 0.0));
}

TEST_F(CurveTest, LineDxfGroups)
{
    WzDbLinePtr p = make<WzDbLine>();
    ASSERT_EQ(readDxf(p.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbLine\n39\n2.5\n10\n1\n20\n2\n30\n3\n"
                               "210\n0\n220\n0\n230\n-4\n"),
              eOk);
    EXPECT_EQ(p->startPoint(), WzGePoint3d(1.0, 2.0, 3.0));
    EXPECT_EQ(p->endPoint(), WzGePoint3d(0.0, 0.0, 0.0));  // no 11: the origin
    EXPECT_EQ(p->thickness(), 2.5);
    // The extrusion (0, 0, -4) from the file is brought to unit length.
    EXPECT_EQ(p->normal(), WzGeVector3d(0.0, 0.0, -1.0));
    const std::string out = writtenDxf(p.get());
    EXPECT_EQ(groupValues(out, 39).size(), 1u);
    EXPECT_EQ(groupValues(out, 230).size(), 1u);
    // Without the subclass marker nothing of the line changes.
    WzDbLinePtr q = make<WzDbLine>();
    // A start point that the groups below do not contain, so a change to it would be noticed.
    q->setStartPoint(WzGePoint3d(9.0, 9.0, 9.0));
    ASSERT_EQ(readDxf(q.get(), "100\nAcDbEntity\n8\n0\n10\n1\n20\n2\n30\n3\n"), eOk);
    EXPECT_EQ(q->startPoint(), WzGePoint3d(9.0, 9.0, 9.0));
}

TEST_F(CurveTest, R12LineElevationOnlyWithoutZGroups)
{
    WzDbLinePtr p = make<WzDbLine>();
    ASSERT_EQ(readDxf(p.get(), "8\n0\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n38\n7\n", 12), eOk);
    // Group 30 gives the start its z. One z group is enough to switch off the elevation 7 for both
    // ends, so the end, which has none, falls to 0.
    EXPECT_EQ(p->startPoint(), WzGePoint3d(1.0, 2.0, 3.0));
    EXPECT_EQ(p->endPoint(), WzGePoint3d(4.0, 5.0, 0.0));
    WzDbLinePtr q = make<WzDbLine>();
    ASSERT_EQ(readDxf(q.get(), "8\n0\n10\n1\n20\n2\n11\n4\n21\n5\n38\n7\n", 12), eOk);
    // With neither 30 nor 31 present, group 38 supplies the z of both ends.
    EXPECT_EQ(q->startPoint(), WzGePoint3d(1.0, 2.0, 7.0));
    EXPECT_EQ(q->endPoint(), WzGePoint3d(4.0, 5.0, 7.0));
    // Versions below 12 write 2D points.
    const std::string old = writtenDxf(q.get(), 11);
    EXPECT_TRUE(groupValues(old, 30).empty());
    // Version 12 is the first to write z, and writes it once for the start point.
    EXPECT_EQ(groupValues(writtenDxf(q.get(), 12), 30).size(), 1u);
}

TEST_F(CurveTest, LineDrawsOneTwoPointPolyline)
{
    WzDbLinePtr p = make<WzDbLine>();
    p->setStartPoint(WzGePoint3d(1.0, 2.0, 3.0));
    p->setEndPoint(WzGePoint3d(-4.0, 5.0, 6.0));
    // A normal that differs from the default, to show that the line hands its own normal to the
    // drawing call.
    p->setNormal(WzGeVector3d(1.0, 0.0, 0.0));
    RecordingWorldDraw wd;
    EXPECT_TRUE(p->worldDraw(&wd));
    ASSERT_EQ(wd.geometry_.prims.size(), 1u);
    const Primitive& prim = wd.geometry_.prims[0];
    EXPECT_EQ(prim.kind, "polyline");
    ASSERT_EQ(prim.points.size(), 2u);
    EXPECT_EQ(prim.points[1], WzGePoint3d(-4.0, 5.0, 6.0));
    EXPECT_EQ(prim.normal, WzGeVector3d(1.0, 0.0, 0.0));
}

// --- circle -----------------------------------------------------------------------------------------

TEST_F(CurveTest, CircleOperationsFollowTheEntityAxes)
{
    WzDbCirclePtr p = make<WzDbCircle>();
    p->setCenter(WzGePoint3d(1.0, 2.0, 3.0));
    p->setRadius(2.0);
    WzGePoint3d at;
    ASSERT_EQ(p->getStartPoint(at), eOk);
    // Parameter 0 lies on the entity x axis, which is the world x axis for the normal (0, 0, 1): 1
    // + 2 = 3.
    EXPECT_TRUE(near3(at, WzGePoint3d(3.0, 2.0, 3.0)));
    ASSERT_EQ(p->getPointAtParam(kPi / 2.0, at), eOk);
    EXPECT_TRUE(near3(at, WzGePoint3d(1.0, 4.0, 3.0)));
    double t = 0.0;
    ASSERT_EQ(p->getParamAtPoint(WzGePoint3d(1.0, 0.0, 3.0), t), eOk);
    // The point lies straight below the centre. The answer is 3 pi / 2 and not -pi / 2, as
    // parameters run from 0 to 2 pi.
    EXPECT_NEAR(t, 3.0 * kPi / 2.0, 1e-14);
    EXPECT_EQ(p->getParamAtPoint(WzGePoint3d(1.0, 0.0, 4.0), t), eInvalidInput);  // off the plane
    EXPECT_EQ(p->getParamAtPoint(WzGePoint3d(1.0, 2.0, 3.0), t), eInvalidInput);  // on the axis
    double area = 0.0;
    ASSERT_EQ(p->getArea(area), eOk);
    EXPECT_DOUBLE_EQ(area, 4.0 * kPi);
    EXPECT_EQ(p->reverseCurve(), eNotImplementedYet);
    // Normal (0, 0, -1): the entity x axis is (-1, 0, 0).
    p->setNormal(WzGeVector3d(0.0, 0.0, -1.0));
    ASSERT_EQ(p->getStartPoint(at), eOk);
    // The centre is held in world coordinates and does not move with the normal; the start is at 1
    // - 2 = -1.
    EXPECT_TRUE(near3(at, WzGePoint3d(-1.0, 2.0, 3.0)));
    // A tilted normal: every point lies at the radius in the plane.
    p->setNormal(WzGeVector3d(1.0, -2.0, 2.0));
    for (double a : {0.3, 1.7, 4.0})
    {
        ASSERT_EQ(p->getPointAtParam(a, at), eOk);
        EXPECT_NEAR(at.distanceTo(WzGePoint3d(1.0, 2.0, 3.0)), 2.0, 1e-12);
        EXPECT_NEAR((at - WzGePoint3d(1.0, 2.0, 3.0)).dotProduct(p->normal()), 0.0, 1e-12);
        ASSERT_EQ(p->getParamAtPoint(at, t), eOk);
        // The way from parameter to point and back must return the same angle, also past pi.
        EXPECT_NEAR(t, a, 1e-12);
        WzGeVector3d d1;
        ASSERT_EQ(p->getFirstDeriv(a, d1), eOk);
        EXPECT_NEAR(d1.dotProduct(at - WzGePoint3d(1.0, 2.0, 3.0)), 0.0, 1e-12);
    }
}

TEST_F(CurveTest, CircleTransformsAndCopies)
{
    WzDbCirclePtr p = make<WzDbCircle>();
    p->setCenter(WzGePoint3d(1.0, 1.0, 0.0));
    p->setRadius(2.0);
    WzGeMatrix3d stretch;
    // The identity with x doubled, which turns a circle into an ellipse.
    stretch(0, 0) = 2.0;
    EXPECT_EQ(p->transformBy(stretch), eCannotTransformByNonUniformScaling);
    EXPECT_EQ(p->radius(), 2.0);
    WzDbEntityPtr pCopy;
    ASSERT_EQ(p->getTransformedCopy(stretch, pCopy), eOk);
    WzDbEllipsePtr pEllipse = tryCast<WzDbEllipse>(pCopy.get());
    ASSERT_TRUE(pEllipse);
    // The radius 2 becomes 4 along x and stays 2 along y, so the ratio is 0.5. The centre (1, 1,
    // 0) moves to (2, 1, 0).
    EXPECT_TRUE(near3(pEllipse->majorAxis(), WzGeVector3d(4.0, 0.0, 0.0)));
    EXPECT_NEAR(pEllipse->radiusRatio(), 0.5, 1e-12);
    EXPECT_TRUE(pEllipse->isClosed());
    EXPECT_TRUE(near3(pEllipse->center(), WzGePoint3d(2.0, 1.0, 0.0)));
    // Too small for an ellipse: a zero-length line at the moved centre.
    p->setRadius(1e-7);
    // The call succeeds here too, so a caller has to look at the class of the copy and cannot
    // count on an ellipse.
    ASSERT_EQ(p->getTransformedCopy(stretch, pCopy), eOk);
    WzDbLinePtr pLine = tryCast<WzDbLine>(pCopy.get());
    ASSERT_TRUE(pLine);
    EXPECT_TRUE(near3(pLine->startPoint(), WzGePoint3d(2.0, 1.0, 0.0)));
    EXPECT_EQ(pLine->startPoint(), pLine->endPoint());
    // A rotation keeps a circle.
    ASSERT_EQ(p->transformBy(WzGeMatrix3d::rotation(0.7, WzGeVector3d(1.0, 1.0, 0.0))), eOk);
    // With a radius of 1e-7 the usual tolerance of 1e-12 would be loose; 1e-20 asks for thirteen
    // digits.
    EXPECT_NEAR(p->radius(), 1e-7, 1e-20);
}

TEST_F(CurveTest, CircleRadiusSignByFormat)
{
    // DWG keeps no negative radius; DXF keeps what it reads.
    WzDbCirclePtr p = make<WzDbCircle>();
    // The record is put together by hand, with centre and radius followed by two bits for the
    // default thickness and extrusion. This allows a negative radius to be filed.
    const WzUInt8Array bytes = handMade(WzDbFiler::FileFiler, 23, [](KindDwgFiler& w) {
        w.writePoint3d(WzGePoint3d(1.0, 2.0, 3.0));
        w.writeDouble(-5.0);
        w.writeBool(true);
        w.writeBool(true);
    });
    ASSERT_EQ(readDwg(p.get(), bytes, WzDbFiler::FileFiler, 23), eOk);
    EXPECT_EQ(p->radius(), 0.0);
    WzDbCirclePtr q = make<WzDbCircle>();
    ASSERT_EQ(readDxf(q.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n2\n20\n0\n30\n0\n40\n-5\n"
                               "210\n0\n220\n0\n230\n-1\n"),
              eOk);
    // The sign survives the DXF read, where the DWG read above turned -5 into 0.
    EXPECT_EQ(q->radius(), -5.0);
    EXPECT_EQ(q->center(), WzGePoint3d(-2.0, 0.0, 0.0));  // the ECS centre taken to world
    // Curve operations with a negative radius stay finite.
    WzGePoint3d at;
    ASSERT_EQ(q->getPointAtParam(1.0, at), eOk);
    // The distance uses the size of the radius, and the area below squares it, so the sign affects
    // neither.
    EXPECT_NEAR(at.distanceTo(q->center()), 5.0, 1e-12);
    double area = 0.0;
    ASSERT_EQ(q->getArea(area), eOk);
    EXPECT_DOUBLE_EQ(area, 25.0 * kPi);
    RecordingWorldDraw wd;
    EXPECT_TRUE(q->worldDraw(&wd));
    ASSERT_EQ(wd.geometry_.prims.size(), 1u);
    EXPECT_EQ(wd.geometry_.prims[0].kind, "circle");
    // Drawing passes the radius on with its sign.
    EXPECT_EQ(wd.geometry_.prims[0].radius, -5.0);
}

TEST_F(CurveTest, CircleDwgCentreIsFiledInEntityCoordinates)
{
    // The versions lie on both sides of 22, where the line changes its form.
    for (int version : {19, 21, 23, 27, 33})
    {
        WzDbCirclePtr p = make<WzDbCircle>();
        // With a tilted normal, entity and world coordinates differ, so a centre that was
        // converted in one direction only would not come back.
        p->setNormal(WzGeVector3d(0.0, -0.6, 0.8));
        p->setCenter(WzGePoint3d(3.0, -1.0, 2.0));
        p->setRadius(1.5);
        p->setThickness(0.25);
        WzDbCirclePtr q = make<WzDbCircle>();
        ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::FileFiler, version), WzDbFiler::FileFiler, version),
                  eOk);
        EXPECT_TRUE(near3(q->center(), p->center(), 1e-12)) << version;
        EXPECT_EQ(q->radius(), 1.5);
        EXPECT_EQ(q->thickness(), 0.25);
    }
    // The extrusion (0, 0, -3) is written after a 0 bit as (0, 0, -1).
    WzDbCirclePtr p = make<WzDbCircle>();
    // Written straight into the field, because setNormal would bring the vector to unit length
    // first.
    static_cast<WzDbCircleImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_normal = WzGeVector3d(0.0, 0.0, -3.0);
    const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, 23);
    const WzUInt8Array expected = handMade(WzDbFiler::FileFiler, 23, [](KindDwgFiler& w) {
        w.writePoint3d(WzGePoint3d(0.0, 0.0, 0.0));
        w.writeDouble(0.0);
        w.writeBool(true);
        w.writeBool(false);
        w.writeVector3d(WzGeVector3d(0.0, 0.0, -1.0));
    });
    EXPECT_EQ(bytes, expected);
}

// --- arc --------------------------------------------------------------------------------------------

TEST_F(CurveTest, ArcParametersAcrossTheZeroAngle)
{
    WzDbArcPtr p = make<WzDbArc>();
    p->setRadius(1.0);
    p->setStartAngle(3.0 * kPi / 2.0);
    p->setEndAngle(kPi / 2.0);
    double e = 0.0;
    ASSERT_EQ(p->getEndParam(e), eOk);
    // The end angle pi / 2 is below the start 3 pi / 2, so a full turn is added and the parameters
    // run from 1.5 pi to 2.5 pi.
    EXPECT_NEAR(e, 5.0 * kPi / 2.0, 1e-14);
    WzGePoint3d at;
    // pi / 4 is below the start parameter but names a point on the arc, so it is accepted. pi,
    // tried next, falls in the open half and is not.
    ASSERT_EQ(p->getPointAtParam(kPi / 4.0, at), eOk);
    EXPECT_TRUE(near3(at, WzGePoint3d(std::cos(kPi / 4.0), std::sin(kPi / 4.0), 0.0), 1e-14));
    EXPECT_EQ(p->getPointAtParam(kPi, at), eInvalidInput);
    double t = 0.0;
    ASSERT_EQ(p->getParamAtPoint(WzGePoint3d(1.0, 0.0, 0.0), t), eOk);
    // The point at angle 0 is reported as 2 pi, which lies within the parameter range of this arc.
    EXPECT_NEAR(t, 2.0 * kPi, 1e-14);
    EXPECT_EQ(p->getParamAtPoint(WzGePoint3d(-1.0, 0.0, 0.0), t), eInvalidInput);
    double d = 0.0;
    // Half a circle of radius 1 is pi long, and this distance is just beyond it.
    EXPECT_EQ(p->getParamAtDist(kPi + 1e-6, d), eInvalidInput);
    RecordingWorldDraw wd;
    p->worldDraw(&wd);
    ASSERT_EQ(wd.geometry_.prims.size(), 1u);
    // The sweep handed to the drawing is the parameter range, pi, and the start vector points to 3
    // pi / 2.
    EXPECT_NEAR(wd.geometry_.prims[0].sweep, kPi, 1e-14);
    EXPECT_TRUE(near3(wd.geometry_.prims[0].startVector, WzGeVector3d(0.0, -1.0, 0.0), 1e-15));
    EXPECT_EQ(wd.geometry_.prims[0].arcType, 0);
}

TEST_F(CurveTest, ArcAngleSettersAndEqualAngles)
{
    WzDbArcPtr p = make<WzDbArc>();
    // The setters bring angles into 0 to 2 pi: -pi / 2 becomes 3 pi / 2, and 7.0 becomes about
    // 0.717.
    p->setStartAngle(-kPi / 2.0);
    EXPECT_NEAR(p->startAngle(), 3.0 * kPi / 2.0, 1e-15);
    p->setEndAngle(7.0);
    EXPECT_NEAR(p->endAngle(), 7.0 - 2.0 * kPi, 1e-15);
    p->setStartAngle(1.0);
    p->setEndAngle(1.0);
    double s = 0.0, e = 0.0;
    p->getStartParam(s);
    p->getEndParam(e);
    // Equal angles mean an arc of no extent and not a full circle. Drawing agrees, with a sweep of
    // 0.
    EXPECT_EQ(s, e);
    RecordingWorldDraw wd;
    p->worldDraw(&wd);
    EXPECT_EQ(wd.geometry_.prims[0].sweep, 0.0);
}

TEST_F(CurveTest, ArcAreaIsTheChordSegment)
{
    // A half circle of radius 3 over an arbitrary start: area 9 pi / 2.
    WzDbArcPtr p = make<WzDbArc>();
    p->setRadius(3.0);
    p->setStartAngle(0.4);
    p->setEndAngle(0.4 + kPi);
    double area = 0.0;
    ASSERT_EQ(p->getArea(area), eOk);
    // The area lies between arc and chord. Over half a circle the chord is a diameter, so it is
    // simply half the disc, 9 pi / 2.
    EXPECT_NEAR(area, 4.5 * kPi, 1e-12);
    // A quarter: r^2 (pi/2 - 1) / 2.
    p->setEndAngle(0.4 + kPi / 2.0);
    ASSERT_EQ(p->getArea(area), eOk);
    // The quarter sector less the triangle of the two radii: 9 x (1.5708 - 1) / 2, about 2.57.
    EXPECT_NEAR(area, 9.0 * (kPi / 2.0 - 1.0) / 2.0, 1e-12);
}

TEST_F(CurveTest, ArcReverseAndMirrorKeepThePoints)
{
    WzDbArcPtr p = make<WzDbArc>();
    p->setRadius(1.0);
    // The start angle is left at 0, so this is the quarter from (1, 0, 0) to (0, 1, 0).
    p->setEndAngle(kPi / 2.0);
    ASSERT_EQ(p->reverseCurve(), eOk);
    // An arc always runs counterclockwise about its normal, so it can be reversed only by turning
    // the normal over.
    EXPECT_EQ(p->normal(), WzGeVector3d(0.0, 0.0, -1.0));
    // About (0, 0, -1) the entity x axis is (-1, 0, 0). The old end (0, 1, 0) is then at pi / 2
    // and the old start (1, 0, 0) at pi.
    EXPECT_NEAR(p->startAngle(), kPi / 2.0, 1e-15);
    EXPECT_NEAR(p->endAngle(), kPi, 1e-15);
    WzGePoint3d s, e;
    p->getStartPoint(s);
    p->getEndPoint(e);
    EXPECT_TRUE(near3(s, WzGePoint3d(0.0, 1.0, 0.0), 1e-15));
    EXPECT_TRUE(near3(e, WzGePoint3d(1.0, 0.0, 0.0), 1e-15));

    WzDbArcPtr q = make<WzDbArc>();
    q->setRadius(1.0);
    q->setEndAngle(kPi / 2.0);
    WzGeMatrix3d mirror;
    mirror(0, 0) = -1.0;
    ASSERT_EQ(q->transformBy(mirror), eOk);
    // Mirroring x keeps the normal here, so start and end trade places instead: the quarter now
    // runs from (0, 1, 0) to (-1, 0, 0).
    EXPECT_TRUE(near3(q->normal(), WzGeVector3d(0.0, 0.0, 1.0)));
    EXPECT_NEAR(q->startAngle(), kPi / 2.0, 1e-14);
    EXPECT_NEAR(q->endAngle(), kPi, 1e-14);
    // A non-uniform scale: 137, and the copy is an elliptical arc over the same sweep.
    WzGeMatrix3d stretch;
    stretch(1, 1) = 3.0;
    EXPECT_EQ(q->transformBy(stretch), eCannotTransformByNonUniformScaling);
    WzDbEntityPtr pCopy;
    ASSERT_EQ(q->getTransformedCopy(stretch, pCopy), eOk);
    WzDbEllipsePtr pEllipse = tryCast<WzDbEllipse>(pCopy.get());
    ASSERT_TRUE(pEllipse);
    WzGePoint3d es, ee;
    pEllipse->getStartPoint(es);
    pEllipse->getEndPoint(ee);
    // The start (0, 1, 0) is stretched to y = 3, and the end on the x axis stays. The ellipse must
    // begin and end where the arc did.
    EXPECT_TRUE(near3(es, WzGePoint3d(0.0, 3.0, 0.0), 1e-9));
    EXPECT_TRUE(near3(ee, WzGePoint3d(-1.0, 0.0, 0.0), 1e-9));
}

TEST_F(CurveTest, ArcFilingKeepsAnglesAsRead)
{
    WzDbArcPtr p = make<WzDbArc>();
    ASSERT_EQ(readDxf(p.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n1\n20\n2\n30\n0\n40\n3\n"
                               "100\nAcDbArc\n50\n450\n51\n-90\n"),
              eOk);
    // 450 degrees is 2.5 pi. Reading does not bring the angle into one turn, as the setters do.
    EXPECT_NEAR(p->startAngle(), 2.5 * kPi, 1e-14);  // stored as read
    EXPECT_NEAR(p->endAngle(), -kPi / 2.0, 1e-14);
    double e = 0.0;
    p->getEndParam(e);
    // The end parameter is the end angle raised by full turns until it is past the start: -0.5 pi
    // + 4 pi = 3.5 pi.
    EXPECT_NEAR(e, 3.5 * kPi, 1e-12);
    for (int version : {21, 23, 33})
    {
        WzDbArcPtr q = make<WzDbArc>();
        ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::FileFiler, version), WzDbFiler::FileFiler, version),
                  eOk);
        // Compared exactly, since DWG files the angles unchanged, including those outside 0 to 2
        // pi.
        EXPECT_EQ(q->startAngle(), p->startAngle());
        EXPECT_EQ(q->endAngle(), p->endAngle());
        EXPECT_EQ(q->center(), p->center());
    }
    // R12: angles after the radius, in degrees.
    WzDbArcPtr r = make<WzDbArc>();
    // R12 records carry no subclass markers, so centre, radius and angles are read from one run of
    // groups.
    ASSERT_EQ(readDxf(r.get(), "8\n0\n10\n1\n20\n2\n40\n3\n50\n90\n51\n180\n", 12), eOk);
    EXPECT_NEAR(r->startAngle(), kPi / 2.0, 1e-14);
    EXPECT_EQ(groupValues(writtenDxf(r.get(), 12), 51).size(), 1u);
    // A circle's DXF class query does not take an arc for a circle.
    EXPECT_FALSE(tryCast<WzDbCircle>(p.get()));
}
} // namespace curve_test
