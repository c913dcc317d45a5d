#pragma once
// A database's model space shown by one recording view through a graphics
// model that opens drawables by id, after one frame.

#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "gs/support/GsVectorView.h"

namespace layouttest
{
struct ShownModelSpace
{
    WzGsDevicePtr device;
    WzGsBaseModelPtr model;
    WzSmartPtr<gstest::GsVectorView> view;
    WzDbObjectPtr modelSpace;

    // The device is made by the caller (it carries the context); with
    // modelInLongTransaction the model starts with its long-transaction
    // flag; with displayLists the view keeps display lists. The model-space
    // container node, or null when something could not be made.
    WzGsContainerNode* show(WzGsDevicePtr pDevice, WzDbDatabase* pDb, bool modelInLongTransaction = false,
                            bool displayLists = false)
    {
        device = std::move(pDevice);
        auto* pBase = dynamic_cast<WzGsBaseVectorizeDevice*>(device.get());
        if (!pBase) return nullptr;
        const WzSmartPtr<WzGsModel> m = pBase->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        const WzSmartPtr<WzGsView> p = device->createView(nullptr, false);
        view = WzSmartPtr<gstest::GsVectorView>(dynamic_cast<gstest::GsVectorView*>(p.get()));
        if (!model || !view) return nullptr;
        model->setOpenDrawableFn(&openForModel);
        if (modelInLongTransaction) model->setModelFlags(0x1, true);
        view->displayLists = displayLists;
        device->addView(view.get());
        device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        modelSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        if (!modelSpace) return nullptr;
        view->addDrawable(modelSpace.get(), model.get());
        device->update();
        return dynamic_cast<WzGsContainerNode*>(modelSpace->gsNode());
    }
    // The view lets go before the model and the device.
    void release()
    {
        if (view) view->eraseAllDrawables();
        if (device && view) device->eraseView(view.get());
        view = nullptr;
        model = nullptr;
        device = nullptr;
        modelSpace = nullptr;
    }
    static WzGiDrawablePtr openForModel(WzDbObjectId id)
    {
        WzDbObjectPtr p = id.open(WzDb::kForRead);
        return WzGiDrawablePtr(p.get());
    }
};
}  // namespace layouttest
