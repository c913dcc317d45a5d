// Recorded point symbols: the bounds of a symbol without a recording and
// the replay's rules for the symbol's own colours, lineweights and draw
// flags, with the destination's traits put back.

#include <gtest/gtest.h>

#include "gi/linetype/symbol/WzGiDgSymDrawable.h"
#include "graphics/conveyor/ConveyorTestSink.h"
#include "graphics/simplifier/SimplifierFixture.h"

namespace
{
using simplifier_test::FakeConveyorContext;

// Records one polyline with chosen traits into a symbol's container, then plays the symbol into a
// sink that reads the context's traits while the polyline arrives. The context serves both
// recording and replay, so the same traits object shows what the sink saw and, afterwards, what
// was put back. symRgb builds the colours with the method in the top byte, so symRgb(255, 0, 0)
// has 0xFF0000 in its low 24 bits.
WzCmEntityColor symRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    WzCmEntityColor c;
    c.setPackedColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | (std::uint32_t(r) << 16) |
                     (std::uint32_t(g) << 8) | b);
    return c;
}

TEST(DgSymbolReplayTest, SymbolWithoutRecordingHasNoBounds)
{
    const WzSmartPtr<WzGiDgSymDrawable> p = WzGiDgSymDrawable::create();
    EXPECT_EQ(p->referenceCount(), 1u);
    WzGeExtents3d e;
    EXPECT_EQ(p->bounds(e), eNotApplicable);
    // The refused call leaves the box inverted, minimum above maximum, which marks it as empty.
    EXPECT_EQ(e.minPoint().x, 1e20);
    EXPECT_EQ(e.maxPoint().z, -1e20);
    // Extents set by hand are enough for bounds to succeed; nothing has been recorded.
    p->setExtents(WzGeExtents3d(WzGePoint3d(-1, -2, 0), WzGePoint3d(1, 2, 0)));
    EXPECT_EQ(p->bounds(e), 0);
}

TEST(DgSymbolReplayTest, ColoursWeightsAndDrawFlagsFollowTheSwitches)
{
    struct Case
    {
        const char* name;
        bool color, weight;
        bool setsColor, setsWeight;
        std::uint32_t flagsBefore;
        WzCmEntityColor seenColor;
        std::int32_t seenWeight;
        std::uint32_t seenFlags;
    };
    const WzCmEntityColor red = symRgb(255, 0, 0), blue = symRgb(0, 0, 255);
    // With the colour switch off, red gives way to the destination's blue and bit 0x8000 leaves
    // the flags: 0x8001 becomes 0x0001. A recorded weight of 70 arrives only with the weight
    // switch on; otherwise the destination's 25 stays.
    const Case cases[] = {
        {"own colour", true, false, true, false, 0x8001, red, 25, 0x8001},
        {"destination colour", false, false, true, false, 0x8001, blue, 25, 0x0001},
        {"own lineweight only", false, true, false, true, 0x0000, blue, 70, 0x0000},
        {"own lineweight ignored", true, false, false, true, 0x0000, blue, 25, 0x0000},
    };
    for (const Case& c : cases)
    {
        FakeConveyorContext context;
        context.traitsObject.setTrueColor(blue);
        context.traitsObject.weight = 25;
        // No case records or expects 0x40 during replay, so finding it afterwards proves the flags
        // were restored.
        context.traitsObject.flagsValue = 0x40;
        const WzSmartPtr<WzGiDgSymDrawable> symbol = WzGiDgSymDrawable::create();
        WzGiDgSymContainer& rec = symbol->container();
        rec.setContext(&context);
        if (c.setsColor) rec.setTrueColor(red);
        if (c.setsWeight) rec.setLineWeight(70);
        rec.setDrawFlags(c.flagsBefore);
        // Reported after the setters and before the polyline, so the traits precede the geometry
        // they apply to.
        rec.onTraitsModified();
        const WzGePoint3d pts[2] = {{0, 0, 0}, {1, 1, 0}};
        rec.polylineProc(2, pts, nullptr, nullptr, -1);
        rec.setContext(nullptr);

        // What the destination sees while the polyline arrives.
        struct Sink : RecordingSink
        {
            // Traits must be sampled inside the call, because they are restored by the time the
            // replay returns.
            void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN,
                              const WzGeVector3d* pE, std::int64_t m) override
            {
                color = pTraits->trueColor();
                weight = pTraits->lineWeight();
                flags = pTraits->drawFlags();
                RecordingSink::polylineProc(n, p, pN, pE, m);
            }
            WzGiSubEntityTraits* pTraits = nullptr;
            WzCmEntityColor color;
            std::int32_t weight = 0;
            std::uint32_t flags = 0;
        } sink;
        sink.pTraits = &context.traitsObject;
        wzGiDgPlaySymbol(*symbol, &sink, context, c.color, c.weight);
        // Without a polyline the sampled flags would keep their initial 0 and match the last two
        // cases by accident.
        ASSERT_EQ(sink.calls.size(), 1u) << c.name;
        EXPECT_EQ(sink.color.color(), c.seenColor.color()) << c.name;
        EXPECT_EQ(sink.weight, c.seenWeight) << c.name;
        EXPECT_EQ(sink.flags, c.seenFlags) << c.name;
        // The destination's traits are back.
        EXPECT_EQ(context.traitsObject.trueColor().color(), blue.color()) << c.name;
        EXPECT_EQ(context.traitsObject.weight, 25) << c.name;
        EXPECT_EQ(context.traitsObject.flagsValue, 0x40u) << c.name;
        // No destination: nothing happens.
        wzGiDgPlaySymbol(*symbol, nullptr, context, c.color, c.weight);
    }
}
}  // namespace
