// Spline: operations without points, parameter ranges, splitting and
// exploding at corners, planarity bookkeeping, DWG scenarios with hostile
// counts, DXF groups both ways, every field through every filer kind, refused
// DXF reads, and the drawing with control points.

#include <cmath>

#include "CurveFixture.h"

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGePlane.h"

namespace curve_test
{
// Builds splines from literal control points, fit points, DWG bytes or DXF text and checks the
// result codes and values that come back. The cubic helper supplies the seven-point curve that the
// range, splitting, planarity and drawing tests share, and implOf opens the implementation object
// where the public class has no way to set or read a field. The filing tests write a spline
// through a filer, read the bytes or groups into a freshly made one and compare the two. A fresh
// spline already holds a default fit curve with two fit points, so an untouched target is
// recognised by that count, not by being empty.
class SplineTest : public CurveTest
{
protected:
    // The cast is unchecked, so the argument must really be a spline. Writing through the result
    // bypasses the setters and whatever they validate or recompute.
    static WzDbSplineImpl* implOf(const WzDbSpline* p)
    {
        return static_cast<WzDbSplineImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // A clamped cubic of seven control points with a knot of multiplicity 3
    // at 1 (the control point (3, 0, 0)); `corner` turns the polygon there.
    WzDbSplinePtr cubic(bool corner)
    {
        // Seven points of degree 3 need 7 + 3 + 1 = 11 knots, the number listed below. The inner
        // knot's multiplicity equals the degree, so the curve passes through the fourth point at
        // parameter 1 and may change direction there. Without the corner all points lie on the x
        // axis from 0 to 6, which gives a length of exactly 6.
        WzArray<WzGePoint3d> points;
        points.append(WzGePoint3d(0, 0, 0));
        points.append(WzGePoint3d(1, 0, 0));
        points.append(WzGePoint3d(2, 0, 0));
        points.append(WzGePoint3d(3, 0, 0));
        points.append(corner ? WzGePoint3d(3, 1, 0) : WzGePoint3d(4, 0, 0));
        points.append(corner ? WzGePoint3d(3, 2, 0) : WzGePoint3d(5, 0, 0));
        points.append(corner ? WzGePoint3d(3, 3, 0) : WzGePoint3d(6, 0, 0));
        WzArray<double> knots;
        for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 2.0}) knots.append(k);
        WzDbSplinePtr p = make<WzDbSpline>();
        p->setNurbsData(3, false, false, false, points, knots, WzArray<double>(), 1e-10);
        return p;
    }
};

TEST_F(SplineTest, WithoutPointsOperationsAnswerDegenerate)
{
    WzDbSplinePtr p = make<WzDbSpline>();
    // A new spline is not empty, so its curve is replaced by one without points to reach the
    // degenerate answers.
    implOf(p.get())->m_curve = WzGeNurbCurve3d();
    WzGePoint3d at;
    double t = 0.0;
    EXPECT_EQ(p->getStartPoint(at), eDegenerateGeometry);
    EXPECT_EQ(p->getEndPoint(at), eDegenerateGeometry);
    EXPECT_EQ(p->getStartParam(t), eDegenerateGeometry);
    p->setShowControlPoints(true);
    RecordingWorldDraw wd;
    // The queries above return the code, while drawing reports it by throwing; thrownCode turns
    // the exception back into a result.
    EXPECT_EQ(thrownCode([&] { p->worldDraw(&wd); }), eDegenerateGeometry);
}

TEST_F(SplineTest, ParameterRangeAndLength)
{
    WzDbSplinePtr p = cubic(false);
    double s = 0.0, e = 0.0;
    ASSERT_EQ(p->getStartParam(s), eOk);
    ASSERT_EQ(p->getEndParam(e), eOk);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(e, 2.0);
    WzGePoint3d at;
    // The end parameter has a small tolerance: 5e-11 past 2.0 is still accepted, 1e-9 past it is
    // refused.
    EXPECT_EQ(p->getPointAtParam(2.0 + 5e-11, at), eOk);
    EXPECT_EQ(p->getPointAtParam(2.0 + 1e-9, at), eInvalidInput);
    double d = 0.0;
    // Unlike getPointAtParam, the distance query accepts a parameter beyond the range: 5.0 counts
    // as 2.0 and gives the whole length.
    ASSERT_EQ(p->getDistAtParam(5.0, d), eOk);  // clamped to the end
    EXPECT_NEAR(d, 6.0, 1e-6);                   // a straight curve of length 6
    double t = 0.0;
    // The triple knot puts the curve on this control point at parameter 1, so the expected value
    // is known without solving for it.
    ASSERT_EQ(p->getParamAtPoint(WzGePoint3d(3.0, 0.0, 0.0), t), eOk);
    EXPECT_NEAR(t, 1.0, 1e-9);
    // Half a unit beside the curve is not on it, and the nearest parameter is not given as a
    // substitute.
    EXPECT_EQ(p->getParamAtPoint(WzGePoint3d(3.0, 0.5, 0.0), t), eInvalidInput);
    // All control points at one place: the length search still ends.
    WzArray<WzGePoint3d> same;
    for (int i = 0; i < 4; ++i) same.append(WzGePoint3d(2.0, 2.0, 2.0));
    WzArray<double> knots;
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) knots.append(k);
    WzDbSplinePtr q = make<WzDbSpline>();
    q->setNurbsData(3, false, false, false, same, knots, WzArray<double>(), 1e-10);
    ASSERT_EQ(q->getDistAtParam(0.5, d), eOk);
    EXPECT_NEAR(d, 0.0, 1e-12);
}

TEST_F(SplineTest, SplitAndExplodeAtCorners)
{
    WzDbSplinePtr p = cubic(true);
    WzArray<double> params;
    // The parameters are out of order and include both ends. Only 1.0 lies inside the range, so
    // three values still make two pieces and no empty ones.
    params.append(2.0);
    params.append(0.0);
    params.append(1.0);
    WzArray<WzRxObjectPtr> pieces;
    ASSERT_EQ(p->getSplitCurves(params, pieces), eOk);
    ASSERT_EQ(pieces.length(), 2u);
    WzDbSplinePtr first = tryCast<WzDbSpline>(pieces[0].get());
    ASSERT_TRUE(first);
    WzGePoint3d end;
    ASSERT_EQ(first->getEndPoint(end), eOk);
    // Pieces come in curve order whatever the order of the parameters, so the first one ends at
    // the corner.
    EXPECT_TRUE(near3(end, WzGePoint3d(3.0, 0.0, 0.0), 1e-9));
    WzArray<WzRxObjectPtr> exploded;
    ASSERT_EQ(p->explode(exploded), eOk);
    EXPECT_EQ(exploded.length(), 2u);
    WzArray<WzRxObjectPtr> none;
    // The straight cubic has the same triple knot but no turn there. The knot alone is therefore
    // no reason to explode, and the output array must stay empty.
    EXPECT_EQ(cubic(false)->explode(none), eNotApplicable);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(SplineTest, PlanarityIsRecomputedAfterChanges)
{
    WzDbSplinePtr p = cubic(true);
    EXPECT_TRUE(p->isPlanar());
    WzGePlane plane;
    int planarity = -1;
    ASSERT_EQ(p->getPlane(plane, planarity), eOk);
    EXPECT_EQ(planarity, 1);
    WzGeMatrix3d stretch;
    // This matrix triples x and adds z to y. All control points have z = 0, so the stretched curve
    // is still planar and only the stored answer becomes outdated.
    stretch(0, 0) = 3.0;
    stretch(1, 2) = 1.0;
    ASSERT_EQ(p->transformBy(stretch), eOk);
    // After the transform bit 0x4 is set and bit 0x2 is clear: the planarity is marked as still to
    // be worked out. The isPlanar call that follows has to work it out, so this check must come
    // first.
    EXPECT_EQ(p->status() & 0x6, 0x4);
    EXPECT_TRUE(p->isPlanar());
    // A straight spline is linear: code 2 and 147.
    WzDbSplinePtr q = cubic(false);
    // The call fails because a line fixes no single plane, yet the planarity code is still filled
    // in and may be read.
    EXPECT_EQ(q->getPlane(plane, planarity), eDegenerateGeometry);
    EXPECT_EQ(planarity, 2);
    // Lift one control point out of the plane: not planar.
    WzArray<WzGePoint3d> points;
    // The points are (0,0,0), (1,1,0), (2,4,0) and (3,9,1). The first three are not in line and
    // fix the plane z = 0; the last one lies 1 above it.
    for (int i = 0; i < 4; ++i) points.append(WzGePoint3d(i, i * i, i == 3 ? 1.0 : 0.0));
    WzArray<double> knots;
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) knots.append(k);
    WzDbSplinePtr r = make<WzDbSpline>();
    r->setNurbsData(3, false, false, false, points, knots, WzArray<double>(), 1e-10);
    EXPECT_EQ(r->getPlane(plane, planarity), eNonCoplanarGeometry);
    EXPECT_EQ(planarity, 0);
}

TEST_F(SplineTest, DwgScenarioOneOpensASplineWithDifferentEnds)
{
    // Only the two counts vary. The body has seven knots and four points whatever they say, so a
    // call can produce a record whose counts disagree with its contents.
    const auto record = [&](std::int32_t knots, std::int32_t controls) {
        return handMade(WzDbFiler::FileFiler, 23, [&](KindDwgFiler& w) {
            // The fields must be written in the order in which the reader takes them; one value
            // too many or too few shifts everything after it.
            w.writeInt32(1);  // scenario
            w.writeInt32(2);  // degree
            w.writeBool(false);
            w.writeBool(false);
            w.writeBool(true);  // periodic
            w.writeDouble(1e-10);
            w.writeDouble(1e-10);
            w.writeInt32(knots);
            w.writeInt32(controls);
            w.writeBool(false);
            // Seven knots match four points of degree 2 (4 + 2 + 1). The end knots are repeated
            // three times, so the curve begins at its first point (0,0,0) and ends at its last,
            // (3,1,0).
            for (double k : {0.0, 0.0, 0.0, 1.0, 2.0, 2.0, 2.0}) w.writeDouble(k);
            for (int i = 0; i < 4; ++i) w.writePoint3d(WzGePoint3d(i, i % 2, 0.0));
        });
    };
    WzDbSplinePtr p = make<WzDbSpline>();
    ASSERT_EQ(readDwg(p.get(), record(7, 4), WzDbFiler::FileFiler, 23), eOk);
    EXPECT_EQ(p->numControlPoints(), 4);
    // The record says periodic, but the ends differ, so the flag must not survive the read.
    EXPECT_EQ(p->splineFlags() & 0x4, 0u);
    EXPECT_EQ(p->knotParameterization(), 15);
    // Counts the record cannot hold.
    for (auto counts : {std::pair<std::int32_t, std::int32_t>{1000000000, 4}, {7, 1000000000}, {-1, 4}})
    {
        WzDbSplinePtr q = make<WzDbSpline>();
        // Two counts are far larger than the record and one is negative. Each must be refused by
        // an exception, not by a returned code.
        EXPECT_EQ(thrownCode([&] { readDwg(q.get(), record(counts.first, counts.second), WzDbFiler::FileFiler, 23); }),
                  eObjectImproperlyRead);
    }
    // Round trips of both scenarios in old and new versions.
    for (int version : {23, 27, 31, 33})
    {
        WzDbSplinePtr q = make<WzDbSpline>();
        // Writing and reading use the same version, since the layout of the bytes depends on it.
        ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::FileFiler, version), WzDbFiler::FileFiler, version),
                  eOk)
            << version;
        EXPECT_EQ(q->numControlPoints(), 4);
        WzGePoint3d a, b;
        q->getEndPoint(a);
        p->getEndPoint(b);
        EXPECT_TRUE(near3(a, b, 1e-12));
        WzDbSplinePtr fit = make<WzDbSpline>();  // the default fit spline
        WzDbSplinePtr back = make<WzDbSpline>();
        // A new spline is defined by fit points, so this trip covers the other scenario, whereas p
        // covers the control-point one.
        ASSERT_EQ(readDwg(back.get(), dwgBytes(fit.get(), WzDbFiler::FileFiler, version), WzDbFiler::FileFiler,
                          version),
                  eOk);
        EXPECT_EQ(back->numFitPoints(), 2) << version;
    }
}

TEST_F(SplineTest, DxfFitDataWinsAndOldVersionsWriteNothing)
{
    WzDbSplinePtr p = make<WzDbSpline>();
    // The record holds a complete control-point definition (degree 3, eight knots, four points)
    // and fit points as well. The fit points are 0, 1.5, 1.5 and 3 along x, the middle two being
    // identical.
    ASSERT_EQ(readDxf(p.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbSpline\n70\n8\n71\n3\n72\n8\n73\n4\n74\n3\n"
                               "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
                               "10\n0\n20\n0\n30\n0\n10\n1\n20\n1\n30\n0\n10\n2\n20\n1\n30\n0\n10\n3\n20\n0\n30\n0\n"
                               "11\n0\n21\n0\n31\n0\n11\n1.5\n21\n1\n31\n0\n11\n1.5\n21\n1\n31\n0\n11\n3\n21\n0\n31\n0\n"),
              eOk);
    EXPECT_EQ(p->numFitPoints(), 3);  // the repeated fit point read once
    EXPECT_TRUE(p->hasFitData());
    const std::string out = writtenDxf(p.get());
    EXPECT_EQ(groupValues(out, 11).size(), 3u);
    ASSERT_EQ(groupValues(out, 74).size(), 1u);
    // The written count has to agree with the three fit points that follow it, not with the four
    // that were in the input.
    EXPECT_EQ(std::stoi(groupValues(out, 74)[0]), 3);
    EXPECT_EQ(writtenDxf(p.get(), 16, false).find("AcDbSpline"), std::string::npos);
    // Hostile: a NaN-free record with an absurd fit point is refused.
    WzDbSplinePtr q = make<WzDbSpline>();
    // The value 1e35 is finite, so a check for finite numbers alone would let it through. The
    // refusal comes back as a result and is not thrown.
    EXPECT_EQ(readDxf(q.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbSpline\n71\n3\n74\n2\n11\n0\n21\n0\n31\n0\n"
                               "11\n1e35\n21\n0\n31\n0\n"),
              eGeneralModelingFailure);
}

TEST_F(SplineTest, SplineFieldsThroughEveryFilerKind)
{
    // Each row names a route, a file version and, where it matters, the filer kind. Kind and route
    // are separate: the copy, undo and id rows use the DWG stream and differ from the file rows in
    // what the spline chooses to file.
    const FilerKindCase cases[] = {
        {"R14 file stream", Route::kDwg, 21},
        {"2000 file stream", Route::kDwg, 23},
        {"2013 file stream", Route::kDwg, 31},
        {"2018 file stream", Route::kDwg, 33},
        {"copy-kind stream", Route::kDwg, 33, WzDbFiler::CopyFiler},
        {"undo-kind stream", Route::kDwg, 23, WzDbFiler::UndoFiler},
        {"id-kind stream", Route::kDwg, 33, WzDbFiler::IdFiler},
        {"copy filer", Route::kCopyFiler, 33},
        {"2000 DXF", Route::kAsciiDxf, 23},
        {"2018 binary DXF", Route::kBinaryDxf, 33},
        {"2018 groups", Route::kGroups, 33},
        {"2018 bag", Route::kGroups, 33, WzDbFiler::BagFiler},
    };
    // A rational control-point spline, tilted out of every axis plane.
    WzArray<WzGePoint3d> points;
    // Here z is always half of x, so the points share one tilted plane. Uneven knots and unequal
    // weights make a lost, swapped or defaulted value visible.
    for (int i = 0; i < 5; ++i) points.append(WzGePoint3d(i, (i % 2) * 2.0, 0.5 * i));
    WzArray<double> knots, weights;
    for (double k : {0.0, 0.0, 0.0, 0.0, 0.25, 1.0, 1.0, 1.0, 1.0}) knots.append(k);
    for (double w : {1.0, 0.5, 2.0, 0.75, 1.0}) weights.append(w);
    WzDbSplinePtr control = make<WzDbSpline>();
    // The tolerance 1e-9 differs from the 1e-10 of a new spline, so finding it in the target
    // proves that it was carried over.
    control->setNurbsData(3, true, false, false, points, knots, weights, 1e-9);
    // A fit spline with unit end tangents and the parameterisation the fit
    // form is filed with in every release.
    WzArray<WzGePoint3d> fitPoints;
    for (int i = 0; i < 4; ++i) fitPoints.append(WzGePoint3d(i, i * i * 0.5, 1.0));
    WzDbSplinePtr fit = make<WzDbSpline>();
    // The two end tangents differ, so exchanging them on the way would be noticed.
    fit->setFitData(fitPoints, 3, 1e-6, WzGeVector3d(0, 1, 0), WzGeVector3d(1, 0, 0));
    // The flag is set directly on the implementation, after setFitData. The check at the end of
    // the loop expects it in every target that receives the fields.
    implOf(fit.get())->m_splineFlags |= 0x1;

    for (const FilerKindCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An id filer is given no spline data, so the target must remain the default spline and
        // there are no fields to compare.
        const bool nothing = c.kind == WzDbFiler::IdFiler;
        // The text, binary and group routes all go through the DXF groups; the DWG stream and the
        // copy filer do not.
        const bool dxf = c.route != Route::kDwg && c.route != Route::kCopyFiler;
        // Undo records give back the settings as held, not as the file form
        // sets them.
        const bool held = c.kind == WzDbFiler::UndoFiler;
        {
            WzDbSplinePtr to = make<WzDbSpline>();
            ASSERT_EQ(fileThrough(control.get(), to.get(), c), eOk);
            if (nothing)
            {
                EXPECT_EQ(to->numFitPoints(), 2);  // still the default spline
                EXPECT_EQ(to->numControlPoints(), make<WzDbSpline>()->numControlPoints());
                continue;
            }
            int degree = 0;
            bool rational = false, closed = false, periodic = false;
            WzArray<WzGePoint3d> backPoints;
            WzArray<double> backKnots, backWeights;
            double tolerance = 0.0, knotTolerance = 0.0;
            to->getNurbsData(degree, rational, closed, periodic, backPoints, backKnots, backWeights, tolerance,
                             knotTolerance);
            EXPECT_EQ(degree, 3);
            EXPECT_TRUE(rational);
            EXPECT_FALSE(closed);
            EXPECT_FALSE(to->hasFitData());
            // The lengths are asserted before the loops because the loops index both arrays by the
            // original's length.
            ASSERT_EQ(backPoints.length(), points.length());
            ASSERT_EQ(backWeights.length(), weights.length());
            for (std::uint32_t i = 0; i < points.length(); ++i)
            {
                EXPECT_TRUE(near3(backPoints[i], points[i], 1e-12)) << i;
                EXPECT_NEAR(backWeights[i], weights[i], 1e-12) << i;
            }
            ASSERT_EQ(backKnots.length(), knots.length());
            for (std::uint32_t i = 0; i < knots.length(); ++i) EXPECT_NEAR(backKnots[i], knots[i], 1e-12) << i;
            EXPECT_NEAR(tolerance, 1e-9, 1e-18);
            // Filing sets a control-point spline's parameterisation to 15, while undo must restore
            // whatever value the original had.
            EXPECT_EQ(to->knotParameterization(), held ? control->knotParameterization() : 15);
        }
        WzDbSplinePtr to = make<WzDbSpline>();
        ASSERT_EQ(fileThrough(fit.get(), to.get(), c), eOk);
        if (nothing) continue;
        ASSERT_EQ(to->numFitPoints(), 4);
        WzArray<WzGePoint3d> backFit;
        WzGeTolerance tol;
        bool tangents = false;
        WzGeVector3d start, end;
        std::int32_t parameterization = -1;
        // The fit data is read from the curve object itself, so tolerance and tangents are checked
        // as stored.
        implOf(to.get())->m_curve.getFitData(backFit, tol, tangents, start, end, parameterization);
        for (std::uint32_t i = 0; i < fitPoints.length(); ++i) EXPECT_TRUE(near3(backFit[i], fitPoints[i], 1e-12)) << i;
        EXPECT_TRUE(near3(start, WzGeVector3d(0, 1, 0), 1e-12));
        EXPECT_TRUE(near3(end, WzGeVector3d(1, 0, 0), 1e-12));
        EXPECT_NEAR(tol.pointValue, 1e-6, 1e-15);
        EXPECT_EQ(to->degree(), 3);
        EXPECT_EQ(to->knotParameterization(), 0);
        EXPECT_TRUE(to->splineFlags() & 0x1);
        // DXF keeps the planarity its 70 gave; DWG leaves it to be worked out.
        if (held)
        {
            EXPECT_EQ(to->status(), fit->status());
        }
        else if (!dxf)
        {
            EXPECT_TRUE(to->status() & 0x4);
        }
    }
}

TEST_F(SplineTest, RefusedDxfReadsLeaveTheSplineAsItWas)
{
    // Each record sets the flags (70: fit method, parameterisation 1,
    // planar), the control-point tolerance and the normal before the part
    // that is refused.
    const std::string head = "100\nAcDbEntity\n8\n0\n100\nAcDbSpline\n210\n0\n220\n1\n230\n0\n70\n1096\n71\n3\n43\n0.5\n";
    const struct
    {
        const char* name;
        std::string tail;
        WzResult result;
    } cases[] = {
        {"absurd fit point", "74\n2\n11\n0\n21\n0\n31\n0\n11\n1e35\n21\n0\n31\n0\n", eGeneralModelingFailure},
        {"a definition the curve refuses", "72\n1\n40\n0\n10\n0\n20\n0\n30\n0\n", eInvalidInput},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbSplinePtr p = make<WzDbSpline>();
        WzResult result = eOk;
        // An exception would also leave the spline unchanged, so the test demands both that
        // nothing is thrown and that the code is returned.
        EXPECT_EQ(thrownCode([&] { result = readDxf(p.get(), head + c.tail); }), eOk);
        EXPECT_EQ(result, c.result);
        const WzDbSplineImpl* after = implOf(p.get());
        // From here on the expected values are those of a newly made spline, none of which matches
        // what the head sets.
        EXPECT_EQ(after->m_splineFlags, 0u);
        EXPECT_EQ(after->m_knotParameterization, 0);
        EXPECT_EQ(after->m_status, 0x2);
        EXPECT_EQ(after->m_controlPointTolerance, 1e-10);
        EXPECT_TRUE(near3(after->m_normal, WzGeVector3d(0, 0, 1), 0.0));
        EXPECT_EQ(p->numFitPoints(), 2);
    }
    // A number that is not finite, which only a group filer carries.
    WzDxfGroupFiler g;
    g.setDatabase(m_pDb.get());
    g.setFileVersion(33);
    // A complete valid spline is written first and the differing groups are appended, with the NaN
    // last. Everything before it can be read, so the refusal comes as late as possible.
    make<WzDbSpline>()->writeDxfFields(&g);
    g.writeInt16(70, 1096);
    g.writeDouble(43, 0.5);
    g.writeVector3d(210, WzGeVector3d(0, 1, 0));
    g.writeDouble(42, std::nan(""));
    // The filer stands at its end after writing and must go back to the first group before the
    // read.
    g.seek(0, 0);
    WzDbSplinePtr p = make<WzDbSpline>();
    EXPECT_EQ(p->readDxfFields(&g), eObjectImproperlyRead);
    EXPECT_EQ(p->splineFlags(), 0u);
    EXPECT_EQ(p->status(), 0x2);
    EXPECT_EQ(implOf(p.get())->m_controlPointTolerance, 1e-10);
    EXPECT_TRUE(near3(implOf(p.get())->m_normal, WzGeVector3d(0, 0, 1), 0.0));
}

TEST_F(SplineTest, DrawsTheCurveAndItsControlPoints)
{
    WzDbSplinePtr p = cubic(true);
    RecordingWorldDraw wd;
    EXPECT_TRUE(p->worldDraw(&wd));
    ASSERT_EQ(wd.geometry_.prims.size(), 1u);
    EXPECT_EQ(wd.geometry_.prims[0].kind, "nurbs");
    EXPECT_EQ(wd.geometry_.prims[0].controlPoints, 7);
    p->setShowControlPoints(true);
    RecordingWorldDraw shown;
    p->worldDraw(&shown);
    // One primitive for the curve and one for each of the seven control points.
    ASSERT_EQ(shown.geometry_.prims.size(), 8u);
    // The curve is primitive 0, so primitive 5 is the fifth control point, (3,1,0). It is drawn as
    // a segment whose two ends coincide and which carries no normal.
    EXPECT_EQ(shown.geometry_.prims[5].points[0], WzGePoint3d(3.0, 1.0, 0.0));
    EXPECT_EQ(shown.geometry_.prims[5].points[1], WzGePoint3d(3.0, 1.0, 0.0));
    EXPECT_FALSE(shown.geometry_.prims[5].hasNormal);
}
} // namespace curve_test
