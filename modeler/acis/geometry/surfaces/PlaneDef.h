#pragma once
// An infinite plane: the point at (u, v) is root + u uDir + v w, with
// w = normal x uDir, negated (and the surface normal reversed) for
// "reverse_v". Written back as read: a u direction that is zero or along the
// normal (streams before version 103 carry none) is replaced by the normal's
// perpendicular for the geometry only.

#include <memory>

#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"

namespace ACIS
{
class ABSurface_ExternalImpl;

class PlaneDef : public SurfaceDef
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kName = "plane";

    explicit PlaneDef(File* pFile);
    // The normal normalised, uDir its perpendicular; a zero normal gives a
    // plane without geometry.
    PlaneDef(File* pFile, const WzGePoint3d& root, const WzGeVector3d& normal);
    ~PlaneDef() override;
    std::string definitionName(std::int32_t) const override { return kName; }

    WzGeEntityKind geKind() const override { return kPlane; }
    WzGeSurface* makeGeSurface() override;
    // The foot of the perpendicular from the point.
    bool projectPoint(const WzGePoint3d& point, WzGePoint3d& onSurface) override;
    // The bilinear patch over both ranges, which must be bounded.
    bool toNurbSurface(WzGeNurbSurface& out, const WzGeInterval& uRange, const WzGeInterval& vRange) override;
    bool hasGeometry() const override { return m_valid; }

    const WzGePoint3d& root() const noexcept { return m_root; }
    const WzGeVector3d& normal() const noexcept { return m_normal; }
    // As read, and as used.
    const WzGeVector3d& storedUDirection() const noexcept { return m_uDir; }
    const WzGeVector3d& uAxis() const noexcept { return m_uAxis; }
    const WzGeVector3d& vAxis() const noexcept { return m_vAxis; }
    bool isReverseV() const noexcept { return m_reverseV.value(); }
    // root + u uAxis + v vAxis.
    WzGePoint3d pointAt(double u, double v) const noexcept { return m_root + m_uAxis * u + m_vAxis * v; }

    // The degree 1 patch through the plane's points at the corners of the
    // box; false unless both ranges are bounded.
    static bool bilinearPatch(const WzGePoint3d& origin, const WzGeVector3d& uAxis, const WzGeVector3d& vAxis,
                              const WzGeInterval& uRange, const WzGeInterval& vRange, WzGeNurbSurface& out);

private:
    struct Check;
    friend struct Check;
    bool computeAxes();

    WzGePoint3d m_root;
    WzGeVector3d m_normal{0.0, 0.0, 1.0};
    WzGeVector3d m_uDir{1.0, 0.0, 0.0};
    AUXLogicalReverseV m_reverseV;

    WzGeVector3d m_uAxis{1.0, 0.0, 0.0};
    WzGeVector3d m_vAxis{0.0, 1.0, 0.0};
    bool m_valid = true;
    std::unique_ptr<ABSurface_ExternalImpl> m_pAdaptor;
};
} // namespace ACIS
