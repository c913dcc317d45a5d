#pragma once
// A device of the raster module with one view drawing into the fixture's
// bitmap, the view's field matching the device (world (x, y) lands on device
// (x + 32, y + 24)), and a drawable that runs a function in its world draw.

#include <functional>
#include <utility>

#include "RasterFixture.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxInit.h"

namespace rastertest
{
// A drawable whose world draw runs a function, of a chosen class.
class FnDrawable : public WzGiDrawable
{
public:
    using DrawFn = std::function<void(WzGiWorldDraw*)>;
    explicit FnDrawable(DrawFn fn) : m_fn(std::move(fn)) {}
    WzRxClass* dynamicClass() const override { return pClass ? pClass : WzGiDrawable::dynamicClass(); }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* pNode) override { m_pNode = pNode; }
    WzGsCache* gsNode() const override { return m_pNode; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (m_fn)
            m_fn(pWd);
        return true;
    }
    WzRxClass* pClass = nullptr;

private:
    DrawFn m_fn;
    WzGsCache* m_pNode = nullptr;
};

inline WzSmartPtr<FnDrawable> fnDrawable(FnDrawable::DrawFn fn)
{
    return WzSmartPtr<FnDrawable>(WzRxObjectImpl<FnDrawable>::createObject(std::move(fn)));
}

class RasterViewTest : public RasterTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(rxInitialize(&systemServices()));
        s_pModule = hvLoadWinGDIModule();
        ASSERT_NE(s_pModule, nullptr);
    }
    static void TearDownTestSuite()
    {
        s_pModule = nullptr;
        hvUnloadWinGDIModule();
        rxUninitialize();
    }
    static WzStaticRxObject<RxSystemServicesImpl>& systemServices()
    {
        static WzStaticRxObject<RxSystemServicesImpl> services;
        return services;
    }
    // The drawing context the device is given; none by default.
    virtual WzGiContext* contextForDevice() { return nullptr; }

    void SetUp() override
    {
        RasterTest::SetUp();
        const WzGsDevicePtr p = s_pModule->createDevice();
        device = WzSmartPtr<HvGsGDIVectorizeDevicePDF>(dynamic_cast<HvGsGDIVectorizeDevicePDF*>(p.get()));
        ASSERT_TRUE(device);
        if (WzGiContext* pContext = contextForDevice())
            device->setUserGiContext(pContext);
        for (int i = 0; i < 256; ++i)
            palette[i] = CIMGRenderSettings::colorTableEntry(i);
        device->setLogicalPalette(palette, 256);
        device->setBackgroundColor(0);
        const WzSmartPtr<WzGsView> v = device->createView(nullptr, false);
        view = WzSmartPtr<HvGDIVectorizeViewPDF>(dynamic_cast<HvGDIVectorizeViewPDF*>(v.get()));
        ASSERT_TRUE(view);
        device->addView(view.get());
        // y grows upwards on the device: (0, 0) is the image's lower left.
        device->onSize(WzGsDCRect{{0, 0}, {kWidth, kHeight}});
        view->setRenderContext(&surface);
        view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), kWidth, kHeight);
    }
    void TearDown() override
    {
        if (view)
            view->eraseAllDrawables();
        view = nullptr;
        device = nullptr;
        RasterTest::TearDown();
    }
    // Image pixel of a world point by the closed form of the set-up.
    ARGB world(double x, double y) const
    {
        return image(static_cast<int>(x + kWidth / 2.0), static_cast<int>(kHeight - (y + kHeight / 2.0)));
    }

    static inline HvWinGDIModuleImage* s_pModule = nullptr;
    std::uint32_t palette[256] = {};
    WzSmartPtr<HvGsGDIVectorizeDevicePDF> device;
    WzSmartPtr<HvGDIVectorizeViewPDF> view;
};
}  // namespace rastertest
