#pragma once
// The surface a profile curve sweeps along a path, as older models store
// it: the two curves, directions, a frame, ranges and three laws, kept only
// to be written back. It is drawn from the approximation of the base.

#include <memory>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/geometry/laws/LawDef.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"

namespace ACIS
{
class CurveDef;

class Sweep_spl_sur : public Spl_sur
{
public:
    explicit Sweep_spl_sur(File* pFile);
    ~Sweep_spl_sur() override;

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    void readSubtypeFlag(AUXStreamIn& in) override { readOwnFlag(in); }
    void writeSubtypeFlag(AUXStreamOut& out) override { writeOwnFlag(out); }

    const CurveDef* profile() const noexcept { return m_pProfile.get(); }
    const CurveDef* path() const noexcept { return m_pPath.get(); }
    const WzGeVector3d& direction2() const noexcept { return m_direction2; }
    double uParamLow() const noexcept { return m_uParamRange[0]; }
    double uParamHigh() const noexcept { return m_uParamRange[1]; }
    const LawDef& law(int i) const noexcept { return i == 0 ? m_firstLaw : i == 1 ? m_secondLaw : m_thirdLaw; }

private:
    AUXLogicalNormal m_normalFlag;
    std::unique_ptr<CurveDef> m_pProfile;
    std::unique_ptr<CurveDef> m_pPath;
    AUXLogicalNormal m_secondNormalFlag;
    WzGeVector3d m_direction1{0.0, 0.0, 1.0};
    WzGeVector3d m_direction2{0.0, 0.0, 0.0};
    WzGePoint3d m_point1;
    WzGeVector3d m_axis1{1.0, 0.0, 0.0};
    WzGeVector3d m_axis2{0.0, 1.0, 0.0};
    WzGeVector3d m_axis3{0.0, 0.0, 1.0};
    double m_uParamRange[2] = {0.0, 1.0};
    double m_secondRange[2] = {0.0, 1.0};
    double m_thirdRange[2] = {0.0, 1.0};
    LawDef m_firstLaw;
    LawDef m_secondLaw;
    LawDef m_thirdLaw;
};
} // namespace ACIS
