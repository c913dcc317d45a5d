#pragma once
// The par_cur subtypes of a parameter curve: an explicit 2D B-spline on a
// surface ("exppc") and the law curve over it ("lawpc"); the 2D curve and
// its surface are what the B-rep access asks for.

#include <memory>

#include "modeler/acis/geometry/curves/BS2_Curve.h"
#include "modeler/acis/geometry/curves/IntcurveDef.h"
#include "modeler/acis/geometry/laws/LawDef.h"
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

// A law over the explicit curve.
class Law_par_cur : public Exp_par_cur
{
public:
    explicit Law_par_cur(File* pFile) : Exp_par_cur(pFile), m_law(pFile) {}
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    const LawDef& law() const noexcept { return m_law; }
    double lawLower() const noexcept { return m_lawLower; }
    double lawUpper() const noexcept { return m_lawUpper; }

private:
    LawDef m_law;
    double m_lawLower = 0.0;
    double m_lawUpper = 0.0;
};

// One of the two parameter curves of an intcurve it holds.
class Imp_par_cur : public Par_cur
{
public:
    explicit Imp_par_cur(File* pFile) : Par_cur(pFile), m_intcurve(pFile), m_side(true) {}
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

    // Null when the intcurve's subtype is no int_cur.
    const BS2_Curve* pcurveData() const override;
    SurfaceDef* surface() const override;
    const IntcurveDef& intcurve() const noexcept { return m_intcurve; }
    bool side() const noexcept { return m_side.value(); }

private:
    IntcurveDef m_intcurve;
    AUXLogicalSurf m_side;
};
} // namespace ACIS
