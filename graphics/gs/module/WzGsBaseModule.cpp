/*
 * Makes devices and views through factories that derived modules supply, stamps each with this
 * module, and tells the registered reactors about views and unloading. initApp and uninitApp
 * bracket this work with one reference on the graphics system module. All reactor calls go through
 * notifyReactors, so reactors may add or remove themselves while being called.
 */
#include "graphics/gs/module/WzGsBaseModule.h"

#include <algorithm>

#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/module/WzGsModuleObject.h"
#include "graphics/gs/view/WzGsViewBase.h"

template <class F>
void WzGsBaseModule::notifyReactors(F&& f)
{
    // A reactor removed during the pass is not called afterwards; one added
    // during the pass waits for the next.
    const std::vector<WzSmartPtr<WzGsModuleReactor>> snapshot = m_reactors;
    // The snapshot holds its own references, so a reactor that removes itself stays alive until
    // its call returns.
    for (const auto& r : snapshot)
    {
        const bool present =
            std::any_of(m_reactors.begin(), m_reactors.end(), [&](const auto& p) { return p.get() == r.get(); });
        if (present) f(r.get());
    }
}

void WzGsBaseModule::initApp()
{
    acquireGsModule();
}

void WzGsBaseModule::uninitApp()
{
    // The reactors are told first, while the graphics system module is still held.
    notifyReactors([this](WzGsModuleReactor* r) { r->onModuleUnloading(this); });
    releaseGsModule();
}

WzGsDevicePtr WzGsBaseModule::createDevice()
{
    const WzSmartPtr<WzGsBaseVectorizeDevice> pDevice = createDeviceObject();
    // A derived module must return an object here; a null result is allowed just for bitmap
    // devices.
    pDevice->setModule(this);
    return WzGsDevicePtr(pDevice.get());
}

WzGsDevicePtr WzGsBaseModule::createBitmapDevice()
{
    const WzSmartPtr<WzGsBaseVectorizeDevice> pDevice = createBitmapDeviceObject();
    if (!pDevice) return WzGsDevicePtr();
    pDevice->setModule(this);
    return WzGsDevicePtr(pDevice.get());
}

WzSmartPtr<WzGsBaseVectorizeDevice> WzGsBaseModule::createBitmapDeviceObject()
{
    // Null means no bitmap support, and createBitmapDevice passes that on as a null device.
    return WzSmartPtr<WzGsBaseVectorizeDevice>();
}

WzSmartPtr<WzGsViewImpl> WzGsBaseModule::createBitmapViewObject(const ViewClientInfo*, bool)
{
    return WzSmartPtr<WzGsViewImpl>();
}

void WzGsBaseModule::addReactor(WzGsModuleReactor* pReactor)
{
    if (!pReactor) return;
    // A reactor is listed once, so it hears each event once however often it was added.
    for (const auto& r : m_reactors)
        if (r.get() == pReactor) return;
    m_reactors.emplace_back(pReactor);
}

void WzGsBaseModule::removeReactor(WzGsModuleReactor* pReactor)
{
    for (auto it = m_reactors.begin(); it != m_reactors.end(); ++it)
        if (it->get() == pReactor)
        {
            m_reactors.erase(it);
            return;
        }
}

WzSmartPtr<WzGsViewImpl> WzGsBaseModule::createView(const ViewClientInfo* pInfo, bool flag)
{
    WzSmartPtr<WzGsViewImpl> pView = createViewObject(pInfo, flag);
    if (!pView) return pView;
    // Set before the reactors run, so that they receive a view already tied to its module.
    pView->setModule(this);
    WzGsViewImpl* p = pView.get();
    notifyReactors([p](WzGsModuleReactor* r) { r->onViewCreated(p); });
    return pView;
}

void WzGsBaseModule::notifyViewDestroying(WzGsView* pView)
{
    notifyReactors([pView](WzGsModuleReactor* r) { r->onViewDestroying(pView); });
}
