// The frame of an inspection dimension: label, value and rate laid out left
// to right across the text's place, separated by twice the gap, with round
// ends, pointed ends, a plain box or no frame by the shape bits, against
// widths worked out from the fixed glyph boxes; every kind that draws one.

#include "DimRebuildFixture.h"
#include "../text/FixedBoxesMeasurer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimrecompute/WzDimRecomputor.h"
#include "database/mtext/WzDbMText.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/values/WzResBuf.h"

namespace inspection_frame_test
{
// DIMTXT 0.18, DIMGAP 0.09; a shape font's glyph box is 0.8 of the advance
// for one character, n - 0.2 advances for n, from -0.25 to 1 text size high.
constexpr double kSize = 0.18, kGap = 0.09;
// With text of size 0.18, widthOf(1) is 0.144, widthOf(4) is 0.684 and widthOf(7), for the value
// "10.0000", is 1.224.
double widthOf(int characters) { return (characters - 0.2) * kSize; }
constexpr double kHeight = 1.25 * kSize + 2 * kGap;

class InspectionFrameTest : public dim_rebuild_test::DimRebuildFixture
{
protected:
    // Writes the inspection settings as extended data: the application name, then pairs of a 1070
    // item holding a setting's code and an item holding its value. Code 394 carries the flags, 395
    // the label and 396 the rate. In the flags 0x10 shows the label, 0x20 the rate, 0x1 gives
    // round ends and 0x2 pointed ones.
    void inspect(WzDbDimension* pDim, int flags, const char16_t* label, const char16_t* rate)
    {
        const char16_t* app = u"ACAD_DSTYLE_DIMINSPECT";
        // Extended data has to name a registered application, so this comes before setXData.
        m_pDb->registerAppName(WzString(app));
        const WzResBufPtr items[] = {WzResBuf::newStringBuffer(1001, WzString(app)),
                                     WzResBuf::newInt16Buffer(1070, 393), WzResBuf::newInt16Buffer(1070, 1),
                                     WzResBuf::newInt16Buffer(1070, 394), WzResBuf::newInt16Buffer(1070, flags),
                                     WzResBuf::newInt16Buffer(1070, 395), WzResBuf::newStringBuffer(1000, WzString(label)),
                                     WzResBuf::newInt16Buffer(1070, 396), WzResBuf::newStringBuffer(1000, WzString(rate))};
        for (std::size_t i = 0; i + 1 < std::size(items); ++i) items[i]->setNextBuffer(items[i + 1].get());
        pDim->setXData(items[0].get());
    }
    // Adds the dimension to model space, gives it the first dimension style and hands back the
    // same pointer, so that a creation can end in this call with its own type kept.
    template <class T>
    WzSmartPtr<T> added(const WzSmartPtr<T>& p)
    {
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        p->setDimensionStyle(m_pDb->firstDimStyleId());
        return p;
    }
    // A horizontal dimension 10 long whose line runs at y 3: "10.0000".
    WzSmartPtr<WzDbRotatedDimension> horizontal()
    {
        const auto p = WzDbRotatedDimension::createObject();
        p->setExtLine1Origin(WzGePoint3d(0, 0, 0));
        p->setExtLine2Origin(WzGePoint3d(10, 0, 0));
        p->setDimLinePoint(WzGePoint3d(0, 3, 0));
        return added(p);
    }
    // Keeps the entities' order, which the tests index by. The pointers borrow from the vector
    // passed in, so that vector must outlive the result.
    template <class T>
    static std::vector<const T*> only(const std::vector<WzDbObjectPtr>& entities)
    {
        std::vector<const T*> out;
        for (const WzDbObjectPtr& p : entities)
            if (const auto* q = dynamic_cast<const T*>(p.get())) out.push_back(q);
        return out;
    }
    // Lines that lie wholly within the text's band round y 3 near x 5.
    static std::vector<const WzDbLine*> frameLines(const std::vector<WzDbObjectPtr>& entities)
    {
        std::vector<const WzDbLine*> out;
        for (const WzDbLine* p : only<WzDbLine>(entities))
        {
            // The frame reaches kHeight / 2 = 0.2025 above and below y 3, and the straight sides
            // of the widest one run 1.206 to either side of x 5, so both bounds leave room. The
            // extension lines at x 0 and 10 fall outside.
            const auto near = [](const WzGePoint3d& q) { return std::fabs(q.y - 3.0) <= kHeight && std::fabs(q.x - 5.0) < 2.5; };
            // The dimension line's own pieces run at y 3 and would be counted as frame lines. A
            // pointed end touches y 3 with one end only, so it stays in.
            const bool horizontalDimLine = std::fabs(p->startPoint().y - 3.0) < 1e-9 && std::fabs(p->endPoint().y - 3.0) < 1e-9;
            if (near(p->startPoint()) && near(p->endPoint()) && !horizontalDimLine) out.push_back(p);
        }
        return out;
    }

    text_test::FixedBoxesInUse m_boxes;
};

TEST_F(InspectionFrameTest, LabelValueAndRateSitInTheirSlotsWithinARoundEndedFrame)
{
    const auto pDim = horizontal();
    inspect(pDim.get(), 0x10 | 0x20 | 0x1, u"A", u"100%");
    rebuild(pDim.get());
    const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
    const std::vector<const WzDbMText*> texts = only<WzDbMText>(entities);
    ASSERT_EQ(texts.size(), 3u);
    const double wl = widthOf(1), wv = widthOf(7), wr = widthOf(4);
    // W = 0.144 + 1.224 + 0.684 + 0.36 = 2.412, so the straight sides run from x 3.794 to 6.206.
    // The centres are 3.866 for the label, 4.73 for the value and 5.864 for the rate: the group is
    // centred on x 5, not the value.
    const double W = wl + wv + wr + 4 * kGap;
    // Value, label, rate in that order; the slots' centres along the line.
    const double value = texts[0]->location().x, label = texts[1]->location().x, rate = texts[2]->location().x;
    EXPECT_EQ(texts[1]->contents(), WzString(u"A"));
    EXPECT_EQ(texts[2]->contents(), WzString(u"100%"));
    EXPECT_NEAR(value - label, wl / 2 + 2 * kGap + wv / 2, 1e-9);
    EXPECT_NEAR(rate - value, wv / 2 + 2 * kGap + wr / 2, 1e-9);
    // The three centred on the dimension line's middle.
    EXPECT_NEAR(label - wl / 2 + W / 2, 5.0, 1e-9);
    for (const WzDbMText* p : texts) EXPECT_NEAR(p->location().y, texts[0]->location().y, 1e-9);

    // Top and bottom across the whole width, two dividers, two half circles.
    const std::vector<const WzDbArc*> arcs = only<WzDbArc>(entities);
    ASSERT_EQ(arcs.size(), 2u);
    const double x0 = 5.0 - W / 2;
    std::vector<double> spans, dividers;
    for (const WzDbLine* p : frameLines(entities))
    {
        const double dx = p->endPoint().x - p->startPoint().x, dy = p->endPoint().y - p->startPoint().y;
        if (std::fabs(dy) < 1e-9) spans.push_back(std::fabs(dx));
        if (std::fabs(dx) < 1e-9)
        {
            dividers.push_back(p->startPoint().x);
            EXPECT_NEAR(std::fabs(dy), kHeight, 1e-9);
        }
    }
    ASSERT_EQ(spans.size(), 2u);
    for (const double s : spans) EXPECT_NEAR(s, W, 1e-9);
    ASSERT_EQ(dividers.size(), 2u);
    std::sort(dividers.begin(), dividers.end());
    // A divider lies one gap past the text before it: 3.794 + 0.144 + 0.09 = 4.028 and, after the
    // value, 5.432.
    EXPECT_NEAR(dividers[0], x0 + wl + kGap, 1e-9);
    EXPECT_NEAR(dividers[1], x0 + wl + 2 * kGap + wv + kGap, 1e-9);
    for (const WzDbArc* p : arcs) EXPECT_NEAR(p->radius(), kHeight / 2, 1e-9);
    // The half circles are centred on the ends of the straight sides, so the whole frame is
    // kHeight wider than W.
    EXPECT_NEAR(std::min(arcs[0]->center().x, arcs[1]->center().x), x0, 1e-9);
    EXPECT_NEAR(std::max(arcs[0]->center().x, arcs[1]->center().x), x0 + W, 1e-9);
    // The left half circle opens to the right: it passes through (x0 - H/2, y).
    const WzDbArc* pLeft = arcs[0]->center().x < arcs[1]->center().x ? arcs[0] : arcs[1];
    WzGePoint3d s, e;
    pLeft->getStartPoint(s);
    pLeft->getEndPoint(e);
    EXPECT_NEAR(s.x, x0, 1e-9);
    EXPECT_NEAR(e.x, x0, 1e-9);
    // An arc runs counterclockwise, so starting at the top and ending at the bottom takes it round
    // the left. With the ends swapped the same half circle would bulge into the frame.
    EXPECT_GT(s.y, e.y);
}

// The cases compare counts of lines, arcs and texts, not positions. The low two bits pick the
// ends, and with neither set the sign of the gap decides between a box and nothing. The box has
// its four sides and no dividers, even with both label and rate shown.
TEST_F(InspectionFrameTest, ShapeBitsChooseTheFrame)
{
    const struct
    {
        const char* name;
        int flags;
        double dimgap;
        std::size_t lines, arcs;
    } cases[] = {
        // Top, bottom, one divider after the label, four pointed-end lines.
        {"pointed ends, label only", 0x2 | 0x10, kGap, 2 + 1 + 4, 0},
        // Round ends win over pointed ones.
        {"both end bits", 0x3 | 0x20, kGap, 2 + 1, 2},
        {"no shape, negative gap: a box", 0x10 | 0x20, -kGap, 4, 0},
        {"no shape, positive gap: no frame", 0x10 | 0x20, kGap, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto pDim = horizontal();
        pDim->setDimgap(c.dimgap);
        // Both strings are given in each case, so the flags alone decide which of them appear.
        inspect(pDim.get(), c.flags, u"A", u"B");
        rebuild(pDim.get());
        const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
        EXPECT_EQ(frameLines(entities).size(), c.lines);
        EXPECT_EQ(only<WzDbArc>(entities).size(), c.arcs);
        // The value is there whatever the flags say; 0x30 gives 1 + 1 + 1 = 3 texts.
        const std::size_t shown = 1 + ((c.flags & 0x10) ? 1 : 0) + ((c.flags & 0x20) ? 1 : 0);
        EXPECT_EQ(only<WzDbMText>(entities).size(), shown);
        EXPECT_TRUE(m_recording.codes.empty());
    }
}

TEST_F(InspectionFrameTest, TheBoxOfANegativeGapRunsTheGapBeyondTheTexts)
{
    const auto pDim = horizontal();
    pDim->setDimgap(-kGap);
    inspect(pDim.get(), 0x10, u"AB", u"");
    rebuild(pDim.get());
    // W = 0.324 + 1.224 + 0.18 = 1.728 spans the two texts with the double gap between them. The
    // box adds one gap at each end, so it runs from 4.046 to 5.954 and is 1.908 wide.
    const double W = widthOf(2) + widthOf(7) + 2 * kGap;
    // Starting values out of reach: with no frame line found, both checks below fail instead of
    // passing on nothing.
    double lo = 1e300, hi = -1e300;
    const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
    for (const WzDbLine* p : frameLines(entities))
        for (const WzGePoint3d& q : {p->startPoint(), p->endPoint()})
        {
            lo = std::min(lo, q.x);
            hi = std::max(hi, q.x);
        }
    EXPECT_NEAR(lo, 5.0 - W / 2 - kGap, 1e-9);
    EXPECT_NEAR(hi - lo, W + 2 * kGap, 1e-9);
}

// Every kind that lays an inspection frame out gets its label and rate
// texts and a frame; none is reported.
TEST_F(InspectionFrameTest, EveryKindDrawsItsLabelRateAndFrame)
{
    std::vector<std::pair<const char*, WzSmartPtr<WzDbDimension>>> dims;
    {
        const auto p = WzDbRadialDimension::createObject();
        p->setCenter({0, 0, 0});
        p->setChordPoint({3, 4, 0});
        dims.emplace_back("radial", added(p));
    }
    {
        const auto p = WzDb3PointAngularDimension::createObject();
        p->setAngleVertex({0, 0, 0});
        p->setExtLine1Origin({4, 0, 0});
        p->setExtLine2Origin({0, 4, 0});
        p->setArcPoint({3, 3, 0});
        dims.emplace_back("angular", added(p));
    }
    {
        const auto p = WzDbOrdinateDimension::createObject();
        p->setOrigin({0, 0, 0});
        p->setFeaturePoint({5, 2, 0});
        p->setLeaderEndPoint({5, 6, 0});
        p->useXAxis();
        dims.emplace_back("ordinate", added(p));
    }
    for (const auto& [name, pDim] : dims)
    {
        SCOPED_TRACE(name);
        inspect(pDim.get(), 0x1 | 0x10 | 0x20, u"L", u"R");
        rebuild(pDim.get());
        const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
        const std::vector<const WzDbMText*> texts = only<WzDbMText>(entities);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[1]->contents(), WzString(u"L"));
        EXPECT_EQ(texts[2]->contents(), WzString(u"R"));
        // The label and rate sit either side of the value along its direction.
        const WzGeVector3d along = texts[0]->direction();
        EXPECT_LT((texts[1]->location() - texts[0]->location()).dotProduct(along), 0.0);
        EXPECT_GT((texts[2]->location() - texts[0]->location()).dotProduct(along), 0.0);
        // frameLines looks round (5, 3) and does not fit these places, so the frame is told by its
        // round ends. The angular dimension's own arc has a radius of about 4.24 and is not taken
        // for one.
        std::size_t roundEnds = 0;
        for (const WzDbArc* p : only<WzDbArc>(entities))
            if (std::fabs(p->radius() - kHeight / 2) < 1e-9) ++roundEnds;
        EXPECT_EQ(roundEnds, 2u);
        EXPECT_TRUE(m_recording.codes.empty());
    }
}

// A turned text takes its frame along: the label, value and rate follow
// one another along the text's own direction and the round ends' centres
// lie on the line through the value along that direction, W apart.
TEST_F(InspectionFrameTest, TheFrameTurnsWithATurnedText)
{
    std::vector<std::pair<const char*, WzSmartPtr<WzDbDimension>>> dims;
    {
        const auto p = horizontal();
        dims.emplace_back("rotated, text placed by default", p);
    }
    {
        const auto p = horizontal();
        // A place off the dimension line, so the frame has to follow the text and not the line's
        // middle.
        p->setTextPosition({4, 6, 0});
        p->useSetTextPosition();
        dims.emplace_back("rotated, text moved", p);
    }
    {
        const auto p = WzDbRadialDimension::createObject();
        p->setCenter({0, 0, 0});
        p->setChordPoint({3, 4, 0});
        dims.emplace_back("radial", added(p));
    }
    {
        const auto p = WzDb3PointAngularDimension::createObject();
        p->setAngleVertex({0, 0, 0});
        p->setExtLine1Origin({4, 0, 0});
        p->setExtLine2Origin({0, 4, 0});
        p->setArcPoint({3, 3, 0});
        dims.emplace_back("angular", added(p));
    }
    {
        const auto p = WzDbRadialDimensionLarge::createObject();
        p->setCenter({0, 10, 0});
        p->setChordPoint({0, 0, 0});
        p->setCenterOverride({3, 6, 0});
        p->setJogPoint({1, 3, 0});
        dims.emplace_back("jogged radial", added(p));
    }
    const double wl = widthOf(1), wr = widthOf(1);
    for (const auto& [name, pDim] : dims)
    {
        SCOPED_TRACE(name);
        // The angle is in radians and neither level nor upright, so a frame left along the x axis
        // or the dimension line would show in the checks below.
        pDim->setTextRotation(0.7);
        inspect(pDim.get(), 0x1 | 0x10 | 0x20, u"L", u"R");
        rebuild(pDim.get());
        const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
        const std::vector<const WzDbMText*> texts = only<WzDbMText>(entities);
        ASSERT_EQ(texts.size(), 3u);
        const WzGeVector3d along = texts[0]->direction().normal();
        // The text's direction comes out as the rotation itself, not added to the slope of the
        // measured line.
        EXPECT_NEAR(along.x, std::cos(0.7), 1e-9);
        EXPECT_NEAR(along.y, std::sin(0.7), 1e-9);
        // Signed distance from the line through the value along its direction; true to scale
        // because along is a unit vector.
        const auto across = [&](const WzGePoint3d& p) { return along.crossProduct(p - texts[0]->location()).z; };
        // The value's width, measured along the x axis.
        double wv = 0.0;
        {
            // The value's string differs by kind, so its width is measured and not taken from
            // widthOf. Turned back to the x axis, the extents box is as wide as the text; at 0.7
            // it would mix width and height.
            WzGeExtents3d box;
            auto* pValue = const_cast<WzDbMText*>(texts[0]);
            // The entities were opened for reading, and setDirection needs write access.
            ASSERT_EQ(pValue->upgradeOpen(), eOk);
            pValue->setDirection({1, 0, 0});
            ASSERT_EQ(pValue->getGeomExtents(box), eOk);
            pValue->setDirection(along);
            wv = box.maxPoint().x - box.minPoint().x;
        }
        for (int i = 1; i < 3; ++i)
        {
            EXPECT_TRUE(texts[i]->direction().normal().isEqualTo(along));
            EXPECT_NEAR(across(texts[i]->location()), 0.0, 1e-9) << i;
        }
        EXPECT_NEAR((texts[0]->location() - texts[1]->location()).dotProduct(along), wl / 2 + 2 * kGap + wv / 2, 1e-9);
        EXPECT_NEAR((texts[2]->location() - texts[0]->location()).dotProduct(along), wv / 2 + 2 * kGap + wr / 2, 1e-9);
        std::vector<WzGePoint3d> ends;
        for (const WzDbArc* p : only<WzDbArc>(entities))
            if (std::fabs(p->radius() - kHeight / 2) < 1e-9) ends.push_back(p->center());
        ASSERT_EQ(ends.size(), 2u);
        for (const WzGePoint3d& c : ends) EXPECT_NEAR(across(c), 0.0, 1e-9);
        // The order of the two arcs is not relied on, hence the absolute value. The distance is W,
        // the length of the straight sides.
        EXPECT_NEAR(std::fabs((ends[1] - ends[0]).dotProduct(along)), wl + wv + wr + 4 * kGap, 1e-9);
    }
}

// The crossings of a segment with a box: vertical sides first, then the
// horizontal ones, a corner once, a segment along a side crossing nothing
// there.
TEST(ClipSegmentToBoxTest, CrossingsComeSideBySideAndACornerOnce)
{
    const WzGeExtents3d box(WzGePoint3d(0, 0, 0), WzGePoint3d(4, 2, 0));
    const struct
    {
        const char* name;
        WzGePoint3d a, b;
        std::vector<WzGePoint2d> expected;
    } cases[] = {
        {"across both vertical sides", {-1, 1, 0}, {5, 1, 0}, {{0, 1}, {4, 1}}},
        {"across both horizontal sides", {1, -1, 0}, {3, 3, 0}, {{1.5, 0}, {2.5, 2}}},
        {"from inside through the right side", {2, 1, 0}, {6, 2, 0}, {{4, 1.5}}},
        {"through two corners", {-1, -0.5, 0}, {5, 2.5, 0}, {{0, 0}, {4, 2}}},
        {"along the bottom side", {-1, 0, 0}, {5, 0, 0}, {{0, 0}, {4, 0}}},
        {"short of the box", {-3, 1, 0}, {-1, 1, 0}, {}},
        {"a point", {1, 1, 0}, {1, 1, 0}, {}},
    };
    // From (1, -1) to (3, 3), y 0 is met a quarter of the way at x 1.5 and y 2 at three quarters
    // at x 2.5. From (2, 1) to (6, 2), x 4 is met halfway at y 1.5, while y 2 is reached at x 6,
    // beyond the box. The corners (0, 0) and (4, 2) each lie on two sides but are listed once.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New for each case, so the count below holds that case's crossings alone.
        std::vector<WzGePoint2d> points;
        WzDimRecomputor::clipSegmentToBox(c.a, c.b, box, points);
        ASSERT_EQ(points.size(), c.expected.size());
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_NEAR(points[i].x, c.expected[i].x, 1e-12) << i;
            EXPECT_NEAR(points[i].y, c.expected[i].y, 1e-12) << i;
        }
    }
}
} // namespace inspection_frame_test
