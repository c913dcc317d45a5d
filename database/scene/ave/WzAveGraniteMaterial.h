#pragma once
// A legacy granite material: the plain values and its procedural parameters.

#include "database/scene/ave/WzAveMaterial.h"

class WzAveGraniteMaterial : public WzAveMaterial
{
    WZ_RX_DECLARE_MEMBERS(WzAveGraniteMaterial)

    static WzSmartPtr<WzAveGraniteMaterial> createObject();

    std::int32_t materialKind() const override;

    // The parameter block's values: four colours with their weights, and two
    // runs of four reals kept as they are.
    double m_colors[4][3] = {{1.0, 1.0, 1.0}, {0.5, 0.5, 0.5}, {0.0, 0.0, 0.0}, {0.7, 0.7, 0.7}};
    double m_weights[4] = {1.0, 1.0, 1.0, 1.0};
    double m_reals[4] = {1.0, 1.0, 1.0, 1.0};
    double m_scales[4] = {1.0, 0.16, 0.16, 0.16};

protected:
    WzAveGraniteMaterial() = default;
    const char16_t* parameterBlockName() const override;
    void readParameterFields(WzAveMaterialFiler& filer) override;
    void writeParameterFields(WzAveMaterialFiler& filer) const override;
};
