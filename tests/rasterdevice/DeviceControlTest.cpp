// What a client of the raster device module reaches through its control
// without knowing the device's classes: the surface its views draw into, the
// measure and the root drawables of a view, the last update's failures and
// the regeneration workers; devices, views and surfaces of others are left
// alone.

#include <vector>

#include "RasterViewFixture.h"
#include "geometry/base/WzGeExtents3d.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/device/WzGsUpdateFailure.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"
#include "graphics/rasterdevice/HvRasterDeviceControl.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/values/WzVariant.h"

using namespace rastertest;

namespace
{
// A surface the module did not make.
class ForeignSurface : public HvRasterSurface
{
public:
    CIMGRenderSettings& settings() noexcept override { return m_settings; }
    const CIMGRenderSettings& settings() const noexcept override { return m_settings; }
    void attachGraphics(GpGraphics*, int, int, std::uint32_t*, GpBitmap*) override {}
    GpGraphics* graphics() const noexcept override { return nullptr; }
    void beginImage() noexcept override {}
    const CIMGDrawReport& report() const noexcept override { return m_report; }

private:
    CIMGRenderSettings m_settings;
    CIMGDrawReport m_report;
};

class DeviceControlTest : public RasterViewTest
{
protected:
    const HvRasterDeviceControl& control() const
    {
        const HvRasterDeviceControl* p = HvRasterDeviceControl::of(s_pModule);
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // The property's value held: a dictionary may make it for the asking.
    WzSmartPtr<WzRxVariant> property(const char16_t* name) const
    {
        auto* pProps = dynamic_cast<WzRxDictionary*>(device->properties().get());
        if (!pProps) return WzSmartPtr<WzRxVariant>();
        const WzRxObjectPtr pValue = pProps->getAt(WzString(name));
        return WzSmartPtr<WzRxVariant>(dynamic_cast<WzRxVariant*>(pValue.get()));
    }
};

TEST_F(DeviceControlTest, OnlyTheModuleObjectAnswersTheControl)
{
    EXPECT_EQ(HvRasterDeviceControl::of(s_pModule), static_cast<const HvRasterDeviceControl*>(s_pModule));
    EXPECT_EQ(HvRasterDeviceControl::of(device.get()), nullptr);
    EXPECT_EQ(HvRasterDeviceControl::of(nullptr), nullptr);
}

TEST_F(DeviceControlTest, AViewTakesOnlyASurfaceOfTheModule)
{
    ASSERT_EQ(view->renderContext(), &surface);
    ForeignSurface foreign;
    control().setRenderSurface(view.get(), &foreign);
    EXPECT_EQ(view->renderContext(), &surface);
    control().setRenderSurface(view.get(), nullptr);
    EXPECT_EQ(view->renderContext(), nullptr);
    const std::unique_ptr<HvRasterSurface> pOwn = hvNewRasterSurface();
    control().setRenderSurface(view.get(), pOwn.get());
    EXPECT_EQ(static_cast<HvRasterSurface*>(view->renderContext()), pOwn.get());
    control().setRenderSurface(view.get(), &surface);
}

TEST_F(DeviceControlTest, AViewIsMeasuredAndListsItsRootDrawablesInOrder)
{
    WzGeExtents3d eye;
    bool any = true;
    ASSERT_TRUE(control().measureViewExtents(view.get(), eye, any));
    EXPECT_FALSE(any);  // nothing drawn yet

    // A slanted segment off the axes: the box is its two ends.
    const auto segment = fnDrawable([](WzGiWorldDraw* pWd) {
        const WzGePoint3d p[2] = {{-13.5, 4.25, 0}, {21.75, -7.5, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
    });
    const auto empty = fnDrawable([](WzGiWorldDraw*) {});
    view->addDrawable(segment.get(), nullptr);
    view->addDrawable(empty.get(), nullptr);
    ASSERT_TRUE(control().measureViewExtents(view.get(), eye, any));
    ASSERT_TRUE(any);
    // The camera looks down z with y up: eye x and y are world x and y.
    EXPECT_NEAR(eye.minPoint().x, -13.5, 1e-9);
    EXPECT_NEAR(eye.maxPoint().x, 21.75, 1e-9);
    EXPECT_NEAR(eye.minPoint().y, -7.5, 1e-9);
    EXPECT_NEAR(eye.maxPoint().y, 4.25, 1e-9);

    std::vector<WzDbObjectId> ids{WzDbObjectId()};
    ASSERT_TRUE(control().rootDrawables(view.get(), ids));
    EXPECT_EQ(ids.size(), 2u);  // both transient: null ids

    // No view: nothing measured or listed, and what was listed is gone.
    EXPECT_FALSE(control().measureViewExtents(nullptr, eye, any));
    EXPECT_FALSE(any);
    EXPECT_FALSE(control().rootDrawables(nullptr, ids));
    EXPECT_TRUE(ids.empty());
}

TEST_F(DeviceControlTest, TheLastUpdatesFailuresAreTheDevicesOwn)
{
    device->update();
    const WzGsUpdateFailure* pFailure = control().lastUpdateFailure(device.get());
    ASSERT_EQ(pFailure, &device->lastUpdateFailure());
    EXPECT_EQ(pFailure->code, 0);
    EXPECT_EQ(control().lastUpdateFailure(nullptr), nullptr);
}

TEST_F(DeviceControlTest, RegenerationWorkersAreSetOnlyForMoreThanOneAndAtMost64)
{
    const std::int16_t defaultThreads = property(u"MaxRegenThreads")->asInt16();
    for (std::uint32_t n : {0u, 1u})
    {
        control().setRegenThreads(device.get(), n);
        EXPECT_FALSE(property(u"EnableMultithread")->asBool()) << n;
        EXPECT_EQ(property(u"MaxRegenThreads")->asInt16(), defaultThreads) << n;
        EXPECT_EQ(device->regenFlags() & kGsRegenMultithreaded, 0u) << n;
    }
    struct Case
    {
        std::uint32_t asked;
        std::int16_t kept;
    };
    for (const Case& c : {Case{3, 3}, Case{64, 64}, Case{65, 64}, Case{0xFFFFFFFFu, 64}})
    {
        control().setRegenThreads(device.get(), c.asked);
        EXPECT_TRUE(property(u"EnableMultithread")->asBool()) << c.asked;
        EXPECT_EQ(property(u"MaxRegenThreads")->asInt16(), c.kept) << c.asked;
        EXPECT_NE(device->regenFlags() & kGsRegenMultithreaded, 0u) << c.asked;
        EXPECT_NE(device->options() & kGsOptionRequestMtServices, 0u) << c.asked;
    }
    control().setRegenThreads(nullptr, 8);  // no device: nothing to set
}
TEST_F(DeviceControlTest, DevicesAndViewsOfOtherModulesAnswerNothingAndStayAsTheyAre)
{
    // The graphics system's own device and views, which no module of the
    // raster device made.
    const WzSmartPtr<WzGsBaseVectorizeDevice> pDevice = WzRxObjectImpl<WzGsBaseVectorizeDevice>::createObject();
    const WzSmartPtr<WzGsBaseViewVectorizer> pView = WzRxObjectImpl<WzGsBaseViewVectorizer>::createObject();
    const auto segment = fnDrawable([](WzGiWorldDraw* pWd) {
        const WzGePoint3d p[2] = {{-2, 1, 0}, {3, 5, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
    });
    pView->addDrawable(segment.get(), nullptr);

    const std::uint32_t flags = pDevice->regenFlags(), options = pDevice->options();
    control().setRegenThreads(pDevice.get(), 8);
    EXPECT_EQ(pDevice->regenFlags(), flags);
    EXPECT_EQ(pDevice->options(), options);
    EXPECT_EQ(control().lastUpdateFailure(pDevice.get()), nullptr);

    WzGeExtents3d eye;
    bool any = true;
    EXPECT_FALSE(control().measureViewExtents(pView.get(), eye, any));
    EXPECT_FALSE(any);
    std::vector<WzDbObjectId> ids{WzDbObjectId()};
    EXPECT_FALSE(control().rootDrawables(pView.get(), ids));
    EXPECT_TRUE(ids.empty());
}
} // namespace
