// Plain primitives: extruded polylines and polygons, the secondary-colour
// fill, points and dots, text and shapes through the drawing context.

#include <stdexcept>

#include "SimplifierFixture.h"
#include "gi/WzGiFontObject.h"
#include "gi/WzGiTextStyle.h"

using namespace simplifier_test;

// Single primitives are sent to the simplifier, and both the recorded output and the state left
// behind are checked. Most tests follow one pattern: set traits on the shared context, attach,
// draw, then confirm that the output saw changed traits while the context has its old ones back.
// Since text and shapes are drawn by the context, their tests hook a callback there to read the
// traits in the middle of the call. Outputs accumulate, so they are cleared before a second
// drawing is counted.
TEST_F(SimplifierTest, PolylineExtrusionAndMarker)
{
    attach();
    simplifier.recordShells = true;
    const WzGeVector3d e(0, 0, 5);
    const WzGePoint3d one(1, 2, 3);
    simplifier.polylineProc(1, &one, nullptr, &e, 7);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    ASSERT_EQ(simplifier.outputs[0].points.size(), 2u);
    EXPECT_TRUE(simplifier.outputs[0].points[0].isEqualTo(one));
    EXPECT_TRUE(simplifier.outputs[0].points[1].isEqualTo(WzGePoint3d(1, 2, 8)));

    simplifier.outputs.clear();
    const WzGePoint3d three[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    simplifier.polylineProc(3, three, nullptr, &e, 7);
    ASSERT_EQ(of(Output::kMesh).size(), 1u);
    EXPECT_EQ(of(Output::kMesh)[0].rows, 3u);
    EXPECT_EQ(of(Output::kMesh)[0].columns, 2u);

    // A zero extrusion: a plain polyline under the given marker, the old one back after.
    simplifier.outputs.clear();
    const WzGeVector3d zero(0, 0, 0);
    simplifier.polylineProc(3, three, nullptr, &zero, 42);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    EXPECT_EQ(simplifier.outputs[0].baseMarker, 42);
    EXPECT_EQ(simplifier.selectionMarker(), -1);
}

TEST_F(SimplifierTest, ExtrudedTriangleFaceList)
{
    // Points 0 to 2 are the base and 3 to 5 the same corners moved by the extrusion, so corner i
    // has its copy at i + 3.
    attach();
    simplifier.recordShells = true;
    const WzGeVector3d e(0, 0, 2);
    const WzGePoint3d tri[] = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};
    simplifier.polygonProc(3, tri, nullptr, &e);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    const Output& s = simplifier.outputs[0];
    // Each face is a corner count followed by its indices: the base 0, 1, 2, the top reversed as
    // 5, 4, 3, then three side quads. Neighbouring faces run along their common edge in opposite
    // directions, such as 0 to 1 in the base and 1 to 0 in the first side, which keeps the faces
    // consistently oriented.
    EXPECT_EQ(s.faceList, (std::vector<std::int32_t>{3, 0, 1, 2, 3, 5, 4, 3, 4, 1, 0, 3, 4, 4, 2, 1, 4, 5, 4, 0, 2,
                                                     5, 3}));
    ASSERT_EQ(s.points.size(), 6u);
    EXPECT_TRUE(s.points[4].isEqualTo(WzGePoint3d(4, 0, 2)));
    // The polygon flag rides on the traits for the primitive only.
    EXPECT_EQ(s.drawFlags & 0x800000u, 0x800000u);
    EXPECT_EQ(context.traitsObject.flagsValue, 0u);
}

TEST_F(SimplifierTest, SecondaryColourFillThenOutline)
{
    // This flag together with fill type 1 makes the polygon come out twice: a fill in the
    // secondary colour, then an outline.
    context.traitsObject.flagsValue = 0x8000;
    context.traitsObject.fill = 1;
    attach();
    struct ColourRecorder : RecordingSimplifier
    {
        void shellProc(std::uint32_t nv, const WzGePoint3d* pv, std::int32_t, const std::int32_t*,
                       const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData*) override
        {
            // The colour must be read during the call, because the primary one is back in the
            // traits by the time polygonProc returns. As this override does not pass the shell on,
            // the outputs hold just the outline.
            shellColours.push_back(pContext->traitsObject.trueColorValue.color());
            shellSizes.push_back(nv);
            (void)pv;
        }
        std::vector<std::uint32_t> shellColours;
        std::vector<std::uint32_t> shellSizes;
    } rec;
    rec.pContext = &context;
    rec.setDrawContext(&context);
    const std::uint32_t primary = context.traitsObject.trueColorValue.color();
    const WzGePoint3d quad[] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    rec.polygonProc(4, quad);
    ASSERT_EQ(rec.shellColours.size(), 1u);
    EXPECT_EQ(rec.shellColours[0], context.traitsObject.secondary.color());
    ASSERT_EQ(rec.outputs.size(), 1u);
    // Four corners plus the first one repeated, which closes the outline.
    EXPECT_EQ(rec.outputs[0].points.size(), 5u);
    EXPECT_TRUE(rec.outputs[0].points[4].isEqualTo(quad[0]));
    EXPECT_EQ(context.traitsObject.trueColorValue.color(), primary);
}

TEST_F(SimplifierTest, PointsAndDots)
{
    attach();
    // Dot i lies at the start plus i steps, so x is 0, 1 and 2. A dot is output as a line of
    // length zero, two equal points.
    simplifier.rowOfDotsProc(3, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0));
    ASSERT_EQ(simplifier.outputs.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(simplifier.outputs[i].points.size(), 2u);
        EXPECT_TRUE(simplifier.outputs[i].points[0].isEqualTo(WzGePoint3d(i, 0, 0)));
        EXPECT_TRUE(simplifier.outputs[i].points[1].isEqualTo(WzGePoint3d(i, 0, 0)));
    }
    // Per-point markers: on the traits with a context, as base markers without one.
    simplifier.outputs.clear();
    const WzGePoint3d pts[] = {{1, 1, 1}, {2, 2, 2}};
    const std::int64_t markers[] = {11, 12};
    const WzCmEntityColor colours[] = {WzCmEntityColor(0xC2000003u), WzCmEntityColor(0xC2000004u)};
    // Kept for comparison: the per-point colours replace the traits' colour while drawing, and
    // this one has to return.
    const std::uint32_t before = context.traitsObject.trueColorValue.color();
    simplifier.polypointProc(2, pts, colours, nullptr, nullptr, nullptr, markers, 0);
    ASSERT_EQ(simplifier.outputs.size(), 2u);
    EXPECT_EQ(context.traitsObject.trueColorValue.color(), before);
    // With a context the marker goes to the traits and the base marker stays at -1.
    EXPECT_EQ(simplifier.outputs[1].traitsMarker, 12);
    EXPECT_EQ(simplifier.outputs[1].baseMarker, -1);
    // Both links to the context are cut. Without traits to carry them, the same markers have to
    // arrive as base markers.
    simplifier.setDrawContext(nullptr);
    simplifier.pContext = nullptr;
    simplifier.outputs.clear();
    simplifier.polypointProc(2, pts, nullptr, nullptr, nullptr, nullptr, markers, 0);
    ASSERT_EQ(simplifier.outputs.size(), 2u);
    EXPECT_EQ(simplifier.outputs[1].baseMarker, 12);
}

class SimplifierTextTest : public SimplifierTest
{
protected:
    // Only the style and the callback are prepared here. Attaching is left to the tests, which
    // first put their own traits on the context.
    void SetUp() override
    {
        shx.setShxFont(true);
        // Stands in for the text drawing and copies the state it finds, since the traits are put
        // back before textProc returns. The copies are taken before the optional throw, so they
        // are filled in either way.
        context.giContextObject.onText = [this](WzGiConveyorGeometry*, const WzGePoint3d&, const WzGeVector3d&,
                                                const WzGeVector3d&, const char16_t*, std::int32_t, bool,
                                                const WzGiTextStyle*, const WzGeVector3d*) {
            fillDuring = context.traitsObject.fill;
            flagsDuring = context.traitsObject.flagsValue;
            drawingTextDuring = (simplifier.flags() & WzGiGeometrySimplifier::kDrawingText) != 0;
            if (throwInText) throw std::runtime_error("font failed");
        };
    }
    WzGiTextStyle shx;
    WzGiTextStyle ttf;
    // Zero is neither of the fill types used here, 1 and 2, so a callback that never ran cannot
    // pass for a correct one.
    int fillDuring = 0;
    std::uint32_t flagsDuring = 0;
    bool drawingTextDuring = false;
    bool throwInText = false;
    const WzGePoint3d pos{1, 2, 0};
    // Direction and up vector are not of unit length, 2 and 3, so a box drawn without their scale
    // would end up in the wrong place.
    const WzGeVector3d dir{2, 0, 0};
    const WzGeVector3d up{0, 3, 0};
};

TEST_F(SimplifierTextTest, QuickTextDrawsTheBox)
{
    context.giContextObject.quickText = true;
    context.giContextObject.boxMin = WzGePoint3d(0, -0.5, 0);
    context.giContextObject.boxMax = WzGePoint3d(4, 1, 0);
    context.traitsObject.fill = 1;
    attach();
    simplifier.recordShells = true;
    simplifier.textProc(pos, dir, up, u"abc", 3, true, &ttf);
    // In quick mode the text itself is never drawn; its extents are enough to place the box.
    EXPECT_EQ(context.giContextObject.textCalls, 0);
    EXPECT_EQ(context.giContextObject.lastExtentsFlags, 4u);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    const Output& box = simplifier.outputs[0];
    EXPECT_EQ(box.fillType, 2);
    ASSERT_EQ(box.points.size(), 4u);
    EXPECT_TRUE(box.points[0].isEqualTo(WzGePoint3d(1, 0.5, 0)));    // O + D 0 + U (-0.5)
    // The box's far corner (4, 1) is carried into the text's frame: x = 1 + 4 * 2 = 9 and y = 2 +
    // 1 * 3 = 5.
    EXPECT_TRUE(box.points[2].isEqualTo(WzGePoint3d(9, 5, 0)));      // + D 4 + U 1.5
    EXPECT_EQ(context.traitsObject.fill, 1);
    EXPECT_EQ(context.textPlacements, 1);
}

TEST_F(SimplifierTextTest, ShapeFontDrawsUnfilled)
{
    context.traitsObject.fill = 1;
    attach();
    simplifier.textProc(pos, dir, up, u"abc", 3, false, &shx);
    EXPECT_EQ(context.giContextObject.textCalls, 1);
    EXPECT_EQ(fillDuring, 2);
    EXPECT_EQ(context.traitsObject.fill, 1);
    // With a thickness the fill type stays.
    const WzGeVector3d e(0, 0, 1);
    // Same text and font, now with an extrusion: the callback sees 1, the caller's fill type,
    // where it saw 2 before.
    simplifier.textProc(pos, dir, up, u"abc", 3, false, &shx, &e);
    EXPECT_EQ(fillDuring, 1);
}

TEST_F(SimplifierTextTest, ShapeFontKeepsTheFillOnlyWhenItsFontSaysSo)
{
    // The loaded font of the style and the fill type its text draws with.
    WzStaticRxObject<WzGiFontObject> font;
    WzStaticRxObject<KeepingTraits> notAFont;
    struct Row
    {
        WzRxObject* pLoaded;
        std::uint32_t kind;
        int fill;
    };
    // Bit 0x200 decides. With it the fill stays 1, alone or beside other bits; without it, as in
    // 0x1df, the text is drawn with 2. No loaded font, or a loaded object that is not a font,
    // counts as not having the bit.
    const Row rows[] = {
        {nullptr, 0, 2},       {&notAFont, 0, 2},    {&font, 0, 2},         {&font, 0x4, 2},
        {&font, 0x1df, 2},     {&font, 0x200, 1},    {&font, 0x204, 1},     {&font, 0xFFFFFFFFu, 1},
    };
    context.traitsObject.fill = 1;
    attach();
    for (const Row& row : rows)
    {
        font.setKindFlags(row.kind);
        shx.setLoadedFont(WzRxObjectPtr(row.pLoaded));
        // Cleared per row, so a value left from the row before cannot satisfy the check.
        fillDuring = 0;
        simplifier.textProc(pos, dir, up, u"abc", 3, false, &shx);
        EXPECT_EQ(fillDuring, row.fill) << std::hex << row.kind;
        EXPECT_EQ(context.traitsObject.fill, 1);
    }
    // A TrueType style is not asked: its fill follows the text fill mode.
    font.setKindFlags(0);
    // The font's kind is 0, which made the shape style draw with 2 above. The TrueType style gets
    // 1 with the same font.
    ttf.setLoadedFont(WzRxObjectPtr(&font));
    simplifier.textProc(pos, dir, up, u"abc", 3, false, &ttf);
    EXPECT_EQ(fillDuring, 1);
    // The styles belong to the fixture and outlive the two local objects, so they must let go of
    // them before the test's scope ends.
    shx.setLoadedFont(WzRxObjectPtr());
    ttf.setLoadedFont(WzRxObjectPtr());
}

TEST_F(SimplifierTextTest, TrueTypeTextFillAndFlag)
{
    // A flag that is already set shows that the text flag is added to the existing ones, 0x4 |
    // 0x100000, and that taking it away afterwards leaves 0x4.
    context.traitsObject.flagsValue = 0x4;
    context.giContextObject.textFill = false;
    attach();
    simplifier.textProc(pos, dir, up, u"abc", 3, false, &ttf);
    EXPECT_EQ(fillDuring, 2);
    EXPECT_EQ(flagsDuring, 0x4u | 0x100000u);
    EXPECT_TRUE(drawingTextDuring);
    context.giContextObject.textFill = true;
    simplifier.textProc(pos, dir, up, u"abc", 3, false, &ttf);
    // The opposite mode: the fill goes from 2 to 1 for the call and is 2 again after it.
    EXPECT_EQ(fillDuring, 1);
    EXPECT_EQ(context.traitsObject.fill, 2);
    EXPECT_EQ(context.traitsObject.flagsValue, 0x4u);
    EXPECT_FALSE(simplifier.flags() & WzGiGeometrySimplifier::kDrawingText);
}

TEST_F(SimplifierTextTest, ContextThrowingMidTextLeavesTraits)
{
    context.traitsObject.flagsValue = 0x4;
    context.traitsObject.fill = 2;
    context.traitsObject.weight = 25;
    throwInText = true;
    attach();
    // The exception has to reach the caller unchanged, with fill, flags and the drawing-text state
    // already put back on its way out.
    EXPECT_THROW(simplifier.textProc(pos, dir, up, u"abc", 3, false, &ttf), std::runtime_error);
    EXPECT_EQ(context.traitsObject.fill, 2);
    EXPECT_EQ(context.traitsObject.flagsValue, 0x4u);
    EXPECT_FALSE(simplifier.flags() & WzGiGeometrySimplifier::kDrawingText);
    // The same for a shape font, where the change runs the other way: 1 becomes 2 during the text
    // and must be 1 after the throw.
    context.traitsObject.fill = 1;
    EXPECT_THROW(simplifier.textProc(pos, dir, up, u"abc", 3, false, &shx), std::runtime_error);
    EXPECT_EQ(context.traitsObject.fill, 1);
    EXPECT_EQ(context.traitsObject.weight, 25);
    // The notification itself failing while traits are put back.
    throwInText = false;
    // Counted from the notices given so far, so the second one of the next call throws whatever
    // came earlier. Fill and flags must hold their old values even though the notice about them
    // failed.
    context.throwOnModified = context.traitsModified + 2;
    EXPECT_THROW(simplifier.textProc(pos, dir, up, u"abc", 3, false, &ttf), std::runtime_error);
    EXPECT_EQ(context.traitsObject.fill, 1);
    EXPECT_EQ(context.traitsObject.flagsValue, 0x4u);
}

TEST_F(SimplifierTextTest, ShapesDrawUnfilled)
{
    context.traitsObject.fill = 1;
    int fillInShape = 0;
    // The fill is read inside the context's shape callback; after shapeProc it would already be 1
    // again and the switch to 2 could not be seen.
    context.giContextObject.onShape = [&](WzGiConveyorGeometry*, const WzGePoint3d&, const WzGeVector3d&,
                                          const WzGeVector3d&) { fillInShape = context.traitsObject.fill; };
    attach();
    simplifier.shapeProc(pos, dir, up, 5, &shx);
    EXPECT_EQ(context.giContextObject.shapeCalls, 1);
    EXPECT_EQ(fillInShape, 2);
    EXPECT_EQ(context.traitsObject.fill, 1);
}
