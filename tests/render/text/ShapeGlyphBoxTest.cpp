// Measuring shape text places each glyph's kept box straight into the
// extents calculator. A calculator that asks for every glyph to be drawn
// under its pushed transform gathers the boxes the long way; the two must
// agree bit for bit for every glyph of the shared shape fonts, whatever the
// style and wherever the text is placed.

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiFastExtCalc.h"
#include "gi/WzGiTextStyle.h"
#include "render/text/WzFontTable.h"
#include "render/text/WzGiDefaultContext.h"
#include "render/text/WzShxFont.h"
#include "tests/render/RenderFixture.h"

using namespace shxtest;

namespace
{
// Every glyph drawn under its transform, as any calculator that watches
// transforms has it.
class WalkingExtCalc : public WzGiFastExtCalc
{
public:
    bool gathersPointsOnly() const noexcept override { return false; }
};

struct Placement
{
    const char* label;
    bool pushed;  // the transform is pushed before the text
    WzGeMatrix3d transform;
    double thickness;
};

struct StyleCase
{
    const char* label;
    double size, widthFactor, oblique, tracking;
    bool backward, vertical;
    const char16_t* prefix;  // codes before the measured characters
};

bool sameBits(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 && std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
}

WzGiTextStyle styleFor(WzFont* pFont, const StyleCase& c)
{
    WzGiTextStyle s;
    s.set(WzString(u"measured.shx"), WzString(), c.size, c.widthFactor, c.oblique, c.tracking, c.backward, false,
          c.vertical, false, false);
    s.setLoadedFont(WzRxObjectPtr(pFont));
    s.setFontsLoaded(true);
    s.setShxFont(true);
    return s;
}

// A font whose shapes carry a scale to the next character (codes 3 and 4),
// reach left of and below the origin, draw nothing, or only move the pen.
WzFontPtr scalingFont()
{
    return fontFromBytes(shapeFont({infoShape("s", 6, 2, 2),
                                    Shape{65, "A", {8, 6, 6}},
                                    Shape{66, "B", {3, 2, 8, 6, 0xFA}},
                                    Shape{67, "C", {4, 3, 8, 0xFD, 2, 2, 8, 4, 0}},
                                    Shape{68, "D", {8, 0xF6, 0xF6}},
                                    Shape{69, "E", {}},
                                    Shape{32, "space", {2, 8, 5, 0}}}));
}

WzFontPtr sharedTestShapes()
{
    std::ifstream file(std::string(WZ_TESTDATA) + "/fonts/test_shape.shx", std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return bytes.empty() ? WzFontPtr() : fontFromBytes(bytes);
}
}  // namespace

class ShapeGlyphBoxTest : public RenderRuntimeTest
{
protected:
    WzStaticRxObject<WzGiDefaultContext> ctx;

    // Measures the text both ways; every difference is reported with its labels.
    void expectSameBoxes(const WzGiTextStyle& style, const std::u16string& text, const Placement& at,
                         const std::string& label)
    {
        WzStaticRxObject<WzGiFastExtCalc> placing;
        WzStaticRxObject<WalkingExtCalc> walking;
        WzGePoint3d ends[2];
        WzResult status[2];
        WzGiFastExtCalc* calcs[2] = {&placing, &walking};
        for (int i = 0; i < 2; ++i)
        {
            calcs[i]->setThickness(at.thickness);
            // The thick case checks the long way is still taken when swept.
            ASSERT_EQ(calcs[i]->gathersPointsOnly(), i == 0 && at.thickness == 0.0) << label;
            if (at.pushed) calcs[i]->pushModelTransform(at.transform);
            status[i] = ctx.textExtents(calcs[i], ends[i], text.c_str(), std::int32_t(text.size()), style, 0);
        }
        const WzGeExtents3d& a = placing.extents();
        const WzGeExtents3d& b = walking.extents();
        EXPECT_EQ(a.isValidExtents(), b.isValidExtents()) << label;
        EXPECT_TRUE(sameBits(a.minPoint(), b.minPoint()) && sameBits(a.maxPoint(), b.maxPoint()))
            << label << ": (" << a.minPoint().x << ", " << a.minPoint().y << ") - (" << a.maxPoint().x << ", "
            << a.maxPoint().y << ") placed, (" << b.minPoint().x << ", " << b.minPoint().y << ") - ("
            << b.maxPoint().x << ", " << b.maxPoint().y << ") walked";
        EXPECT_TRUE(sameBits(ends[0], ends[1])) << label;
        EXPECT_EQ(status[0], status[1]) << label;
    }
};

TEST_F(ShapeGlyphBoxTest, PlacedGlyphBoxesAreTheWalkedOnesBitForBit)
{
    WzFontTable* pTable = fontTable();
    ASSERT_TRUE(pTable);
    struct FontRow
    {
        const char* label;
        WzFontPtr pFont;
    } fonts[] = {
        {"text font", pTable->defaultTextFont()},
        {"symbol font", pTable->defaultGdtFont()},
        {"shape font", pTable->defaultShapeFont()},
        {"linetype shapes", WzFontPtr(pTable->newLinetypeShapesFont().get())},
        {"shared test shapes", sharedTestShapes()},
        {"scaling shapes", scalingFont()},
    };
    // Decorated, vertical and obliqued cases come after plain ones of the
    // same font, so that a box kept from one would show in the next.
    const StyleCase styles[] = {
        {"plain", 1.0, 1.0, 0.0, 1.0, false, false, u""},
        {"small wide", 0.37, 3.1, 0.0, 1.0, false, false, u""},
        {"underlined", 1.0, 1.0, 0.0, 1.0, false, false, u"%%u"},
        {"overlined and struck", 2.5, 0.7, 0.0, 1.0, false, false, u"%%o%%k"},
        {"obliqued", 1.0, 1.0, 0.2, 1.0, false, false, u""},
        {"obliqued back", 7.0, 1.3, 2.0 * M_PI - 0.3, 1.0, false, false, u""},
        {"tracked", 1.0, 1.0, 0.0, 1.7, false, false, u""},
        {"backward", 1.0, 1.0, 0.0, 1.0, true, false, u""},
        {"vertical", 1.0, 1.0, 0.0, 1.0, false, true, u""},
        {"huge", 1e150, 1.0, 0.1, 1.0, false, false, u""},
    };
    WzGeMatrix3d far, negativeZero, turned, overflowing;
    far.setToTranslation(WzGeVector3d(1e15, -3.25e9, 7.0));
    negativeZero.setToTranslation(WzGeVector3d(-0.0, -0.0, -0.0));
    turned.setToRotation(0.7, WzGeVector3d(0.3, -0.2, 1.0).normal(), WzGePoint3d(-4.0, 2.0, 1e6));
    overflowing.setToTranslation(WzGeVector3d(1.7e308, 0.0, 0.0));
    const Placement placements[] = {
        {"at the origin", false, WzGeMatrix3d(), 0.0},
        {"far off", true, far, 0.0},
        {"negative zero", true, negativeZero, 0.0},
        {"turned", true, turned, 0.0},
        {"overflowing", true, overflowing, 0.0},
        {"thick", true, far, 2.5},  // swept: drawn the long way by both
    };
    constexpr std::size_t kPlacements = sizeof(placements) / sizeof(placements[0]);
    for (const FontRow& f : fonts)
    {
        ASSERT_TRUE(f.pFont) << f.label;
        std::vector<std::uint16_t> codes;
        f.pFont->listGlyphCodes(codes);
        ASSERT_FALSE(codes.empty()) << f.label;
        std::size_t turn = 0;
        for (const StyleCase& s : styles)
        {
            const WzGiTextStyle style = styleFor(f.pFont.get(), s);
            // Each glyph after the two before it (placed off the origin, with
            // the scale they may carry, which rebuilds glyphs in a string's
            // own record), the placements taken in turn so that every glyph
            // meets several of them.
            char16_t before = u'A', previous = u'B';
            for (const std::uint16_t code : codes)
            {
                if (code == 0) continue;
                const Placement& at = placements[turn++ % kPlacements];
                const std::u16string text = std::u16string(s.prefix) + before + previous + char16_t(code);
                expectSameBoxes(style, text, at,
                                std::string(f.label) + ", " + s.label + ", " + at.label + ", glyph " +
                                    std::to_string(code));
                before = previous;
                previous = char16_t(code);
            }
        }
    }
}
