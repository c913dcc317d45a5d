// The box the simple curves answer for their own drawing holds every point
// their drawing measures, whatever the normal, thickness, elevation, bulges
// and magnitudes; anything not finite, a width, a linetype that lays shapes
// or texts, ByBlock or a class built on them answers no box.

#include "CurveFixture.h"

#include <limits>

#include "database/symboltables/WzDbLayerTableRecord.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiFastExtCalc.h"
#include "gi/WzGiLinetypeTraits.h"
#include "runtime/objects/WzRxOverrule.h"

namespace drawn_box_test
{
using namespace curve_test;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

enum class Kind
{
    kLine,
    kCircle,
    kArc,
    kPolyline,
};

struct PlineVertex
{
    // The bulge is the tangent of a quarter of the arc's angle and belongs to the segment that
    // leaves this vertex: 0 is straight, 1 a half circle, -1 a half circle to the other side.
    double x, y, bulge;
};

// Rows fill this by position, so a new field belongs after answers, or the rows that spell out
// their tail shift. A row that expects no box has to write elevation, vertices, closed and width
// just to reach the final false.
struct DrawnBoxCase
{
    const char* name;
    Kind kind;
    // Line: start and end; circle and arc: centre, radius in b.x, angles in b.y, b.z.
    WzGePoint3d a, b;
    WzGeVector3d normal;
    // May be negative, which sweeps the curve against the normal. With equal end points, as in the
    // row with -40, the sweep is the whole drawing.
    double thickness;
    double elevation = 0.0;
    std::vector<PlineVertex> vertices = {};
    bool closed = false;
    double constantWidth = 0.0;
    bool answers = true;
};

// A normal of unit length in no special direction, and one close to the
// z axis where the arbitrary axis switches.
const WzGeVector3d kTilted = WzGeVector3d(0.31, -0.72, 0.62).normal();
// The arbitrary axis rule switches at 1/64 = 0.015625 in both x and y. Normalised, this vector has
// about 0.01510 and 0.01490, so it falls just on the side treated as close to z.
const WzGeVector3d kNearZ = WzGeVector3d(0.0151, 0.0149, 1.0).normal();
// A hair off z: the reach along z is measured from 1 - n.z^2, which the
// normal's last bits move by more than its size.
const WzGeVector3d kHairOffZ = WzGeVector3d(2e-8, 0.0, 1.0).normal();
// The arbitrary axis rule gives x = (0, 1, 0) x (0, 0, -1) = (-1, 0, 0) here, so coordinates in
// the curve's plane come out mirrored in x.
const WzGeVector3d kDown(0.0, 0.0, -1.0);
const WzGeVector3d kZ(0.0, 0.0, 1.0);

std::vector<DrawnBoxCase> drawnBoxCases()
{
    // At 1e12 neighbouring doubles lie about 1.2e-4 apart, so a box padded by a fixed small amount
    // can lose the drawing to rounding. At 1e-12 a fixed pad can dwarf the curve and fail the size
    // limit in the test. Padding has to follow the magnitude of the data.
    const double s = 1e12, t = 1e-12;
    return {
        {"line plain", Kind::kLine, {3.5, -2, 1}, {-7.25, 11, 4}, kZ, 0.0},
        {"line tilted thick", Kind::kLine, {3.5, -2, 1}, {-7.25, 11, 4}, kTilted, 6.5},
        {"line negative thickness", Kind::kLine, {1, 2, 3}, {1, 2, 3}, kNearZ, -40.0},
        {"line huge", Kind::kLine, {s, -s, 3 * s}, {-2 * s, s, s}, kTilted, s},
        {"line tiny", Kind::kLine, {t, -t, 3 * t}, {-2 * t, t, t}, kTilted, t},
        {"line nan", Kind::kLine, {kNan, 0, 0}, {1, 1, 0}, kZ, 0.0, 0.0, {}, false, 0.0, false},
        {"line inf thickness", Kind::kLine, {0, 0, 0}, {1, 1, 0}, kZ, kInf, 0.0, {}, false, 0.0, false},
        {"circle tilted", Kind::kCircle, {4, -9, 2}, {13.5, 0, 0}, kTilted, 0.0},
        {"circle near z thick", Kind::kCircle, {4, -9, 2}, {13.5, 0, 0}, kNearZ, -3.0},
        {"circle huge", Kind::kCircle, {s, s, -s}, {5 * s, 0, 0}, kTilted, 2 * s},
        {"circle tiny", Kind::kCircle, {t, t, -t}, {5 * t, 0, 0}, kDown, t},
        {"circle inf radius", Kind::kCircle, {0, 0, 0}, {kInf, 0, 0}, kZ, 0.0, 0.0, {}, false, 0.0, false},
        {"circle nan normal", Kind::kCircle, {0, 0, 0}, {1, 0, 0}, {kNan, 0, 1}, 0.0, 0.0, {}, false, 0.0, false},
        {"circle a hair off z", Kind::kCircle, {0, 0, 0}, {10, 0, 0}, kHairOffZ, 0.0},
        {"arc a hair off z", Kind::kArc, {0, 0, 0}, {10, 0.2, 6.1}, kHairOffZ, 0.0},
        {"pline a hair off z", Kind::kPolyline, {}, {}, kHairOffZ, 0.0, 0.0, {{-10, 0, 1}, {10, 0, 1}}, true},
        {"arc tilted", Kind::kArc, {-3, 8, 1}, {7, 0.3, 5.9}, kTilted, 2.0},
        {"arc down across zero", Kind::kArc, {-3, 8, 1}, {7, 5.9, 0.3}, kDown, -2.0},
        {"arc nan angle", Kind::kArc, {0, 0, 0}, {1, kNan, 1}, kZ, 0.0, 0.0, {}, false, 0.0, false},
        {"pline bulges", Kind::kPolyline, {}, {}, kTilted, 3.0, -7.5,
         {{0, 0, 1}, {10, 0, -1}, {10, 10, 0.4}, {0, 10, -0.05}}},
        {"pline closed big bulges", Kind::kPolyline, {}, {}, kNearZ, -2.0, 4.0,
         {{1, 2, 1e6}, {5, 3, -1e3}, {2, 9, 1e-9}}, true},
        {"pline zero length segments", Kind::kPolyline, {}, {}, kDown, 0.0, 0.0,
         {{3, 3, 1}, {3, 3, -1}, {3, 3, 0}, {8, -2, 0.5}}},
        {"pline one vertex", Kind::kPolyline, {}, {}, kTilted, 5.0, 2.0, {{6, -4, 0}}},
        {"pline huge", Kind::kPolyline, {}, {}, kTilted, s, -s, {{s, 0, 0.7}, {-s, 2 * s, -1}, {0, 0, 0}}, true},
        {"pline tiny", Kind::kPolyline, {}, {}, kTilted, t, t, {{t, 0, 0.7}, {-t, 2 * t, -1}, {0, 0, 0}}, true},
        {"pline nan vertex", Kind::kPolyline, {}, {}, kZ, 0.0, 0.0, {{0, 0, 0}, {kNan, 1, 0}}, false, 0.0, false},
        {"pline inf bulge", Kind::kPolyline, {}, {}, kZ, 0.0, 0.0, {{0, 0, kInf}, {1, 1, 0}}, false, 0.0, false},
        {"pline nan elevation", Kind::kPolyline, {}, {}, kZ, 0.0, kNan, {{0, 0, 0}, {1, 1, 0}}, false, 0.0, false},
        {"pline width", Kind::kPolyline, {}, {}, kZ, 0.0, 0.0, {{0, 0, 0}, {1, 1, 0}}, false, 0.5, false},
    };
}

// Draws in the line's place: whatever it draws, the line's box says nothing.
class DrawnBoxOverrule : public WzGiDrawableOverrule
{
public:
    bool isApplicable(const WzRxObject*) const override { return true; }
};

class DrawnBoxTest : public CurveTest
{
protected:
    void SetUp() override
    {
        CurveTest::SetUp();
        m_continuous = m_pDb->impl()->m_linetypeContinuousId;
    }

    // Writes straight into the implementation's fields, so no setter stands between a nan or
    // infinite value and drawnBox. The switch fills what differs by kind; normal, thickness and
    // linetype are common and set after it.
    WzDbEntityPtr makeCase(const DrawnBoxCase& c)
    {
        WzDbEntityPtr p;
        // Each case must set this along with p: the lines after the switch write through it
        // without a null check.
        WzDb2dEntityImpl* pPlanar = nullptr;
        switch (c.kind)
        {
        case Kind::kLine:
        {
            const WzDbLinePtr pLine = make<WzDbLine>();
            auto* pImpl = static_cast<WzDbLineImpl*>(WzDbObjectImpl::getImpl(pLine.get()));
            pImpl->m_startPoint = c.a;
            pImpl->m_endPoint = c.b;
            pPlanar = pImpl;
            p = pLine.get();
            break;
        }
        case Kind::kCircle:
        case Kind::kArc:
        {
            WzDbEntityPtr pCurve;
            WzDbCircleImpl* pImpl = nullptr;
            if (c.kind == Kind::kArc)
            {
                const WzDbArcPtr pArc = make<WzDbArc>();
                auto* pArcImpl = static_cast<WzDbArcImpl*>(WzDbObjectImpl::getImpl(pArc.get()));
                // Radians, running counterclockwise from start to end. A start above the end
                // crosses zero: 5.9 to 0.3 sweeps 0.3 + 6.283 - 5.9, about 0.68.
                pArcImpl->m_startAngle = c.b.y;
                pArcImpl->m_endAngle = c.b.z;
                pImpl = pArcImpl;
                pCurve = pArc.get();
            }
            else
            {
                const WzDbCirclePtr pCircle = make<WzDbCircle>();
                pImpl = static_cast<WzDbCircleImpl*>(WzDbObjectImpl::getImpl(pCircle.get()));
                pCurve = pCircle.get();
            }
            pImpl->m_center = c.a;
            pImpl->m_radius = c.b.x;
            pPlanar = pImpl;
            p = pCurve;
            break;
        }
        case Kind::kPolyline:
        {
            const WzDbPolylinePtr pPline = make<WzDbPolyline>();
            auto* pImpl = static_cast<WzDbPolylineImpl*>(WzDbObjectImpl::getImpl(pPline.get()));
            for (const PlineVertex& v : c.vertices)
            {
                pImpl->m_vertices.append(WzGePoint2d(v.x, v.y));
                pImpl->m_bulges.append(v.bulge);
            }
            // Closing adds the segment from the last vertex to the first, shaped by the last
            // bulge. The row with {-10, 0, 1} and {10, 0, 1} thus becomes two half circles, a full
            // circle of radius 10.
            pImpl->m_closed = c.closed ? 1 : 0;
            pImpl->m_elevation = c.elevation;
            pImpl->m_constantWidth = c.constantWidth;
            pPlanar = pImpl;
            p = pPline.get();
            break;
        }
        }
        pPlanar->m_normal = c.normal;
        pPlanar->m_thickness = c.thickness;
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void and this one returns the entity.
        EXPECT_EQ(p->setLinetype(m_continuous), eOk);
        return p;
    }

    // Exact comparison without tolerance: a box short by one rounding step fails, while touching
    // faces pass. A nan on either side makes a comparison false, so it cannot count as held.
    static bool holds(const WzGeExtents3d& outer, const WzGeExtents3d& inner)
    {
        const WzGePoint3d &a = outer.minPoint(), &b = outer.maxPoint();
        const WzGePoint3d &c = inner.minPoint(), &d = inner.maxPoint();
        return a.x <= c.x && a.y <= c.y && a.z <= c.z && d.x <= b.x && d.y <= b.y && d.z <= b.z;
    }

    WzDbObjectId m_continuous;
};

// Sets drawnBox against a second measurement: the same entity is drawn into an extents calculator,
// and the box must contain that result without being much larger.
TEST_F(DrawnBoxTest, TheBoxHoldsWhatTheDrawingMeasures)
{
    for (const DrawnBoxCase& c : drawnBoxCases())
    {
        SCOPED_TRACE(c.name);
        const WzDbEntityPtr p = makeCase(c);
        WzGeExtents3d box;
        const bool answers = p->drawnBox(box);
        EXPECT_EQ(answers, c.answers);
        if (!answers) continue;
        EXPECT_TRUE(box.isValidExtents());
        // A new calculator for each row, so extents of an earlier curve cannot widen this one's.
        WzStaticRxObject<WzGiFastExtCalc> calc;
        calc.drawDrawable(p.get());
        WzGeExtents3d drawn;
        calc.getExtents(drawn);
        ASSERT_TRUE(drawn.isValidExtents());
        EXPECT_TRUE(holds(box, drawn)) << box.minPoint().x << " " << drawn.minPoint().x;
        // Not wildly larger than the drawing either: the skip must still find
        // boxes inside a drawing's extents.
        const WzGeVector3d size = drawn.maxPoint() - drawn.minPoint();
        const WzGeVector3d wide = box.maxPoint() - box.minPoint();
        // Takes in the size of coordinates as well as of the drawing, since rounding grows with
        // the distance from the origin; 1e-300 keeps it above zero for a drawing at the origin
        // without size.
        const double scale = std::max({std::fabs(drawn.minPoint().x), std::fabs(drawn.maxPoint().y),
                                       size.length(), 1e-300});
        // For the plain line the drawing spans 10.75, 13 and 3, a diagonal of about 17.13, so the
        // box's diagonal may reach about 68.5. The second term matters for drawings far from the
        // origin with nearly no size of their own.
        EXPECT_LE(wide.length(), 4.0 * size.length() + 1e-6 * scale);
    }
}

TEST_F(DrawnBoxTest, LinetypesThatLayBesideTheCurveGiveNoBox)
{
    const DrawnBoxCase c{"line", Kind::kLine, {0, 0, 0}, {5, 2, 0}, kZ, 0.0};
    const WzDbEntityPtr p = makeCase(c);
    WzGeExtents3d box;
    ASSERT_TRUE(p->drawnBox(box));

    // A dash that is a shape, or a text, reaches off the line.
    {
        const WzDbObjectPtr pObject = m_dashed.openOrThrow(WzDb::kForWrite);
        auto* pLinetype = checkedCast<WzDbLinetypeTableRecord>(pObject.get()).get();
        pLinetype->setDashCount(2);
        // A dash of 0.5, then a gap of 0.25 (negative lengths lift the pen) in which the text is
        // laid.
        pLinetype->setDashLengthAt(0, 0.5);
        WzLinetypeDash shape = pLinetype->dashAt(1);
        shape.m_length = -0.25;
        shape.m_flags = WzLinetypeDash::kText;
        shape.m_text = WzString(u"GAS");
        pLinetype->setDashAt(1, shape);
    }
    ASSERT_EQ(p->setLinetype(m_dashed), eOk);
    EXPECT_FALSE(p->drawnBox(box));

    // By layer: the layer's linetype decides.
    ASSERT_EQ(p->setLinetype(m_pDb->byLayerLinetypeId()), eOk);
    ASSERT_EQ(p->setLayer(m_layerA), eOk);
    {
        const WzDbObjectPtr pObject = m_layerA.openOrThrow(WzDb::kForWrite);
        // Only the layer changes here, not the entity, so the answer must be worked out from the
        // layer at each call and not remembered from the one before.
        checkedCast<WzDbLayerTableRecord>(pObject.get())->setLinetypeObjectId(m_dashed);
    }
    EXPECT_FALSE(p->drawnBox(box));
    {
        const WzDbObjectPtr pObject = m_layerA.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbLayerTableRecord>(pObject.get())->setLinetypeObjectId(m_continuous);
    }
    EXPECT_TRUE(p->drawnBox(box));

    // By block: whatever the enclosing block reference draws with.
    ASSERT_EQ(p->setLinetype(m_pDb->impl()->m_linetypeByBlockId), eOk);
    EXPECT_FALSE(p->drawnBox(box));
}

TEST_F(DrawnBoxTest, AnOverruledClassGivesNoBox)
{
    const DrawnBoxCase c{"line", Kind::kLine, {0, 0, 0}, {5, 2, 0}, kZ, 0.0};
    const WzDbEntityPtr p = makeCase(c);
    // Declared before undo, so it is destroyed after it: the class's list is emptied while the
    // overrule it points to still exists.
    WzStaticRxObject<DrawnBoxOverrule> overrule;
    WzRxClass* pClass = WzDbLine::desc();
    ASSERT_TRUE(pClass->addOverrule(WzGiDrawableOverrule::kListKind, &overrule));
    // Both the overrule list of WzDbLine and the overruling switch outlive this test. Undoing them
    // in a destructor covers an early exit too, and the switch goes off before the list is
    // emptied.
    struct Undo
    {
        WzRxClass* pClass;
        ~Undo()
        {
            WzRxOverrule::setIsOverruling(false);
            pClass->clearOverrules();
        }
    } undo{pClass};
    WzGeExtents3d box;
    // Registered but not overruling: the line's own drawing, its own box.
    EXPECT_TRUE(p->drawnBox(box));
    WzRxOverrule::setIsOverruling(true);
    EXPECT_FALSE(p->drawnBox(box));
}
} // namespace drawn_box_test

namespace drawn_box_test
{
// Each row needs points + degree + 1 knots, and either no weights or one for each point. The plain
// cubic has 4 + 3 + 1 = 8 knots.
struct SplineBoxCase
{
    const char* name;
    int degree;
    std::vector<WzGePoint3d> points;
    std::vector<double> knots;
    std::vector<double> weights;  // empty: not rational
    bool answers = true;
};

// Curves far out and tiny, wild control polygons, weights far from 1, high
// degrees, knots far from 0 with tiny spans, interior knots of full
// multiplicity: the curve stays inside its control points' box; a weight that
// is not positive, or so small that the weighted points lose their digits,
// gives no box.
std::vector<SplineBoxCase> splineBoxCases()
{
    // Around f = 1e10 doubles lie about 1.9e-6 apart, so a knot span of 1e-3 is only some 520
    // steps wide. In the row with weights near 1e-300 the weights are ordinary doubles, but times
    // a coordinate of 1e-12 they give 1e-312, below the smallest normal double (about 2.2e-308),
    // where digits are lost.
    const double s = 1e12, t = 1e-12, f = 1e10;
    return {
        {"cubic", 3, {{0, 0, 0}, {10, 40, 0}, {20, -40, 0}, {30, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, {}},
        {"cubic in space", 3, {{0, 0, 5}, {10, 40, -7}, {20, -40, 3}, {30, 0, 9}, {45, 2, 1}},
         {0, 0, 0, 0, 0.3, 1, 1, 1, 1}, {}},
        {"quadratic rational far weights", 2, {{1, 1, 0}, {5, 9, 2}, {9, 1, 0}, {12, 4, 1}},
         {0, 0, 0, 0.5, 1, 1, 1}, {1.0, 1e3, 1e-3, 7.0}},
        {"huge", 3, {{s, s, 0}, {2 * s, -s, s}, {-s, 3 * s, -s}, {s, 0, 2 * s}}, {0, 0, 0, 0, 1, 1, 1, 1}, {}},
        {"tiny", 3, {{t, t, 0}, {2 * t, -t, t}, {-t, 3 * t, -t}, {t, 0, 2 * t}}, {0, 0, 0, 0, 1, 1, 1, 1}, {}},
        {"open knots", 2, {{0, 0, 0}, {4, 6, 0}, {8, -6, 0}, {12, 0, 0}}, {0, 1, 2, 3, 4, 5, 6}, {}},
        {"knots far from zero, tiny spans", 3, {{0, 0, 0}, {10, 40, 0}, {20, -40, 0}, {30, 0, 0}, {45, 2, 0}},
         {f, f, f, f, f + 1e-3, f + 2e-3, f + 2e-3, f + 2e-3, f + 2e-3}, {}},
        {"weights 1e-8 to 1e8", 3, {{0, 0, 0}, {10, 40, 3}, {20, -40, 0}, {30, 0, -3}, {45, 2, 0}},
         {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {1e-8, 1e8, 1e-8, 1e8, 1e-8}},
        {"degree 10", 10, {{0, 0, 0}, {1, 9, 0}, {2, -9, 0}, {3, 9, 0}, {4, -9, 0}, {5, 9, 0}, {6, -9, 0}, {7, 9, 0},
                           {8, -9, 0}, {9, 9, 0}, {10, 0, 0}},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}},
        {"interior knot of full multiplicity", 3,
         {{0, 0, 0}, {10, 40, 0}, {20, -40, 0}, {30, 0, 0}, {40, 40, 0}, {50, -40, 0}, {60, 0, 0}},
         {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, {}},
        {"tiny interior span", 2, {{0, 0, 0}, {4, 6, 0}, {8, -6, 0}, {12, 0, 0}}, {0, 0, 0, 1e-12, 1, 1, 1},
         {1.0, 1e8, 1e-8, 1.0}},
        {"subnormal weights", 2, {{0, 0, 0}, {4, 6, 0}, {8, -6, 0}, {12, 0, 0}}, {0, 0, 0, 0.5, 1, 1, 1},
         {3e-320, 1e-320, 2e-320, 3e-320}, false},
        {"tiny weights at tiny points", 2, {{t, t, 0}, {2 * t, -t, 0}, {3 * t, 5 * t, 0}, {4 * t, 0, 0}},
         {0, 0, 0, 0.5, 1, 1, 1}, {1e-300, 3e-300, 1e-300, 2e-300}, false},
        {"zero weight", 2, {{0, 0, 0}, {4, 6, 0}, {8, 0, 0}}, {0, 0, 0, 1, 1, 1}, {1.0, 0.0, 1.0}, false},
        {"negative weight", 2, {{0, 0, 0}, {4, 6, 0}, {8, 0, 0}}, {0, 0, 0, 1, 1, 1}, {1.0, -2.0, 1.0}, false},
    };
}

// With positive weights a curve point is an average of control points, so their box holds it. The
// negative weight row shows why the sign matters: halfway along, the denominator is 0.25 - 1 +
// 0.25 = -0.5 and the y sum 0.5 * -2 * 6 = -6, so y = 12, well outside the control points' 0 to 6.
TEST_F(DrawnBoxTest, SplinesAreBoxedByTheirControlPoints)
{
    for (const SplineBoxCase& c : splineBoxCases())
    {
        SCOPED_TRACE(c.name);
        const WzSmartPtr<WzDbSpline> pSpline = make<WzDbSpline>();
        WzArray<WzGePoint3d> points;
        WzArray<double> knots, weights;
        for (const WzGePoint3d& q : c.points) points.append(q);
        for (const double k : c.knots) knots.append(k);
        for (const double w : c.weights) weights.append(w);
        try
        {
            pSpline->setNurbsData(c.degree, !c.weights.empty(), false, false, points, knots, weights, 1e-10);
        }
        catch (...)
        {
            // A definition the spline refuses (through the geometry's error
            // handler) is not a case for its box.
            EXPECT_FALSE(c.answers);
            continue;
        }
        ASSERT_EQ(pSpline->setLinetype(m_continuous), eOk);
        WzGeExtents3d box;
        const bool answers = pSpline->drawnBox(box);
        EXPECT_EQ(answers, c.answers);
        if (!answers) continue;
        WzStaticRxObject<WzGiFastExtCalc> calc;
        calc.drawDrawable(pSpline.get());
        WzGeExtents3d drawn;
        calc.getExtents(drawn);
        ASSERT_TRUE(drawn.isValidExtents());
        // No upper limit on the size here: control points can lie far off the curve. The plain
        // cubic has them at y = 40 and -40 but itself reaches only about 11.5 either way.
        EXPECT_TRUE(holds(box, drawn));
    }
}
} // namespace drawn_box_test

namespace drawn_box_test
{
struct PointBoxCase
{
    const char* name;
    WzGePoint3d position;
    WzGeVector3d normal;
    double thickness;
    std::int16_t mode;
    bool answers = true;
};

// A dot (display mode 0) is boxed by its position swept by the thickness;
// a symbol, whose size may follow the screen, is not.
TEST_F(DrawnBoxTest, PointsDrawnAsDotsAreBoxed)
{
    const double s = 1e12;
    const PointBoxCase cases[] = {
        {"dot", {3.5, -2, 7}, kZ, 0.0, 0},
        {"tilted, thick", {3.5, -2, 7}, kTilted, -6.5, 0},
        {"huge", {s, -3 * s, s}, kTilted, s, 0},
        {"tiny", {1e-12, 3e-12, -1e-12}, kNearZ, 1e-12, 0},
        {"symbol", {3.5, -2, 7}, kZ, 0.0, 3, false},
        {"no dot drawn", {3.5, -2, 7}, kZ, 0.0, 1, false},
        {"nan", {kNan, 0, 0}, kZ, 0.0, 0, false},
        {"zero normal", {1, 2, 3}, {0, 0, 0}, 2.0, 0, false},
    };
    const std::int16_t saved = m_pDb->impl()->m_PDMODE;
    for (const PointBoxCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The display mode belongs to the database, not to the point, so it is set for each row
        // before the point is asked.
        m_pDb->impl()->m_PDMODE = c.mode;
        const WzSmartPtr<WzDbPoint> p = make<WzDbPoint>();
        auto* pImpl = static_cast<WzDbPointImpl*>(WzDbObjectImpl::getImpl(p.get()));
        pImpl->m_position = c.position;
        pImpl->m_normal = c.normal;
        pImpl->m_thickness = c.thickness;
        ASSERT_EQ(p->setLinetype(m_continuous), eOk);
        WzGeExtents3d box;
        ASSERT_EQ(p->drawnBox(box), c.answers);
        if (!c.answers) continue;
        WzStaticRxObject<WzGiFastExtCalc> calc;
        calc.drawDrawable(p.get());
        WzGeExtents3d drawn;
        calc.getExtents(drawn);
        ASSERT_TRUE(drawn.isValidExtents());
        EXPECT_TRUE(holds(box, drawn));
        const WzGeVector3d wide = box.maxPoint() - box.minPoint();
        const double size = std::fabs(c.position.x) + std::fabs(c.position.y) + std::fabs(c.position.z);
        // A sweep along a unit normal has a box whose diagonal is the thickness. For thickness
        // -6.5 the limit is 1.01 * 6.5 = 6.565 plus 1e-8 * 13.5 for rounding; a plain dot has only
        // the rounding part.
        EXPECT_LE(wide.length(), 1.01 * std::fabs(c.thickness) + 1e-8 * (size + 1.0));
    }
    m_pDb->impl()->m_PDMODE = saved;
}
} // namespace drawn_box_test
