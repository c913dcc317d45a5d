#pragma once
// The modeler's creator service: the class whose descriptor the module puts
// into the service dictionary under "WzModelerGeometryCreator". While one
// exists it holds the module, so the module cannot be unloaded under it.

#include "database/modelerapi/WzModelerGeometry.h"

class WzRxModule;

class WzModelerGeometryCreatorABImpl : public WzModelerGeometryCreator
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometryCreatorABImpl)

public:
    WzModelerGeometryCreatorABImpl();
    ~WzModelerGeometryCreatorABImpl() override;

    WzModelerGeometryCreatorABImpl(const WzModelerGeometryCreatorABImpl&) = delete;
    WzModelerGeometryCreatorABImpl& operator=(const WzModelerGeometryCreatorABImpl&) = delete;

    // The module creators hold while it runs (null outside initApp..uninitApp).
    static void setOwningModule(WzRxModule* pModule) noexcept;

private:
    WzRxModule* m_pModule = nullptr;
};
