#pragma once
// Databases drawn through a device of the raster module: the engine set up
// with the database and render hooks, and model space drawn through one view
// into a bitmap, as the converter draws it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "RasterFixture.h"
#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "gi/WzGiContext.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "render/dbcontext/WzDbRootModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

namespace rastertest
{
// Opens the drawing's objects for the view.
class DbDrawingContext : public WzGiContext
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

// Pixel scale and centre of a box zoomed to fill the image (2 per cent to spare).
struct FitTransform
{
    FitTransform(double x0, double y0, double x1, double y1, int w, int h)
        : width(w), height(h), scale(std::min(w / ((x1 - x0) * 1.02), h / ((y1 - y0) * 1.02))),
          cx((x0 + x1) / 2), cy((y0 + y1) / 2)
    {
    }
    double px(double x) const { return width / 2.0 + (x - cx) * scale; }
    double py(double y) const { return height / 2.0 - (y - cy) * scale; }
    int width, height;
    double scale, cx, cy;
};

class DrawingViewTest : public ::testing::Test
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
        wzRenderSetHostAppHooks(hooks);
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

    struct RenderOptions
    {
        bool zoom = true;  // zoom the view to the extents of model space
        std::function<void(WzGsDevice*, WzGsView*)> beforeUpdate;
        // Run between the two updates after the bitmap is cleared; without it
        // the second update paints over the first.
        std::function<void(WzGsDevice*, WzGsView*)> betweenUpdates;
        // Run once the last update has drawn the bitmap.
        std::function<void(WzGsDevice*, WzGsView*)> afterUpdates;
    };
    struct Rendered
    {
        int entities = 0;
        bool zoomed = false;
    };

    // Model space through a device of the module and one view into the
    // bitmap, updated twice (a second update paints the same: nothing is
    // left over from the first); each update's failure record is checked.
    Rendered renderModelSpace(WzDbDatabase* pDb, HvRasterBitmap& bitmap, int width, int height,
                              const RenderOptions& options)
    {
        Rendered out;
        auto pContext = WzSmartPtr<DbDrawingContext>(WzRxObjectImpl<DbDrawingContext>::createObject());
        pContext->pDb = pDb;
        if (bitmap.create(width, height, kBlack) != 0)
        {
            ADD_FAILURE() << "bitmap of " << width << " x " << height << " not made";
            return out;
        }
        CIMGRenderSurface surface;
        surface.attachGraphics(bitmap.graphics(), width, height, nullptr, bitmap.bitmap());
        surface.setBackgroundIndex(0);
        [&] {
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
            pDevice->onSize(WzGsDCRect{{0, 0}, {width, height}});
            pGdiView->setRenderContext(&surface);
            WzDbObjectPtr pSpaceObject = pDb->modelSpaceBlockId().open(WzDb::kForRead);
            auto* pSpace = dynamic_cast<WzDbBlockTableRecord*>(pSpaceObject.get());
            ASSERT_NE(pSpace, nullptr);
            for (WzDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
            {
                WzDbObjectPtr pEntity = it->objectId().open(WzDb::kForRead);
                ASSERT_TRUE(pEntity);
                pGdiView->addDrawable(pEntity.get(), nullptr);
                ++out.entities;
            }
            if (options.zoom)
                out.zoomed = checkedAbstractViewOf(pView.get())->zoomExtents(pView.get(), nullptr, 1.02);
            if (options.beforeUpdate)
                options.beforeUpdate(pDevice.get(), pView.get());
            for (int pass = 0; pass < 2; ++pass)
            {
                if (pass == 1 && options.betweenUpdates)
                {
                    ASSERT_EQ(bitmap.clear(kBlack), 0);
                    options.betweenUpdates(pDevice.get(), pView.get());
                }
                pDevice->update();
                EXPECT_EQ(pGdi->lastUpdateFailure().code, 0) << "update " << pass;
                EXPECT_EQ(pGdi->lastUpdateFailure().drawableErrors, 0u) << "update " << pass;
            }
            if (options.afterUpdates)
                options.afterUpdates(pDevice.get(), pView.get());
            EXPECT_EQ(surface.savedClipCount(), 0u);
            pGdiView->eraseAllDrawables();
            pDevice->eraseAllViews();
        }();
        hvUnloadWinGDIModule();
        surface.attachGraphics(nullptr, 0, 0);
        return out;
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;

private:
    WzHostAppHooks m_savedHooks;
    std::size_t m_gdiObjectsBefore = 0;
};
}  // namespace rastertest
