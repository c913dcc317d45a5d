// Backgrounds drawn into a vectorizing view of the recording device: the
// solid colour as one device polygon, the gradient bands by the vertex
// colours that reach the device, a hand-made raster image stretched, kept in
// its aspect, centred and tiled, the same geometry handed whole to a
// background output, and views, images and records that leave nothing to draw.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gi/WzGiRasterImageLoader.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "graphics/gs/properties/WzGsBackground.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"

using namespace gstest;

namespace background_drawing
{
constexpr std::uint32_t kTop = 0xC2FF0000u;
constexpr std::uint32_t kMiddle = 0xC200FF00u;
constexpr std::uint32_t kBottom = 0xC20000FFu;
constexpr double kBgNan = std::numeric_limits<double>::quiet_NaN();

// A raster image of a given size in pixels; the pixels are never read.
WzGiRasterImagePtr makeImage(std::uint32_t w, std::uint32_t h)
{
    const WzGiImageBGRA32 block(w, h, nullptr);
    return WzGiRasterImageBGRA32::create(&block);
}

// Stands in for the raster image loader: it writes down what it is asked and
// answers the image set for the one name it knows.
struct LoaderCall
{
    std::string name;
    WzGiContext* context;
    std::int32_t hint;
};
std::vector<LoaderCall> g_loaderCalls;
WzGiRasterImagePtr g_loaderImage;

class BgTestLoader : public WzGiRasterImageLoader
{
public:
    WzGiRasterImagePtr load(const WzString& fileName, WzGiContext* pContext, std::int32_t hint) override
    {
        std::string name;
        for (const char16_t* q = fileName.chars(); q && *q; ++q) name += char(*q & 0x7F);
        g_loaderCalls.push_back({name, pContext, hint});
        return name == "backgrounds/sky.png" ? g_loaderImage : WzGiRasterImagePtr();
    }
};

// Writes down what reaches it, with the capabilities a test gives it.
class BgRecordingOutput : public WzGsBackgroundOutput
{
public:
    struct Call
    {
        std::string kind;
        std::vector<WzGePoint3d> points;
        std::vector<std::uint32_t> colors;
        const WzGiRasterImage* image = nullptr;
        std::vector<WzGePoint2d> textureCoords;
        WzGiDrawable* drawable = nullptr;
    };
    explicit BgRecordingOutput(std::uint32_t caps) : m_caps(caps) {}
    void addReference() override {}
    void releaseReference() override {}
    void solidPolygon(std::uint32_t n, const WzGePoint3d* p, const WzCmEntityColor* pColor) override
    {
        Call c;
        c.kind = "solid";
        c.points.assign(p, p + n);
        c.colors.push_back(pColor->color());
        calls.push_back(c);
    }
    void gradientPolygon(std::uint32_t n, const WzGePoint3d* p, const WzCmEntityColor* pColors) override
    {
        Call c;
        c.kind = "gradient";
        c.points.assign(p, p + n);
        for (std::uint32_t k = 0; k < n; ++k) c.colors.push_back(pColors[k].color());
        calls.push_back(c);
    }
    void image(std::uint32_t n, const WzGePoint3d* p, const WzGiRasterImage* pImage, const ImageData& data) override
    {
        Call c;
        c.kind = "image";
        c.points.assign(p, p + n);
        c.image = pImage;
        if (data.pTextureCoords) c.textureCoords.assign(data.pTextureCoords, data.pTextureCoords + n);
        c.drawable = data.pDrawable;
        calls.push_back(c);
    }
    std::uint32_t capabilities() const override { return m_caps; }
    std::vector<Call> calls;

private:
    std::uint32_t m_caps;
};

struct EyeQuad
{
    WzGePoint2d q[4];
    std::uint32_t colors[4];
};
}  // namespace background_drawing

using namespace background_drawing;

// The view looks at (3, -2, 5) along an oblique direction and shows a square
// of 100 x 100 eye units on the 200 x 200 device, y down: eye (x, y) about
// the target lands on device (100 + 2x, 100 - 2y). The backgrounds are drawn
// with the eye-to-world transform as model transform, as a view displaying
// its properties does.
class BackgroundDrawingTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        const WzGePoint3d target(3, -2, 5);
        view->setView(target + WzGeVector3d(1, 2, 2) * 10.0, target, WzGeVector3d(-2, 1, 3), 100, 100);
        g_loaderCalls.clear();
        g_loaderImage = nullptr;
        m_pLoaderClass = WzGiRasterImageLoader::desc();
        ASSERT_NE(m_pLoaderClass, nullptr);
    }
    void TearDown() override
    {
        if (m_pLoaderClass) m_pLoaderClass->setConstructorFunction(nullptr);
        g_loaderImage = nullptr;
        VectorizerTest::TearDown();
    }
    void installLoader(WzGiRasterImagePtr image)
    {
        g_loaderImage = image;
        m_pLoaderClass->setConstructorFunction(&rxCreateCounted<BgTestLoader>);
    }

    static WzGsBackgroundPtr make(const char16_t* name)
    {
        return checkedCast<WzGsBackground>(createObjectOfClass(WzString(name)).get());
    }

    // Draws the record with the background from inside a drawable of the
    // view and keeps what reached the device.
    void draw(WzGsBackground& background, const WzGsBackgroundData& data, WzGsBackgroundOutput* pOutput = nullptr,
              WzGiDrawable* pBackgroundObject = nullptr)
    {
        WzGsViewImpl* pView = view.get();
        GsVectorView* pVectorizer = view.get();
        const GsTestDrawablePtr d = makeTestDrawable([&, pView, pVectorizer](WzGiWorldDraw* pWd) {
            // Once, as the view shows it (not while its extents are taken).
            if (pVectorizer->gsFlags() & WzGsBaseVectorizer::kOptDirectDraw) return;
            pWd->geometry().pushModelTransform(pView->eyeToWorld());
            background.draw(*pVectorizer, pBackgroundObject, &data, pOutput);
            pWd->geometry().popModelTransform();
        });
        view->primitives().clear();
        view->addDrawable(d.get(), nullptr);
        device->update();
        view->eraseAllDrawables();
    }

    static WzGePoint3d eyeToDevice(double x, double y) { return WzGePoint3d(100 + 2 * x, 100 - 2 * y, 0); }
    WzGePoint3d eyeToWorld(double x, double y) const
    {
        return view->eyeToWorld().multiplyPoint(WzGePoint3d(x, y, 0));
    }

    static void expectNear(const WzGePoint3d& got, const WzGePoint3d& want, double tol = 1e-7)
    {
        EXPECT_NEAR(got.x, want.x, tol);
        EXPECT_NEAR(got.y, want.y, tol);
        EXPECT_NEAR(got.z, want.z, tol);
    }

    // The shells that reached the device against quads given in eye
    // coordinates, in order, with their vertex colours.
    void expectShells(const std::vector<EyeQuad>& quads)
    {
        const std::vector<GsPrimitive> shells = ofKind("shell");
        ASSERT_EQ(shells.size(), quads.size());
        for (std::size_t k = 0; k < quads.size(); ++k)
        {
            SCOPED_TRACE("quad " + std::to_string(k));
            ASSERT_EQ(shells[k].points.size(), 4u);
            EXPECT_EQ(shells[k].detail, "4 0 1 2 3 ");
            ASSERT_EQ(shells[k].vertexColors.size(), 4u);
            for (int i = 0; i < 4; ++i)
            {
                expectNear(shells[k].points[i], eyeToDevice(quads[k].q[i].x, quads[k].q[i].y), 1e-6);
                EXPECT_EQ(shells[k].vertexColors[i], quads[k].colors[i]);
            }
        }
    }

    static WzGiGradientBackgroundTraitsData gradient(double horizon, double height, double rotation)
    {
        WzGiGradientBackgroundTraitsData g;
        g.m_colorTop = WzCmEntityColor(kTop);
        g.m_colorMiddle = WzCmEntityColor(kMiddle);
        g.m_colorBottom = WzCmEntityColor(kBottom);
        g.m_horizon = horizon;
        g.m_height = height;
        g.m_rotation = rotation;
        return g;
    }

    static WzGiImageBackgroundTraitsData imageRecord(bool fit, bool aspect, bool tiling)
    {
        WzGiImageBackgroundTraitsData r;
        r.m_imageFilename = WzString(u"backgrounds/sky.png");
        r.m_fitToScreen = fit;
        r.m_maintainAspectRatio = aspect;
        r.m_useTiling = tiling;
        r.m_xScale = r.m_yScale = 1.0;
        return r;
    }

    WzRxClass* m_pLoaderClass = nullptr;
};

TEST_F(BackgroundDrawingTest, EveryKindIsRegisteredUnderTheBackgroundInterfaceWithItsNumber)
{
    const struct
    {
        const char16_t* name;
        std::int32_t kind;
    } kinds[] = {{u"WzGsSolidBackgroundImpl", 0},       {u"WzGsGradientBackgroundImpl", 1},
                 {u"WzGsImageBackgroundImpl", 2},       {u"WzGsGroundPlaneBackgroundImpl", 3},
                 {u"WzGsSkyBackgroundImpl", 4},         {u"WzGsIBLBackgroundImpl", 5}};
    ASSERT_NE(WzGsBackground::desc(), nullptr);
    EXPECT_EQ(WzGsBackground::desc()->parentClass(), WzRxObject::desc());
    EXPECT_FALSE(WzGsBackground::desc()->createObject());
    for (const auto& k : kinds)
    {
        const WzGsBackgroundPtr p = make(k.name);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->backgroundKind(), k.kind);
        EXPECT_EQ(p->dynamicClass()->parentClass(), WzGsBackground::desc());
        EXPECT_EQ(p->dynamicClass()->className().compare(WzString(k.name)), 0);
        // Only the image-based-lighting background keeps a nested background.
        p->setNestedBackground(p.get());
        EXPECT_EQ(p->nestedBackground() != nullptr, k.kind == 5);
    }
}

TEST_F(BackgroundDrawingTest, ASolidBackgroundIsOneDevicePolygonInItsColour)
{
    const WzGsBackgroundPtr solid = make(u"WzGsSolidBackgroundImpl");
    ASSERT_TRUE(solid);
    WzGiSolidBackgroundTraitsData record;
    record.m_colorSolid = WzCmEntityColor(0xC212A4C8u);
    draw(*solid, WzGsBackgroundData(record));
    const std::vector<GsPrimitive> polygons = ofKind("polygon");
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_EQ(polygons[0].points.size(), 4u);
    expectNear(polygons[0].points[0], eyeToDevice(-50, -50));
    expectNear(polygons[0].points[1], eyeToDevice(50, -50));
    expectNear(polygons[0].points[2], eyeToDevice(50, 50));
    expectNear(polygons[0].points[3], eyeToDevice(-50, 50));
    EXPECT_EQ(polygons[0].traits.m_color.color(), 0xC212A4C8u);
    EXPECT_EQ(ofKind("shell").size(), 0u);

    // An output taking solid polygons gets the corners in world coordinates.
    BgRecordingOutput output(WzGsBackgroundOutput::kSolidPolygons);
    draw(*solid, WzGsBackgroundData(record), &output);
    EXPECT_EQ(ofKind("polygon").size(), 0u);
    ASSERT_EQ(output.calls.size(), 1u);
    EXPECT_EQ(output.calls[0].kind, "solid");
    ASSERT_EQ(output.calls[0].points.size(), 4u);
    expectNear(output.calls[0].points[0], eyeToWorld(-50, -50));
    expectNear(output.calls[0].points[2], eyeToWorld(50, 50));
    EXPECT_EQ(output.calls[0].colors, std::vector<std::uint32_t>{0xC212A4C8u});
}

TEST_F(BackgroundDrawingTest, GradientBandsReachTheDeviceWithTheirVertexColours)
{
    const WzGsBackgroundPtr g = make(u"WzGsGradientBackgroundImpl");
    ASSERT_TRUE(g);
    const double hd = 50.0 * std::sqrt(2.0);  // half the view's diagonal
    const struct
    {
        const char* name;
        WzGiGradientBackgroundTraitsData record;
        std::vector<EyeQuad> quads;
    } cases[] = {
        // Two colours over twice the view height: nothing above or below.
        {"centred, two colours", gradient(0.5, 0.0, 0.0),
         {{{{-hd, -100}, {hd, -100}, {hd, 100}, {-hd, 100}}, {kBottom, kBottom, kTop, kTop}}}},
        // Three colours exactly as tall as the view.
        {"centred, three colours", gradient(0.5, 0.5, 0.0),
         {{{{-hd, -50}, {hd, -50}, {hd, 0}, {-hd, 0}}, {kBottom, kBottom, kMiddle, kMiddle}},
          {{{-hd, 0}, {hd, 0}, {hd, 50}, {-hd, 50}}, {kMiddle, kMiddle, kTop, kTop}}}},
        // Horizon at the lower edge: the upper half of the view in the top colour.
        {"horizon 0", gradient(0.0, 0.5, 0.0),
         {{{{-hd, -100}, {hd, -100}, {hd, -50}, {-hd, -50}}, {kBottom, kBottom, kMiddle, kMiddle}},
          {{{-hd, -50}, {hd, -50}, {hd, 0}, {-hd, 0}}, {kMiddle, kMiddle, kTop, kTop}},
          {{{-hd, 0}, {hd, 0}, {hd, 50}, {-hd, 50}}, {kTop, kTop, kTop, kTop}}}},
        // Turned a quarter: the colours change across, the top towards -x.
        {"rotation 90", gradient(0.5, 0.0, 90.0),
         {{{{100, -hd}, {100, hd}, {-100, hd}, {-100, -hd}}, {kBottom, kBottom, kTop, kTop}}}},
        // A narrow band turned a quarter, filled on both sides (450 is 90).
        {"rotation 450, narrow band", gradient(0.5, 0.25, 450.0),
         {{{{25, -hd}, {25, hd}, {0, hd}, {0, -hd}}, {kBottom, kBottom, kMiddle, kMiddle}},
          {{{0, -hd}, {0, hd}, {-25, hd}, {-25, -hd}}, {kMiddle, kMiddle, kTop, kTop}},
          {{{-25, -hd}, {-25, hd}, {-50, hd}, {-50, -hd}}, {kTop, kTop, kTop, kTop}},
          {{{50, -hd}, {50, hd}, {25, hd}, {25, -hd}}, {kBottom, kBottom, kBottom, kBottom}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        draw(*g, WzGsBackgroundData(c.record));
        expectShells(c.quads);
    }
}

TEST_F(BackgroundDrawingTest, AnObliqueBandStillCoversTheWholeView)
{
    // Off-axis rotation and horizon: every corner of the view lies in one of
    // the emitted quads.
    const WzGsBackgroundPtr g = make(u"WzGsGradientBackgroundImpl");
    // Horizons inside, at and past the view's edges, rotations beyond a turn
    // (1e300 degrees reduced), and bands from the widest to a hair's width.
    const struct
    {
        double horizon, height, rotation;
        std::size_t quads;
    } cases[] = {{0.3, 0.2, 33.0, 4},  {1.0, 0.5, -1e300, 0}, {-2.0, 0.3, 1e17, 0}, {3.0, 0.0, 721.0, 0},
                 {0.5, 0.5, 1e-300, 0}, {0.0, 1e-12, 45.0, 0}, {0.7, 5.0, -135.0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.horizon) + " " + std::to_string(c.height) + " " + std::to_string(c.rotation));
        draw(*g, WzGsBackgroundData(gradient(c.horizon, c.height, c.rotation)));
        const std::vector<GsPrimitive> shells = ofKind("shell");
        if (c.quads)
        {
            ASSERT_EQ(shells.size(), c.quads);
        }
        ASSERT_FALSE(shells.empty());
        for (const GsPrimitive& s : shells)
            for (const WzGePoint3d& q : s.points) ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
        const auto inside = [](const std::vector<WzGePoint3d>& q, double x, double y) {
            // Parallelogram coordinates of (x, y) over q0, q1 - q0 and q3 - q0.
            const double ax = q[1].x - q[0].x, ay = q[1].y - q[0].y, bx = q[3].x - q[0].x, by = q[3].y - q[0].y;
            const double det = ax * by - ay * bx;
            const double s = ((x - q[0].x) * by - (y - q[0].y) * bx) / det;
            const double t = (ax * (y - q[0].y) - ay * (x - q[0].x)) / det;
            return s >= -1e-9 && s <= 1 + 1e-9 && t >= -1e-9 && t <= 1 + 1e-9;
        };
        for (double x : {0.0, 200.0, 57.0})
            for (double y : {0.0, 200.0, 131.0})
            {
                int covering = 0;
                for (const GsPrimitive& s : shells) covering += inside(s.points, x, y);
                EXPECT_GE(covering, 1) << x << ", " << y;
            }
    }
}

TEST_F(BackgroundDrawingTest, AnOutputTakesTheBandsAsGradientPolygonsAndTheFillsAsSolidOnes)
{
    const WzGsBackgroundPtr g = make(u"WzGsGradientBackgroundImpl");
    const double hd = 50.0 * std::sqrt(2.0);
    BgRecordingOutput output(WzGsBackgroundOutput::kGradientPolygons | WzGsBackgroundOutput::kSolidPolygons);
    draw(*g, WzGsBackgroundData(gradient(0.0, 0.5, 0.0)), &output);
    EXPECT_EQ(ofKind("shell").size(), 0u);
    ASSERT_EQ(output.calls.size(), 3u);
    EXPECT_EQ(output.calls[0].kind, "gradient");
    EXPECT_EQ(output.calls[1].kind, "gradient");
    EXPECT_EQ(output.calls[2].kind, "solid");
    EXPECT_EQ(output.calls[1].colors, (std::vector<std::uint32_t>{kMiddle, kMiddle, kTop, kTop}));
    EXPECT_EQ(output.calls[2].colors, std::vector<std::uint32_t>{kTop});
    expectNear(output.calls[0].points[0], eyeToWorld(-hd, -100));
    expectNear(output.calls[2].points[2], eyeToWorld(hd, 50));

    // Without the solid capability the fill goes to the device as a shell.
    BgRecordingOutput gradientsOnly(WzGsBackgroundOutput::kGradientPolygons);
    draw(*g, WzGsBackgroundData(gradient(0.0, 0.5, 0.0)), &gradientsOnly);
    EXPECT_EQ(gradientsOnly.calls.size(), 2u);
    expectShells({{{{-hd, 0}, {hd, 0}, {hd, 50}, {-hd, 50}}, {kTop, kTop, kTop, kTop}}});
}

TEST_F(BackgroundDrawingTest, AnImageIsLoadedOnceThroughTheLoaderWithTheViewsContext)
{
    const WzGsBackgroundPtr p = make(u"WzGsImageBackgroundImpl");
    const WzGsBackgroundData data(imageRecord(true, false, false));
    // While the loader class creates nothing, nothing is drawn.
    draw(*p, data);
    EXPECT_EQ(ofKind("raster").size(), 0u);
    // A name that does not load is asked again at the next draw.
    installLoader(makeImage(40, 20));
    WzGiImageBackgroundTraitsData other = imageRecord(true, false, false);
    other.m_imageFilename = WzString(u"missing.png");
    draw(*p, WzGsBackgroundData(other));
    draw(*p, WzGsBackgroundData(other));
    EXPECT_EQ(ofKind("raster").size(), 0u);
    ASSERT_EQ(g_loaderCalls.size(), 2u);
    EXPECT_EQ(g_loaderCalls[0].name, "missing.png");
    EXPECT_EQ(g_loaderCalls[0].hint, 4);
    EXPECT_EQ(g_loaderCalls[0].context, static_cast<WzGiContext*>(&context));
    // Once loaded, the image is kept.
    draw(*p, data);
    draw(*p, data);
    EXPECT_EQ(g_loaderCalls.size(), 3u);
    EXPECT_EQ(g_loaderCalls[2].name, "backgrounds/sky.png");
    const std::vector<GsPrimitive> rasters = ofKind("raster");
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_EQ(rasters[0].image, g_loaderImage.get());
}

TEST_F(BackgroundDrawingTest, FittedImagesAreStretchedOrKeepTheirAspectCentred)
{
    const struct
    {
        const char* name;
        std::uint32_t pw, ph;
        bool aspect;
        WzGePoint3d origin;  // device
        WzGeVector3d u, v;   // device, per image pixel
    } cases[] = {
        // Stretched: 100 eye units over 40 and 20 pixels.
        {"stretched", 40, 20, false, eyeToDevice(-50, -50), {5, 0, 0}, {0, -10, 0}},
        // Wider than the view: scaled to the height, overflowing left and right.
        {"aspect, wide image", 40, 20, true, eyeToDevice(-100, -50), {10, 0, 0}, {0, -10, 0}},
        // Taller: scaled to the width, overflowing above and below equally.
        {"aspect, tall image", 20, 40, true, eyeToDevice(-50, -100), {10, 0, 0}, {0, -10, 0}},
        // The view's own aspect: nothing to adjust.
        {"aspect, square image", 25, 25, true, eyeToDevice(-50, -50), {8, 0, 0}, {0, -8, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzGsBackgroundPtr p = make(u"WzGsImageBackgroundImpl");
        installLoader(makeImage(c.pw, c.ph));
        draw(*p, WzGsBackgroundData(imageRecord(true, c.aspect, false)));
        const std::vector<GsPrimitive> rasters = ofKind("raster");
        ASSERT_EQ(rasters.size(), 1u);
        expectNear(rasters[0].points[0], c.origin);
        expectNear(WzGePoint3d() + rasters[0].u, WzGePoint3d() + c.u);
        expectNear(WzGePoint3d() + rasters[0].v, WzGePoint3d() + c.v);
        // The far corner lies opposite on the view's centre.
        const WzGePoint3d far = rasters[0].points[0] + rasters[0].u * c.pw + rasters[0].v * c.ph;
        expectNear(far + (rasters[0].points[0] - WzGePoint3d(100, 100, 0)), WzGePoint3d(100, 100, 0));
    }

    // To an output the five corners go, in world coordinates.
    const WzGsBackgroundPtr p = make(u"WzGsImageBackgroundImpl");
    installLoader(makeImage(20, 40));
    BgRecordingOutput output(WzGsBackgroundOutput::kImages);
    const GsTestDrawablePtr object = makeTestDrawable(nullptr);
    draw(*p, WzGsBackgroundData(imageRecord(true, true, false)), &output, object.get());
    EXPECT_EQ(ofKind("raster").size(), 0u);
    ASSERT_EQ(output.calls.size(), 1u);
    ASSERT_EQ(output.calls[0].points.size(), 5u);
    expectNear(output.calls[0].points[0], eyeToWorld(-50, -100));
    expectNear(output.calls[0].points[2], eyeToWorld(50, 100));
    expectNear(output.calls[0].points[4], eyeToWorld(-50, -100));
    EXPECT_TRUE(output.calls[0].textureCoords.empty());
    EXPECT_EQ(output.calls[0].drawable, object.get());
    EXPECT_EQ(output.calls[0].image, g_loaderImage.get());
}

TEST_F(BackgroundDrawingTest, ACentredImageCoversOneDevicePixelPerPixelAtScaleOneOnThePixelGrid)
{
    const struct
    {
        const char* name;
        double xOffset, yOffset, xScale, yScale;
    } cases[] = {
        {"plain", 0, 0, 1, 1},
        {"offsets", 7, -3, 1, 1},
        {"scales", 0, 0, 2, 0.5},
        {"fractional offsets and scales", 2.3, 4.6, 1.5, 0.75},
    };
    const std::uint32_t pw = 40, ph = 20;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzGsBackgroundPtr p = make(u"WzGsImageBackgroundImpl");
        installLoader(makeImage(pw, ph));
        WzGiImageBackgroundTraitsData r = imageRecord(false, false, false);
        r.m_xOffset = c.xOffset;
        r.m_yOffset = c.yOffset;
        r.m_xScale = c.xScale;
        r.m_yScale = c.yScale;
        draw(*p, WzGsBackgroundData(r));
        const std::vector<GsPrimitive> rasters = ofKind("raster");
        ASSERT_EQ(rasters.size(), 1u);
        // The image's lower-left corner, on a y-down device, then snapped.
        const double x = 100 + c.xOffset - c.xScale * pw / 2, y = 100 - c.yOffset + c.yScale * ph / 2;
        expectNear(rasters[0].points[0], WzGePoint3d(std::ceil(x + 0.1), std::ceil(y + 0.1), 0), 1e-6);
        expectNear(WzGePoint3d() + rasters[0].u, WzGePoint3d(c.xScale, 0, 0));
        expectNear(WzGePoint3d() + rasters[0].v, WzGePoint3d(0, -c.yScale, 0));
    }
}

TEST_F(BackgroundDrawingTest, TilesStartBeforeTheViewsCornerAndLeaveNoGap)
{
    const WzGsBackgroundPtr p = make(u"WzGsImageBackgroundImpl");
    installLoader(makeImage(30, 20));
    WzGiImageBackgroundTraitsData r = imageRecord(false, false, true);
    r.m_xOffset = 11;
    draw(*p, WzGsBackgroundData(r));
    const std::vector<GsPrimitive> rasters = ofKind("raster");
    // The centred tile starts at device (96, 110); the grid is anchored a
    // whole number of tiles before the view's lower-left corner (0, 200).
    const double sx = 96 - 4 * 30, sy = 110 + 5 * 20;
    const int columns = 8, rows = 11;  // ceil(200 / 30) + 1, ceil(200 / 20) + 1
    ASSERT_EQ(rasters.size(), std::size_t(columns * rows));
    EXPECT_LE(sx, 0.0);
    EXPECT_GE(sx + columns * 30, 200.0);
    EXPECT_GE(sy, 200.0);
    EXPECT_LE(sy - rows * 20, 0.0);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
        {
            // Columns outside, rows inside.
            const GsPrimitive& tile = rasters[std::size_t(i * rows + j)];
            expectNear(tile.points[0], WzGePoint3d(std::ceil(sx + 30 * i + 0.1), std::ceil(sy - 20 * j + 0.1), 0),
                       1e-6);
            expectNear(WzGePoint3d() + tile.u, WzGePoint3d(1, 0, 0));
        }

    // An output gets the whole grid once with the repeat counts as texture
    // coordinates.
    BgRecordingOutput output(WzGsBackgroundOutput::kImages);
    draw(*p, WzGsBackgroundData(r), &output);
    EXPECT_EQ(ofKind("raster").size(), 0u);
    ASSERT_EQ(output.calls.size(), 1u);
    ASSERT_EQ(output.calls[0].textureCoords.size(), 4u);
    EXPECT_EQ(output.calls[0].textureCoords[2].x, columns);
    EXPECT_EQ(output.calls[0].textureCoords[2].y, rows);
    EXPECT_EQ(output.calls[0].textureCoords[1].y, 0.0);
    const WzGeMatrix3d toDevice = view->worldToDeviceMatrix();
    expectNear(toDevice.multiplyPoint(output.calls[0].points[0]), WzGePoint3d(sx, sy, 0), 1e-6);
    expectNear(toDevice.multiplyPoint(output.calls[0].points[2]),
               WzGePoint3d(sx + columns * 30, sy - rows * 20, 0), 1e-6);
}

TEST_F(BackgroundDrawingTest, ViewsImagesAndRecordsWithNothingToPlaceDrawNothing)
{
    const WzGsBackgroundPtr solid = make(u"WzGsSolidBackgroundImpl");
    const WzGsBackgroundPtr g = make(u"WzGsGradientBackgroundImpl");
    const WzGsBackgroundPtr img = make(u"WzGsImageBackgroundImpl");
    const auto drawAll = [&](const char* what) {
        SCOPED_TRACE(what);
        draw(*solid, WzGsBackgroundData(WzGiSolidBackgroundTraitsData()));
        EXPECT_EQ(ofKind("polygon").size(), 0u);
        draw(*g, WzGsBackgroundData(gradient(0.5, 0.5, 30.0)));
        EXPECT_EQ(ofKind("shell").size(), 0u);
        for (bool fit : {true, false})
        {
            draw(*img, WzGsBackgroundData(imageRecord(fit, false, !fit)));
            EXPECT_EQ(ofKind("raster").size(), 0u);
        }
    };
    installLoader(makeImage(16, 16));
    // A view of no height.
    view->setViewport(WzGePoint2d(0.0, 0.5), WzGePoint2d(1.0, 0.5));
    drawAll("zero-height view");
    view->setViewport(WzGePoint2d(0.0, 0.0), WzGePoint2d(1.0, 1.0));
    // A model transform that collapses the view.
    {
        WzGeMatrix3d flat;
        flat.setToScaling(0.0);
        WzGsViewImpl* pView = view.get();
        GsVectorView* pVectorizer = view.get();
        const WzGsBackgroundData data(gradient(0.5, 0.5, 0.0));
        const GsTestDrawablePtr d = makeTestDrawable([&](WzGiWorldDraw* pWd) {
            pWd->geometry().pushModelTransform(pView->eyeToWorld() * flat);
            g->draw(*pVectorizer, nullptr, &data, nullptr);
            pWd->geometry().popModelTransform();
        });
        view->primitives().clear();
        view->addDrawable(d.get(), nullptr);
        device->update();
        view->eraseAllDrawables();
        EXPECT_EQ(ofKind("shell").size(), 0u);
    }
    // Records of another kind draw nothing.
    draw(*g, WzGsBackgroundData(WzGiSolidBackgroundTraitsData()));
    draw(*solid, WzGsBackgroundData(gradient(0.5, 0.5, 0.0)));
    EXPECT_EQ(ofKind("shell").size() + ofKind("polygon").size(), 0u);
    // Values that are not finite give no band.
    for (const auto& bad : {gradient(kBgNan, 0.5, 0.0), gradient(0.5, kBgNan, 0.0), gradient(0.5, 0.5, kBgNan),
                            gradient(0.5, std::numeric_limits<double>::infinity(), 0.0)})
    {
        draw(*g, WzGsBackgroundData(bad));
        EXPECT_EQ(ofKind("shell").size(), 0u);
    }

    // An image of no pixels.
    for (const auto& size : {std::pair<std::uint32_t, std::uint32_t>{0, 16}, {16, 0}})
    {
        const WzGsBackgroundPtr p = make(u"WzGsImageBackgroundImpl");
        installLoader(makeImage(size.first, size.second));
        for (bool fit : {true, false})
        {
            draw(*p, WzGsBackgroundData(imageRecord(fit, true, !fit)));
            EXPECT_EQ(ofKind("raster").size(), 0u);
        }
    }
    // Tiles so small that there would be more of them than device pixels,
    // and images scaled to nothing or to a non-finite size.
    for (const auto& scales : {std::pair<double, double>{1e-3, 1.0}, {1.0, 0.0}, {0.0, 0.0}, {kBgNan, 1.0}})
    {
        const WzGsBackgroundPtr p = make(u"WzGsImageBackgroundImpl");
        installLoader(makeImage(30, 20));
        // One small image is drawn; only tiles are counted.
        for (bool tiling : {true, false})
        {
            if (!tiling && scales.first == 1e-3) continue;
            WzGiImageBackgroundTraitsData r = imageRecord(false, false, tiling);
            r.m_xScale = scales.first;
            r.m_yScale = scales.second;
            draw(*p, WzGsBackgroundData(r));
            BgRecordingOutput output(WzGsBackgroundOutput::kImages);
            draw(*p, WzGsBackgroundData(r), &output);
            EXPECT_EQ(ofKind("raster").size() + output.calls.size(), 0u);
        }
    }
    // One-pixel tiles at scale 1 are as many as the device pixels (the
    // extra row and column of the anchoring not counted): drawn; a little
    // smaller, they are not.
    for (const double scale : {1.0, 0.9})
    {
        const WzGsBackgroundPtr p = make(u"WzGsImageBackgroundImpl");
        installLoader(makeImage(1, 1));
        WzGiImageBackgroundTraitsData r = imageRecord(false, false, true);
        r.m_xScale = r.m_yScale = scale;
        BgRecordingOutput output(WzGsBackgroundOutput::kImages);
        draw(*p, WzGsBackgroundData(r), &output);
        ASSERT_EQ(output.calls.size(), scale == 1.0 ? 1u : 0u);
        if (scale == 1.0)
        {
            EXPECT_EQ(output.calls[0].textureCoords[2].x, 201.0);
        }
    }
}

TEST_F(BackgroundDrawingTest, GroundPlanesAndSkiesDrawNothingAndLightingDrawsOnlyItsSecondary)
{
    const WzGsBackgroundPtr ground = make(u"WzGsGroundPlaneBackgroundImpl");
    const WzGsBackgroundPtr sky = make(u"WzGsSkyBackgroundImpl");
    draw(*ground, WzGsBackgroundData(WzGiGroundPlaneBackgroundTraitsData()));
    draw(*sky, WzGsBackgroundData(WzGiSkyBackgroundTraitsData()));
    EXPECT_EQ(ofKind("polygon").size() + ofKind("shell").size() + ofKind("raster").size(), 0u);

    // The nested background here is a solid one: what the lighting background
    // passes on draws.
    struct Nested : WzGsNestedBackground
    {
        void drawNested(WzGsBaseVectorizer&, WzGiDrawable* pDrawable, const WzGsBackgroundData* pData,
                        WzGsBackgroundOutput*) override
        {
            ++calls;
            lastData = pData;
            lastDrawable = pDrawable;
        }
        int calls = 0;
        const WzGsBackgroundData* lastData = nullptr;
        WzGiDrawable* lastDrawable = nullptr;
    } nested;
    const WzGsBackgroundPtr ibl = make(u"WzGsIBLBackgroundImpl");
    WzGiIBLBackgroundTraitsData r;
    r.m_secondaryBackground = WzDbObjectId(reinterpret_cast<WzDbStub*>(0x77));
    const WzGsBackgroundData data(r);
    draw(*ibl, data);
    EXPECT_EQ(nested.calls, 0);  // no nested background yet
    ibl->setNestedBackground(&nested);
    const GsTestDrawablePtr object = makeTestDrawable(nullptr);
    draw(*ibl, data, nullptr, object.get());
    EXPECT_EQ(nested.calls, 1);
    EXPECT_EQ(nested.lastDrawable, object.get());
    r.m_displayImage = true;
    draw(*ibl, WzGsBackgroundData(r));
    r.m_displayImage = false;
    r.m_secondaryBackground = WzDbObjectId();
    draw(*ibl, WzGsBackgroundData(r));
    EXPECT_EQ(nested.calls, 1);
    // Drawing on another's behalf, the solid background draws itself.
    const WzGsBackgroundPtr solid = make(u"WzGsSolidBackgroundImpl");
    WzGiSolidBackgroundTraitsData s;
    s.m_colorSolid = WzCmEntityColor(0xC2010203u);
    const WzGsBackgroundData solidData(s);
    WzGsViewImpl* pView = view.get();
    GsVectorView* pVectorizer = view.get();
    const GsTestDrawablePtr d = makeTestDrawable([&](WzGiWorldDraw* pWd) {
        pWd->geometry().pushModelTransform(pView->eyeToWorld());
        static_cast<WzGsNestedBackground&>(*solid).drawNested(*pVectorizer, nullptr, &solidData, nullptr);
        pWd->geometry().popModelTransform();
    });
    view->primitives().clear();
    view->addDrawable(d.get(), nullptr);
    device->update();
    view->eraseAllDrawables();
    ASSERT_EQ(ofKind("polygon").size(), 1u);
    EXPECT_EQ(ofKind("polygon")[0].traits.m_color.color(), 0xC2010203u);
}

// Tiles of mirrored images run from their anchor the other way: the grid
// must still start before the view and cover it. Device y runs down, so a
// tile spans its origin plus pw·u and ph·v, whatever their signs.
TEST_F(BackgroundDrawingTest, MirroredTilesStillCoverTheWholeView)
{
    const double pw = 30, ph = 20;
    for (const auto& scales : {std::pair<double, double>{-1.0, 1.0}, {1.0, -1.0}, {-1.0, -1.0}, {-1.5, 0.7}})
    {
        SCOPED_TRACE(std::to_string(scales.first) + " " + std::to_string(scales.second));
        const WzGsBackgroundPtr p = make(u"WzGsImageBackgroundImpl");
        installLoader(makeImage(30, 20));
        WzGiImageBackgroundTraitsData r = imageRecord(false, false, true);
        r.m_xOffset = 11;
        r.m_yOffset = -7;
        r.m_xScale = scales.first;
        r.m_yScale = scales.second;
        draw(*p, WzGsBackgroundData(r));
        const std::vector<GsPrimitive> tiles = ofKind("raster");
        ASSERT_FALSE(tiles.empty());
        // No more tiles than a grid over the view needs.
        const double tw = pw * std::fabs(scales.first), th = ph * std::fabs(scales.second);
        EXPECT_LE(tiles.size(), std::size_t((std::ceil(200 / tw) + 1) * (std::ceil(200 / th) + 1)));
        // Every sampled device point of the view lies in a tile (the snap
        // moves origins by up to one pixel, hence the margin of the samples).
        for (double x = 1.5; x < 199; x += 7)
            for (double y = 1.5; y < 199; y += 7)
            {
                bool covered = false;
                for (const GsPrimitive& t : tiles)
                {
                    const double x0 = t.points[0].x, x1 = x0 + pw * t.u.x;
                    const double y0 = t.points[0].y, y1 = y0 + ph * t.v.y;
                    if (x >= std::min(x0, x1) && x <= std::max(x0, x1) && y >= std::min(y0, y1) &&
                        y <= std::max(y0, y1))
                        covered = true;
                }
                ASSERT_TRUE(covered) << "gap at device " << x << ", " << y;
            }
        // The grid handed whole to an output covers the view too.
        BgRecordingOutput output(WzGsBackgroundOutput::kImages);
        draw(*p, WzGsBackgroundData(r), &output);
        ASSERT_EQ(output.calls.size(), 1u);
        const WzGeMatrix3d toDevice = view->worldToDeviceMatrix();
        const WzGePoint3d a = toDevice.multiplyPoint(output.calls[0].points[0]);
        const WzGePoint3d b = toDevice.multiplyPoint(output.calls[0].points[2]);
        EXPECT_LE(std::min(a.x, b.x), 1e-9);
        EXPECT_GE(std::max(a.x, b.x), 200 - 1e-9);
        EXPECT_LE(std::min(a.y, b.y), 1e-9);
        EXPECT_GE(std::max(a.y, b.y), 200 - 1e-9);
    }
}

// Tiles thinner than a pixel one way and far taller than the view the
// other: the rows round to none, and the columns still count as more tiles
// than the view has pixels, so nothing is drawn (not billions of tiles).
TEST_F(BackgroundDrawingTest, TilesNarrowerThanAPixelAndTallerThanTheViewDrawNothing)
{
    for (const auto& shape : {std::pair<std::uint32_t, std::uint32_t>{1, 1}, {1, 100000}})
    {
        const WzGsBackgroundPtr p = make(u"WzGsImageBackgroundImpl");
        installLoader(makeImage(shape.first, shape.second));
        WzGiImageBackgroundTraitsData r = imageRecord(false, false, true);
        r.m_xScale = 1e-9;
        r.m_yScale = 1e13;
        draw(*p, WzGsBackgroundData(r));
        EXPECT_EQ(ofKind("raster").size(), 0u);
        BgRecordingOutput output(WzGsBackgroundOutput::kImages);
        draw(*p, WzGsBackgroundData(r), &output);
        EXPECT_EQ(output.calls.size(), 0u);
    }
}
