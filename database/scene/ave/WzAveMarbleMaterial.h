#pragma once
// A legacy marble material: the plain values and its procedural parameters.

#include "database/scene/ave/WzAveMaterial.h"

class WzAveMarbleMaterial : public WzAveMaterial
{
    WZ_RX_DECLARE_MEMBERS(WzAveMarbleMaterial)

    static WzSmartPtr<WzAveMarbleMaterial> createObject();

    std::int32_t materialKind() const override;

    // The parameter block's values: two colours with their weights, a count
    // and four reals kept as they are.
    double m_colorA[3] = {1.0, 1.0, 1.0};
    double m_weightA = 1.0;
    double m_colorB[3] = {0.0, 0.0, 0.0};
    double m_weightB = 1.0;
    std::int32_t m_value = 3;
    double m_scales[4] = {1.0, 0.16, 0.16, 0.16};

protected:
    WzAveMarbleMaterial() = default;
    const char16_t* parameterBlockName() const override;
    void readParameterFields(WzAveMaterialFiler& filer) override;
    void writeParameterFields(WzAveMaterialFiler& filer) const override;
};
