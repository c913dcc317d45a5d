#pragma once
// An ellipse (every circle too): centre, normal, major axis whose length is
// the major radius, and the ratio of the minor radius to the major. The point
// at t is centre + R cos t major + r sin t minor, with minor = normal x major.
// The values are written back as read; data that give no ellipse (a zero
// axis, a normal along the major axis) hand out no geometry.

#include <memory>

#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "modeler/acis/geometry/curves/CurveDef.h"

namespace ACIS
{
class EllipseDef : public CurveDef
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kName = "ellipse";

    explicit EllipseDef(File* pFile);
    // A copy of the arc; its angles stay inside the arc, the range unbounded.
    EllipseDef(File* pFile, const WzGeEllipArc3d& arc);
    ~EllipseDef() override;
    std::string definitionName(std::int32_t) const override { return kName; }

    WzGePoint3d evalPoint(double t) const override;
    double startParam() const override { return 0.0; }
    double endParam() const override;
    bool isClosed() const override { return true; }
    double period() const override;
    double paramOf(const WzGePoint3d& point) const override;
    // Over the range when it is bounded, else over [0, 2 pi].
    bool getNurbCurve(WzGeNurbCurve3d& out, const WzGeInterval& range) const override;
    // Made once, over the range when it is bounded, else over [-pi, pi].
    const WzGeNurbCurve3d* nurbCurve() override;
    // A copy of the arc, its angles the range when it is bounded.
    WzGeCurve3d* makeGeCurve(const WzGeInterval& range) const override;
    bool hasGeometry() const override { return m_valid; }

    // The unit axes and the radii (of the data as read: a degenerate ellipse
    // answers its kept values).
    WzGeVector3d majorAxis() const { return m_unitMajor; }
    WzGeVector3d minorAxis() const { return m_unitMinor; }
    WzGeVector3d normal() const;
    const WzGePoint3d& centre() const noexcept { return m_centre; }
    double majorRadius() const noexcept { return m_majorRadius; }
    double minorRadius() const noexcept { return m_minorRadius; }
    double radiusRatio() const noexcept { return m_ratio; }
    const WzGeEllipArc3d& arc() const noexcept { return m_arc; }
    bool isCircular(double tol) const noexcept;

private:
    struct Build;
    friend struct Build;
    // The arc from the values read; false when they give none.
    bool buildArc();
    void checkGeometry() const;

    WzGePoint3d m_centre;
    WzGeVector3d m_normal{0.0, 0.0, 1.0};
    WzGeVector3d m_majorAxis{1.0, 0.0, 0.0};
    double m_ratio = 1.0;

    WzGeVector3d m_unitMajor{1.0, 0.0, 0.0};
    WzGeVector3d m_unitMinor{0.0, 1.0, 0.0};
    double m_majorRadius = 1.0;
    double m_minorRadius = 1.0;
    bool m_valid = true;
    WzGeEllipArc3d m_arc;
    std::unique_ptr<WzGeNurbCurve3d> m_pNurbs;
};
} // namespace ACIS
