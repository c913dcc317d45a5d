#pragma once
// The ACIS builder's checks: the generic loop checks, except that a loop off
// its face ends them without error (the deviation is measured here
// instead); then the one face the ACIS builder makes must lie on a NURBS
// surface, and every coedge have a 3D NURBS edge curve and a 2D NURBS
// parameter curve (WzError 25 otherwise).

#include <cstdint>
#include <map>

#include "modeler/acis/builders/BrepBuilderValidator.h"

class AcisBBValidator : public BrepBuilderValidator
{
public:
    // The deviation an edge may have from its face.
    static constexpr double kDeviation = 0.001;

    explicit AcisBBValidator(const WzBrepBuilderBase* pBuilder) noexcept
        : BrepBuilderValidator(WzGeTolerance(1e-6, 1e-6), pBuilder)
    {
    }

    void validateAcis() const;
    // Per edge id, the tolerance an edge takes when its parameter curve
    // strays from its 3D curve by exactly the deviation; WzError 455 when
    // it strays further.
    std::map<std::int32_t, double> edgeTolerances() const;
};
