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

    // One body per body record of each model read (a model leading with
    // several bodies is split), model after model, until a read fails or
    // finds no body (the stream goes back to where that read began). Nothing
    // read as models but one body read alone: that body and 5. Any failure 144.
    WzResult readBodiesFromStream(std::vector<WzModelerGeometryPtr>& bodies, WzStreamBuf* pStream,
                                  bool standardLayout) override;
    // The bodies' models merged into one, bodies first. 5 for a null
    // stream; a body's own write result at once; 313 when what a body wrote
    // does not read back.
    WzResult writeBodiesToStream(const std::vector<WzModelerGeometryPtr>& bodies, WzStreamBuf* pStream,
                                 std::uint32_t format, bool standardLayout) override;
    // Through the registered body class: WzError 255 when it is not registered.
    WzModelerGeometryPtr newModelerBody() override;

    // The module creators hold while it runs (null outside initApp..uninitApp).
    static void setOwningModule(WzRxModule* pModule) noexcept;
    static WzRxModule* owningModule() noexcept;

private:
    WzRxModule* m_pModule = nullptr;
};
