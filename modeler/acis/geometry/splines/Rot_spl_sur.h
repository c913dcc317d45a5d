#pragma once
// The surface of revolution: a profile curve turned about an axis, u along
// the profile and v the angle in radians. It is evaluated exactly through
// spl_sur_ExternalImpl and builds its exact NURBS form. The profile's
// library curve and its samples are made once and kept (derived state,
// never filed).

#include <memory>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"

class WzGeCurve3d;

namespace ACIS
{
class CurveDef;

class Rot_spl_sur : public Spl_sur
{
public:
    // Samples of the profile kept for the inverse, at most this many.
    static constexpr int kMaxSamples = 4096;

    explicit Rot_spl_sur(File* pFile);
    ~Rot_spl_sur() override;

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    void readSubtypeFlag(AUXStreamIn& in) override { readOwnFlag(in); }
    void writeSubtypeFlag(AUXStreamOut& out) override { writeOwnFlag(out); }

    WzGeSurface* makeExactGeSurface() override;
    bool makeNurbs(BS3_Surface& out) override;

    const CurveDef* profile() const noexcept { return m_pProfile.get(); }
    const WzGePoint3d& axisPoint() const noexcept { return m_axisPoint; }
    const WzGeVector3d& axisDirection() const noexcept { return m_axisDirection; }
    void set(std::unique_ptr<CurveDef> pProfile, const WzGePoint3d& axisPoint, const WzGeVector3d& axisDirection);

    // The profile's library curve over the u range, made on first use; null
    // when the profile gives none.
    const WzGeCurve3d* profileCurve() const;
    // The profile sampled with deviation 1e-6 (capped), made on first use.
    const std::vector<WzGePoint3d>& profileSamples() const;
    // Each sample's height along the unit axis, made with the samples.
    const std::vector<double>& sampleHeights() const;
    // True when the profile lies in a plane through the axis.
    bool profileInAxisPlane() const;

private:
    void dropCaches() const noexcept;

    std::unique_ptr<CurveDef> m_pProfile;
    WzGePoint3d m_axisPoint;
    WzGeVector3d m_axisDirection{0.0, 0.0, 0.0};

    mutable std::unique_ptr<WzGeCurve3d> m_pProfileCurve;
    mutable bool m_curveMade = false;
    mutable std::vector<WzGePoint3d> m_samples;
    mutable std::vector<double> m_heights;
    mutable bool m_samplesMade = false;
    mutable int m_inAxisPlane = -1;
};
} // namespace ACIS
