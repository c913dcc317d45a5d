// Background fill, text frame, field boxes and the dragging outline of
// multiline text through a draw whose traits record colours, fill type and
// draw flags at each polygon; the box geometry of columns from hand-set
// column data. Glyph boxes are one text size per character.

#include "../text/FixedBoxesMeasurer.h"
#include "MTextFixture.h"

#include <cmath>

#include "database/blockref/WzDbBlockReference.h"
#include "database/layouts/WzDbLayout.h"
#include "database/mtext/WzDbMTextFormattedText.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"

namespace mtext_background_test
{
// Traits keeping colour, fill type and draw flags.
class StateTraits : public curve_test::RecordingTraits
{
public:
    // The state setters only store what they are given, so a polygon can copy the state in force
    // when it is drawn, and a test can read afterwards what the draw left behind.
    void setTrueColor(const WzCmEntityColor& c) override { color = c; }
    WzCmEntityColor trueColor() const override { return color; }
    void setDrawFlags(std::uint32_t f) override { flags = f; }
    std::uint32_t drawFlags() const override { return flags; }
    void setFillType(std::int32_t type) override { fill = type; }
    std::int32_t fillType() const override { return fill; }
    // A start colour unlike the fills expected below, so a test can tell a restored or untouched
    // colour from one the fill has set.
    WzCmEntityColor color{0xC2000000u | 0x123456u};
    // The start value is not zero, so that adding flags differs from replacing them: a fill adding
    // 0x100010 must be seen as 0x100014.
    std::uint32_t flags = 0x4;
};

// The traits as they stood at one polygon call. The draw puts colour and flags back afterwards, so
// reading the traits at the end would not show what the fill used.
struct PolygonState
{
    std::vector<WzGePoint3d> points;
    WzCmEntityColor color;
    std::uint32_t flags = 0;
    std::int32_t fill = 0;
};

class StateGeometry : public curve_test::RecordingWorldGeometry
{
public:
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override
    {
        // The base call has to come first: the points copied on the next line are the last entry
        // of the base's own polygon list.
        curve_test::RecordingWorldGeometry::polygon(count, pPoints);
        states.push_back(PolygonState{polygons.back(), pTraits->color, pTraits->flags, pTraits->fill});
    }
    // Not owned, and null until the StateDraw constructor sets it; a polygon drawn before that
    // would dereference null.
    const StateTraits* pTraits = nullptr;
    std::vector<PolygonState> states;
};

// A context that can also name the drawing's background. A test picks it over the plain
// TestContext to have a background fill take this colour; with the plain one the fill keeps the
// colour of the traits.
class PaperContext : public curve_test::TestContext, public WzDbPaperBackgroundSource
{
public:
    std::uint32_t paletteBackground() const override { return background; }
    // White reads the same with its bytes in either order, so a test of the byte order has to set
    // another value.
    std::uint32_t background = 0xFFFFFF;
};

// A draw that lives on the test's stack, with its context type chosen by the test. The reference
// counting does nothing and the count stays 1, so no release can delete it.
template <class Context>
class StateDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    // The geometry points at the traits of this same object, so the draw is meant to be used in
    // place and not copied.
    StateDraw() { geometry_.pTraits = &traits; }
    WzGiRegenType regenType() const override { return regen; }
    bool isDragging() const override { return dragging; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzGiRegenType regen = kWzGiStandardDisplay;
    bool dragging = false;
    // Mutable because the const accessors above hand out non-const references to the traits and
    // the geometry.
    mutable WzStaticRxObject<StateTraits> traits;
    mutable WzStaticRxObject<StateGeometry> geometry_;
    Context ctx;
};

class MTextBackgroundTest : public mtext_test::MTextTest
{
protected:
    // "ab" at height 2 in a 10 x 4 box at the origin, top left.
    WzSmartPtr<WzDbMText> boxedText(std::uint8_t flags, double factor = 1.5)
    {
        WzSmartPtr<WzDbMText> p = newMText();
        p->setContents(WzString(u"ab"));
        p->setTextHeight(2.0);
        p->setWidth(10.0);
        p->setDefinedHeight(4.0);
        p->setTextStyle(m_standard);
        p->setBackgroundScaleFactor(factor);
        // The flags go straight into the implementation object. In these tests bit 0x01 asks for a
        // fill, 0x02 on top of it for the drawing's background colour, and 0x10 for the text
        // frame.
        rec(p.get())->editBackground().m_backgroundFlags = flags;
        return p;
    }
    template <class Context>
    void draw(WzDbMText* p, StateDraw<Context>& d)
    {
        // Each draw gets the fixture's database here, so a test that needs a draw without one has
        // to call the drawing code itself.
        d.ctx.pDb = m_pDb.get();
        EXPECT_TRUE(p->subWorldDraw(&d));
    }
    // Counts the recorded primitives of one kind; zero points means any number. A frame is a
    // polyline of 5 points, its first corner repeated, which keeps it apart from the 2-point lines
    // of underlines and fraction bars.
    static std::size_t count(const StateGeometry& g, const char* kind, std::size_t points = 0)
    {
        std::size_t n = 0;
        for (const curve_test::Primitive& q : g.prims)
            if (q.kind == kind && (points == 0 || q.points.size() == points)) ++n;
        return n;
    }
    // A member, so that it lasts as long as the test. Expected widths rest on its boxes: "x ab y"
    // at height 1 is 6 characters and so 6.0 wide.
    text_test::FixedBoxesInUse m_boxes;
};

// Compares x and y only; a test that cares about the elevation checks z itself.
void expectPoint(const WzGePoint3d& a, double x, double y, const char* what)
{
    EXPECT_NEAR(a.x, x, 1e-9) << what;
    EXPECT_NEAR(a.y, y, 1e-9) << what;
}

TEST_F(MTextBackgroundTest, FlagsChooseFillAndFrame)
{
    struct Case
    {
        std::uint8_t flags;
        std::size_t polygons, frames;
    };
    for (const Case c : {Case{0x00, 0, 0}, Case{0x10, 0, 1}, Case{0x01, 1, 0}, Case{0x11, 1, 1}})
    {
        SCOPED_TRACE(int(c.flags));
        WzSmartPtr<WzDbMText> p = boxedText(c.flags);
        StateDraw<curve_test::TestContext> d;
        draw(p.get(), d);
        EXPECT_EQ(d.geometry_.states.size(), c.polygons);
        EXPECT_EQ(count(d.geometry_, "polyline", 5), c.frames);
        EXPECT_EQ(count(d.geometry_, "text"), 1u) << "the text draws above its background";
        EXPECT_EQ(d.traits.color, WzCmEntityColor(0xC2000000u | 0x123456u)) << "the text's colour comes back";
        // Without a fill there is no recorded state, and reading the first one would run past the
        // end of an empty vector.
        if (c.polygons)
        {
            const PolygonState& s = d.geometry_.states[0];
            EXPECT_EQ(s.points.size(), 4u);
            EXPECT_EQ(s.fill, 1);
            EXPECT_EQ(s.flags, 0x4u | 0x100010u) << "the fill's draw flags join the old ones";
            EXPECT_EQ(d.traits.flags, 0x4u) << "and are restored";
        }
    }
}

TEST_F(MTextBackgroundTest, ScaleFactorAndItsCodesWidenTheBox)
{
    // Box (0, -4)..(10, 0) at text height 2; corners top left, top right,
    // bottom right, bottom left.
    struct Case
    {
        double factor;
        double left, right, top, bottom;
    };
    // The margin on each side is (factor - 1) times the text height: 1.5 gives 0.5 * 2 = 1. Codes
    // from -1 down use their absolute value, so -1.25 gives 0.5, and add 1.8 heights (3.6) on the
    // left. Codes from -2 down use half of it, so -2.5 also means 1.25 and gives 0.5, and add 0.8
    // heights (1.6) at the top.
    const Case cases[] = {
        {1.5, -1.0, 11.0, 1.0, -5.0},
        {1.0, 0.0, 10.0, 0.0, -4.0},
        {-1.1, -0.2 - 3.6, 10.2, 0.2, -4.2},
        {-1.25, -0.5 - 3.6, 10.5, 0.5, -4.5},
        {-2.2, -0.2, 10.2, 0.2 + 1.6, -4.2},
        {-2.5, -0.5, 10.5, 0.5 + 1.6, -4.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        WzSmartPtr<WzDbMText> p = boxedText(0x01, c.factor);
        StateDraw<curve_test::TestContext> d;
        draw(p.get(), d);
        ASSERT_EQ(d.geometry_.states.size(), 1u);
        const std::vector<WzGePoint3d>& k = d.geometry_.states[0].points;
        // The fill's polygon runs round the box from the top left, so index 2 is the bottom right,
        // unlike the row order that cornersByAttachment gives.
        expectPoint(k[0], c.left, c.top, "top left");
        expectPoint(k[1], c.right, c.top, "top right");
        expectPoint(k[2], c.right, c.bottom, "bottom right");
        expectPoint(k[3], c.left, c.bottom, "bottom left");
    }
}

TEST_F(MTextBackgroundTest, FillColourComesFromTheDrawingBackgroundOrTheTextsColour)
{
    {
        SCOPED_TRACE("drawing background of a database context: white");
        WzSmartPtr<WzDbMText> p = boxedText(0x03);
        StateDraw<PaperContext> d;
        draw(p.get(), d);
        ASSERT_EQ(d.geometry_.states.size(), 1u);
        EXPECT_EQ(d.geometry_.states[0].color, WzCmEntityColor(0xC2000000u | 0xFFFFFFu));
        // A fill in the drawing's background colour adds more draw flags than a plain one:
        // 0x2110090 holds the 0x100010 of the plain fill and 0x2010080 besides.
        EXPECT_EQ(d.geometry_.states[0].flags, 0x4u | 0x2110090u);
    }
    {
        SCOPED_TRACE("drawing background, red in the low byte");
        WzSmartPtr<WzDbMText> p = boxedText(0x03);
        StateDraw<PaperContext> d;
        // The background source keeps red in the low byte while the entity colour keeps it in the
        // third, so 0x0000FF has to come out as 0xFF0000.
        d.ctx.background = 0x0000FF;
        draw(p.get(), d);
        ASSERT_EQ(d.geometry_.states.size(), 1u);
        EXPECT_EQ(d.geometry_.states[0].color, WzCmEntityColor(0xC2000000u | 0xFF0000u));
    }
    {
        SCOPED_TRACE("drawing background without a database context: the traits' colour");
        WzSmartPtr<WzDbMText> p = boxedText(0x03);
        StateDraw<curve_test::TestContext> d;
        draw(p.get(), d);
        ASSERT_EQ(d.geometry_.states.size(), 1u);
        EXPECT_EQ(d.geometry_.states[0].color, WzCmEntityColor(0xC2000000u | 0x123456u));
        EXPECT_EQ(d.geometry_.states[0].flags, 0x4u | 0x100010u);
    }
    {
        SCOPED_TRACE("extents pass: black, flags untouched");
        WzSmartPtr<WzDbMText> p = boxedText(0x03);
        StateDraw<PaperContext> d;
        // The context still offers white here, so the black fill shows that an extents pass does
        // not take the background colour.
        d.regen = kWzGiForExtents;
        draw(p.get(), d);
        ASSERT_EQ(d.geometry_.states.size(), 1u);
        EXPECT_EQ(d.geometry_.states[0].color, WzCmEntityColor(0xC2000000u));
        EXPECT_EQ(d.geometry_.states[0].flags, 0x4u);
    }
    {
        SCOPED_TRACE("explode: no fill");
        // Both fill and frame are asked for, so the missing polygon comes from the regeneration
        // type and not from the flags.
        WzSmartPtr<WzDbMText> p = boxedText(0x11);
        StateDraw<PaperContext> d;
        d.regen = WzGiRegenType(5);
        draw(p.get(), d);
        EXPECT_TRUE(d.geometry_.states.empty());
        EXPECT_EQ(count(d.geometry_, "polyline", 5), 1u) << "the frame stays";
    }
}

TEST_F(MTextBackgroundTest, BoxCornersByAttachment)
{
    WzMTextRendererData r;
    // The elevation of 2 is there to show that the corners take their z from the location.
    r.m_location = WzGePoint3d(0.0, 0.0, 2.0);
    struct Case
    {
        int attachment;
        double left, top;
    };
    // Attachments 1 to 9 run in rows of three from the top left. For the 10 x 4 box, 5 is the
    // middle column and row, so the left side moves by -5 and the top by 2; 9 moves them by -10
    // and 4. Values outside the range, 0 and 12, act as top left.
    for (const Case c : {Case{1, 0, 0}, Case{5, -5, 2}, Case{9, -10, 4}, Case{3, -10, 0}, Case{7, 0, 4},
                         Case{0, 0, 0}, Case{12, 0, 0}})
    {
        SCOPED_TRACE(c.attachment);
        r.m_attachment = std::uint8_t(c.attachment);
        WzGePoint3d k[4];
        r.cornersByAttachment(10.0, 4.0, k);
        // The corners come in rows, top left, top right, bottom left, bottom right; drawn in this
        // order they would cross, so a closed outline has to swap the last two.
        expectPoint(k[0], c.left, c.top, "top left");
        expectPoint(k[1], c.left + 10.0, c.top, "top right");
        expectPoint(k[2], c.left, c.top - 4.0, "bottom left");
        expectPoint(k[3], c.left + 10.0, c.top - 4.0, "bottom right");
        EXPECT_EQ(k[3].z, 2.0);
    }
}

TEST_F(MTextBackgroundTest, ColumnBoxesAndTheirSteppedOutline)
{
    WzMTextBackgroundData g;
    // A factor of 1 gives no margin, so the expected coordinates are those of the bare columns.
    g.m_backgroundScaleFactor = 1.0;
    g.m_backgroundFlags = WzMTextBackgroundData::kTextFrame;
    WzMTextRendererData r;
    r.m_textHeight = 1.0;
    // Two breaks make three boxes. The last block sets this to 0 and gets one box although the
    // column count is still 3.
    r.m_columnBreaks = 2;
    WzMTextColumnsData c;
    c.m_columnCount = 3;
    c.m_columnWidth = 4.0;
    c.m_columnGutter = 1.0;
    {
        SCOPED_TRACE("dynamic columns of manual heights 5, 8, 3");
        c.m_columnType = 2;
        c.m_columnHeights = {5.0, 8.0, 3.0};
        std::vector<WzGePoint3d> boxes, outline;
        WzDbMTextImpl::backgroundBoxes(g, r, c, boxes, outline);
        ASSERT_EQ(boxes.size(), 15u);
        // With width 4 and gutter 1 the columns cover x 0 to 4, 5 to 9 and 10 to 14. Each step
        // lies on the side of the deeper column: from depth 5 to 8 at x = 5, from 8 to 3 at x = 9.
        // The gutter thus goes with the shallower neighbour, and the first point is repeated to
        // close the outline.
        const double expected[][2] = {{0, 0}, {0, -5}, {5, -5}, {5, -8}, {9, -8},
                                      {9, -3}, {14, -3}, {14, 0}, {0, 0}};
        ASSERT_EQ(outline.size(), std::size(expected));
        for (std::size_t i = 0; i < outline.size(); ++i) expectPoint(outline[i], expected[i][0], expected[i][1], "");
    }
    {
        SCOPED_TRACE("static columns keep the tallest height so far");
        c.m_columnType = 1;
        c.m_columnHeights.clear();
        // The manual heights are cleared above, so the boxes have to come from these used heights.
        // The third column needs only 2 but keeps the 6 of the second.
        c.m_columnHeightsUsed = {3.0, 6.0, 2.0};
        std::vector<WzGePoint3d> boxes, outline;
        WzDbMTextImpl::backgroundBoxes(g, r, c, boxes, outline);
        ASSERT_EQ(boxes.size(), 15u);
        const double heights[] = {3.0, 6.0, 6.0};
        for (std::size_t i = 0; i < 3; ++i)
        {
            // Each box takes five points, its first corner repeated. The first is the top left and
            // the second the bottom left, so their difference in y is the column's height.
            EXPECT_NEAR(boxes[i * 5].y - boxes[i * 5 + 1].y, heights[i], 1e-9) << i;
            EXPECT_NEAR(boxes[i * 5].x, 5.0 * double(i), 1e-9) << i;
        }
    }
    {
        SCOPED_TRACE("a single column has no joint outline");
        r.m_columnBreaks = 0;
        std::vector<WzGePoint3d> boxes, outline;
        WzDbMTextImpl::backgroundBoxes(g, r, c, boxes, outline);
        EXPECT_EQ(boxes.size(), 5u);
        EXPECT_TRUE(outline.empty());
    }
}

TEST_F(MTextBackgroundTest, ColumnsOutlineStopsAtParallelEdges)
{
    // Box 1 collapsed to a line on box 0's bottom edge: its bottom and left
    // edges cannot meet box 0's, so the walk ends there.
    const std::vector<WzGePoint3d> boxes = {
        {0, 0, 0}, {0, -2, 0}, {2, -2, 0}, {2, 0, 0}, {0, 0, 0},
        {3, -2, 0}, {3, -2, 0}, {3, -2, 0}, {3, -2, 0}, {3, -2, 0},
    };
    std::vector<WzGePoint3d> outline;
    WzDbMTextImpl::columnsOutline(boxes, outline);
    // Intersecting parallel edges would divide by zero. The test asks only that every point
    // produced is finite, not how many there are.
    for (const WzGePoint3d& q : outline) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
}

TEST_F(MTextBackgroundTest, FieldBoxesOnlyWithFieldDisplayAndNotWhenPlottingOrMeasuring)
{
    struct Case
    {
        const char* name;
        std::int16_t fieldDisplay;
        bool plotting;
        WzGiRegenType regen;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"display", 1, false, kWzGiStandardDisplay, 1},
        {"FIELDDISPLAY 0", 0, false, kWzGiStandardDisplay, 0},
        {"plotting", 1, true, kWzGiStandardDisplay, 0},
        {"extents", 1, false, kWzGiForExtents, 0},
    };
    // Host services of the test's own, given back on every way out.
    WzStaticRxObject<HvHostAppServices> services;
    // The destructor puts the previous services back, also when an ASSERT leaves the test early.
    // It is declared after the services and so destroyed before them, which keeps the database
    // from pointing at a dead object.
    struct Lend
    {
        WzDbDatabase* pDb;
        WzDbHostAppServices* pPrevious;
        ~Lend() { pDb->setAppServices(pPrevious); }
    } lend{m_pDb.get(), m_pDb->appServices()};
    m_pDb->setAppServices(&services);
    WzDbHostAppServices* pServices = &services;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pServices->setFIELDDISPLAY(c.fieldDisplay);
        WzSmartPtr<WzDbMText> p = newMText();
        p->setTextHeight(1.0);
        p->setTextStyle(m_standard);
        // Field text with its markers, as a "TEXT" field's code gives it.
        rec(p.get())->m_contents = WzString(u"x %<ab>% y");
        // The flag is set by hand because the contents are written straight into the
        // implementation object too, past the public setter.
        rec(p.get())->m_hasFieldText = true;
        StateDraw<curve_test::TestContext> d;
        d.regen = c.regen;
        d.ctx.plotting = c.plotting;
        draw(p.get(), d);
        EXPECT_EQ(d.geometry_.states.size(), c.boxes);
        if (c.boxes)
        {
            EXPECT_EQ(d.geometry_.states[0].color, WzCmEntityColor(0xC2000000u | 0xC0C0C0u));
            EXPECT_EQ(d.geometry_.states[0].fill, 1);
            // Field boxes start at the bottom left and go up first, so the height is measured
            // between points 0 and 1 and the width between 1 and 2.
            const std::vector<WzGePoint3d>& k = d.geometry_.states[0].points;
            ASSERT_EQ(k.size(), 4u);
            // Two characters wide (from a glyph start left of the pen, if
            // any), from the depth 0.25 below the baseline to one size above it.
            EXPECT_NEAR(k[2].x - k[1].x, 2.0, 0.06);
            EXPECT_NEAR(k[1].y - k[0].y, 1.25, 1e-9);
        }
    }
}

// Formatted text of another entity: laid out once into the caller's array,
// drawn from it, field boxes only for horizontal text with FIELDDISPLAY on.
TEST_F(MTextBackgroundTest, FormattedTextLaysOutOnceAndDrawsLikeMultilineText)
{
    WzStaticRxObject<HvHostAppServices> services;
    struct Lend
    {
        WzDbDatabase* pDb;
        WzDbHostAppServices* pPrevious;
        ~Lend() { pDb->setAppServices(pPrevious); }
    } lend{m_pDb.get(), m_pDb->appServices()};
    m_pDb->setAppServices(&services);
    static_cast<WzDbHostAppServices*>(&services)->setFIELDDISPLAY(1);
    struct Case
    {
        const char* name;
        std::uint8_t flow;
        WzGiRegenType regen;
        bool withDatabase;
        std::size_t boxes;
    } cases[] = {
        {"display", 1, kWzGiStandardDisplay, true, 1},
        {"extents", 1, kWzGiForExtents, true, 0},
        {"vertical", 3, kWzGiStandardDisplay, true, 0},
        {"no database", 1, kWzGiStandardDisplay, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzMTextRendererData data;
        data.m_contents = WzString(u"x %<ab>% y");
        data.m_hasFieldText = true;
        data.m_textHeight = 1.0;
        data.m_flowDirection = c.flow;
        data.m_location = WzGePoint3d(3.0, 4.0, 0.0);
        StateDraw<curve_test::TestContext> d;
        d.regen = c.regen;
        // FIELDDISPLAY is read through the context's database. Without one the text is still
        // drawn, but no field box is.
        d.ctx.pDb = c.withDatabase ? m_pDb.get() : nullptr;
        // An empty array makes the call lay the text out and fill it; a filled one is drawn as it
        // is. It is new in each case so that no layout carries over.
        std::vector<wzmtext::TextFragment> kept;
        drawFormattedText(&d, data, m_standard, 0, &kept, true);
        EXPECT_EQ(d.geometry_.states.size(), c.boxes);
        std::u16string drawnText;
        for (const curve_test::Primitive& q : d.geometry_.prims)
            if (q.kind == "text") drawnText += std::u16string(q.text.chars(), std::size_t(q.text.getLength()));
        EXPECT_EQ(drawnText, u"x ab y");
        ASSERT_FALSE(kept.empty());
        if (c.flow == 1)
        {
            EXPECT_DOUBLE_EQ(data.m_actualWidth, 6.0);
            // The location (3, 4) is the top left of the text, and the first fragment sits one
            // text size below it, at y = 4 - 1 = 3.
            EXPECT_NEAR(kept.front().position.x, 3.0, 1e-9);
            EXPECT_NEAR(kept.front().position.y, 3.0, 1e-9);
        }
        // The kept fragments draw again without a new layout: other
        // contents change nothing; without draw nothing is drawn.
        data.m_contents = WzString(u"other");
        StateDraw<curve_test::TestContext> again;
        again.ctx.pDb = m_pDb.get();
        drawFormattedText(&again, data, m_standard, 0, &kept, false);
        // With a filled array and drawing turned off the call has nothing to do, so no primitive
        // may appear.
        EXPECT_TRUE(again.geometry_.prims.empty());
        drawFormattedText(&again, data, m_standard, 0, &kept, true);
        std::u16string againText;
        for (const curve_test::Primitive& q : again.geometry_.prims)
            if (q.kind == "text") againText += std::u16string(q.text.chars(), std::size_t(q.text.getLength()));
        EXPECT_EQ(againText, u"x ab y");
    }
    // Without an array a private one serves; a style id of no record lays
    // out in the drawing's first style, finite.
    WzMTextRendererData data;
    data.m_contents = WzString(u"ab\\Pcd");
    data.m_textHeight = 2.0;
    StateDraw<curve_test::TestContext> d;
    d.ctx.pDb = m_pDb.get();
    // The null style id and the null array are both allowed; the paragraph code \P splits the
    // contents into the two texts counted below.
    drawFormattedText(&d, data, WzDbObjectId(), 0, nullptr, true);
    EXPECT_EQ(count(d.geometry_, "text"), 2u);
    for (const curve_test::Primitive& q : d.geometry_.prims)
        EXPECT_TRUE(std::isfinite(q.points[0].x) && std::isfinite(q.points[0].y));
}

TEST_F(MTextBackgroundTest, FormattedTextReaderFlagReadsCodesAsText)
{
    // Flag 0 reads the underline code; any other flag reads the contents
    // plainly, so the code is drawn as it stands and nothing is underlined.
    struct Case
    {
        std::uint8_t flag;
        std::u16string text;
        std::size_t lines;
    };
    // \L turns underlining on for the rest of the text, so reading it gives one line under "ab c".
    // Any flag but 0 behaves alike, which is why 7 is tried besides 1.
    const Case cases[] = {{0, u"ab c", 1}, {1, u"\\Lab c", 0}, {7, u"\\Lab c", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.flag));
        WzMTextRendererData data;
        data.m_contents = WzString(u"\\Lab c");
        data.m_textHeight = 1.0;
        StateDraw<curve_test::TestContext> d;
        d.ctx.pDb = m_pDb.get();
        drawFormattedText(&d, data, m_standard, c.flag, nullptr, true);
        // The pieces are joined before comparing, so the check does not depend on how the layout
        // splits a line into fragments.
        std::u16string drawnText;
        for (const curve_test::Primitive& q : d.geometry_.prims)
            if (q.kind == "text") drawnText += std::u16string(q.text.chars(), std::size_t(q.text.getLength()));
        EXPECT_EQ(drawnText, c.text);
        EXPECT_EQ(count(d.geometry_, "polyline"), c.lines);
    }
}

TEST_F(MTextBackgroundTest, DraggingALongFixedBoxTextDrawsOnlyItsOutline)
{
    std::u16string contents(1001, u'a');
    struct Case
    {
        const char* name;
        std::size_t length;
        bool dragging;
        bool outlineOnly;
    };
    // The shortcut needs both a drag and more than 1000 characters; the other two cases each miss
    // one of these conditions.
    for (const Case c : {Case{"1001 characters dragged", 1001, true, true}, Case{"not dragged", 1001, false, false},
                         Case{"1000 characters dragged", 1000, true, false}})
    {
        SCOPED_TRACE(c.name);
        WzSmartPtr<WzDbMText> p = boxedText(0x00);
        p->setContents(WzString(contents.data(), int(c.length)));
        // Middle centre puts the 10 x 4 box around the origin, so the outline runs from (-5, 2) to
        // (5, -2).
        p->setAttachment(5);
        StateDraw<curve_test::TestContext> d;
        d.dragging = c.dragging;
        draw(p.get(), d);
        if (!c.outlineOnly)
        {
            EXPECT_GT(count(d.geometry_, "text"), 0u);
            continue;
        }
        ASSERT_EQ(d.geometry_.prims.size(), 1u);
        const curve_test::Primitive& q = d.geometry_.prims[0];
        EXPECT_EQ(q.kind, "polyline");
        ASSERT_EQ(q.points.size(), 5u);
        expectPoint(q.points[0], -5.0, 2.0, "top left");
        expectPoint(q.points[1], 5.0, 2.0, "top right");
        expectPoint(q.points[2], 5.0, -2.0, "bottom right");
        expectPoint(q.points[3], -5.0, -2.0, "bottom left");
        expectPoint(q.points[4], -5.0, 2.0, "closed");
        // The outline comes from the fixed width and height alone, so a long text is not laid out
        // at every step of a drag.
        EXPECT_FALSE(rec(p.get())->m_layoutValid) << "nothing laid out";
    }
}

TEST_F(MTextBackgroundTest, NonFiniteBoxesAreNotDrawnAndCounted)
{
    WzSmartPtr<WzDbMText> p = boxedText(0x11);
    // Written straight into the implementation object, so that the infinity reaches the drawing
    // code whatever the setter does with it.
    rec(p.get())->m_definedHeight = std::numeric_limits<double>::infinity();
    StateDraw<curve_test::TestContext> d;
    draw(p.get(), d);
    EXPECT_TRUE(d.geometry_.states.empty());
    EXPECT_EQ(count(d.geometry_, "polyline", 5), 0u);
    // Leaving a box out is not silent: the object counts what it skipped.
    EXPECT_GT(rec(p.get())->m_nonFiniteSkipped, 0u);
    for (const curve_test::Primitive& q : d.geometry_.prims)
        for (const WzGePoint3d& pt : q.points) EXPECT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y));
}
} // namespace mtext_background_test

namespace mtext_background_test
{
TEST_F(MTextBackgroundTest, TableBlocksAreStarTAndStarUOfOneReferenceInStarT)
{
    const WzDbClass::Id classes[] = {WzDbClass::AcDbBlockTable, WzDbClass::AcDbBlockTableRecord,
                                     WzDbClass::AcDbBlockReference};
    // Remembers only the classes registered here, so that those registered before the test stay
    // registered after it.
    std::vector<WzDbClass::Id> registered;
    for (WzDbClass::Id id : classes)
        if (!wzDbClassDesc(id))
        {
            wzDbRegisterClass(id);
            registered.push_back(id);
        }
    struct Unregister
    {
        std::vector<WzDbClass::Id>& ids;
        ~Unregister()
        {
            // Unregisters in the reverse order of registration. The vector is held by reference,
            // which works because it was declared earlier and outlives this object.
            for (auto it = ids.rbegin(); it != ids.rend(); ++it) wzDbUnregisterClass(*it);
        }
    } unregister{registered};
    if (m_pDb->blockTableId().isNull())
        m_pDb->impl()->m_blockTableId = m_pDb->addObject(WzDbBlockTable::createObject().get());
    auto addBlock = [&](const char16_t* name) {
        WzDbBlockTableRecordPtr p = WzDbBlockTableRecord::createObject();
        p->setName(WzString(name));
        // The opened table is held by a temporary that ends with this statement, so it is no
        // longer held when the next block is added.
        const WzDbObjectId id =
            checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())->add(p.get());
        return id;
    };
    // A reference to `target` placed in the block `in`.
    auto refer = [&](const WzDbObjectId& in, const WzDbObjectId& target) {
        WzDbBlockReferencePtr pRef = WzDbBlockReference::createObject();
        const WzDbObjectId refId =
            checkedCast<WzDbBlockTableRecord>(in.openOrThrow(WzDb::kForWrite).get())->appendEntity(pRef.get());
        pRef.release();
        // Placing the reference in one block and recording its id in the target are separate
        // steps; the second gives the target the list of references that tells one from two or
        // none.
        WzDbBlockTableRecord::addBlockReference(
            checkedCast<WzDbBlockTableRecord>(target.openOrThrow(WzDb::kForWrite).get()).get(), refId);
    };
    // Anonymous blocks take their numbers from the table.
    const WzDbObjectId table = addBlock(u"*T"), inTable = addBlock(u"*U"), twice = addBlock(u"*U"),
                       loose = addBlock(u"*U"), outside = addBlock(u"*U"), plain = addBlock(u"Plain");
    refer(table, inTable);
    refer(table, twice);
    refer(table, twice);
    refer(plain, outside);
    struct Case
    {
        const char* name;
        WzDbObjectId id;
        bool table;
    };
    // A *U block counts as a table's only when exactly one reference to it exists and that
    // reference lies in a *T block. A null id and an id of another kind of object give false
    // instead of an error.
    const Case cases[] = {
        {"*T block", table, true},
        {"*U block of one reference in a *T block", inTable, true},
        {"*U block of two references", twice, false},
        {"*U block of no reference", loose, false},
        {"*U block referred to from a plain block", outside, false},
        {"a named block", plain, false},
        {"no block", WzDbObjectId(), false},
        {"a text style", m_standard, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isTableBlock(c.id), c.table) << c.name;
}
} // namespace mtext_background_test

namespace mtext_background_test
{
TEST_F(MTextBackgroundTest, ExplodeDrawsRawTextsWithLinesInTheirStyles)
{
    struct Case
    {
        const char* name;
        const char16_t* contents;
        std::size_t texts, lines;
        bool underlinedStyle;
    };
    // The fraction gives its numerator and denominator as separate texts and its bar as a 2-point
    // polyline. The underlined word gives no polyline here, while the formatted text test above
    // expects its underline as one.
    const Case cases[] = {
        {"two lines", u"ab\\Pcd", 2, 0, false},
        {"an underlined word: the style carries the line", u"\\Lab\\l", 1, 0, true},
        {"a fraction: two texts and its bar", u"\\S1/2;", 2, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzSmartPtr<WzDbMText> p = newMText();
        p->setContents(WzString(c.contents));
        p->setTextHeight(1.0);
        p->setTextStyle(m_standard);
        StateDraw<curve_test::TestContext> d;
        d.regen = WzGiRegenType(5);
        draw(p.get(), d);
        EXPECT_EQ(count(d.geometry_, "text"), c.texts);
        EXPECT_EQ(count(d.geometry_, "polyline", 2), c.lines);
        for (const curve_test::Primitive& q : d.geometry_.prims)
            if (q.kind == "text")
            {
                // Checked on every text, so the two cases without \L also show that no underline
                // slips into a style.
                EXPECT_EQ(q.style.isUnderlined(), c.underlinedStyle);
            }
    }
}
} // namespace mtext_background_test
