// Gradient hatches drawn as a conversion draws them (reduced output, no
// device context): a square of 100 from red to blue, of each gradient kind,
// turned and shifted, shows at sampled points the blend its kind's formula
// gives there, worked out here by hand.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/hatch/WzDbHatchLoop.h"

using namespace rastertest;

namespace
{
struct GradientSample
{
    double x, y;  // drawing point
    double v;     // share of the second colour there
};

struct GradientCase
{
    const char* name;  // as the hatch stores it
    double angle;      // radians
    double shift;
    bool oneColour;  // one-colour mode: the stored second colour is the tint
    std::vector<GradientSample> samples;
};

class GradientDrawingTest : public DrawingViewTest
{
protected:
    // Model space of one gradient hatch over the square (0, 0) to (100, 100).
    WzDbDatabasePtr drawingOf(const GradientCase& k)
    {
        WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(p.get()));
        if (!pDb)
            return pDb;
        pDb->createDefaultObjects(0);
        WzDbObjectPtr pSpaceObject = pDb->modelSpaceBlockId().open(WzDb::kForWrite);
        auto* pSpace = dynamic_cast<WzDbBlockTableRecord*>(pSpaceObject.get());
        if (!pSpace)
            return WzDbDatabasePtr();
        WzSmartPtr<WzDbHatch> pHatch = WzDbHatch::createObject();
        pSpace->appendEntity(pHatch.get());
        pHatch->setHatchObjectType(1);
        pHatch->setGradientName(WzString(std::u16string(k.name, k.name + std::char_traits<char>::length(k.name)).c_str()));
        pHatch->setGradientAngle(k.angle);
        WzCmColor colors[2];
        colors[0].setRGB(255, 0, 0);
        colors[1].setRGB(0, 0, 255);
        const double values[2] = {0.0, 1.0};
        pHatch->setGradientColors(2, colors, values);
        auto* r = static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(pHatch.get()));
        r->m_gradientShift = k.shift;
        r->m_gradientOneColorMode = k.oneColour ? 1 : 0;
        r->m_gradientTint = k.oneColour ? 0.3 : 1.0;
        WzArray<WzGePoint2d> square;
        square.append(WzGePoint2d(0, 0));
        square.append(WzGePoint2d(100, 0));
        square.append(WzGePoint2d(100, 100));
        square.append(WzGePoint2d(0, 100));
        pHatch->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, square, WzArray<double>());
        return pDb;
    }
};

// Values from each kind's formula over the box (0, 0)-(100, 100).
const double kA = std::sqrt(2.0) / 2.0;
double cylinder(double t) { return (std::sin(t * 3 * std::numbers::pi / 4 - std::numbers::pi / 4) + kA) / (kA + 1); }
double sphere(double l) { return (std::sqrt(2 * 50.0 * 50.0 - l * l) - 50.0) / 50.0 / (std::sqrt(2.0) - 1); }
// Hemisphere with no shift and no angle: centre (50, 50 - D / 2).
double hemisphere(double x, double y)
{
    const double d = std::sqrt(2.0) * 100.0;
    return std::sin((d - std::hypot(x - 50.0, y - (50.0 - d / 2))) / d * std::numbers::pi / 2);
}
// Hemisphere about any centre.
double hemisphereAbout(double cx, double cy, double x, double y)
{
    const double d = std::sqrt(2.0) * 100.0;
    return std::sin((d - std::hypot(x - cx, y - cy)) / d * std::numbers::pi / 2);
}
// Curved with no shift and no angle: centre (50, 200), nearest box point at
// 100 from it, farthest (0, 0).
double curved(double x, double y)
{
    const double nearest = 100.0, farthest = std::hypot(50.0, 200.0);
    return std::cos((std::hypot(x - 50.0, y - 200.0) - nearest) * (std::numbers::pi / 2) / (farthest - nearest));
}

TEST_F(GradientDrawingTest, EachKindBlendsItsTwoColoursAsItsFormulaSays)
{
    const double quarter = std::numbers::pi / 2;
    const std::vector<GradientCase> cases = {
        {"LINEAR", 0.0, 0.0, false, {{10, 50, 0.1}, {50, 50, 0.5}, {90, 50, 0.9}, {30, 10, 0.3}, {30, 90, 0.3}}},
        {"LINEAR", quarter, 0.0, false, {{50, 10, 0.1}, {50, 90, 0.9}, {10, 70, 0.7}, {90, 70, 0.7}}},
        // Shifted: the blend ends at x = 87.5 and the second colour fills the rest.
        {"LINEAR", 0.0, 0.5, false, {{10, 50, 0.225}, {50, 50, 0.625}, {80, 20, 0.925}, {95, 70, 1.0}}},
        {"LINEAR", quarter, -0.5, false, {{50, 5, 0.0}, {30, 20, 0.075}, {70, 60, 0.475}, {50, 95, 0.825}}},
        {"INVLINEAR", 0.0, 0.0, false, {{10, 50, 0.9}, {90, 50, 0.1}}},
        {"LINEAR", 0.0, 0.0, true, {{10, 50, 0.1}, {90, 50, 0.9}}},
        {"CYLINDER", 0.0, 0.0, false,
         {{50, 50, 1.0}, {25, 30, cylinder(0.5)}, {75, 80, cylinder(0.5)}, {5, 50, cylinder(0.1)}}},
        {"CYLINDER", quarter, 0.0, false, {{30, 50, 1.0}, {70, 25, cylinder(0.5)}, {50, 5, cylinder(0.1)}}},
        {"INVCYLINDER", 0.0, 0.0, false, {{50, 50, 0.0}, {25, 30, 1 - cylinder(0.5)}}},
        {"SPHERICAL", 0.0, 0.0, false, {{50, 50, 1.0}, {75, 50, sphere(25)}, {50, 20, sphere(30)}, {3, 3, 0.0}}},
        // Shifted half way: the centre moves by a quarter of the radius up and to the left.
        {"SPHERICAL", 0.0, 0.5, false, {{37.5, 62.5, 1.0}, {62.5, 62.5, sphere(25)}, {97, 3, 0.0}}},
        {"INVSPHERICAL", 0.0, 0.0, false, {{50, 50, 0.0}, {75, 50, 1 - sphere(25)}}},
        {"HEMISPHERICAL", 0.0, 0.0, false,
         {{50, 50, hemisphere(50, 50)}, {50, 8, hemisphere(50, 8)}, {50, 92, hemisphere(50, 92)},
          {15, 30, hemisphere(15, 30)}}},
        {"INVHEMISPHERICAL", 0.0, 0.0, false, {{50, 50, 1 - hemisphere(50, 50)}, {50, 8, 1 - hemisphere(50, 8)}}},
        // Turned by an eighth and shifted: the centre, at half the diagonal
        // below the middle, leaves the lower right corner behind the dome's
        // base line, blended there as on the dome.
        {"HEMISPHERICAL", quarter / 2, 1.0, false,
         {{50, 50, hemisphereAbout(50, 50 - 50 * std::sqrt(2.0), 50, 50)},
          {95, 5, hemisphereAbout(50, 50 - 50 * std::sqrt(2.0), 95, 5)},
          {90, 15, hemisphereAbout(50, 50 - 50 * std::sqrt(2.0), 90, 15)}}},
        {"CURVED", 0.0, 0.0, false,
         {{50, 95, curved(50, 95)}, {50, 50, curved(50, 50)}, {50, 8, curved(50, 8)}, {10, 20, curved(10, 20)}}},
        {"INVCURVED", 0.0, 0.0, false, {{50, 95, 1 - curved(50, 95)}, {50, 8, 1 - curved(50, 8)}}},
    };
    const FitTransform fit(0, 0, 100, 100, kW, kH);
    for (const GradientCase& k : cases)
    {
        SCOPED_TRACE(std::string(k.name) + " angle " + std::to_string(k.angle) + " shift " + std::to_string(k.shift) +
                     (k.oneColour ? " one colour" : ""));
        const WzDbDatabasePtr pDb = drawingOf(k);
        ASSERT_TRUE(pDb);
        HvRasterBitmap bitmap;
        const Rendered rendered = renderModelSpace(pDb.get(), bitmap, kW, kH, RenderOptions());
        ASSERT_EQ(rendered.entities, 1);
        ASSERT_TRUE(rendered.zoomed);
        for (const GradientSample& s : k.samples)
        {
            const ARGB p = bitmap.pixel(int(std::lround(fit.px(s.x))), int(std::lround(fit.py(s.y))));
            const double red = p >> 16 & 0xFF, green = p >> 8 & 0xFF, blue = p & 0xFF;
            // A blend of the two colours, in the share the formula gives.
            EXPECT_NEAR(red + blue, 255.0, 3.0) << s.x << "," << s.y;
            EXPECT_LE(green, 1.0) << s.x << "," << s.y;
            EXPECT_NEAR(blue / 255.0, s.v, 0.05) << s.x << "," << s.y;
        }
        bitmap.release();
    }
}
}  // namespace
