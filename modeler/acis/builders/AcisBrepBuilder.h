#pragma once
// The modeler's B-rep builder: one trimmed face on a NURBS surface, its
// edges 3D NURBS curves with 2D NURBS parameter curves. finishBody
// validates, builds the ACIS model, writes it as SAT 700 and reads it back
// through the creator service into a new body. The records are not changed
// by a failed finishBody.

#include "modeler/acis/builders/AcisBBValidator.h"
#include "modeler/acis/builders/WzBrepBuilderBase.h"

class AcisBrepBuilder : public WzBrepBuilderBase
{
public:
    explicit AcisBrepBuilder(std::int32_t kind) noexcept : WzBrepBuilderBase(kind), m_validator(this) {}

    // Keeps the second argument; the first is not used.
    void setClientData(void* pFirst, void* pSecond) override;
    // WzError: 3 without exactly one face, 25 for other geometry kinds, the
    // loop checks' codes, 455 for an edge off its face by more than the
    // deviation, 28 when nothing reads back, else the read-back's result.
    WzModelerGeometryPtr finishBody() override;

    void* clientData() const noexcept { return m_pClientData; }

private:
    AcisBBValidator m_validator;
};
