#pragma once
// A legacy wood material: the plain values and its procedural parameters.

#include "database/scene/ave/WzAveMaterial.h"

class WzAveWoodMaterial : public WzAveMaterial
{
    WZ_RX_DECLARE_MEMBERS(WzAveWoodMaterial)

    static WzSmartPtr<WzAveWoodMaterial> createObject();

    std::int32_t materialKind() const override;

    // The parameter block's values: two colours with their weights, four
    // reals and three more kept as they are.
    double m_colorA[3] = {0.6, 0.4, 0.3};
    double m_weightA = 1.0;
    double m_colorB[3] = {0.3, 0.2, 0.2};
    double m_weightB = 1.0;
    double m_reals[4] = {0.5, 6.0, 0.4, 0.2};
    double m_scales[3] = {0.16, 0.16, 0.16};

protected:
    WzAveWoodMaterial() = default;
    const char16_t* parameterBlockName() const override;
    void readParameterFields(WzAveMaterialFiler& filer) override;
    void writeParameterFields(WzAveMaterialFiler& filer) const override;
};
