#pragma once
// Taper surfaces: a curve on a surface, and the surface spanned by two
// copies of it moved by a mix of a fixed direction and the surface normal.
// The base, the edge taper and the ortho taper build that ruled NURBS
// surface; the swept and ruled tapers are drawn from an approximation only.

#include <memory>

#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/geometry/curves/BS2_Curve.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"

namespace ACIS
{
class CurveDef;
class SurfaceDef;

class Taper_spl_sur : public Spl_sur
{
public:
    explicit Taper_spl_sur(File* pFile);
    ~Taper_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t) const override { return "tapersur"; }
    // False when a piece is missing, a fit fails, or the two fitted rows
    // differ in their control points or knots.
    bool makeNurbs(BS3_Surface& out) override;

    double taperA() const noexcept { return m_taperA; }
    double taperB() const noexcept { return m_taperB; }
    const WzGeVector3d& taperDirection() const noexcept { return m_taperDirection; }
    void setTaper(std::unique_ptr<SurfaceDef> pSurface, std::unique_ptr<CurveDef> pCurve,
                  const WzGeVector3d& direction, double a, double b);

protected:
    std::unique_ptr<SurfaceDef> m_pSurface;
    std::unique_ptr<CurveDef> m_pCurve;
    BS2_Curve m_pcurve;
    double m_taperValue = 0.0;
    WzGeVector3d m_taperDirection{0.0, 0.0, 0.0};
    double m_taperA = 2.0;
    double m_taperB = 2.0;
};

class Edge_taper_spl_sur : public Taper_spl_sur
{
public:
    using Taper_spl_sur::Taper_spl_sur;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t) const override { return "edgetapersur"; }

private:
    AUXLogicalTF m_edgeFlag{false};
};

class Swept_taper_spl_sur : public Edge_taper_spl_sur
{
public:
    using Edge_taper_spl_sur::Edge_taper_spl_sur;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    bool makeNurbs(BS3_Surface&) override { return false; }
};

class Ruled_taper_spl_sur : public Edge_taper_spl_sur
{
public:
    using Edge_taper_spl_sur::Edge_taper_spl_sur;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    bool makeNurbs(BS3_Surface&) override { return false; }
    std::int32_t ruledLong() const noexcept { return m_ruledLong; }

private:
    std::int32_t m_ruledLong = 1;
};

// The "ortho" taper; from version 21500 its logical goes into the subtype
// flag and its own flag follows the fields.
class Under_Taper_spl_sur : public Taper_spl_sur
{
public:
    using Taper_spl_sur::Taper_spl_sur;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    void readSubtypeFlag(AUXStreamIn& in) override;
    void writeSubtypeFlag(AUXStreamOut& out) override;
    bool orthoFlag() const noexcept { return m_orthoFlag.value(); }

private:
    AUXLogicalTF m_orthoFlag{false};
};
} // namespace ACIS
