#pragma once
// The creator's protocol extension: one face built on a surface from its
// trimming loops. It holds the tolerances of the loop checks: consecutive
// trimming edges meet and a loop closes within the loop tolerance; a loop
// lies on its surface within the placement tolerance's point value times
// the loop's diagonal.

#include "database/modelerapi/WzModelerGeometry.h"
#include "geometry/base/WzGeTolerance.h"

class WzModelerGeometryCreatorPEImpl : public WzModelerGeometryCreatorPE
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometryCreatorPEImpl)

public:
    static constexpr WzGeTolerance kLoopTolerance{0.001, 0.001};
    static constexpr WzGeTolerance kPlacementTolerance{0.01, 0.01};

    WzModelerGeometryCreatorPEImpl() = default;

    const WzGeTolerance& loopTolerance() const noexcept { return m_loopTolerance; }
    const WzGeTolerance& placementTolerance() const noexcept { return m_placementTolerance; }

private:
    WzGeTolerance m_loopTolerance = kLoopTolerance;
    WzGeTolerance m_placementTolerance = kPlacementTolerance;
};
