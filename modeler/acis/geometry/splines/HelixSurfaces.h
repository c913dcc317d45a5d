#pragma once
// Surfaces swept along a helix: the sweep of a straight line, which builds
// its NURBS surface from the helix, and the sweep of a circle, drawn from
// an approximation only. Neither stores base data; below their first
// version they are written as the exact surface.

#include <memory>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/geometry/curves/BS2_Curve.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"

namespace ACIS
{
class SurfaceDef;

// The helix both forms share.
class HelixSplSurBase : public Spl_sur
{
public:
    explicit HelixSplSurBase(File* pFile);
    ~HelixSplSurBase() override;
    std::int32_t dataVersion() const override { return kAcisV21201; }

    const WzGePoint3d& centre() const noexcept { return m_centre; }
    const WzGeVector3d& majorAxis() const noexcept { return m_majorAxis; }
    const WzGeVector3d& minorAxis() const noexcept { return m_minorAxis; }
    const WzGeVector3d& pitchVector() const noexcept { return m_pitchVector; }

protected:
    // At 20800 and below: the exact surface, ABException 6 without an
    // approximation. True when that was written.
    bool writeOlderForm(AUXStreamOut& out);
    void readSupports(AUXStreamIn& in);
    void writeSupports(AUXStreamOut& out);

    WzGeInterval m_helixRange{1e-12};
    WzGePoint3d m_centre;
    WzGeVector3d m_majorAxis{0.0, 0.0, 0.0};
    WzGeVector3d m_minorAxis{0.0, 0.0, 0.0};
    WzGeVector3d m_pitchVector{0.0, 0.0, 0.0};
    WzGeVector3d m_helixVector{0.0, 0.0, 0.0};
    std::unique_ptr<SurfaceDef> m_pSurface0;
    std::unique_ptr<SurfaceDef> m_pSurface1;
    BS2_Curve m_pcurve0;
    BS2_Curve m_pcurve1;
};

class Helix_spl_line : public HelixSplSurBase
{
public:
    using HelixSplSurBase::HelixSplSurBase;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    // False for a v range that is not finite and increasing, a section
    // count past the helix curve's cap, or a zero axis.
    bool makeNurbs(BS3_Surface& out) override;
    // The number of sections for the v range, 0 when it is refused.
    static int sectionCount(double vs, double ve);

    double taper() const noexcept { return m_taper; }
    const WzGeVector3d& lineDirection() const noexcept { return m_lineDirection; }

private:
    double m_taper = 0.0;
    WzGeVector3d m_lineDirection{0.0, 0.0, 0.0};
};

class Helix_spl_circ : public HelixSplSurBase
{
public:
    using HelixSplSurBase::HelixSplSurBase;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

private:
    double m_circValues[3] = {0.0, 0.0, 0.0};
};
} // namespace ACIS
