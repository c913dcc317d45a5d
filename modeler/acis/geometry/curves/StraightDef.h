#pragma once
// A straight line: the point at t is root + t direction, the length of the
// direction being the parameter scale. Written back as read, length included.

#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/geometry/curves/CurveDef.h"

namespace ACIS
{
class StraightDef : public CurveDef
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kName = "straight";

    explicit StraightDef(File* pFile) noexcept : CurveDef(pFile) {}
    StraightDef(File* pFile, const WzGePoint3d& root, const WzGeVector3d& direction) noexcept
        : CurveDef(pFile), m_root(root), m_direction(direction)
    {
    }
    std::string definitionName(std::int32_t) const override { return kName; }

    WzGePoint3d evalPoint(double t) const override { return m_root + m_direction * t; }
    // The range's ends; infinite where it is unbounded.
    double startParam() const override;
    double endParam() const override;
    bool isClosed() const override { return false; }
    double period() const override { return 0.0; }
    // ABException 5 for a zero direction.
    double paramOf(const WzGePoint3d& point) const override;
    // The segment over a range bounded at both ends, its parameters those of
    // the line; false for an unbounded range or a zero direction.
    bool getNurbCurve(WzGeNurbCurve3d& out, const WzGeInterval& range) const override;
    // A straight holds no NURBS curve: ABException 5.
    const WzGeNurbCurve3d* nurbCurve() override;
    // A segment from root along direction, given the range when it is bounded.
    WzGeCurve3d* makeGeCurve(const WzGeInterval& range) const override;
    bool hasGeometry() const override;

    const WzGePoint3d& root() const noexcept { return m_root; }
    const WzGeVector3d& direction() const noexcept { return m_direction; }

private:
    struct Check;
    friend struct Check;

    WzGePoint3d m_root;
    WzGeVector3d m_direction{1.0, 0.0, 0.0};
};
} // namespace ACIS
