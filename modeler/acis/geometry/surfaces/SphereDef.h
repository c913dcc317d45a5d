#pragma once
// A sphere: centre, radius (negative for an inward normal), and from
// version 103 the reference axis (parameter (0, 0)), the north axis and the
// v reversal. Written back as read.

#include <memory>

#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"

namespace ACIS
{
class ABSurface_ExternalImpl;

class SphereDef : public SurfaceDef
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kName = "sphere";

    explicit SphereDef(File* pFile);
    ~SphereDef() override;
    std::string definitionName(std::int32_t) const override { return kName; }

    WzGeEntityKind geKind() const override { return kSphere; }
    WzGeSurface* makeGeSurface() override;
    // False at the centre.
    bool projectPoint(const WzGePoint3d& point, WzGePoint3d& onSurface) override;
    // The whole sphere (the ranges are not used): a half circle turned a
    // full turn about the north axis.
    bool toNurbSurface(WzGeNurbSurface& out, const WzGeInterval& uRange, const WzGeInterval& vRange) override;
    bool hasGeometry() const override { return m_valid; }

    const WzGeSphere& sphere() const noexcept { return m_sphere; }
    const WzGePoint3d& centre() const noexcept { return m_centre; }
    double radius() const noexcept { return m_radius; }
    bool isReverseV() const noexcept { return m_reverseV.value(); }

private:
    struct Check;
    friend struct Check;
    bool build(bool withAxes);

    WzGePoint3d m_centre;
    double m_radius = 1.0;
    WzGeVector3d m_refAxis{1.0, 0.0, 0.0};
    WzGeVector3d m_north{0.0, 0.0, 1.0};
    AUXLogicalReverseV m_reverseV;
    WzGeSphere m_sphere;
    bool m_valid = true;
    std::unique_ptr<ABSurface_ExternalImpl> m_pAdaptor;
};
} // namespace ACIS
