#pragma once
// The modeler body: the in-memory form of an entity's model. It owns one
// ACIS model (or none) and reads and writes it through the model file.

#include <memory>

#include "database/modelerapi/WzModelerGeometry.h"

namespace ACIS
{
class File;
}

class WzModelerGeometryImpl : public WzModelerGeometry
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometryImpl)

public:
    WzModelerGeometryImpl();
    ~WzModelerGeometryImpl() override;

    WzModelerGeometryImpl(const WzModelerGeometryImpl&) = delete;
    WzModelerGeometryImpl& operator=(const WzModelerGeometryImpl&) = delete;

    // Null stream: the stored model's format word into pVersion (0 without
    // pVersion; 144 without a model). Else reads one body's model: 5 when
    // the stream holds none or a second body (the old model stays), 144 on
    // any other failure.
    WzResult readModel(WzStreamBuf* pStream, std::uint32_t* pVersion, bool standardLayout);
    // No model: 0 and nothing written; any failure 144.
    WzResult writeModel(WzStreamBuf* pStream, std::uint32_t format, bool standardLayout) override;

    // Primitive solids centred on the origin, axis along z. The new model
    // replaces the old one only when it reads back into a body: else 5 and
    // the old model stays (144 on any other failure).
    WzResult createBox(double xLength, double yLength, double zLength);
    WzResult createFrustum(double height, double xRadius, double yRadius, double topXRadius);
    WzResult createSphere(double radius);
    WzResult createTorus(double majorRadius, double minorRadius);
    WzResult createWedge(double xLength, double yLength, double zLength);

    // Takes the model (null allowed), deleting the one held.
    void setModel(std::unique_ptr<ACIS::File> pModel);
    ACIS::File* model() const noexcept { return m_pModel.get(); }

private:
    template <class MAKE>
    WzResult replaceModelBy(MAKE make);

    std::unique_ptr<ACIS::File> m_pModel;
};
