#pragma once
// The modeler's creator service: the class whose descriptor the module puts
// into the service dictionary under "WzModelerGeometryCreator". While one
// exists it holds the module, so the module cannot be unloaded under it.

#include "database/modelerapi/WzModelerGeometry.h"

class WzDbEntity;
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
    // The bodies' models read back and merged once, then written in each
    // form; a form whose write fails leaves the forms after it to
    // writeBodiesToStream, which starts from the bodies again.
    void writeBodiesInForms(const std::vector<WzModelerGeometryPtr>& bodies, ModelForm* pForms, std::size_t count,
                            bool standardLayout) override;
    // As writeBodiesToStream over the models the 3D solids, bodies and
    // regions hold (other entities and entities without a model are passed
    // by), each with its entity's colour and with index and by-layer colours
    // made RGB; the first entity of a database gives the merged model its
    // units (metric 1.0, else 25.4).
    WzResult writeEntitiesToStream(const std::vector<const WzDbEntity*>& entities, WzStreamBuf* pStream,
                                   std::uint32_t format, bool standardLayout) override;
    // Through the registered body class: WzError 255 when it is not registered.
    WzModelerGeometryPtr newModelerBody() override;
    // One planar region per closed loop of the curves, chained in their
    // order (never reordered or reversed), appended to regions: a curve
    // whose start is the start of the loop's first curve closes it; a gap
    // ends the search, keeping the loops closed so far. Entities that are
    // not curves take no part. 5 for a closed loop whose curves lie in no
    // one plane or that no region can be built on, 144 on any other failure.
    WzResult regionsFromCurves(const std::vector<const WzDbEntity*>& curves,
                               std::vector<WzModelerGeometryPtr>& regions) override;
    // A new ACIS B-rep builder of the kind (a WzIBrepBuilder) and 0.
    WzResult newBrepBuilder(WzRxObjectPtr& rBuilder, int kind);

    // The module creators hold while it runs (null outside initApp..uninitApp).
    static void setOwningModule(WzRxModule* pModule) noexcept;
    static WzRxModule* owningModule() noexcept;

private:
    WzRxModule* m_pModule = nullptr;
};
