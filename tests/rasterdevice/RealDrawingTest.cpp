// Real drawings through the module's device and view into an 800 x 600
// bitmap: the line, circle and arc of a drawing, fitted to the image from
// the geometry the CAD application listed for them, land where that listing
// puts them, in their colour; the pixel farthest from them is background.

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RasterFixture.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "graphics/gi/WzGiContext.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "runtime/WzDbHostAppServices.h"
#include "runtime/WzFileStreams.h"

using namespace rastertest;

namespace
{
// Opens the drawing's objects for the view.
class DrawingContext : public WzGiContext
{
public:
    WzDbDatabase* database() const override { return pDb; }
    WzGiDrawablePtr openDrawable(WzDbObjectId id) override
    {
        WzDbObjectPtr p = id.open(WzDb::kForRead);
        return WzGiDrawablePtr(p.get());
    }
    WzDbDatabase* pDb = nullptr;
};

// "Name = value" lines of a listing; points as their three numbers.
std::map<std::string, std::vector<double>> readListing(const std::string& path)
{
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
    {
        const auto eq = line.find(" = ");
        if (line.rfind(";   ", 0) != 0 || eq == std::string::npos)
            continue;
        std::string name = line.substr(4, eq - 4);
        std::string value = line.substr(eq + 3);
        for (char& c : value)
            if (c == '(' || c == ')')
                c = ' ';
        std::istringstream ss(value);
        std::vector<double> numbers;
        for (double d; ss >> d;)
            numbers.push_back(d);
        if (!numbers.empty() && ss.eof())
            out[name] = numbers;
    }
    return out;
}

struct DrawingCase
{
    const char* drawing;  // below drawings/, without extension
    const char* kind;     // "line", "circle" or "arc"
};

class RealDrawingTest : public ::testing::TestWithParam<DrawingCase>
{
protected:
    static constexpr int kW = 800;
    static constexpr int kH = 600;

    void SetUp() override
    {
        m_gdiObjectsBefore = wz::gdi::liveObjectCount();
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        m_services.setMeterQuiet(true);
    }
    void TearDown() override
    {
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
        EXPECT_EQ(wz::gdi::liveObjectCount(), m_gdiObjectsBefore) << "GDI objects left alive";
    }
    WzDbDatabasePtr read(const std::string& path)
    {
        const std::u16string wide(path.begin(), path.end());
        WzRxObjectPtr p = m_services.readFile(WzString(wide.c_str()));
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
    std::size_t m_gdiObjectsBefore = 0;
};

TEST_P(RealDrawingTest, TheListedGeometryLandsInItsColourAndAFarPointIsBackground)
{
    const DrawingCase k = GetParam();
    const std::string base = std::string(WZ_TESTDATA) + "/drawings/" + k.drawing;
    auto listing = readListing(base + ".txt");
    const std::string kind = k.kind;

    // Points of the curve by the listing's closed form.
    std::vector<WzGePoint3d> points;
    const int n = 2000;
    if (kind == "line")
    {
        ASSERT_EQ(listing["StartPoint"].size(), 3u);
        ASSERT_EQ(listing["EndPoint"].size(), 3u);
        const auto& a = listing["StartPoint"];
        const auto& b = listing["EndPoint"];
        for (int i = 0; i <= n; ++i)
        {
            const double t = double(i) / n;
            points.emplace_back(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, 0.0);
        }
    }
    else
    {
        ASSERT_EQ(listing["Center"].size(), 3u);
        ASSERT_EQ(listing["Radius"].size(), 1u);
        const double cx = listing["Center"][0], cy = listing["Center"][1], r = listing["Radius"][0];
        double a0 = 0.0, a1 = 2.0 * M_PI;
        if (kind == "arc")
        {
            a0 = listing["StartAngle"].at(0);
            a1 = listing["EndAngle"].at(0);
            if (a1 <= a0)
                a1 += 2.0 * M_PI;
        }
        for (int i = 0; i <= n; ++i)
        {
            const double t = a0 + (a1 - a0) * i / n;
            points.emplace_back(cx + r * std::cos(t), cy + r * std::sin(t), 0.0);
        }
    }
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const WzGePoint3d& p : points)
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    // The box fitted with 2 per cent to spare, centred.
    const double scale = std::min(kW / ((x1 - x0) * 1.02), kH / ((y1 - y0) * 1.02));
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const auto px = [&](const WzGePoint3d& p) { return kW / 2.0 + (p.x - cx) * scale; };
    const auto py = [&](const WzGePoint3d& p) { return kH / 2.0 - (p.y - cy) * scale; };

    WzDbDatabasePtr pDb = read(base + ".dwg");
    ASSERT_TRUE(pDb);
    auto pContext = WzSmartPtr<DrawingContext>(WzRxObjectImpl<DrawingContext>::createObject());
    pContext->pDb = pDb.get();

    HvRasterBitmap bitmap;
    ASSERT_EQ(bitmap.create(kW, kH, kBlack), 0);
    CIMGRenderSurface surface;
    surface.attachGraphics(bitmap.graphics(), kW, kH);
    surface.setBackgroundIndex(0);
    {
        HvWinGDIModuleImage* pModule = hvLoadWinGDIModule();
        ASSERT_NE(pModule, nullptr);
        const WzGsDevicePtr pDevice = pModule->createDevice();
        auto* pGdi = dynamic_cast<HvGsGDIVectorizeDevicePDF*>(pDevice.get());
        ASSERT_NE(pGdi, nullptr);
        pDevice->setUserGiContext(pContext.get());
        std::uint32_t palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = CIMGRenderSettings::colorTableEntry(i);
        pDevice->setLogicalPalette(palette, 256);
        pDevice->setBackgroundColor(0);
        const WzSmartPtr<WzGsView> pView = pDevice->createView(nullptr, false);
        auto* pGdiView = dynamic_cast<HvGDIVectorizeViewPDF*>(pView.get());
        ASSERT_NE(pGdiView, nullptr);
        pDevice->addView(pView.get());
        pDevice->onSize(WzGsDCRect{{0, 0}, {kW, kH}});
        pGdiView->setRenderContext(&surface);
        pGdiView->setView(WzGePoint3d(cx, cy, 10), WzGePoint3d(cx, cy, 0), WzGeVector3d(0, 1, 0), kW / scale,
                       kH / scale);
        WzDbObjectPtr pSpaceObject = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pSpace = dynamic_cast<WzDbBlockTableRecord*>(pSpaceObject.get());
        ASSERT_NE(pSpace, nullptr);
        int entities = 0;
        for (WzDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pEntity = it->objectId().open(WzDb::kForRead);
            ASSERT_TRUE(pEntity);
            pGdiView->addDrawable(pEntity.get(), nullptr);
            ++entities;
        }
        ASSERT_GE(entities, 1);
        pDevice->update();
        EXPECT_EQ(pGdi->lastUpdateFailure().code, 0);
        EXPECT_EQ(surface.savedClipCount(), 0u);
        pGdiView->eraseAllDrawables();
        pDevice->eraseAllViews();
    }
    hvUnloadWinGDIModule();
    surface.attachGraphics(nullptr, 0, 0);

    // Layer 0's colour 7 is white; on black it stays white.
    int probes = 0;
    for (int i = 50; i + 50 < int(points.size()); i += 97, ++probes)
    {
        const int ix = int(std::floor(px(points[i]))), iy = int(std::floor(py(points[i])));
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = ix + dx >= 0 && ix + dx < kW && iy + dy >= 0 && iy + dy < kH &&
                        bitmap.pixel(ix + dx, iy + dy) == kWhite;
        EXPECT_TRUE(found) << k.drawing << " point " << i << " at " << ix << "," << iy;
    }
    EXPECT_GE(probes, 15);
    // The grid pixel farthest from the curve.
    double best = -1;
    int bx = 0, by = 0;
    for (int y = 4; y < kH; y += 16)
        for (int x = 4; x < kW; x += 16)
        {
            double nearest = 1e300;
            for (std::size_t i = 0; i < points.size(); i += 4)
                nearest = std::min(nearest, std::hypot(px(points[i]) - x, py(points[i]) - y));
            if (nearest > best)
                best = nearest, bx = x, by = y;
        }
    EXPECT_GT(best, 20.0);
    EXPECT_EQ(bitmap.pixel(bx, by), kBlack) << bx << "," << by;
    bitmap.release();
}

INSTANTIATE_TEST_SUITE_P(Drawings, RealDrawingTest,
                         ::testing::Values(DrawingCase{"2000/Line", "line"}, DrawingCase{"2000/circle", "circle"},
                                           DrawingCase{"2000/Arc", "arc"}, DrawingCase{"2018/Line", "line"},
                                           DrawingCase{"2010/Arc", "arc"}, DrawingCase{"2013/circle", "circle"}));
}  // namespace
