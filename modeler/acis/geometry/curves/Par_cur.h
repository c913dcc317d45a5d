#pragma once
// The par_cur subtypes of a parameter curve: an explicit 2D B-spline on a
// surface ("exppc") and the law curve over it ("lawpc"); the 2D curve and
// its surface are what the B-rep access asks for.

#include <memory>

#include "modeler/acis/geometry/curves/BS2_Curve.h"
#include "modeler/acis/records/SUBTYPE_OBJECT.h"

namespace ACIS
{
class SurfaceDef;

class Par_cur : public SUBTYPE_OBJECT
{
public:
    using SUBTYPE_OBJECT::SUBTYPE_OBJECT;
    virtual const BS2_Curve* pcurveData() const = 0;
    virtual SurfaceDef* surface() const = 0;
};

class Exp_par_cur : public Par_cur
{
public:
    explicit Exp_par_cur(File* pFile);
    ~Exp_par_cur() override;

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    // ABException 6 without a surface.
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

    const BS2_Curve* pcurveData() const override { return &m_pcurve; }
    BS2_Curve& pcurve() noexcept { return m_pcurve; }
    SurfaceDef* surface() const override { return m_pSurface.get(); }
    void setSurface(std::unique_ptr<SurfaceDef> pSurface);
    double fitTolerance() const noexcept { return m_fitTolerance; }
    void setFitTolerance(double tolerance) noexcept { m_fitTolerance = tolerance; }

private:
    BS2_Curve m_pcurve;
    double m_fitTolerance = 0.0;
    std::unique_ptr<SurfaceDef> m_pSurface;
};
} // namespace ACIS
