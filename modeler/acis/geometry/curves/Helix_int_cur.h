#pragma once
// A helix, possibly tapered: P(X) = (major cos X + minor sin X)(1 + X taper
// / 2 pi) + X pitch / 2 pi + centre over the angular range, turning in the
// sense of pitch x major against minor. It stores no approximation: one is
// built from these fields after every read. Files older than the helix
// subtype hold it as a law intcurve, in which form it writes itself there.

#include <memory>

#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/geometry/curves/Int_cur.h"

namespace ACIS
{
class Law_int_cur;

class Helix_int_cur : public Int_cur
{
public:
    // Sample points beyond which no approximation is built.
    static constexpr double kMaxSections = 100000.0;

    explicit Helix_int_cur(File* pFile);
    ~Helix_int_cur() override;

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

    // Both surfaces and the approximation deleted, every field its default.
    void clear();
    // The same curve as a law intcurve (the caller owns it; no file).
    // ABException 5 without an approximation.
    std::unique_ptr<Law_int_cur> toLawIntcurve();

    const WzGePoint3d& centre() const noexcept { return m_centre; }
    const WzGeVector3d& majorVector() const noexcept { return m_majorVector; }
    const WzGeVector3d& minorVector() const noexcept { return m_minorVector; }
    const WzGeVector3d& pitchVector() const noexcept { return m_pitchVector; }
    const WzGeVector3d& axisDirection() const noexcept { return m_axisDirection; }
    double taper() const noexcept { return m_taper; }
    const WzGeInterval& helixRange() const noexcept { return m_helixRange; }

private:
    void buildApproximation();

    WzGeInterval m_helixRange{1e-12};
    WzGePoint3d m_centre;
    WzGeVector3d m_majorVector{1.0, 0.0, 0.0};
    WzGeVector3d m_minorVector{0.0, 1.0, 0.0};
    WzGeVector3d m_pitchVector{0.0, 0.0, 1.0};
    WzGeVector3d m_axisDirection{0.0, 0.0, 1.0};
    double m_taper = 0.0;
};
} // namespace ACIS
