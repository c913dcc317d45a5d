#pragma once
// The transient graphics manager a vectorizing device makes with itself:
// so far only its back pointer to the device.

#include "runtime/WzRxObject.h"

class WzGsBaseVectorizeDevice;

class WzGsTransientManagerImpl : public WzRxObject
{
public:
    explicit WzGsTransientManagerImpl(WzGsBaseVectorizeDevice* pDevice) : m_pDevice(pDevice) {}
    WzGsBaseVectorizeDevice* device() const noexcept { return m_pDevice; }

private:
    WzGsBaseVectorizeDevice* m_pDevice;
};
