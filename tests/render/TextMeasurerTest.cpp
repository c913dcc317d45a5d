// Single-line text measured through the engine as the component starts it:
// the root module registers the measurer, strings measure with the size of
// their glyphs, and the justified texts of real drawings, aligned anew from
// their alignment points, land where their DXF twins put them (the twins'
// fonts are absent: the built-in font stands in, so within a fraction of the
// text's extent).

#include <cmath>
#include <string>
#include <vector>

#include "database/text/WzDbText.h"
#include "database/text/WzDbTextMeasure.h"
#include "graphics/gi/WzGiTextStyle.h"
#include "render/text/WzFont.h"
#include "render/text/WzFontTable.h"
#include "render/text/WzTextExtentsMeasurer.h"
#include "tests/database/DwgObjectMap.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace text_measurer_test
{
struct TwinText
{
    std::uint64_t handle = 0;
    std::string kind, text;
    int h = 0, v = 0;
    double px = 0, py = 0, ax = 0, ay = 0, height = 0, rotation = 0, widthFactor = 1;
};

// The justified TEXT, ATTRIB and ATTDEF records of a DXF twin.
std::vector<TwinText> justifiedTwins(const std::string& path)
{
    const auto pairs = wztest::readDxfPairs(path);
    std::vector<TwinText> out;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first != 0) continue;
        const std::string& kind = pairs[i].second;
        if (kind != "TEXT" && kind != "ATTRIB" && kind != "ATTDEF") continue;
        TwinText t;
        t.kind = kind;
        bool attributePart = false;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            const auto& [code, value] = pairs[j];
            if (code == 100 && (value == "AcDbAttribute" || value == "AcDbAttributeDefinition")) attributePart = true;
            if (code == 1001) break;
            if (code == 5 && !t.handle) t.handle = std::stoull(value, nullptr, 16);
            if (code == 74 && attributePart) t.v = std::stoi(value);
            if (attributePart) continue;
            if (code == 1) t.text = value;
            if (code == 10) t.px = std::stod(value);
            if (code == 20) t.py = std::stod(value);
            if (code == 11) t.ax = std::stod(value);
            if (code == 21) t.ay = std::stod(value);
            if (code == 40) t.height = std::stod(value);
            if (code == 41) t.widthFactor = std::stod(value);
            if (code == 50) t.rotation = std::stod(value) * 3.14159265358979323846 / 180.0;
            if (code == 72) t.h = std::stoi(value);
            if (code == 73 && kind == "TEXT") t.v = std::stoi(value);
        }
        if (t.h != 0 || t.v != 0) out.push_back(t);
    }
    return out;
}

class TextMeasurerTest : public DbContextEngineTest
{
};

TEST_F(TextMeasurerTest, TheRootModuleRegistersAMeasurerThatSizesStrings)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    const WzDbTextMeasurer& measurer = textMeasurer();
    WzGiTextStyle style;
    style.setTextSize(2.5);
    style.loadFonts(db.get());
    WzGePoint3d lo, hi, endA, endAB, endB;
    measurer.extents(db.get(), style, WzString(u"A"), lo, hi, &endA);
    measurer.extents(db.get(), style, WzString(u"B"), lo, hi, &endB);
    measurer.extents(db.get(), style, WzString(u"AB"), lo, hi, &endAB);
    // Advances add up; a capital reaches the text size above the baseline.
    EXPECT_GT(endA.x, 0.5);
    EXPECT_NEAR(endAB.x, endA.x + endB.x, 1e-9);
    EXPECT_NEAR(hi.y, 2.5, 0.1);
    EXPECT_GT(hi.x - lo.x, endA.x);
    EXPECT_LE(hi.x, endAB.x + 1e-9);
    // The x scale stretches the box and the advance alone.
    WzGiTextStyle wide = style;
    wide.setXScale(2.0);
    WzGePoint3d wlo, whi, wend;
    measurer.extents(db.get(), wide, WzString(u"AB"), wlo, whi, &wend);
    EXPECT_NEAR(wend.x, 2.0 * endAB.x, 1e-9);
    EXPECT_NEAR(whi.x - wlo.x, 2.0 * (hi.x - lo.x), 1e-9);
    EXPECT_NEAR(whi.y, hi.y, 1e-9);
    // The descent ratio is the loaded font's own.
    const WzFontPtr pFont = tryCast<WzFont>(style.loadedFont().get());
    ASSERT_TRUE(pFont);
    ASSERT_GT(pFont->heightAbove(), 0.0);
    EXPECT_DOUBLE_EQ(measurer.descentRatio(style, false), std::fabs(pFont->depthBelow()) / pFont->heightAbove());
    EXPECT_EQ(measurer.descentRatio(style, true), 0.0);  // no big font

    // Once the engine stops, strings measure empty again.
    engineUninitialize();
    textMeasurer().extents(nullptr, style, WzString(u"AB"), lo, hi, &endAB);
    EXPECT_EQ(hi.x, 0.0);
    EXPECT_EQ(endAB.x, 0.0);
    engineInitialize(&m_system);
    EXPECT_EQ(&textMeasurer(), &measurer);
}

TEST_F(TextMeasurerTest, JustifiedTextsOfRealDrawingsAlignWhereTheirTwinsAre)
{
    const char* bases[] = {"example_r14", "example_2000", "example_2018", "sample_2000", "sample_2018",
                           "2000/entities-2d", "2010/gh209_1"};
    int checked = 0;
    for (const char* base : bases)
    {
        SCOPED_TRACE(base);
        const auto twins = justifiedTwins(wztest::drawingPath(std::string(base) + ".dxf"));
        ASSERT_FALSE(twins.empty());
        const WzDbDatabasePtr db = readDrawing("drawings/" + std::string(base) + ".dwg");
        ASSERT_TRUE(db);
        for (const TwinText& t : twins)
        {
            SCOPED_TRACE(t.handle);
            const WzDbObjectId id = db->objectIdForHandle(WzDbHandle(t.handle), false);
            WzDbObjectPtr object = id.open(WzDb::kForWrite);
            ASSERT_TRUE(object);
            WzDbText* p = dynamic_cast<WzDbText*>(object.get());
            ASSERT_NE(p, nullptr);
            // Two-point texts keep their position and derive their size;
            // the others are moved away first, so that only alignment can
            // bring them back.
            const bool twoPoints = t.h == 3 || t.h == 5;
            if (twoPoints)
            {
                p->setHeight(1.0);
                p->setWidthFactor(1.0);
                p->setRotation(0.0);
            }
            else
                p->setPosition(WzGePoint3d(t.ax + 1000.0, t.ay - 1000.0, p->position().z));
            p->adjustAlignment(db.get());
            const WzGePoint3d P = p->position();
            const double dx = t.ax - t.px, dy = t.ay - t.py, span = std::hypot(dx, dy);
            WzArray<WzGePoint3d> corners;
            p->getBoundingPoints(corners);
            ASSERT_EQ(corners.length(), 4);
            if (twoPoints)
            {
                // Two points: rotation from them exactly, size from the
                // measured advance.
                EXPECT_NEAR(p->rotation(), t.rotation, 1e-9);
                EXPECT_NEAR(P.x, t.px, 1e-9);
                EXPECT_NEAR(P.y, t.py, 1e-9);
                if (t.h == 3)
                    EXPECT_NEAR(p->height(), t.height, 0.2 * t.height);
                else
                    EXPECT_NEAR(p->widthFactor(), t.widthFactor, 0.2 * t.widthFactor);
                // The glyph box runs from one point to the other.
                const double ux = dx / span, uy = dy / span;
                for (int i = 0; i < 4; ++i)
                {
                    const double along = (corners[i].x - t.px) * ux + (corners[i].y - t.py) * uy;
                    EXPECT_GT(along, -0.15 * span);
                    EXPECT_LT(along, 1.15 * span);
                }
                EXPECT_GT(corners[1].distanceTo(corners[0]), 0.7 * span);
            }
            else
            {
                EXPECT_NEAR(p->rotation(), t.rotation, 1e-9);
                EXPECT_NEAR(P.x, t.px, 0.2 * span + 0.05 * t.height);
                EXPECT_NEAR(P.y, t.py, 0.2 * span + 0.05 * t.height);
                // The measured text reaches from the position towards the
                // alignment point and beyond it for center and middle.
                const double width = corners[1].distanceTo(corners[0]);
                if (t.text.empty())
                    EXPECT_EQ(width, 0.0);
                else
                    EXPECT_GT(width, 0.0);
                if (t.h == 1 || t.h == 4)
                {
                    EXPECT_NEAR(width, 2.0 * std::fabs(dx), 0.3 * span + 0.2 * t.height);
                }
            }
            ++checked;
        }
    }
    EXPECT_GE(checked, 9);
}
} // namespace text_measurer_test
