#pragma once
// A device of the recording module whose views vectorize: one view of a
// 200 x 200 pixel y-down device showing the square (-50, -50) to (50, 50)
// of the XY plane, so that world (x, y) lands on device (2x + 100, 100 - 2y).

#include <gtest/gtest.h>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "gs/support/GsFixture.h"
#include "gs/support/GsVectorView.h"

namespace gstest
{
class VectorizerTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsRecordingModule::s_vectorViews = true;
        GsTest::SetUp();
        device->setUserGiContext(&context);
        view = addVectorView();
        ASSERT_TRUE(view);
        device->onSize(WzGsDCRect{{0, 200}, {200, 0}});
        // Red in the lowest byte, as the raster device keeps its palette.
        device->setLogicalPalette(WzCmEntityColor::outputPalette(0), 256);
    }
    void TearDown() override
    {
        view = nullptr;
        GsTest::TearDown();
        GsRecordingModule::s_vectorViews = false;
    }
    WzSmartPtr<GsVectorView> addVectorView()
    {
        const WzSmartPtr<WzGsView> p = device->createView(nullptr, false);
        WzSmartPtr<GsVectorView> v(dynamic_cast<GsVectorView*>(p.get()));
        if (!v) return v;
        device->addView(v.get());
        v->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);
        return v;
    }
    // A graphics model of the device that opens drawables held by id
    // through the test's drawing context, as the drawing context does.
    WzGsBaseModelPtr makeOpeningModel()
    {
        const WzSmartPtr<WzGsModel> m = device->createModel();
        WzGsBaseModelPtr p(dynamic_cast<WzGsBaseModel*>(m.get()));
        s_pOpeningContext = &context;
        if (p) p->setOpenDrawableFn([](WzDbObjectId id) { return s_pOpeningContext->openDrawable(id); });
        return p;
    }
    static inline GsTestContext* s_pOpeningContext = nullptr;

    // A graphics model of the device whose transform moves its drawables.
    WzSmartPtr<WzGsModel> makeShiftedModel(const WzGeVector3d& shift)
    {
        const WzSmartPtr<WzGsModel> p = device->createModel();
        auto* pBase = dynamic_cast<WzGsBaseModel*>(p.get());
        WzGeMatrix3d m;
        m.setToTranslation(shift);
        if (!pBase || !pBase->setTransform(m)) return WzSmartPtr<WzGsModel>();
        return p;
    }

    // World point to device point by the closed form of the set-up.
    static WzGePoint3d toDevice(double x, double y) { return WzGePoint3d(2 * x + 100, 100 - 2 * y, 0); }

    std::vector<GsPrimitive> ofKind(const std::string& kind) const
    {
        std::vector<GsPrimitive> out;
        for (const GsPrimitive& p : view->primitives())
            if (p.kind == kind) out.push_back(p);
        return out;
    }

    WzSmartPtr<GsVectorView> view;
};
}  // namespace gstest
