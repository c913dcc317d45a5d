#pragma once
// The implementation record of the surfaces: the modeler part every
// modeler-geometry entity holds, and the surface's own isoline counts.

#include <cstdint>

#include "database/modelerentities/WzDbModelerGeometryImpl.h"

class WzDbSurfaceImpl : public WzDbModelerGeometryImpl
{
public:
    std::uint16_t m_uIsolines = 6;
    std::uint16_t m_vIsolines = 6;

    // The shared drawing draws a surface's isolines with its own counts.
    std::int32_t modelerKind() const override { return 16; }
    bool ownIsolineCounts(std::int32_t& u, std::int32_t& v) const override
    {
        u = m_uIsolines;
        v = m_vIsolines;
        return true;
    }

    // After the modeler part's step: a plain surface whose round-trip
    // record names a decomposed NURBS surface becomes that NURBS surface
    // again, under the same id.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
};

// A plane surface holds the surface's record alone.
class WzDbPlaneSurfaceImpl : public WzDbSurfaceImpl {};
