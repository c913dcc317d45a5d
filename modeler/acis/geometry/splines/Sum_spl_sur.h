#pragma once
// The sum of two curves, S(u, v) = curve1(u) + curve2(v) - sumPoint, with
// its exact NURBS form; and the cylinder surface over it, a profile swept
// along a straight the cylinder makes itself.

#include <memory>

#include "geometry/base/WzGePoint3d.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"

namespace ACIS
{
class CurveDef;

class Sum_spl_sur : public Spl_sur
{
public:
    explicit Sum_spl_sur(File* pFile);
    ~Sum_spl_sur() override;

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    void readSubtypeFlag(AUXStreamIn& in) override { readOwnFlag(in); }
    void writeSubtypeFlag(AUXStreamOut& out) override { writeOwnFlag(out); }
    bool makeNurbs(BS3_Surface& out) override;

    const CurveDef* curve1() const noexcept { return m_pCurve1.get(); }
    const CurveDef* curve2() const noexcept { return m_pCurve2.get(); }
    const WzGePoint3d& sumPoint() const noexcept { return m_sumPoint; }
    void set(std::unique_ptr<CurveDef> pCurve1, std::unique_ptr<CurveDef> pCurve2, const WzGePoint3d& sumPoint);

protected:
    // The sum's own layout at any version (the cylinder's older form).
    AUXStreamOut& writeSumForm(AUXStreamOut& out);

    std::unique_ptr<CurveDef> m_pCurve1;
    std::unique_ptr<CurveDef> m_pCurve2;
    WzGePoint3d m_sumPoint;
};

class Cyl_sur : public Sum_spl_sur
{
public:
    using Sum_spl_sur::Sum_spl_sur;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    std::int32_t dataVersion() const override { return kAcisV21201; }
};
} // namespace ACIS
