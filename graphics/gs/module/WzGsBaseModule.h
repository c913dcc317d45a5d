#pragma once
// Base of every module that makes graphics devices and their views: the
// factories that tie devices and views to their module, the module reactors,
// and the start and stop that keep the graphics system module loaded while
// the device module is in use.

#include <vector>

#include "gi/gsinterface/WzGsView.h"
#include "runtime/host/WzGsModule.h"

class WzGsBaseVectorizeDevice;
class WzGsViewImpl;

class WzGsBaseModule : public WzGsModule
{
    WZ_RX_DECLARE_MEMBERS(WzGsBaseModule)

    // Takes a reference on the graphics system module.
    void initApp() override;
    // Tells the reactors, then drops that reference (WzError 255 when the
    // graphics system module was never taken).
    void uninitApp() override;
    WzGsDevicePtr createDevice() override;
    WzGsDevicePtr createBitmapDevice() override;
    void addReactor(WzGsModuleReactor* pReactor) override;
    void removeReactor(WzGsModuleReactor* pReactor) override;

    // A new view of this module, its module set and the reactors told; the
    // device then attaches it.
    WzSmartPtr<WzGsViewImpl> createView(const ViewClientInfo* pInfo, bool flag);
    // Called by a view being destroyed.
    void notifyViewDestroying(WzGsView* pView);
    std::size_t numReactors() const noexcept { return m_reactors.size(); }

protected:
    virtual WzSmartPtr<WzGsBaseVectorizeDevice> createDeviceObject() = 0;
    virtual WzSmartPtr<WzGsViewImpl> createViewObject(const ViewClientInfo* pInfo, bool flag) = 0;
    virtual WzSmartPtr<WzGsBaseVectorizeDevice> createBitmapDeviceObject();
    virtual WzSmartPtr<WzGsViewImpl> createBitmapViewObject(const ViewClientInfo* pInfo, bool flag);

private:
    // Calls f for each reactor of a snapshot that is still registered.
    template <class F>
    void notifyReactors(F&& f);

    std::vector<WzSmartPtr<WzGsModuleReactor>> m_reactors;
};
