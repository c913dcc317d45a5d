/*
 * Finds a view's device by trying the two known implementation classes in turn, so a null view
 * falls through to null.
 */
#include "graphics/gs/view/WzGsViewDevice.h"

#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/device/WzGsViewWrapper.h"
#include "graphics/gs/view/WzGsViewBase.h"

WzGsDevice* gsDeviceOfView(WzGsView* pView) noexcept
{
    if (auto* pImpl = dynamic_cast<WzGsViewImpl*>(pView)) return pImpl->device();
    if (auto* pWrapper = dynamic_cast<WzGsViewWrapperMinimalImpl*>(pView)) return pWrapper->device();
    return nullptr;
}
