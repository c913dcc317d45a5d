// The simplifier's state: deviations, attachment and the fill rule.

#include <cmath>
#include <limits>

#include "SimplifierFixture.h"
#include "runtime/errors/WzError.h"

using namespace simplifier_test;

namespace
{
// Turns a raised WzError into its code and a normal return into eOk, so a test can compare both
// cases in one expression. Other exception types pass through and fail the test.
WzResult errorOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return eOk;
}
}  // namespace

TEST_F(SimplifierTest, DeviationLookupByKindProviderAndArray)
{
    const WzGePoint3d p(1, 2, 3);
    // With no deviation set, kinds 0 to 4 answer 0; the first values outside that range, 5 and -1,
    // raise an error instead.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(simplifier.deviation(k, p), 0.0) << k;
    EXPECT_EQ(errorOf([&] { simplifier.deviation(5, p); }), eInvalidIndex);
    EXPECT_EQ(errorOf([&] { simplifier.deviation(-1, p); }), eInvalidIndex);

    FakeDeviation provider;
    // The provider is passed by address, so it has to live for as long as the simplifier may ask
    // it. The expected answers are 10 plus the kind: 11 for kind 1, 17 for kind 7.
    simplifier.setDeviation(&provider);
    EXPECT_EQ(simplifier.deviation(1, p), 11.0);
    EXPECT_EQ(simplifier.deviation(7, p), 17.0);  // the provider answers every kind

    WzArray<double> values;
    values.append(0.25);
    values.append(std::numeric_limits<double>::quiet_NaN());
    simplifier.setDeviation(values);
    EXPECT_EQ(simplifier.deviation(0, p), 0.25);  // the provider is gone
    EXPECT_EQ(simplifier.deviation(1, p), 0.0);   // not a number counts as 0
    // The valid range now follows the array: it holds two values, so kind 2, accepted at the start
    // of this test, is out of range.
    EXPECT_EQ(errorOf([&] { simplifier.deviation(2, p); }), eInvalidIndex);
    // The caller's buffer is shared, not copied.
    EXPECT_EQ(values.bufferReferenceCount(), 2);
}

TEST_F(SimplifierTest, AttachingTakesRenderModeTraitsAndFillMode)
{
    simplifier.setDrawContext(nullptr);
    EXPECT_EQ(simplifier.renderMode(), 0);
    EXPECT_EQ(simplifier.traits(), nullptr);

    context.view.mode = WzGsView::kGouraudShaded;
    context.giContextObject.fill = false;
    attach();
    EXPECT_EQ(simplifier.renderMode(), 4);
    EXPECT_EQ(simplifier.traits(), &context.subEntityTraits());
    EXPECT_TRUE(simplifier.flags() & WzGiGeometrySimplifier::kFillModeOff);

    // The view's mode is still Gouraud here, but with hasView off the context offers no view, and
    // the mode has to fall back to 0 when attaching again.
    context.giContextObject.fill = true;
    context.hasView = false;
    attach();
    EXPECT_EQ(simplifier.renderMode(), 0);
    EXPECT_FALSE(simplifier.flags() & WzGiGeometrySimplifier::kFillModeOff);
}

TEST_F(SimplifierTest, FillDecisionTable)
{
    // One combination of inputs and the three answers expected for it. Fill type 1 may fill,
    // depending on mode and flags; in every row with fill type 2 the answer is outline only.
    struct Row
    {
        int mode;
        std::uint32_t drawFlags;
        int fillType;
        bool fillMode;
        bool fill, outline, secondary;
    };
    const Row rows[] = {
        // render mode 0: fill mode and the override flag
        {0, 0, 1, true, true, false, false},
        {0, 0, 1, false, false, true, false},
        {0, 0x2000000, 1, false, true, false, false},
        {0, 0, 2, true, false, true, false},
        // 1 and 2 by flag 0x10
        {1, 0x10, 1, true, true, false, false},
        {1, 0, 1, true, false, true, false},
        {2, 0, 1, true, true, true, false},
        {2, 0x10, 1, true, false, true, false},
        // shaded
        {3, 0, 1, false, true, false, false},
        {4, 0, 2, true, false, true, false},
        {5, 0, 1, true, true, true, false},
        {6, 0, 1, true, true, true, false},
        // outlines only
        {7, 0, 1, true, false, true, false},
        {-1, 0x8000, 1, true, false, true, false},  // flags read as 0 in mode -1
        // secondary colour fill
        {0, 0x8000, 1, false, true, false, true},
        {3, 0x8000, 2, true, false, true, false},
        // text
        {0, 0x100000, 1, false, true, false, false},
        {3, 0x100000, 1, true, true, true, false},
        {0, 0x100000, 2, true, false, true, false},
    };
    for (const Row& r : rows)
    {
        context.view.mode = WzGsView::RenderMode(r.mode);
        context.giContextObject.fill = r.fillMode;
        context.traitsObject.flagsValue = r.drawFlags;
        context.traitsObject.fill = r.fillType;
        // Attaching again for each row makes the simplifier take up the mode, fill mode and traits
        // just set.
        attach();
        // The start values are the opposite of what many rows expect, so a decision that forgets
        // to write one of its two outputs shows up as a wrong answer.
        bool outline = false, secondary = true;
        const bool fill = simplifier.fillDecision(outline, secondary);
        EXPECT_EQ(fill, r.fill) << r.mode << " " << r.drawFlags << " " << r.fillType << " " << r.fillMode;
        EXPECT_EQ(outline, r.outline) << r.mode << " " << r.drawFlags << " " << r.fillType;
        EXPECT_EQ(secondary, r.secondary) << r.mode << " " << r.drawFlags << " " << r.fillType;
    }
    // Without a context: outline, no fill.
    simplifier.setDrawContext(nullptr);
    bool outline = false, secondary = true;
    EXPECT_FALSE(simplifier.fillDecision(outline, secondary));
    EXPECT_TRUE(outline);
}

TEST_F(SimplifierTest, VertexNormalsNeededOnlyInSmoothModes)
{
    WzGiVertexData withNormals;
    const WzGeVector3d n(0, 0, 1);
    withNormals.setNormals(&n);
    const std::pair<int, bool> modes[] = {{0, false}, {3, false}, {4, true}, {5, false}, {6, true}};
    for (auto [mode, expected] : modes)
    {
        context.view.mode = WzGsView::RenderMode(mode);
        attach();
        EXPECT_EQ(simplifier.needsVertexNormals(nullptr), expected) << mode;
        // Normals that come with the vertices make the answer false even in modes 4 and 6, where
        // the call without vertex data answers true.
        EXPECT_FALSE(simplifier.needsVertexNormals(&withNormals)) << mode;
    }
}

TEST_F(SimplifierTest, CachedGeometryIsMadeOnceAndIndexed)
{
    // Addresses are compared, not values: a second call must hand back the same object.
    EXPECT_EQ(&simplifier.circArc3d(), &simplifier.circArc3d());
    EXPECT_NE(&simplifier.lineSeg2d(0), &simplifier.lineSeg2d(1));
    // The call without an index has an object of its own and does not share the one at index 0.
    EXPECT_NE(&simplifier.lineSeg2d(), &simplifier.lineSeg2d(0));
    EXPECT_EQ(&simplifier.line2d(3), &simplifier.line2d(3));
    // Four 2D lines (0 to 3) and two 2D segments (0 and 1) can be asked for, so 4 and 2 are the
    // first indices refused.
    EXPECT_EQ(errorOf([&] { simplifier.line2d(4); }), eInvalidIndex);
    EXPECT_EQ(errorOf([&] { simplifier.lineSeg2d(2); }), eInvalidIndex);
}
