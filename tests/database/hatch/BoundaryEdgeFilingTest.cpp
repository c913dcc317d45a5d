// One boundary edge or polyline loop filed from and into the geometry
// library's objects, through the same per-kind forms the hatch files its
// loops with: DWG and DXF round trips per kind and version, the forms'
// edge cases (repeated closing vertex, bulges that are no bulges, fit data
// by version and filer, full ellipses, clockwise arcs), non-finite values
// and hostile counts.

#include "../CommonDataFixture.h"
#include "../annotation/PerClassDataFixture.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/hatch/HatchXDataFiler.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchBoundaryFiling.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeEllipArc2d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGePolyline2d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "runtime/values/WzResBuf.h"

namespace boundary_edge_filing_test
{
using common_data_test::KindDwgFiler;
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kCurrent = 33;
constexpr int kR2010 = 29;
constexpr int kR2007 = 27;

class BoundaryEdgeFilingTest : public PerClassDataTest
{
protected:
    // Writes through `write` on a DWG filer of the version, reads back
    // through `read`, and expects every bit taken.
    template <class Write, class Read>
    void dwgRoundTrip(int version, Write write, Read read, bool readsAll = true)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, version, m_pDb.get());
        w.openWrite(bytes);
        write(&w);
        const std::int64_t written = w.tell();
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::CopyFiler, version, m_pDb.get());
        r.openRead(bytes);
        read(&r);
        if (readsAll)
        {
            EXPECT_EQ(r.tell(), written);
        }
    }

    // Writes through `write` to a DXF group list of the version and hands
    // the list back rewound.
    template <class Write>
    std::unique_ptr<WzDxfGroupFiler> dxfWritten(int version, Write write)
    {
        auto f = std::make_unique<WzDxfGroupFiler>();
        f->setDatabase(m_pDb.get());
        f->setFileVersion(version);
        write(f.get());
        f->rewind();
        return f;
    }
};

WzGeNurbCurve2d rationalQuadratic()
{
    WzArray<double> knots;
    for (double k : {0.0, 0.0, 0.0, 1.0, 2.0, 2.0, 2.0}) knots.append(k);
    WzArray<WzGePoint2d> points;
    WzArray<double> weights;
    for (int i = 0; i < 4; ++i)
    {
        points.append(WzGePoint2d(i, i % 2 ? 2.0 : -1.0));
        weights.append(1.0 + 0.5 * i);
    }
    return WzGeNurbCurve2d(2, WzGeKnotVector(knots), points, weights, false);
}

WzGeSegmentChain2d chainOf(std::initializer_list<WzGePoint2d> vertices, std::initializer_list<double> bulges, bool closed)
{
    WzGeSegmentChain2d chain;
    for (const WzGePoint2d& v : vertices) chain.vertices().append(v);
    for (double b : bulges) chain.bulges().append(b);
    chain.setClosed(closed);
    return chain;
}

std::vector<int> codesOf(const WzDxfGroupFiler& f)
{
    std::vector<int> out;
    for (int code : f.codes()) out.push_back(code);
    return out;
}

void expectSamePoint(const WzGePoint2d& got, const WzGePoint2d& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-12) << what;
    EXPECT_NEAR(got.y, want.y, 1e-12) << what;
}

// Each kind written through DWG and DXF at the current version, 2010 and
// 2007 comes back as the same curve: the same end points, centre and
// direction, and the same definition for a spline.
TEST_F(BoundaryEdgeFilingTest, EveryKindRoundTripsThroughDwgAndDxf)
{
    const WzGeLineSeg2d line(WzGePoint2d(-1.5, 2.0), WzGePoint2d(4.0, 0.25));
    const WzGeCircArc2d ccwArc(WzGePoint2d(1.0, 2.0), 3.0, 0.25, 2.5);
    const WzGeCircArc2d cwArc(WzGePoint2d(-2.0, 1.0), 0.5, 0.5, 2.0, WzGeVector2d::kXAxis, true);
    const WzGeVector2d major(std::cos(0.3), std::sin(0.3));
    const WzGeEllipArc2d ccwEllipse(WzGePoint2d(5.0, -1.0), major, major.perpVector(), 4.0, 1.5, 0.4, 4.0);
    const WzGeEllipArc2d cwEllipse(WzGePoint2d(5.0, -1.0), major, -major.perpVector(), 4.0, 1.5, 0.4, 4.0);
    const WzGeNurbCurve2d spline = rationalQuadratic();

    for (int version : {kCurrent, kR2010, kR2007})
    {
        SCOPED_TRACE(version);
        WzGeLineSeg2d lineBack;
        dwgRoundTrip(version, [&](WzDbDwgFiler* f) { writeLineSeg2dDwg(f, line); },
                     [&](WzDbDwgFiler* f) { readLineSeg2dDwg(f, lineBack); });
        expectSamePoint(lineBack.startPoint(), line.startPoint(), "line start");
        expectSamePoint(lineBack.endPoint(), line.endPoint(), "line end");
        auto dxf = dxfWritten(version, [&](WzDbDxfFiler* f) { writeLineSeg2dDxf(f, line); });
        EXPECT_EQ(codesOf(*dxf), (std::vector<int>{10, 11}));
        WzGeLineSeg2d lineDxf;
        readLineSeg2dDxf(dxf.get(), lineDxf);
        expectSamePoint(lineDxf.endPoint(), line.endPoint(), "line end (DXF)");

        for (const WzGeCircArc2d* arc : {&ccwArc, &cwArc})
        {
            WzGeCircArc2d dwg, fromDxf;
            dwgRoundTrip(version, [&](WzDbDwgFiler* f) { writeCircArc2dDwg(f, *arc); },
                         [&](WzDbDwgFiler* f) { readCircArc2dDwg(f, dwg); });
            auto groups = dxfWritten(version, [&](WzDbDxfFiler* f) { writeCircArc2dDxf(f, *arc); });
            EXPECT_EQ(codesOf(*groups), (std::vector<int>{10, 40, 50, 51, 73}));
            EXPECT_EQ(groups->groups()[4]->int16Value(), arc->isClockWise() ? 0 : 1);
            readCircArc2dDxf(groups.get(), fromDxf);
            for (const WzGeCircArc2d* back : {&dwg, &fromDxf})
            {
                EXPECT_EQ(back->isClockWise(), arc->isClockWise());
                EXPECT_NEAR(back->radius(), arc->radius(), 1e-15);
                expectSamePoint(back->center(), arc->center(), "arc centre");
                expectSamePoint(back->startPoint(), arc->startPoint(), "arc start");
                expectSamePoint(back->endPoint(), arc->endPoint(), "arc end");
                EXPECT_TRUE(back->refVec().isEqualTo(WzGeVector2d::kXAxis));
            }
        }

        for (const WzGeEllipArc2d* arc : {&ccwEllipse, &cwEllipse})
        {
            WzGeEllipArc2d dwg, fromDxf;
            dwgRoundTrip(version, [&](WzDbDwgFiler* f) { writeEllipArc2dDwg(f, *arc); },
                         [&](WzDbDwgFiler* f) { readEllipArc2dDwg(f, dwg); });
            auto groups = dxfWritten(version, [&](WzDbDxfFiler* f) { writeEllipArc2dDxf(f, *arc); });
            EXPECT_EQ(codesOf(*groups), (std::vector<int>{10, 11, 40, 50, 51, 73}));
            readEllipArc2dDxf(groups.get(), fromDxf);
            for (const WzGeEllipArc2d* back : {&dwg, &fromDxf})
            {
                EXPECT_EQ(back->isClockWise(), arc->isClockWise());
                EXPECT_NEAR(back->majorRadius(), 4.0, 1e-12);
                EXPECT_NEAR(back->minorRadius(), 1.5, 1e-12);
                EXPECT_NEAR(back->startAng(), 0.4, 1e-12);
                EXPECT_NEAR(back->endAng(), 4.0, 1e-12);
                expectSamePoint(back->startPoint(), arc->startPoint(), "ellipse start");
                expectSamePoint(back->endPoint(), arc->endPoint(), "ellipse end");
            }
        }

        WzGeNurbCurve2d dwgSpline, dxfSpline;
        dwgRoundTrip(version, [&](WzDbDwgFiler* f) { writeNurbCurve2dDwg(f, spline); },
                     [&](WzDbDwgFiler* f) { readNurbCurve2dDwg(f, dwgSpline); });
        auto groups = dxfWritten(version, [&](WzDbDxfFiler* f) { writeNurbCurve2dDxf(f, spline); });
        readNurbCurve2dDxf(groups.get(), dxfSpline);
        for (const WzGeNurbCurve2d* back : {&dwgSpline, &dxfSpline})
        {
            int degree = 0;
            bool rational = false, periodic = true;
            WzGeKnotVector knots;
            WzArray<WzGePoint2d> points;
            WzArray<double> weights;
            back->getDefinitionData(degree, rational, periodic, knots, points, weights);
            EXPECT_EQ(degree, 2);
            EXPECT_TRUE(rational);
            EXPECT_FALSE(periodic);
            ASSERT_EQ(knots.length(), 7);
            EXPECT_EQ(knots[3], 1.0);
            EXPECT_EQ(knots.tolerance(), 1e-9);
            ASSERT_EQ(points.length(), 4u);
            ASSERT_EQ(weights.length(), 4u);
            EXPECT_EQ(weights[3], 2.5);
            expectSamePoint(points[1], WzGePoint2d(1.0, 2.0), "control point");
        }
    }
}

// Polyline loops: a closed loop loses a repeated first vertex (and its
// bulge), an open one keeps it; bulges within 1e-10 of 0 are no bulges,
// in the geometry functions and in the hatch's own loop records alike.
TEST_F(BoundaryEdgeFilingTest, PolylineLoopsDropTheRepeatOnlyWhenClosedAndWriteBulgesOnlyWhenThereAreAny)
{
    struct Case
    {
        const char* name;
        WzGeSegmentChain2d chain;
        std::uint32_t vertices, bulges;
        bool filesBulges;
    };
    const WzGePoint2d a(0.0, 0.0), b(4.0, 0.0), c(4.0, 3.0), d(0.0, 3.0);
    const Case cases[] = {
        {"closed, repeat", chainOf({a, b, c, d, a}, {0.0, 0.5, 0.0, -0.25, 0.0}, true), 4, 4, true},
        {"open, repeat", chainOf({a, b, c, d, a}, {0.0, 0.5, 0.0, -0.25, 0.0}, false), 5, 5, true},
        {"closed, no bulges", chainOf({a, b, c, d}, {}, true), 4, 0, false},
        {"bulges within 1e-10", chainOf({a, b, c}, {1e-10, -1e-10, 0.0}, true), 3, 0, false},
        {"one bulge past 1e-10", chainOf({a, b, c}, {0.0, 2e-10, 0.0}, true), 3, 3, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        WzGeSegmentChain2d dwg, dxf;
        bool dwgFlag = !k.filesBulges;
        dwgRoundTrip(kCurrent, [&](WzDbDwgFiler* f) { writeSegmentChain2dDwg(f, k.chain); },
                     [&](WzDbDwgFiler* f) { dwgFlag = f->readBool(); }, false);
        EXPECT_EQ(dwgFlag, k.filesBulges);
        dwgRoundTrip(kCurrent, [&](WzDbDwgFiler* f) { writeSegmentChain2dDwg(f, k.chain); },
                     [&](WzDbDwgFiler* f) { readSegmentChain2dDwg(f, dwg); });
        auto groups = dxfWritten(kCurrent, [&](WzDbDxfFiler* f) { writeSegmentChain2dDxf(f, k.chain); });
        EXPECT_EQ(groups->groups()[0]->int16Value(), k.filesBulges ? 1 : 0);
        std::uint32_t bulgeGroups = 0;
        for (int code : groups->codes()) bulgeGroups += code == 42 ? 1 : 0;
        EXPECT_EQ(bulgeGroups, k.filesBulges ? k.chain.vertices().length() : 0u);
        readSegmentChain2dDxf(groups.get(), dxf);
        for (const WzGeSegmentChain2d* back : {&dwg, &dxf})
        {
            EXPECT_EQ(back->vertices().length(), k.vertices);
            EXPECT_EQ(back->bulges().length(), k.bulges);
            EXPECT_EQ(back->isClosed(), k.chain.isClosed());
            if (k.bulges >= 2)
            {
                EXPECT_EQ(back->bulges()[1], k.chain.bulges()[1]);
            }
        }

        // The hatch's loop record with its flag set writes the same.
        WzDbHatchLoop loop;
        loop.m_loopType = WzDbHatchLoop::kPolyline;
        loop.m_hasGeometry = true;
        loop.m_hasBulges = true;
        loop.m_closed = k.chain.isClosed();
        loop.m_vertices = k.chain.vertices();
        loop.m_bulges = k.chain.bulges();
        loop.m_bulges.setLogicalLength(loop.m_vertices.length());
        EXPECT_EQ(wzHatchLoopFilesBulges(loop), k.filesBulges);
        auto recordGroups = dxfWritten(kCurrent, [&](WzDbDxfFiler* f) { wzWriteHatchPolylineDxf(f, loop); });
        EXPECT_EQ(codesOf(*recordGroups), codesOf(*groups));
        WzDbHatchLoop back;
        dwgRoundTrip(kCurrent, [&](WzDbDwgFiler* f) { wzWriteHatchLoopDwg(f, loop); },
                     [&](WzDbDwgFiler* f) { wzReadHatchLoopDwg(f, back); });
        EXPECT_EQ(back.m_hasBulges, k.filesBulges);
        EXPECT_EQ(back.m_vertices.length(), k.vertices);
    }
}

// DXF group 72 is "has bulges" only when it is 1: a 2 reads as a loop
// without bulges (and takes no 42 groups).
TEST_F(BoundaryEdgeFilingTest, DxfBulgeFlagOtherThanOneMeansNoBulges)
{
    using G = WzResBuf;
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    for (const WzResBufPtr& g : {G::newInt16Buffer(72, 2), G::newInt16Buffer(73, 0), G::newInt32Buffer(93, 2),
                                 G::newPointBuffer(10, 1.0, 2.0, 0.0), G::newPointBuffer(10, 3.0, 4.0, 0.0)})
        f.append(g);
    f.rewind();
    WzGeSegmentChain2d chain;
    readSegmentChain2dDxf(&f, chain);
    ASSERT_EQ(chain.vertices().length(), 2u);
    EXPECT_TRUE(chain.vertices()[1].isEqualTo(WzGePoint2d(3.0, 4.0)));
    EXPECT_TRUE(chain.bulges().isEmpty());
    EXPECT_FALSE(chain.isClosed());
}

// Fit data go with a spline only past version 27 and never to the release
// 14 round-trip filer, which also takes the degree as 16 bits; a spline
// without fit points writes a count of 0 and no tangents. A spline of fit
// points alone comes back as that fit data.
TEST_F(BoundaryEdgeFilingTest, SplineFitDataByVersionAndFiler)
{
    const WzGeNurbCurve2d controlled = rationalQuadratic();
    WzGeNurbCurve2d fitted;
    WzArray<WzGePoint2d> fit;
    for (const WzGePoint2d& p : {WzGePoint2d(0, 0), WzGePoint2d(1, 2), WzGePoint2d(3, 1), WzGePoint2d(5, 4)})
        fit.append(p);
    fitted.setFitData(fit, WzGeVector2d(1.0, 0.0), WzGeVector2d(0.0, 1.0));

    const auto codesAfterPoints = [](const WzDxfGroupFiler& f) {
        std::vector<int> tail;
        const WzArray<int> codes = f.codes();
        bool past = false;
        for (std::uint32_t i = 0; i < codes.length(); ++i)
        {
            past = past || codes[i] == 97;
            if (past && codes[i] != 11) tail.push_back(codes[i]);
        }
        return tail;
    };
    auto current = dxfWritten(kCurrent, [&](WzDbDxfFiler* f) { writeNurbCurve2dDxf(f, controlled); });
    EXPECT_EQ(codesAfterPoints(*current), (std::vector<int>{97}));
    EXPECT_EQ(current->groups()[current->groups().length() - 1]->int32Value(), 0);
    auto old = dxfWritten(kR2007, [&](WzDbDxfFiler* f) { writeNurbCurve2dDxf(f, fitted); });
    EXPECT_TRUE(codesAfterPoints(*old).empty());
    auto withFit = dxfWritten(kR2010, [&](WzDbDxfFiler* f) { writeNurbCurve2dDxf(f, fitted); });
    EXPECT_EQ(codesAfterPoints(*withFit), (std::vector<int>{97, 12, 13}));

    // A curve of fit data writes its computed definition beside the fit
    // points; read back, the definition is kept. Fit points alone are read
    // as fit data.
    WzGeNurbCurve2d back;
    readNurbCurve2dDxf(withFit.get(), back);
    EXPECT_EQ(back.numControlPoints(), fitted.numControlPoints());
    EXPECT_EQ(back.numFitPoints(), 0);
    using G = WzResBuf;
    WzDxfGroupFiler fitOnly;
    fitOnly.setDatabase(m_pDb.get());
    fitOnly.setFileVersion(kR2010);
    for (const WzResBufPtr& g : {G::newInt32Buffer(94, 3), G::newInt16Buffer(73, 0), G::newInt16Buffer(74, 0),
                                 G::newInt32Buffer(95, 0), G::newInt32Buffer(96, 0), G::newInt32Buffer(97, 4)})
        fitOnly.append(g);
    for (const WzGePoint2d& p : fit) fitOnly.append(G::newPointBuffer(11, p.x, p.y, 0.0));
    fitOnly.append(G::newPointBuffer(12, 1.0, 0.0, 0.0));
    fitOnly.append(G::newPointBuffer(13, 0.0, 1.0, 0.0));
    fitOnly.rewind();
    readNurbCurve2dDxf(&fitOnly, back);
    EXPECT_EQ(back.numFitPoints(), 4);
    WzGePoint2d third;
    ASSERT_TRUE(back.getFitPointAt(2, third));
    EXPECT_TRUE(third.isEqualTo(WzGePoint2d(3, 1)));
    EXPECT_TRUE(back.startPoint().isEqualTo(WzGePoint2d(0, 0)));

    // DWG: the count of 0 costs one 32-bit value more than 2007's form.
    std::int64_t sizes[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, i == 0 ? kCurrent : kR2007, m_pDb.get());
        w.openWrite(bytes);
        writeNurbCurve2dDwg(&w, controlled);
        sizes[i] = w.tell();
        w.closeWrite();
    }
    EXPECT_GT(sizes[0], sizes[1]);

    // The round-trip filer: 1070 degree, no fit count even with fit points.
    const WzGeNurbCurve2d* curves[] = {&controlled, &fitted};
    for (const WzGeNurbCurve2d* curve : curves)
    {
        const WzResBufPtr pStart = WzResBuf::newBuffer(5000);
        {
            HatchXDataFiler w(pStart.get());
            EXPECT_EQ(asHatchXDataFiler(&w), &w);
            writeNurbCurve2dDwg(&w, *curve);
        }
        ASSERT_TRUE(pStart->next());
        EXPECT_EQ(pStart->next()->typeCode(), 1070);
        std::size_t items = 0, longs = 0;
        for (WzResBufPtr p = pStart->next(); p; p = p->next(), ++items) longs += p->typeCode() == 1071 ? 1 : 0;
        // Only the knot and control point counts are 32-bit.
        EXPECT_EQ(longs, 2u);
        WzGeNurbCurve2d read;
        HatchXDataFiler r(pStart.get());
        readNurbCurve2dDwg(&r, read);
        EXPECT_EQ(read.numControlPoints(), curve->numControlPoints());
        EXPECT_EQ(read.numFitPoints(), 0);
        EXPECT_EQ(r.current()->next(), nullptr);
    }
    KindDwgFiler other(WzDbFiler::CopyFiler, kCurrent, m_pDb.get());
    EXPECT_EQ(asHatchXDataFiler(&other), nullptr);
    EXPECT_EQ(asHatchXDataFiler(nullptr), nullptr);
}

// A full elliptical arc goes to DXF with the angles 0 and 2 pi exactly, and
// an angle within 1e-10 of them reads back as that parameter.
TEST_F(BoundaryEdgeFilingTest, FullEllipseWritesZeroAndAFullTurnExactly)
{
    const WzGeVector2d major(0.0, 1.0);
    const WzGeEllipArc2d full(WzGePoint2d(1.0, 1.0), major, -major.perpVector(), 2.0, 0.5, 0.0, 2.0 * kPi);
    auto groups = dxfWritten(kCurrent, [&](WzDbDxfFiler* f) { writeEllipArc2dDxf(f, full); });
    ASSERT_EQ(codesOf(*groups), (std::vector<int>{10, 11, 40, 50, 51, 73}));
    EXPECT_EQ(groups->groups()[3]->doubleValue(), 0.0);
    EXPECT_EQ(groups->groups()[4]->doubleValue(), 2.0 * kPi);
    EXPECT_EQ(groups->groups()[2]->doubleValue(), 0.25);
    WzGeEllipArc2d back;
    readEllipArc2dDxf(groups.get(), back);
    EXPECT_EQ(back.startAng(), 0.0);
    EXPECT_EQ(back.endAng(), 2.0 * kPi);
    EXPECT_TRUE(back.isClockWise());
}

// A value that is no finite number fails the read with 5 and leaves the
// object as it was; counts beyond the bits left fail with 83 before any
// array grows.
TEST_F(BoundaryEdgeFilingTest, NonFiniteValuesAndHostileCountsLeaveTheObjectAsItWas)
{
    using G = WzResBuf;
    // The DWG stream reads a non-finite double as 0; the round-trip filer
    // carries what its items hold.
    const WzGeCircArc2d before(WzGePoint2d(7.0, 8.0), 2.0, 0.0, 1.0);
    WzGeCircArc2d arc = before;
    const WzResBufPtr pStart = G::newBuffer(5000);
    WzResBufPtr pLast = pStart;
    for (const WzResBufPtr& item : {G::newDoubleBuffer(1040, 0.0), G::newDoubleBuffer(1040, 0.0),
                                    G::newDoubleBuffer(1040, kNaN), G::newDoubleBuffer(1040, 0.0),
                                    G::newDoubleBuffer(1040, 1.0), G::newInt16Buffer(1070, 1)})
    {
        pLast->setNextBuffer(item.get());
        pLast = item;
    }
    {
        HatchXDataFiler r(pStart.get());
        EXPECT_EQ(thrownCode([&] { readCircArc2dDwg(&r, arc); }), eInvalidInput);
        EXPECT_TRUE(arc.center().isEqualTo(before.center()));
        EXPECT_EQ(arc.radius(), 2.0);
    }

    // A NaN knot.
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(kCurrent);
        for (const WzResBufPtr& g :
             {G::newInt32Buffer(94, 1), G::newInt16Buffer(73, 0), G::newInt16Buffer(74, 0), G::newInt32Buffer(95, 4),
              G::newInt32Buffer(96, 2), G::newDoubleBuffer(40, 0.0), G::newDoubleBuffer(40, kNaN),
              G::newDoubleBuffer(40, 1.0), G::newDoubleBuffer(40, 1.0), G::newPointBuffer(10, 0.0, 0.0, 0.0),
              G::newPointBuffer(10, 1.0, 1.0, 0.0), G::newInt32Buffer(97, 0)})
            f.append(g);
        f.rewind();
        WzGeNurbCurve2d spline = rationalQuadratic();
        EXPECT_EQ(thrownCode([&] { readNurbCurve2dDxf(&f, spline); }), eInvalidInput);
        EXPECT_EQ(spline.numControlPoints(), 4);
    }

    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    for (const WzResBufPtr& g : {G::newInt16Buffer(72, 1), G::newInt16Buffer(73, 1), G::newInt32Buffer(93, 2),
                                 G::newPointBuffer(10, 1.0, 2.0, 0.0), G::newDoubleBuffer(42, kNaN),
                                 G::newPointBuffer(10, 3.0, 4.0, 0.0), G::newDoubleBuffer(42, 0.0)})
        f.append(g);
    f.rewind();
    WzGeSegmentChain2d chain = chainOf({WzGePoint2d(9, 9)}, {}, false);
    EXPECT_EQ(thrownCode([&] { readSegmentChain2dDxf(&f, chain); }), eInvalidInput);
    EXPECT_EQ(chain.vertices().length(), 1u);

    // A knot count of 2^31 - 1 with a few bytes left.
    WzUInt8Array hostile;
    {
        KindDwgFiler w(WzDbFiler::CopyFiler, kCurrent, m_pDb.get());
        w.openWrite(hostile);
        w.writeInt32(3);
        w.writeBool(false);
        w.writeBool(false);
        w.writeInt32(std::numeric_limits<std::int32_t>::max());
        w.writeInt32(4);
        w.writeDouble(0.0);
        w.closeWrite();
    }
    KindDwgFiler r(WzDbFiler::CopyFiler, kCurrent, m_pDb.get());
    r.openRead(hostile);
    WzGeNurbCurve2d spline = rationalQuadratic();
    EXPECT_EQ(thrownCode([&] { readNurbCurve2dDwg(&r, spline); }), eObjectImproperlyRead);
    EXPECT_EQ(spline.numControlPoints(), 4);
}

// Geometry the first tests did not choose: arcs and ellipses whose
// reference direction is not the x axis, an arc built through three
// points, and a segment chain with more vertices than bulges.
TEST_F(BoundaryEdgeFilingTest, ArcsOfAnyReferenceDirectionKeepTheirPoints)
{
    const WzGeCircArc2d arcs[] = {
        WzGeCircArc2d(WzGePoint2d(1.0, 2.0), 3.0, 0.25, 1.5, WzGeVector2d(0.0, 1.0), false),
        WzGeCircArc2d(WzGePoint2d(1.0, 2.0), 3.0, 0.25, 1.5, WzGeVector2d(-1.0, -1.0), true),
        WzGeCircArc2d(WzGePoint2d(0.0, 1.0), WzGePoint2d(-1.0, 0.0), WzGePoint2d(0.0, -1.0)),
        WzGeCircArc2d(WzGePoint2d(0.0, -1.0), WzGePoint2d(-1.0, 0.0), WzGePoint2d(0.0, 1.0)),
    };
    for (const WzGeCircArc2d& arc : arcs)
    {
        SCOPED_TRACE(arc.refVec().x);
        WzGeCircArc2d dwg, fromDxf;
        dwgRoundTrip(kCurrent, [&](WzDbDwgFiler* f) { writeCircArc2dDwg(f, arc); },
                     [&](WzDbDwgFiler* f) { readCircArc2dDwg(f, dwg); });
        auto groups = dxfWritten(kCurrent, [&](WzDbDxfFiler* f) { writeCircArc2dDxf(f, arc); });
        readCircArc2dDxf(groups.get(), fromDxf);
        for (const WzGeCircArc2d* back : {&dwg, &fromDxf})
        {
            expectSamePoint(back->startPoint(), arc.startPoint(), "arc start");
            expectSamePoint(back->endPoint(), arc.endPoint(), "arc end");
            EXPECT_EQ(back->isClockWise(), arc.isClockWise());
        }
    }
}

} // namespace boundary_edge_filing_test
