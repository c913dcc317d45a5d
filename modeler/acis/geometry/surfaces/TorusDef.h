#pragma once
// A torus: centre, axis, major (spine) radius, negative for the lemon form,
// minor (tube) radius, negative for a reversed normal, and from version 103
// the reference axis and the v reversal. The lemon and apple forms keep only
// the part of the tube outside the axis. Written back as read; a minor
// radius of 0 gives no surface.

#include <memory>

#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"

namespace ACIS
{
class ABSurface_ExternalImpl;

class TorusDef : public SurfaceDef
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kName = "torus";

    explicit TorusDef(File* pFile);
    ~TorusDef() override;
    std::string definitionName(std::int32_t) const override { return kName; }

    WzGeEntityKind geKind() const override { return kTorus; }
    WzGeSurface* makeGeSurface() override;
    // False on the axis and on the spine circle.
    bool projectPoint(const WzGePoint3d& point, WzGePoint3d& onSurface) override;
    // The tube circle over its u range turned a full turn about the axis
    // (the ranges are not used).
    bool toNurbSurface(WzGeNurbSurface& out, const WzGeInterval& uRange, const WzGeInterval& vRange) override;
    bool hasGeometry() const override { return m_valid; }

    const WzGeTorus& torus() const noexcept { return m_torus; }
    double majorRadius() const noexcept { return m_major; }
    double minorRadius() const noexcept { return m_minor; }
    // The tube angles, trimmed for the lemon and apple forms.
    void tubeAngles(double& start, double& end) const noexcept
    {
        start = m_uStart;
        end = m_uEnd;
    }

private:
    struct Check;
    friend struct Check;
    bool build(bool withReference);

    WzGePoint3d m_centre;
    WzGeVector3d m_axis{0.0, 0.0, 1.0};
    double m_major = 2.0;
    double m_minor = 1.0;
    WzGeVector3d m_refAxis{1.0, 0.0, 0.0};
    AUXLogicalReverseV m_reverseV;
    WzGeTorus m_torus;
    WzGeVector3d m_unitReference{1.0, 0.0, 0.0};
    double m_uStart = -3.14159265358979323846;
    double m_uEnd = 3.14159265358979323846;
    bool m_valid = true;
    std::unique_ptr<ABSurface_ExternalImpl> m_pAdaptor;
};
} // namespace ACIS
